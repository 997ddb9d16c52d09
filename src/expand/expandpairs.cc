#include "expand/expandpairs.h"

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace sibexpand {
namespace {

// pn is written in a field of 8 that never widens: the capacities allow at
// most this many expanded pedigrees.
static_assert(int64_t{maxped} * maxaff * (maxaff - 1) / 2 * 16 <= 99999999);

constexpr int pnwidth = 8;
constexpr std::size_t setwidth = 14;  // one dummy set: widths 4, 3, 4, 3

// The longest member line: pn, then columns 2 to 9 in width 3 and the
// allele pairs in widths 4 and 3, each at most a sign and ten digits, at
// most three sets (a founder's, the first sib's and the second sib's when
// one line is all three), the label and the pedigree number.
constexpr std::size_t intmax = 11;
constexpr std::size_t maxline =
    pnwidth + (8 + 2 * maxmark) * intmax + 3 * setwidth + 19 + intmax + 1;

// The blanks that hold the places of pn and of the second sib's set.
constexpr std::string_view blanks = "              ";
static_assert(blanks.size() == setwidth && pnwidth <= setwidth);

// The sets of the five tests that are the same in every copy, as appendset
// writes them: a sex-1 founder's (1 2 1 2), a sex-2 founder's (3 4 3 4),
// the first sib's (1 3 1 3), and any other non-founder's (0 0 0 0).
constexpr std::string_view fatherset = "   1  2   1  2";
constexpr std::string_view motherset = "   3  4   3  4";
constexpr std::string_view firstset = "   1  3   1  3";
constexpr std::string_view otherset = "   0  0   0  0";

void appendint(std::string& out, int64_t value, int width) {
  char buf[64];
  out.append(buf, formatint(buf, value, width));
}

void appendset(std::string& out, int a1, int a2, int b1, int b2) {
  appendint(out, a1, 4);
  appendint(out, a2, 3);
  appendint(out, b1, 4);
  appendint(out, b2, 3);
}

// pn's field as one word, its bytes in the order they are written: the
// number is counted up in a register and patched in with one store, where
// counting it in memory byte by byte and loading it whole stalled every
// copy.
using pnfield = uint64_t;
static_assert(sizeof(pnfield) == pnwidth);

pnfield pnword(int32_t value) {
  char text[24];
  formatint(text, value, pnwidth);
  pnfield w;
  std::memcpy(&w, text, pnwidth);
  return w;
}

// Adds one to the number right-justified in the field w, widening it into
// a leading blank on a carry.
pnfield countup(pnfield w) {
  for (int i = pnwidth - 1; i >= 0; --i) {
    const int shift = std::endian::native == std::endian::little ? 8 * i : 8 * (pnwidth - 1 - i);
    const auto c = static_cast<char>(w >> shift);
    if (c == ' ') return w + (pnfield{'1' - ' '} << shift);
    if (c != '9') return w + (pnfield{1} << shift);
    w -= pnfield{'9' - '0'} << shift;
  }
  return w;
}

// One copy of a pedigree for one pair, laid out once: within the sixteen
// copies only pn and the second sib's set change, and `pnat` and `genoat`
// say where they stand in `text`. `setat` says where each non-founder's
// set stands that the pair decides: the first sib's, the second sib's, or
// 0 0 0 0.
struct pairlayout {
  std::array<char, maxmem * maxline> text;  // room for the longest lines
  std::size_t size = 0;                     // of which in use
  std::array<std::size_t, maxmem> pnat;
  std::array<std::size_t, maxmem> genoat;
  std::array<std::size_t, maxmem + 1> setat;
  int npn = 0, ngeno = 0;
};

// Lays out the member lines of `rec` for the pair of first and second sib:
// pn and the second sib's set left blank, the other sets by the five
// tests. `fixed` holds each member's columns 2 to 9 and alleles, and
// `tail` the label and pedigree number, as they are written.
void layoutpair(const pedrec& rec, int32_t first, int32_t second,
                const std::array<std::string, maxmem + 1>& fixed, const std::string& tail,
                pairlayout& out) {
  char* const text = out.text.data();
  char* at = text;
  const auto add = [&at](std::string_view s) {
    std::memcpy(at, s.data(), s.size());
    at += s.size();
  };
  out.npn = out.ngeno = 0;
  for (int n = 1; n <= rec.nmem; ++n) {
    const person& r = rec.member(n);
    const int32_t id = r.id(), father = r.father(), sex = r.sex();
    out.pnat[out.npn++] = static_cast<std::size_t>(at - text);
    add(blanks.substr(0, pnwidth));
    add(fixed[n]);
    if (father == 0 && sex == 1) add(fatherset);
    if (father == 0 && sex == 2) add(motherset);
    out.setat[static_cast<std::size_t>(n)] = static_cast<std::size_t>(at - text);
    if (id == first) add(firstset);
    if (id == second) {
      out.genoat[out.ngeno++] = static_cast<std::size_t>(at - text);
      add(blanks);
    }
    if (father != 0 && id != first && id != second) add(otherset);
    add(tail);
  }
  out.size = static_cast<std::size_t>(at - text);
}

// Turns the layout of the pair of members `was` into that of the pair
// `now`, where no two members of the pedigree have the same number: the
// lines are then the same for every pair but for the sets of its sibs.
void relayout(std::pair<int, int> was, std::pair<int, int> now, pairlayout& layout) {
  const auto setof = [&layout](int member) {
    return layout.text.data() + layout.setat[static_cast<std::size_t>(member)];
  };
  std::memcpy(setof(was.first), otherset.data(), setwidth);
  std::memcpy(setof(was.second), otherset.data(), setwidth);
  std::memcpy(setof(now.first), firstset.data(), setwidth);
  std::memcpy(setof(now.second), blanks.data(), setwidth);
  layout.genoat[0] = layout.setat[static_cast<std::size_t>(now.second)];
  layout.ngeno = 1;
}

// True when no two members of `rec` have the same individual number.
bool distinctids(const pedrec& rec) {
  for (int a = 1; a <= rec.nmem; ++a)
    for (int b = a + 1; b <= rec.nmem; ++b)
      if (rec.member(a).id() == rec.member(b).id()) return false;
  return true;
}

// Writes one copy of `layout` to newpedfile, with the number pn and the
// second sib's set `set` patched in where the copy lands in the stream's
// buffer: patched in the layout, the copy would read bytes just stored and
// wait on them. Only a copy that the buffer's end cuts is patched in the
// layout.
void writecopy(pairlayout& layout, pnfield pn, const std::string& set, outstream& newpedfile) {
  char* const room = newpedfile.room(layout.size);
  if (room) std::memcpy(room, layout.text.data(), layout.size);
  char* const text = room ? room : layout.text.data();
  const int npn = layout.npn, ngeno = layout.ngeno;  // not reloaded after each store to text
  for (int i = 0; i < npn; ++i) std::memcpy(text + layout.pnat[i], &pn, pnwidth);
  for (int i = 0; i < ngeno; ++i) std::memcpy(text + layout.genoat[i], set.data(), setwidth);
  if (room)
    newpedfile.commit(layout.size);
  else
    newpedfile.put(text, layout.size);
}

}  // namespace

void expandpairs(const pedinput& peds, const genotable& geno, outstream& output,
                 outstream& newpedfile, int32_t& pn) {
  pn = 0;
  const int nmark = peds.nmark;
  pnfield pntext = pnword(pn);  // pn as its field shows it, counted along with pn

  // The sixteen sets of the second sib, formatted once.
  std::array<std::string, 17> genoset;
  for (int k = 1; k <= 16; ++k) {
    const auto& g = geno[k];
    appendset(genoset[k], g[1], g[2], g[3], g[4]);
  }

  std::array<std::string, maxmem + 1> fixed;  // columns id to proband and the alleles
  pairlayout layout;

  for (int p = 1; p <= peds.ped; ++p) {
    const pedrec& rec = peds.data[p];
    writetext(output, "Processing pedigree number ");
    writeint(output, rec.pedno, 8);
    writetext(output, " with ");
    writeint(output, rec.naff, 2);
    writetext(output, " affected sibs");
    endline(output);
    if (rec.naff < 2) continue;

    for (int n = 1; n <= rec.nmem; ++n) {
      std::string& f = fixed[n];
      f.clear();
      const person& r = rec.member(n);
      for (int c = column::id; c <= column::proband; ++c) appendint(f, r[c], 3);
      for (int m = 1; m <= nmark; ++m) {
        appendint(f, r.allele(m, 1), 4);
        appendint(f, r.allele(m, 2), 3);
      }
    }
    std::string tail = "  Original ped no. ";
    appendint(tail, rec.pedno, 6);
    tail += '\n';

    // Where the members' numbers are distinct, each pair's layout is made
    // from the last one's; otherwise each is laid out from its lines.
    const bool distinct = distinctids(rec);
    std::array<int, maxaff + 1> member{};  // the member with each affid entry's number
    for (int a = 1; distinct && a <= rec.naff; ++a)
      for (int n = 1; n <= rec.nmem; ++n)
        if (rec.member(n).id() == rec.affid[a]) member[static_cast<std::size_t>(a)] = n;
    std::pair<int, int> was{0, 0};

    for (int n1 = 1; n1 <= rec.naff - 1; ++n1) {
      for (int n2 = n1 + 1; n2 <= rec.naff; ++n2) {
        const std::pair<int, int> now{member[static_cast<std::size_t>(n1)],
                                      member[static_cast<std::size_t>(n2)]};
        if (distinct && was.first != 0)
          relayout(was, now, layout);
        else
          layoutpair(rec, rec.affid[n1], rec.affid[n2], fixed, tail, layout);
        was = now;
        for (int k = 1; k <= 16; ++k) {
          ++pn;
          pntext = countup(pntext);
          writecopy(layout, pntext, genoset[k], newpedfile);
        }
      }
    }
  }
}

}  // namespace sibexpand
