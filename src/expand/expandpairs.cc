#include "expand/expandpairs.h"

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "expand/fields.h"
#include "expand/plainexpand.h"

namespace sibexpand {
namespace {

namespace pf = pedformat;

// pn is written in a field that never widens: the capacities allow at most
// this many expanded pedigrees.
static_assert(int64_t{maxped} * maxaff * (maxaff - 1) / 2 * pf::copies <= 99999999 && pf::pnwidth == 8);

constexpr int pnwidth = pf::pnwidth;
constexpr std::size_t setwidth = pf::setwidth;

// The longest member line: pn, then the columns and the allele pairs, each
// at most a blank, a sign and ten digits, at most three sets (a founder's,
// the first sib's and the second sib's when one line is all three), the
// label and the pedigree number.
constexpr std::size_t intmax = 11;
constexpr std::size_t maxline = pnwidth + (column::proband - column::id + 1 + 2 * maxmark) * (intmax + 1) +
                                3 * setwidth + pf::label.size() + intmax + 1;

// The blanks that hold the places of pn and of the second sib's set.
constexpr std::string_view blanks = "              ";
static_assert(blanks.size() == setwidth && pnwidth <= setwidth);

// A dummy set as it stands in a line, for the sets that are the same in
// every copy; each of their alleles is one digit.
using settext = std::array<char, setwidth>;
constexpr settext textof(pf::dummyset set) {
  settext text{};
  for (char& c : text) c = ' ';
  const int32_t alleles[4] = {set.a1, set.a2, set.b1, set.b2};
  std::size_t end = 0;
  for (int i = 0; i < 4; ++i) {
    end += static_cast<std::size_t>(pf::setwidths[i]);
    text[end - 1] = static_cast<char>('0' + alleles[i]);
  }
  return text;
}
constexpr settext fatherset = textof(pf::fatherset);
constexpr settext motherset = textof(pf::motherset);
constexpr settext firstset = textof(pf::firstsibset);
constexpr settext otherset = textof(pf::otherset);

// The second sib's set of copy k as it stands in the line, and the two
// blanks that begin the label after it: the last set of a line is always
// the second sib's where the line has one, so the set goes in with one
// store of 16 bytes.
static_assert(pf::label.substr(0, 2) == "  ");
constexpr std::size_t genowidth = 16;
using genotext = std::array<char, genowidth>;

genotext genotextof(const std::array<int32_t, 5>& row) {
  const settext set = textof({row[1], row[2], row[3], row[4]});
  genotext text{};
  std::memcpy(text.data(), set.data(), setwidth);
  text[setwidth] = text[setwidth + 1] = ' ';
  return text;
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

// The label and pedigree number that end every line of a pedigree, in a
// room of a fixed size that is copied whole: the bytes after `size` are
// laid over by the next line.
struct tailtext {
  static constexpr std::size_t room = 32;
  std::array<char, room> text{};
  std::size_t size = 0;
};
static_assert(pf::label.size() + intmax + 1 <= tailtext::room);

// One copy of a pedigree for one pair, laid out once: within the sixteen
// copies only pn and the second sib's set change, and `pnat` and `genoat`
// say where they stand in `text`. `setat` says where each non-founder's
// set stands that the pair decides: the first sib's, the second sib's, or
// 0 0 0 0.
struct pairlayout {
  std::array<char, maxmem * maxline + tailtext::room> text;  // room for the longest lines
  std::size_t size = 0;                     // of which in use
  std::array<std::size_t, maxmem> pnat;
  std::array<std::size_t, maxmem> genoat;
  std::array<std::size_t, maxmem + 1> setat;
  int npn = 0, ngeno = 0;
};

// A member's columns 2 (the individual number) on, as the pedigree table
// gives them, without the whole record.
struct memberfields {
  int32_t cols[memberrow::room];
  int32_t operator[](int c) const { return cols[c - column::id]; }
};

// Formats the columns id to proband and the alleles of r at `at`, in the
// widths of pedfile.dat, each apart from the number before it; returns the
// byte after them. Up to 21 bytes after them may be written too.
char* formatfixed(const memberfields& r, int nmark, char* at) {
#pragma GCC unroll 8
  for (int c = column::id; c <= column::proband; ++c) at = putfield(at, r[c], pf::colwidth);
  for (int m = 1; m <= nmark; ++m) {
    at = putfield(at, r[column::allele(m, 1)], pf::allelewidth[0]);
    at = putfield(at, r[column::allele(m, 2)], pf::allelewidth[1]);
  }
  return at;
}

// As formatfixed, for member row b of a pedigree kept in a byte a number.
char* formatbytes(const unsigned char* b, int nmark, char* at) {
  const auto number = [b](int c) { return static_cast<int8_t>(b[c - column::id]); };
#pragma GCC unroll 8
  for (int c = column::id; c <= column::proband; ++c) at = putbyte3(at, number(c));
  for (int m = 1; m <= nmark; ++m) {
    at = putbyte4(at, number(column::allele(m, 1)));
    at = putbyte3(at, number(column::allele(m, 2)));
  }
  return at;
}
static_assert(pf::colwidth == 3 && pf::allelewidth[0] == 4 && pf::allelewidth[1] == 3);

// Lays out the member lines of `rec` for the pair of first and second sib:
// pn and the second sib's set left blank, the other sets by the five
// tests, each member's columns formatted in place, and `tail` after them.
void layoutpair(const pedrec& rec, int nmark, int32_t first, int32_t second,
                const tailtext& tail, pairlayout& out) {
  char* const text = out.text.data();
  char* at = text;
  const auto add = [&at](std::string_view s) {
    std::memcpy(at, s.data(), s.size());
    at += s.size();
  };
  const auto addset = [&add](const settext& set) { add({set.data(), set.size()}); };
  out.npn = out.ngeno = 0;
  for (int n = 1; n <= rec.nmem; ++n) {
    out.pnat[out.npn++] = static_cast<std::size_t>(at - text);
    add(blanks.substr(0, pnwidth));
    int32_t id, father, sex;
    if (rec.width == 1) {
      const unsigned char* const b = rec.bytes(n);
      id = static_cast<int8_t>(b[column::id - column::id]);
      father = static_cast<int8_t>(b[column::father - column::id]);
      sex = static_cast<int8_t>(b[column::sex - column::id]);
      at = formatbytes(b, nmark, at);
    } else {
      memberfields r;
      rec.columns(n, r.cols);
      id = r[column::id], father = r[column::father], sex = r[column::sex];
      at = formatfixed(r, nmark, at);
    }
    const unsigned tests = pf::tests(father == 0, sex, id == first, id == second);
    if (tests & pf::fatherfounder) addset(fatherset);
    if (tests & pf::motherfounder) addset(motherset);
    out.setat[static_cast<std::size_t>(n)] = static_cast<std::size_t>(at - text);
    if (tests & pf::firstsib) addset(firstset);
    if (tests & pf::secondsib) {
      out.genoat[out.ngeno++] = static_cast<std::size_t>(at - text);
      add(blanks);
    }
    if (tests & pf::othermember) addset(otherset);
    std::memcpy(at, tail.text.data(), tailtext::room);
    at += tail.size;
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
      if (rec.memberid(a) == rec.memberid(b)) return false;
  return true;
}

// Writes one copy of `layout` to newpedfile, with the number pn and the
// second sib's set `set` patched in where the copy lands in the stream's
// buffer: patched in the layout, the copy would read bytes just stored and
// wait on them. Only a copy that the buffer's end cuts is patched in the
// layout.
void writecopy(pairlayout& layout, pnfield pn, const genotext& set, outstream& newpedfile) {
  char* const room = newpedfile.room(layout.size);
  if (room) std::memcpy(room, layout.text.data(), layout.size);
  char* const text = room ? room : layout.text.data();
  const int npn = layout.npn, ngeno = layout.ngeno;  // not reloaded after each store to text
  for (int i = 0; i < npn; ++i) std::memcpy(text + layout.pnat[i], &pn, pnwidth);
  for (int i = 0; i < ngeno; ++i) std::memcpy(text + layout.genoat[i], set.data(), genowidth);
  if (room)
    newpedfile.commit(layout.size);
  else
    newpedfile.put(text, layout.size);
}

// The sixteen copies of a pair, as writecopy writes them one by one, where
// all of them fit in the buffer: its room is asked for once, and the
// layout's offsets are read where nothing stored to the buffer can change
// them. Returns pn counted up by 16, or `none` (newpedfile untouched)
// where they do not fit.
constexpr pnfield none = 0;
pnfield writecopies(const pairlayout& layout, pnfield pn,
                    const std::array<genotext, pf::copies + 1>& sets, outstream& newpedfile) {
  const std::size_t size = layout.size;
  char* at = newpedfile.room(pf::copies * size);
  if (!at) return none;
  const char* const text = layout.text.data();
  const std::size_t* const pnat = layout.pnat.data();
  const std::size_t* const genoat = layout.genoat.data();
  const int npn = layout.npn, ngeno = layout.ngeno;
  for (int k = 1; k <= pf::copies; ++k) {
    std::memcpy(at, text, size);
    pn = countup(pn);
#pragma GCC unroll 4
    for (int i = 0; i < npn; ++i) std::memcpy(at + pnat[i], &pn, pnwidth);
    const char* const set = sets[static_cast<std::size_t>(k)].data();
    for (int i = 0; i < ngeno; ++i) std::memcpy(at + genoat[i], set, genowidth);
    at += size;
  }
  newpedfile.commit(pf::copies * size);
  return pn;
}

// The console's line for a pedigree, "Processing pedigree number" and the
// pedigree number in a field of 8, then "with" and the number of affected
// non-founders in a field of 2, as the plain writes below put it; laid
// over a copy of the line's text in one piece where the pedigree number
// has 8 digits or fewer and the line fits in the console's buffer.
// `field` is the pedigree number's field of 8 where it has, else null.
constexpr std::string_view processing =
    "Processing pedigree number          with    affected sibs\n";
constexpr std::size_t pednoat = 27, naffat = 41;
static_assert(processing.substr(pednoat - 1, 1) == " " && processing.substr(naffat - 6, 6) == " with " &&
              maxaff < 100);

void processingline(const pedrec& rec, const char* field, outstream& output) {
  char* const room = field ? output.room(processing.size()) : nullptr;
  if (room) {
    std::memcpy(room, processing.data(), processing.size());
    std::memcpy(room + pednoat, field, 8);
    std::memcpy(room + naffat, smallfield.text.data() + 4 * rec.naff + 2, 2);
    output.commit(processing.size());
    return;
  }
  writeprocessing(rec, output);
}

// The field of 8 of value, from 0 to 99999999, right-justified by blanks.
void field8(int32_t value, char* out) {
  std::memset(out, ' ', 8);
  int at = 8;
  do {
    out[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
}

}  // namespace

void expandpairs(const pedinput& peds, const genotable& geno, outstream& output,
                 outstream& newpedfile, int32_t& pn) {
  pn = 0;
  const int nmark = peds.nmark;
  pnfield pntext = pnword(pn);  // pn as its field shows it, counted along with pn

  // The sixteen sets of the second sib, formatted once.
  std::array<genotext, pf::copies + 1> genoset{};
  for (int k = 1; k <= pf::copies; ++k) genoset[static_cast<std::size_t>(k)] = genotextof(geno[k]);

  tailtext tail;
  pairlayout layout;

  for (int p = 1; p <= peds.ped; ++p) {
    const pedrec& rec = peds.data[p];
    // The pedigree number formatted once, for the console and the lines.
    char field[8];
    const bool short8 = rec.pedno >= 0 && rec.pedno <= 99999999;
    if (short8) field8(rec.pedno, field);
    processingline(rec, short8 ? field : nullptr, output);
    if (rec.naff < 2) continue;

    std::memcpy(tail.text.data(), pf::label.data(), pf::label.size());
    char* const number = tail.text.data() + pf::label.size();
    std::size_t digits;
    if (short8) {
      // The field of 6 is the last 6 bytes of the field of 8, or the digits
      // where there are more.
      const std::size_t from = rec.pedno <= 999999 ? 8 - pf::pednowidth
                                                   : rec.pedno <= 9999999 ? 1 : 0;
      digits = 8 - from;
      std::memcpy(number, field + from, digits);
    } else {
      digits = formatint(number, rec.pedno, pf::pednowidth);
    }
    tail.size = pf::label.size() + digits;
    tail.text[tail.size++] = '\n';

    // Where the members' numbers are distinct, each pair's layout is made
    // from the last one's; otherwise each is laid out from its lines. One
    // pair is always laid out.
    const bool distinct = rec.naff > 2 && distinctids(rec);
    std::array<int, maxaff + 1> member{};  // the member with each affid entry's number
    for (int a = 1; distinct && a <= rec.naff; ++a)
      for (int n = 1; n <= rec.nmem; ++n)
        if (rec.memberid(n) == rec.affid[a]) member[static_cast<std::size_t>(a)] = n;
    std::pair<int, int> was{0, 0};

    for (int n1 = 1; n1 <= rec.naff - 1; ++n1) {
      for (int n2 = n1 + 1; n2 <= rec.naff; ++n2) {
        const std::pair<int, int> now{member[static_cast<std::size_t>(n1)],
                                      member[static_cast<std::size_t>(n2)]};
        if (distinct && was.first != 0)
          relayout(was, now, layout);
        else
          layoutpair(rec, nmark, rec.affid[n1], rec.affid[n2], tail, layout);
        was = now;
        pn += pf::copies;
        if (const pnfield next = writecopies(layout, pntext, genoset, newpedfile); next != none) {
          pntext = next;
          continue;
        }
        for (int k = 1; k <= pf::copies; ++k) {
          pntext = countup(pntext);
          writecopy(layout, pntext, genoset[static_cast<std::size_t>(k)], newpedfile);
        }
      }
    }
  }
}

}  // namespace sibexpand
