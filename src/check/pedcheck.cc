// The checks walk the records in file order and append their findings,
// each kind in the order of the records; the findings of one pedigree are
// then sorted by line and, at one line, by kind. The texts share one
// form: "pedigree P, person I: what is wrong; what follows downstream".
#include "check/pedcheck.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "check/downstream.h"
#include "check/elimination.h"
#include "check/genobytes.h"
#include "check/heldalleles.h"
#include "check/inherit.h"
#include "expand/pedformat.h"

namespace sibexpand {
namespace {

// The pedigree as the checks see it, worked out once per pedigree.
struct pedview {
  std::span<const person> r;
  int n = 0;
  int nmark = 0;
  bool whole = true;  // false: records after these are unknown
  findingroom* room = nullptr;  // as for checkpedigree
  // The worst that the linkage programs make of the pedigree, by the
  // findings so far, shown or only counted.
  mutable effect worst = effect::computed;
  std::array<int8_t, maxmem> first{};      // the first record with this one's individual number
  std::array<int8_t, maxmem> fa{}, mo{};   // whom the father and mother columns name; -1 for 0 or nobody
  std::array<uint32_t, maxmem> fakids{}, mokids{};  // the records naming this one as father, mother
  std::array<int8_t, maxmem> next6{}, next7{};      // whom the sib links name; -1 for 0 or nobody

  int32_t id(int i) const { return r[i].id(); }
  bool founder(int i) const { return r[i].founder(); }
  // The person that a parent or link column names: the first record with
  // that individual number; -1 for 0 or a number that nobody has.
  int personof(int32_t x) const {
    if (static_cast<uint32_t>(x) < smallids) return byid[x];
    for (int i = 0; i < n; ++i)
      if (id(i) == x) return i;
    return -1;
  }
  // By individual number below smallids: its first record, or -1 (always
  // at 0, which names nobody). Most pedigrees number their persons from 1,
  // so most look-ups are one load.
  static constexpr int smallids = 64;
  std::array<int8_t, smallids> byid;
};

// A record's index in a byte, a set of records in a word.
static_assert(maxmem <= INT8_MAX && maxmem <= 32);

void build(pedview& p, std::span<const person> recs, int nmark, bool whole = true) {
  p.r = recs;
  p.whole = whole;
  p.n = recs.size() < maxmem ? static_cast<int>(recs.size()) : maxmem;
  p.nmark = std::clamp(nmark, 0, maxmark);
  p.byid.fill(-1);
  for (int i = 0; i < p.n; ++i) {
    const int32_t x = p.id(i);
    if (x >= 1 && x < pedview::smallids) {  // the table says it, whether i is the first or not
      if (p.byid[x] < 0) p.byid[x] = static_cast<int8_t>(i);
      p.first[i] = p.byid[x];
    } else {
      int f = 0;
      while (p.id(f) != x) ++f;
      p.first[i] = static_cast<int8_t>(f);
    }
  }
  for (int i = 0; i < p.n; ++i) {
    p.fa[i] = static_cast<int8_t>(p.personof(p.r[i].father()));
    p.mo[i] = static_cast<int8_t>(p.personof(p.r[i].mother()));
    p.next6[i] = static_cast<int8_t>(p.personof(p.r[i][column::nextpaternal]));
    p.next7[i] = static_cast<int8_t>(p.personof(p.r[i][column::nextmaternal]));
    if (p.fa[i] >= 0) p.fakids[p.fa[i]] |= 1u << i;
    if (p.mo[i] >= 0) p.mokids[p.mo[i]] |= 1u << i;
  }
}

std::string num(int64_t v) { return std::to_string(v); }

// Appends each piece to s: text as it stands, an integer in decimal. A
// file whose every pedigree has a fault words tens of thousands of
// findings, so the texts that such files repeat are put together on the
// stack and appended in one piece. What would run past the 512 bytes of
// the stack is cut, which no finding's text comes near.
struct piecebuffer {
  std::array<char, 512> text;
  std::size_t size = 0;
  void put(std::string_view piece) {
    const std::size_t n = std::min(piece.size(), text.size() - size);
    std::memcpy(text.data() + size, piece.data(), n);
    size += n;
  }
  // A literal, or a constant array that holds its text whole: its length
  // is known here, and the copy is compiled to a few moves.
  template <std::size_t N>
  void put(const char (&piece)[N]) {
    if (N - 1 <= text.size() - size) {
      std::memcpy(text.data() + size, piece, N - 1);
      size += N - 1;
    } else {
      put(std::string_view(piece, N - 1));
    }
  }
  void put(int64_t v) {  // to_chars inline: a call to formatint per number costs here
    if (const auto [end, fault] = std::to_chars(text.data() + size, text.data() + text.size(), v);
        fault == std::errc{}) {
      size = static_cast<std::size_t>(end - text.data());
      return;
    }
    char digits[24];  // the end of the room: what fits of the number
    const char* const end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  std::string_view view() const { return {text.data(), size}; }
};
template <typename... Pieces>
void append(std::string& s, const Pieces&... pieces) {
  piecebuffer b;
  (b.put(pieces), ...);
  s.append(b.text.data(), b.size);
}

// "pedigree P, person I: " and the pieces after it, put together in b in
// one piece: the whole text of a finding. It stays on the caller's stack
// until a finding takes it, and one kept for reuse holds it without an
// allocation.
template <typename... Pieces>
void said(piecebuffer& b, const pedview& p, int i, const Pieces&... pieces) {
  b.size = 0;
  b.put("pedigree ");
  b.put(p.r[i].pedno());
  b.put(", person ");
  b.put(p.id(i));
  b.put(": ");
  (b.put(pieces), ...);
}

// "pedigree P, person I: ", with room for the rest of a finding's text.
std::string who(const pedview& p, int i) {
  std::string s;
  s.reserve(256);
  append(s, "pedigree ", p.r[i].pedno(), ", person ", p.id(i), ": ");
  return s;
}

std::string genotype(const pedview& p, int i, int m) {
  return num(p.r[i].allele(m, 1)) + "/" + num(p.r[i].allele(m, 2));
}

// A finding appended to *out, taken from room->spare where it holds one:
// every field is to be set.
finding& fresh(const pedview& p, std::vector<finding>* out) {
  std::vector<finding>* const spare = p.room ? p.room->spare : nullptr;
  if (!spare || spare->empty()) return out->emplace_back();
  finding& f = out->emplace_back(std::move(spare->back()));
  spare->pop_back();
  return f;
}

// A finding at record i, about `marker` (0: none), naming person i and
// each of `others` that is not 0 (numbers from parent and link columns,
// some of them of nobody in the pedigree), each once. A finding that
// comes after those of the records, out of the order of the lines, is
// worded whatever the room: the shown ones keep their text.
// Every field is set: a finding taken from room->spare holds another's.
void addworded(const pedview& p, int i, findingkind k, std::string_view text, std::vector<finding>* out,
               int marker = 0, std::initializer_list<int32_t> others = {}) {
  finding& f = fresh(p, out);
  f.line = p.r[i].line;
  f.kind = k;
  f.text.assign(text);
  f.pedigree = p.r[i].pedno();
  f.person = p.id(i);
  f.marker = marker;
  f.persons.clear();
  f.persons.reserve(1 + others.size());
  f.persons.push_back(p.id(i));
  for (const int32_t x : others)
    if (x != 0 && std::find(f.persons.begin(), f.persons.end(), x) == f.persons.end()) f.persons.push_back(x);
}
// Findings of the checks of each record, which come in the order of the
// records and so of their lines: past the room of their kind they are
// counted with an empty text. A check whose text costs more than the
// test asks shows() first.
bool shows(const pedview& p, findingkind k) { return !p.room || p.room->left[static_cast<std::size_t>(k)] > 0; }
void add(const pedview& p, int i, findingkind k, std::string_view text, std::vector<finding>* out, int marker = 0,
         std::initializer_list<int32_t> others = {}) {
  if (p.room) {
    const auto x = static_cast<std::size_t>(k);
    if (p.room->left[x] == 0) {
      ++p.room->unworded[x];
      return;
    }
    --p.room->left[x];
  }
  addworded(p, i, k, text, out, marker, others);
}
void addunworded(const pedview& p, findingkind k) { ++p.room->unworded[static_cast<std::size_t>(k)]; }

void sees(const pedview& p, effect e) { p.worst = std::max(p.worst, e); }

// The ends of the texts of the kinds whose effect is not that the whole
// run fails, with their effect: where another finding of the pedigree
// has a worse one, the end is worded by that instead.
constexpr std::string_view mothersextail =
    "; linkmap gives every copy of the pedigree an ln-likelihood of -1e20, as though it could not be inherited";
constexpr std::string_view bothtail =
    "; unknown and linkmap take the pedigree without a word, and what linkmap computes of it means nothing";
struct tailof {
  std::string_view text;
  effect is;
};
constexpr std::array<tailof, 4> milder{{{incompatibletail, effect::impossible},
                                        {mothersextail, effect::impossible},
                                        {linkstail, effect::misread},
                                        {bothtail, effect::misread}}};

// The faults of record i that its columns show, given the pedigree's
// tables, a bit each: individuals, parents, sexes, and its links as a
// child (a zero parent column has 0 in its sib link: column 6 for the
// father, 7 for the mother, so 0 in both for a founder; a person named
// only in column 4 while its own column 3 is 0 is thus still linked into
// its mother's chain by column 7). A parent's chain of children is
// walked apart, by chain().
enum fault : uint32_t {
  idnotpositive = 1u << 0,        // the individual number is 0 or below
  idrepeated = 1u << 1,           // an earlier record has the same individual number
  affectionunknown = 1u << 2,     // the affection status is not 0, 1 or 2
  fathernobody = 1u << 3,         // the father column names nobody of the pedigree
  mothernobody = 1u << 4,         // the mother column likewise
  motherwithoutfather = 1u << 5,  // father column 0, mother column not
  fatherwithoutmother = 1u << 6,  // mother column 0, father column not
  sexcode = 1u << 7,              // the sex is not 1 or 2
  fatherandmother = 1u << 8,      // named as a father and as a mother
  fatherofsex = 1u << 9,          // named as a father, of a sex other than 1
  motherofsex = 1u << 10,         // named as a mother, of a sex other than 2
  founderlinks = 1u << 11,        // a founder with a sib link
  nofatherlink = 1u << 12,        // no father, but a paternal sib link
  nomotherlink = 1u << 13,        // no mother, but a maternal sib link
  numberbeyond = 1u << 14,        // an individual, father or mother number of personlimit or more
};

// The person numbers that the linkage programs hold: below this, for
// unknown indexes its tables of 1000 persons by them.
constexpr int32_t personlimit = 1000;
static_assert(personlimit == 1000, "the words of the finding name the limit");

uint32_t faults(const pedview& p, int i) {
  const person& r = p.r[i];
  const int32_t f = r.father(), m = r.mother(), s = r.sex();
  const bool c6 = r[column::nextpaternal] != 0, c7 = r[column::nextmaternal] != 0;
  const uint32_t fk = p.fakids[i], mk = p.mokids[i];
  uint32_t bits = 0;
  if (r.id() <= 0)
    bits |= idnotpositive;
  else if (p.first[i] != i)
    bits |= idrepeated;
  if (static_cast<uint32_t>(r.affection()) > 2) bits |= affectionunknown;
  // By which parent columns are 0: most records have both or neither.
  if (f != 0 && m != 0) {
    if (p.fa[i] < 0 && p.whole) bits |= fathernobody;
    if (p.mo[i] < 0 && p.whole) bits |= mothernobody;
  } else if (f == 0 && m == 0) {
    if (c6 || c7) bits |= founderlinks;
  } else if (f == 0) {
    if (p.mo[i] < 0 && p.whole) bits |= mothernobody;
    bits |= motherwithoutfather;
    if (c6) bits |= nofatherlink;
  } else {
    if (p.fa[i] < 0 && p.whole) bits |= fathernobody;
    bits |= fatherwithoutmother;
    if (c7) bits |= nomotherlink;
  }
  if (s != 1 && s != 2) bits |= sexcode;
  if ((r.id() >= personlimit) | (f >= personlimit) | (m >= personlimit)) bits |= numberbeyond;
  if (fk && mk)
    bits |= fatherandmother;
  else if (fk && s != 1)
    bits |= fatherofsex;
  else if (mk && s != 2)
    bits |= motherofsex;
  return bits;
}

// The kind of finding of each fault: the bits go in the order of the
// kinds, but for the last, an Individuals finding (the findings of a line
// are put in the order of the kinds afterwards).
findingkind kindof(fault bit) {
  return bit < fathernobody || bit == numberbeyond ? findingkind::individuals
         : bit < sexcode    ? findingkind::parents
         : bit < founderlinks ? findingkind::sexes
                              : findingkind::links;
}

// Appends the finding of each fault of record i in `bits`, in the order
// of the bits.
[[gnu::noinline]] void word(const pedview& p, int i, uint32_t bits, std::vector<finding>* out) {
  const person& r = p.r[i];
  const int32_t f = r.father(), m = r.mother(), s = r.sex();
  const int32_t c6 = r[column::nextpaternal], c7 = r[column::nextmaternal];
  for (uint32_t left = bits; left != 0; left &= left - 1) {
    const auto bit = static_cast<fault>(left & -left);
    const bool asfather = bit == fathernobody || bit == fatherwithoutmother || bit == fatherofsex;
    const char* const parent = asfather ? "father" : "mother";
    std::string text = who(p, i);
    int32_t named1 = 0, named2 = 0;  // the persons the text names besides this one
    switch (bit) {
      case idnotpositive:
        text += "an individual number must be above 0; unknown crashes on it";
        text += failstail;
        break;
      case idrepeated:
        text += "the same individual number as the record at line " + num(p.r[p.first[i]].line) +
                "; parents and links name only the first, and unknown stops before any pedigree (\"is "
                "duplicated\")";
        text += failstail;
        break;
      case affectionunknown:
        text += "affection status " + num(r.affection()) +
                " is not 0 (unknown), 1 (unaffected) or 2 (affected); the run takes the person as unaffected, in "
                "no pair";
        break;
      case fathernobody:
      case mothernobody:
        named1 = asfather ? f : m;
        append(text, "the ", parent, " column names ", named1,
               ", who is not in the pedigree; unknown stops before any pedigree (\"does not have his/her own "
               "line\")",
               failstail);
        break;
      case motherwithoutfather:
      case fatherwithoutmother:
        named1 = asfather ? f : m;
        append(text, "the ", asfather ? "mother" : "father", " column is 0 but the ", parent, " column is ",
               named1, "; the run takes the person as a ", asfather ? "non-founder" : "founder",
               ", and unknown crashes on it", failstail);
        break;
      case sexcode:
        if (r.founder())
          text += "sex " + num(s) +
                  " is not 1 or 2, so this founder gets no dummy genotype: its lines in pedfile.dat are four fields "
                  "short, and unknown stops at them (\"Illegal code for sex\")";
        else
          text += "sex " + num(s) + " is not 1 (male) or 2 (female); unknown stops at it (\"Illegal code for sex\")";
        text += failstail;
        break;
      case fatherandmother:
        named1 = p.id(std::countr_zero(p.fakids[i]));
        named2 = p.id(std::countr_zero(p.mokids[i]));
        text += "named as a father by person " + num(named1) + " and as a mother by person " + num(named2);
        text += bothtail;
        break;
      case fatherofsex:
      case motherofsex:
        named1 = p.id(std::countr_zero(asfather ? p.fakids[i] : p.mokids[i]));
        append(text, "named as a ", parent, " by person ", named1, " but of sex ", s);
        if (asfather)
          append(text, "; linkmap crashes on the pedigree", failstail);
        else
          text += mothersextail;
        break;
      case founderlinks:
        named1 = c6;
        named2 = c7;
        if (c6 != 0 && c7 != 0)
          text += "columns 6 and 7 are " + num(c6) + " and " + num(c7) + ", but a founder has 0 in both";
        else
          append(text, "column ", c6 != 0 ? column::nextpaternal : column::nextmaternal, " is ",
                 c6 != 0 ? c6 : c7, ", but a founder has 0 in columns 6 and 7");
        text += linkstail;
        break;
      case nofatherlink:
      case nomotherlink:
        named1 = bit == nofatherlink ? c6 : c7;
        append(text, "column ", bit == nofatherlink ? column::nextpaternal : column::nextmaternal, " is ",
               bit == nofatherlink ? c6 : c7, ", but the person has no ", bit == nofatherlink ? "father" : "mother",
               linkstail);
        break;
      case numberbeyond: {
        // "individual number 1200, father 1001 and mother 1002 are"
        std::string what;
        int n = 0;
        const auto name = [&](const char* col, int32_t v) {
          if (v < personlimit) return;
          what += (n == 0 ? "" : " and ") + std::string(col) + " " + num(v);
          ++n;
        };
        name("individual number", r.id());
        name("father", f);
        name("mother", m);
        if (n == 3) what.replace(what.find(" and "), 5, ", ");
        named1 = f >= personlimit ? f : 0;
        named2 = m >= personlimit ? m : 0;
        text += what + (n == 1 ? " is" : " are") +
                " 1000 or more: unknown holds persons numbered up to 999, reads past its tables for a larger "
                "number and may crash (a segmentation fault) or misread the pedigree; sibexpand --renumber "
                "numbers each pedigree's persons 1, 2, ...";
        break;
      }
    }
    add(p, i, kindof(bit), text, out, 0, {named1, named2});
  }
}

// What the linkage programs make of a pedigree with the faults `bits` of
// a record.
effect effectof(uint32_t bits) {
  constexpr uint32_t misread = fatherandmother | founderlinks | nofatherlink | nomotherlink | numberbeyond;
  if (bits & ~(affectionunknown | motherofsex | misread)) return effect::fails;
  if (bits & misread) return effect::misread;
  return bits & motherofsex ? effect::impossible : effect::computed;
}

// How the walk of a parent's chain of children ends: through every child
// to 0; at 0 short of some; or at a number that names nobody, someone who
// is not a child of the parent, or a child already passed.
enum class chainend { whole, shortend, nobody, notchild, again };

// Links of record i as a parent: column 5 names one of the person's
// children, and from it column 6 (for a child that names the person as its
// father) or column 7 (as its mother) leads through each child once and
// ends in 0; without children column 5 is 0. The walk marks each child it
// passes, so it ends within the number of records.
void chain(const pedview& p, int i, std::vector<finding>* out) {
  const uint32_t kids = p.fakids[i] | p.mokids[i];
  const int32_t c5 = p.r[i][column::firstoffspring];
  piecebuffer text;
  int32_t named1 = 0, named2 = 0;  // the persons the text names besides this one
  if (!kids) {
    said(text, p, i, "column 5 is ", c5, ", but the person has no children", linkstail);
  } else if (c5 == 0) {
    named1 = p.id(std::countr_zero(kids));
    said(text, p, i, "column 5 is 0, but the person has children (first: person ", named1, ")", linkstail);
  } else if (const int x = p.personof(c5); x < 0) {
    said(text, p, i, "column 5 names ", named1 = c5, ", who is not in the pedigree", linkstail);
  } else if (!(kids >> x & 1)) {
    said(text, p, i, "column 5 names ", named1 = c5, ", who is not a child of this person", linkstail);
  } else {
    uint32_t seen = 0;
    int cur = x;
    bool bycol6 = false;
    chainend why = chainend::whole;
    for (;;) {
      seen |= 1u << cur;
      bycol6 = p.fakids[i] >> cur & 1;
      const int y = bycol6 ? p.next6[cur] : p.next7[cur];
      if (y < 0) {
        if (p.r[cur][bycol6 ? column::nextpaternal : column::nextmaternal] != 0) why = chainend::nobody;
        else if (seen != kids) why = chainend::shortend;
        break;
      }
      if (!(kids >> y & 1)) {
        why = chainend::notchild;
        break;
      }
      if (seen >> y & 1) {
        why = chainend::again;
        break;
      }
      cur = y;
    }
    if (why == chainend::whole) return;
    sees(p, effect::misread);
    if (!shows(p, findingkind::links)) return addunworded(p, findingkind::links);
    const int k = bycol6 ? column::nextpaternal : column::nextmaternal;
    named1 = p.id(cur);
    // A second record of a child is never reached, for a link names the
    // first: the chain is short of a child only if it misses a first one.
    uint32_t again = 0;
    for (uint32_t left = kids & ~seen; left != 0; left &= left - 1)
      if (const int j = std::countr_zero(left); p.first[j] != j) again |= 1u << j;
    if (why == chainend::shortend && (kids & ~seen) == again) {
      const int twice = std::countr_zero(again);
      named1 = p.id(twice);
      said(text, p, i, "child ", p.id(twice), " is listed twice (lines ", p.r[p.first[twice]].line, " and ",
           p.r[twice].line, "), and the chain of children from column 5 can pass it only once", linkstail);
    } else if (why == chainend::shortend) {
      const int miss = std::countr_zero(kids & ~seen & ~again);
      named2 = p.id(miss);
      said(text, p, i, "the chain of children from column 5 ends at child ", p.id(cur), " without reaching child ",
           named2, " (line ", p.r[miss].line, ")", linkstail);
    } else {
      named2 = p.r[cur][k];
      said(text, p, i, "column ", k, " of child ", p.id(cur), " names ", named2,
           why == chainend::nobody     ? ", who is not in the pedigree"
           : why == chainend::notchild ? ", who is not a child of this person"
                                       : ", who is already in the chain of children",
           linkstail);
    }
  }
  sees(p, effect::misread);
  add(p, i, findingkind::links, text.view(), out, 0, {named1, named2});
}

// Individuals, parents, sexes and links of record i: most records have
// no fault, and only the others are worded. A parent's chain of children
// is walked in every case; its finding goes before those of the record's
// links as a child, and the findings of the pedigree are put in the order
// of the kinds afterwards.
void personchecks(const pedview& p, int i, std::vector<finding>* out) {
  if (p.whole && ((p.fakids[i] | p.mokids[i]) != 0 || p.r[i][column::firstoffspring] != 0)) chain(p, i, out);
  if (const uint32_t bits = faults(p, i); bits != 0) {
    sees(p, effectof(bits));
    word(p, i, bits, out);
  }
}

// Genotypes of record i at marker m: the finding for a malformed genotype,
// or for a typed one that the typed parents f and mo (-1: none) cannot
// have passed on, if any.
[[gnu::noinline]] void genotype(const pedview& p, int i, int f, int mo, int m,
                                std::vector<finding>* out) {
  static const person untyped{};
  const person& fr = f >= 0 ? p.r[f] : untyped;
  const person& mr = mo >= 0 ? p.r[mo] : untyped;
  const int32_t a = p.r[i].allele(m, 1), b = p.r[i].allele(m, 2);
  auto head = [&] { return who(p, i) + "marker " + num(m) + " genotype " + genotype(p, i, m); };
  if (a <= 0 || b <= 0) {
    if (a < 0 || b < 0) {
      sees(p, effect::fails);
      add(p, i, findingkind::genotypes,
          head() + " has an allele below 0; unknown stops at it (\"Illegal allele number\")" + std::string(failstail),
          out, m);
    } else if (a != 0 || b != 0) {
      sees(p, effect::fails);
      add(p, i, findingkind::genotypes,
          head() + " has one allele 0, where untyped is 0/0; unknown stops at it (\"One 0 allele\")" +
              std::string(failstail),
          out, m);
    }
    return;
  }
  // A parent that is untyped (or names nobody) holds every allele.
  const int32_t f1 = fr.allele(m, 1), f2 = fr.allele(m, 2), m1 = mr.allele(m, 1), m2 = mr.allele(m, 2);
  const int fany = (f1 <= 0) | (f2 <= 0), many = (m1 <= 0) | (m2 <= 0);
  const int fa = fany | (f1 == a) | (f2 == a), fb = fany | (f1 == b) | (f2 == b);
  const int ma = many | (m1 == a) | (m2 == a), mb = many | (m1 == b) | (m2 == b);
  if ((fa & mb) | (fb & ma)) return;
  sees(p, effect::impossible);
  if (!shows(p, findingkind::genotypes)) return addunworded(p, findingkind::genotypes);

  // A parent that holds neither allele is named alone; two parents that
  // each hold one but not one each are named together.
  const bool fok = fa | fb, mok = ma | mb;
  const bool namef = !fok || mok, namem = !mok || fok;
  std::string from;
  if (namef) from = "the father " + num(p.id(f)) + " (" + genotype(p, f, m) + ")";
  if (namef && namem) from += " and ";
  if (namem) from += "the mother " + num(p.id(mo)) + " (" + genotype(p, mo, m) + ")";
  add(p, i, findingkind::genotypes, head() + " cannot come from " + from + std::string(incompatibletail), out, m,
      {namef ? p.id(f) : 0, namem ? p.id(mo) : 0});
}

// The alleles from 1 to 63 that a parent can pass on, one set per marker,
// bit x for allele x: its own two, or every allele where it is untyped (an
// allele 0 or below) and for a parent that is nobody. Bit 0 is never set,
// for 0 is no allele, and alleles above 63 are in no set: a child that
// carries either goes to genotype().
using alleleset = uint64_t;
using heldsets = std::array<alleleset, maxmark>;
constexpr alleleset everyallele = ~alleleset{1};

// *untyped is set where the parent is untyped at some marker.
heldsets held(const person& r, int nmark, bool* untyped) {
  heldsets h;
  h.fill(everyallele);
  const auto bit = [](int32_t x) { return x < 64 ? alleleset{1} << x : 0; };
  for (int m = 1; m <= nmark; ++m) {
    const int32_t x = r.allele(m, 1), y = r.allele(m, 2);
    if ((x > 0) & (y > 0))
      h[m - 1] = bit(x) | bit(y);
    else
      *untyped = true;
  }
  return h;
}

// The genotype a/b (as unsigned) of record i at marker m, found not to
// come from its parents, and not 0/0: its finding. Alleles below 64 that
// fail make one finding for certain (a 0 beside an allele, or a genotype
// that the parents cannot give), which is counted unworded where no more
// are shown; the others genotype() decides and words.
inline void notfine(const pedview& p, int i, int m, uint32_t a, uint32_t b, std::vector<finding>* out) {
  if ((a | b) < 64 && !shows(p, findingkind::genotypes)) {
    // a/b is typed, so one allele 0 makes it half-typed.
    sees(p, a == 0 || b == 0 ? effect::fails : effect::impossible);
    addunworded(p, findingkind::genotypes);
    return;
  }
  genotype(p, i, p.fa[i], p.mo[i], m, out);
}

// Genotypes of record i, once per marker, fh and mh the sets its father
// and mother hold. The common cases, an untyped genotype and a typed one
// of alleles below 64 that its parents hold, are decided here; anything
// else in genotype().
// The loop over the markers is compiled for each number of markers, which
// unrolls it: it runs for every record.
template <int nmark>
void genotypes(const pedview& p, int i, const heldsets& fh, const heldsets& mh, std::vector<finding>* out) {
  const int32_t* c = p.r[i].from(column::allele(1, 1));
  for (int m = 0; m < nmark; ++m, c += 2) {
    const auto a = static_cast<uint32_t>(c[0]), b = static_cast<uint32_t>(c[1]);
    if ((a | b) < 32 ? fromparentspacked(packsets(fh[m], mh[m]), a, b)
                     : (a | b) < 64 && fromparents(fh[m], mh[m], a, b))
      continue;
    if ((a | b) == 0) continue;
    notfine(p, i, m + 1, a, b, out);
  }
}

#if SIBEXPAND_GENOBYTES
// Genotypes of record i at the markers whose bits of markerlanes are in
// `failing`, where the test of all markers at once found them not fine:
// what genotypes() makes of them, without the test that they failed. The
// other markers it found fine, which genotypes() passes over too.
void genotypesat(const pedview& p, int i, unsigned failing, std::vector<finding>* out) {
  for (; failing != 0; failing &= failing - 1) {
    const int m = std::countr_zero(failing) / 2;
    notfine(p, i, m, static_cast<uint32_t>(p.r[i].allele(m, 1)), static_cast<uint32_t>(p.r[i].allele(m, 2)), out);
  }
}
#endif

// The ancestors of each record, bit j for record j: its parents (the
// first records that columns 3 and 4 name), theirs, and so on.
std::array<uint32_t, maxmem> ancestors(const pedview& p) {
  std::array<uint32_t, maxmem> anc{};
  for (int i = 0; i < p.n; ++i)
    for (const int8_t q : {p.fa[i], p.mo[i]})
      if (q >= 0) anc[i] |= 1u << q;
  for (bool more = true; more;) {
    more = false;
    for (int i = 0; i < p.n; ++i) {
      uint32_t a = anc[i];
      for (uint32_t k = anc[i]; k != 0; k &= k - 1) a |= anc[std::countr_zero(k)];
      more |= a != anc[i];
      anc[i] = a;
    }
  }
  return anc;
}

// Whether the records that every record's parent columns name come before
// it, as in nearly every file: then no record is its own ancestor, for
// each is an ancestor only of records after it, and the ancestors need not
// be worked out.
bool parentsfirst(const pedview& p) {
  for (int i = 0; i < p.n; ++i)
    if (p.fa[i] >= i || p.mo[i] >= i) return false;
  return true;
}

// The records on a cycle of parentage with record i, i among them; 0 when
// i is not its own ancestor.
uint32_t cycleof(const std::array<uint32_t, maxmem>& anc, int i) {
  if (!(anc[i] >> i & 1)) return 0;
  uint32_t cycle = 0;
  for (uint32_t k = anc[i]; k != 0; k &= k - 1)
    if (const int j = std::countr_zero(k); anc[j] >> i & 1) cycle |= 1u << j;
  return cycle;
}

// What is wrong with record i, the first of a cycle of parentage.
std::string cycletext(const pedview& p, int i, uint32_t cycle) {
  if (cycle == 1u << i)
    return std::string("the ") + (p.fa[i] == i ? "father" : "mother") + " column names the person itself";
  std::string others;
  int count = 0;
  for (uint32_t k = cycle & ~(1u << i); k != 0; k &= k - 1, ++count)
    others += (others.empty() ? "" : k & (k - 1) ? ", " : " and ") + num(p.id(std::countr_zero(k)));
  return "the person is among their own ancestors, on a cycle of parentage with " +
         std::string(count == 1 ? "person " : "persons ") + others;
}

// Parents: each cycle of parentage, once, at its first record. Returns
// whether there is one.
bool cycles(const pedview& p, std::vector<finding>* out) {
  if (parentsfirst(p)) return false;
  const auto anc = ancestors(p);
  bool any = false;
  for (int i = 0; i < p.n; ++i)
    if (const uint32_t c = cycleof(anc, i); c != 0 && std::countr_zero(c) == i) {
      any = true;
      sees(p, effect::fails);
      // unknown takes a person who is their own parent for a loop, and
      // lets a longer cycle through to linkmap.
      addworded(p, i, findingkind::parents,
                who(p, i) + cycletext(p, i, c) +
                    (c == 1u << i ? "; unknown stops at the pedigree (\"appears to have an unbroken loop\")"
                                  : "; linkmap crashes on such a pedigree") +
                    std::string(failstail),
                out);
      std::vector<int32_t>& named = out->back().persons;
      for (uint32_t k = c & ~(1u << i); k != 0; k &= k - 1)
        if (const int32_t x = p.id(std::countr_zero(k)); std::find(named.begin(), named.end(), x) == named.end())
          named.push_back(x);
    }
  return any;
}

// The persons and matings of a pedigree as a graph, a node each: a
// mating is the pair of parent columns that children name, joined to
// each child and to the records of its two parents. Persons are nodes
// 0 to n-1, matings from n on.
struct joins {
  static constexpr int most = 2 * maxmem;
  std::array<int8_t, most> up;  // of each node, towards its group's root
  joins() {
    for (int x = 0; x < most; ++x) up[x] = static_cast<int8_t>(x);
  }
  int root(int x) {
    while (up[x] != x) x = up[x] = up[up[x]];
    return x;
  }
  // Whether a and b were apart: false where the edge closes a cycle.
  bool join(int a, int b) {
    a = root(a), b = root(b);
    up[a] = static_cast<int8_t>(b);
    return a != b;
  }
};

// A person on a cycle is joined to two matings at least, as a child and
// as a parent or as a parent twice, and a cycle passes two persons at
// least: a pedigree with fewer such persons, as every nuclear family and
// most pedigrees of three generations, has no loop.
bool twojoined(const pedview& p) {
  int joined = 0;
  for (int i = 0; i < p.n; ++i) {
    const uint32_t kids = p.fakids[i] | p.mokids[i];
    if (kids == 0) continue;
    bool two = p.r[i].father() != 0 || p.r[i].mother() != 0;
    const person& first = p.r[std::countr_zero(kids)];
    for (uint32_t k = kids & (kids - 1); k != 0 && !two; k &= k - 1) {
      const person& kid = p.r[std::countr_zero(k)];
      two = kid.father() != first.father() || kid.mother() != first.mother();
    }
    if (two && ++joined == 2) return true;
  }
  return false;
}

// Loops: the persons on a cycle of that graph, in one finding at the
// first of them. pedin.dat has no column that breaks a loop, so every
// cycle is one the linkage programs stop at. A pedigree with a cycle of
// parentage (parentage true), which is no pedigree at all, has its
// finding among the Parents, and one person as both parents of a child
// is one edge, not a cycle: the Pairs and Sexes findings say what
// follows from those.
void loops(const pedview& p, bool parentage, std::vector<finding>* out) {
  if (!p.whole || parentage || !twojoined(p)) return;
  std::array<std::pair<int32_t, int32_t>, maxmem> mating;  // the parent columns of each
  int nmating = 0;
  std::array<std::array<int8_t, 2>, 3 * maxmem> edge;  // a person, a mating
  int nedge = 0;
  joins graph;
  bool cycle = false;
  const auto link = [&](int person, int m) {
    edge[nedge++] = {static_cast<int8_t>(person), static_cast<int8_t>(p.n + m)};
    cycle |= !graph.join(person, p.n + m);
  };
  for (int i = 0; i < p.n; ++i) {
    const std::pair<int32_t, int32_t> cols{p.r[i].father(), p.r[i].mother()};
    if (cols.first == 0 && cols.second == 0) continue;
    int m = 0;
    while (m < nmating && mating[m] != cols) ++m;
    if (m == nmating) {
      mating[nmating++] = cols;
      if (p.fa[i] >= 0) link(p.fa[i], m);
      if (p.mo[i] >= 0 && p.mo[i] != p.fa[i]) link(p.mo[i], m);
    }
    link(i, m);
  }
  if (!cycle) return;
  // A person is on a cycle where one of its edges is: where the two ends
  // stay joined without it. A pedigree has few edges, and few pedigrees
  // get this far.
  uint32_t on = 0;
  for (int e = 0; e < nedge; ++e) {
    if (on >> edge[e][0] & 1) continue;
    joins rest;
    for (int d = 0; d < nedge; ++d)
      if (d != e) rest.join(edge[d][0], edge[d][1]);
    if (rest.root(edge[e][0]) == rest.root(edge[e][1])) on |= 1u << edge[e][0];
  }
  sees(p, effect::fails);
  const int first = std::countr_zero(on);
  std::vector<int32_t> others;
  for (uint32_t k = on & (on - 1); k != 0; k &= k - 1)
    if (const int32_t x = p.id(std::countr_zero(k)); x != p.id(first) && std::find(others.begin(), others.end(), x) == others.end())
      others.push_back(x);
  std::string text = who(p, first) + "on a loop of the pedigree with " + (others.size() == 1 ? "person " : "persons ");
  for (std::size_t k = 0; k < others.size(); ++k)
    text += (k == 0 ? "" : k + 1 == others.size() ? " and " : ", ") + num(others[k]);
  text += ", and pedin.dat breaks no loop; unknown stops at the pedigree (\"appears to have an unbroken loop\")";
  text += failstail;
  const std::size_t before = out->size();
  add(p, first, findingkind::loops, text, out);
  if (out->size() != before) out->back().persons.insert(out->back().persons.end(), others.begin(), others.end());
}

// Genotypes of the nuclear families and of the pedigree as a whole, where
// a parent is untyped: found first, then worded only where they are shown.
// They come after the records' findings (from `start` in *out) but stand
// at lines among theirs, and the sink shows the first of a kind in line
// order; so one is worded where fewer than the room's Genotypes findings
// come before it in that order, and counted otherwise. The records' ones
// before it are all in *out, for they are worded in line order until the
// room is full: where it was full before this one, so is it after.
void familychecks(const pedview& p, std::size_t start, std::vector<finding>* out) {
  std::array<mendelfault, maxmendelfaults> found;
  const int n = mendelfaults(p.r.first(static_cast<std::size_t>(p.n)), p.fa.data(), p.mo.data(), p.nmark,
                             found.data());
  if (n == 0) return;
  sees(p, effect::impossible);
  constexpr auto g = static_cast<std::size_t>(findingkind::genotypes);
  const std::size_t end = out->size();
  int64_t worded = 0;  // the records' Genotypes findings
  for (std::size_t k = start; k < end; ++k) worded += (*out)[k].kind == findingkind::genotypes;
  const int64_t left = p.room ? p.room->left[g] : INT64_MAX;
  int64_t shown = 0;
  const auto lineof = [&](int j) { return p.r[found[static_cast<std::size_t>(j)].first].line; };
  for (int j = 0; j < n; ++j) {
    const long line = lineof(j);
    if (p.room) {
      // Its place among the pedigree's Genotypes findings in line order; at
      // one line the records' come first, then these in the order found.
      int64_t before = 0;
      for (std::size_t k = start; k < end; ++k)
        before += (*out)[k].kind == findingkind::genotypes && (*out)[k].line <= line;
      for (int i = 0; i < n; ++i) before += i != j && (lineof(i) < line || (lineof(i) == line && i < j));
      if (before - worded >= left) {
        addunworded(p, findingkind::genotypes);
        continue;
      }
    }
    const mendelfault& x = found[static_cast<std::size_t>(j)];
    const person& r = p.r[x.first];
    finding& f = fresh(p, out);
    f.line = line;
    f.kind = findingkind::genotypes;
    f.pedigree = r.pedno();
    f.person = r.id();
    f.marker = x.marker;
    mendeltext(p.r, x, &f.text, &f.persons);
    ++shown;
  }
  if (p.room) p.room->left[g] = std::max<int64_t>(0, left - shown);
}

// Every record once, in file order: its individual number, parents, sexes,
// links and genotypes. plain: every genotype marker by marker, as the
// test of all markers at once stands for. The records whose genotypes are
// each untyped or two alleles of their parents, both before them and
// typed at every marker, are set in *inherited (none with plain).
void records(const pedview& p, std::vector<finding>* out, [[maybe_unused]] bool plain, uint32_t* inherited) {
  const std::size_t start = out->size();
  std::array<heldsets, maxmem + 1> sets;  // by record, for parents; the last for nobody
  constexpr int nobody = maxmem;
  bool untypedparent = false;
  // Nearly every record's genotypes are all fine, which one test of the
  // record's bytes tells; it tells too which markers of the others are
  // fine. The parents' sets serve where the bytes do not hold every allele.
  bool bytes = false;
#if SIBEXPAND_GENOBYTES
  std::array<genobytes, maxmem + 1> g;
  const unsigned lanes = markerlanes(p.nmark);
  uint32_t typed = 0;  // the records typed at every marker
  if (genobytesfit && !plain) {
    __m128i at127 = _mm_setzero_si128();
    uint32_t parents = 0;
    for (int i = 0; i < p.n; ++i) {
      g[i] = packgeno(p.r[i]);
      at127 = _mm_or_si128(at127, _mm_cmpeq_epi8(g[i].alleles, _mm_set1_epi8(127)));
      typed |= static_cast<uint32_t>((bytemask(g[i].untyped) & lanes) == 0) << i;
      parents |= static_cast<uint32_t>((p.fakids[i] | p.mokids[i]) != 0) << i;
    }
    g[nobody] = nobodygeno();
    bytes = heldexactly(p.r.first(static_cast<std::size_t>(p.n)), p.nmark, at127);
    untypedparent = (parents & ~typed) != 0;
  }
#endif
  if (!bytes) {
    sets[nobody].fill(everyallele);
    for (int i = 0; i < p.n; ++i)
      if ((p.fakids[i] | p.mokids[i]) != 0) sets[i] = held(p.r[i], p.nmark, &untypedparent);
  }
  uint32_t known = 0;
  for (int i = 0; i < p.n; ++i) {
    personchecks(p, i, out);
    const int f = p.fa[i] >= 0 ? p.fa[i] : nobody, m = p.mo[i] >= 0 ? p.mo[i] : nobody;
#if SIBEXPAND_GENOBYTES
    if (bytes) {
      const unsigned fine = genotypesfine(g[i], g[f], g[m]) & lanes;
      // Parents typed at every marker hold no allele but their own: the
      // child's are theirs.
      if (fine == lanes) known |= static_cast<uint32_t>(f < i && m < i && (typed >> f & typed >> m & 1)) << i;
      else genotypesat(p, i, lanes & ~fine, out);
      continue;
    }
#endif
    const heldsets &fh = sets[f], &mh = sets[m];
    static_assert(maxmark == 5, "a case for each number of markers");
    switch (p.nmark) {
      case 0: break;
      case 1: genotypes<1>(p, i, fh, mh, out); break;
      case 2: genotypes<2>(p, i, fh, mh, out); break;
      case 3: genotypes<3>(p, i, fh, mh, out); break;
      case 4: genotypes<4>(p, i, fh, mh, out); break;
      default: genotypes<maxmark>(p, i, fh, mh, out); break;
    }
  }
  if (inherited) *inherited = known;
  // The elimination finds nothing where every parent is typed at every
  // marker, which it tests first itself: the parents' sets, or their
  // bytes, have told it already.
  if (untypedparent) familychecks(p, start, out);
}

// Numbers in ascending order as a list, runs of three or more as ranges:
// "81-85, 87, 89-93 and 95".
std::string numberlist(const int64_t* v, int count) {
  std::vector<std::string> items;
  for (int i = 0; i < count;) {
    int j = i;
    while (j + 1 < count && v[j + 1] == v[j] + 1) ++j;
    if (j - i >= 2) {
      items.push_back(num(v[i]) + "-" + num(v[j]));
    } else {
      for (int k = i; k <= j; ++k) items.push_back(num(v[k]));
    }
    i = j + 1;
  }
  std::string s;
  for (std::size_t k = 0; k < items.size(); ++k)
    s += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
  return s;
}

// The dummy genotype that the expansion writes for record i at one dummy
// locus in the copies of the pair (s1, s2), the second sib carrying x y
// there. Of the five tests the first that holds gives it: a line that
// meets several carries several sets, and a linkage program reads the
// first where the locus stands. A line that meets none (a founder of
// another sex) carries no set and is taken as unknown.
void dummy(const pedview& p, int i, int s1, int s2, int x, int y, inheritperson* q) {
  namespace pf = pedformat;
  const unsigned tests = pf::tests(p.r[i], p.id(s1), p.id(s2));
  pf::dummyset set = pf::otherset;
  switch (tests & -tests) {
    case pf::fatherfounder: set = pf::fatherset; break;
    case pf::motherfounder: set = pf::motherset; break;
    case pf::firstsib: set = pf::firstsibset; break;
    case pf::secondsib: set = {x, y, x, y}; break;
    default: break;  // another non-founder, or no set at all
  }
  q->a1 = set.a1, q->a2 = set.a2;
}

// The copies of the pair (s1, s2), bit k-1 for copy k, that cannot be
// inherited at one dummy locus or the other.
uint16_t impossible(const pedview& p, int s1, int s2) {
  std::array<inheritperson, maxmem> people{};
  for (int i = 0; i < p.n; ++i) {
    people[i].founder = p.founder(i);
    if (!people[i].founder) {
      people[i].father = p.fa[i];
      people[i].mother = p.mo[i];
    }
  }
  // Every dummy set but the second sib's is the same at both dummy loci,
  // so one answer per genotype x y of the second sib serves both.
  bool can[3][5] = {};
  for (int x = 1; x <= 2; ++x)
    for (int y = 3; y <= 4; ++y) {
      for (int i = 0; i < p.n; ++i) dummy(p, i, s1, s2, x, y, &people[i]);
      can[x][y] = inheritable(std::span(people.data(), p.n));
    }
  uint16_t mask = 0;
  static_assert(pedformat::copies <= 16, "a copy a bit");
  for (int k = 1; k <= pedformat::copies; ++k) {
    const pedformat::dummyset row = pedformat::sharing(k);
    if (!can[row.a1][row.a2] || !can[row.b1][row.b2]) mask = static_cast<uint16_t>(mask | 1u << (k - 1));
  }
  return mask;
}

// Why the pair (s1, s2) is not two children of the same two founders
// (empty when it is), and the parents that says it of (0 for none).
struct pairwhy {
  std::string text;
  int32_t named1 = 0, named2 = 0;
};
pairwhy pairfault(const pedview& p, int s1, int s2) {
  const int32_t f1 = p.r[s1].father(), f2 = p.r[s2].father(), m1 = p.r[s1].mother(), m2 = p.r[s2].mother();
  if (f1 != f2) return {"fathers differ (" + num(f1) + " and " + num(f2) + ")", f1, f2};
  if (m1 != m2) return {"mothers differ (" + num(m1) + " and " + num(m2) + ")", m1, m2};
  const int f = p.fa[s1], m = p.mo[s1];
  if (f < 0) return {"father " + num(f1) + " is not in the pedigree", f1};
  if (m1 == 0) return {"mother column is 0"};
  if (m < 0) return {"mother " + num(m1) + " is not in the pedigree", m1};
  if (f == m) return {"father and mother are the same person " + num(f1), f1};
  if (!p.founder(f)) return {"father " + num(f1) + " is not a founder", f1};
  if (!p.founder(m)) return {"mother " + num(m1) + " is not a founder", m1};
  return {};
}

bool goodpair(const pedview& p, int s1, int s2) {
  const int f = p.fa[s1], m = p.mo[s1];
  return p.r[s1].father() == p.r[s2].father() && p.r[s1].mother() == p.r[s2].mother() && f >= 0 && m >= 0 && f != m &&
         p.founder(f) && p.founder(m);
}

// Pairs, at the record of the pair's second member, which a run reads
// last, once per pair, in the order in which the expansion writes them.
void pairs(const pedview& p, int64_t firstcopy, std::vector<finding>* out) {
  if (!p.whole) return;  // the pairs are not all known
  std::array<int, maxmem> aff{};
  int naff = 0;
  for (int i = 0; i < p.n; ++i)
    if (p.r[i].affectednonfounder()) aff[naff++] = i;
  int64_t copy = firstcopy;
  for (int n1 = 0; n1 < naff; ++n1) {
    for (int n2 = n1 + 1; n2 < naff; ++n2, copy += pedformat::copies) {
      const int s1 = aff[n1], s2 = aff[n2];
      if (goodpair(p, s1, s2)) continue;

      const uint16_t mask = impossible(p, s1, s2);
      int64_t bad[pedformat::copies];
      int nbad = 0;
      for (int k = 1; k <= pedformat::copies; ++k)
        if (mask >> (k - 1) & 1) bad[nbad++] = copy + k - 1;
      const std::string range = num(copy) + " to " + num(copy + pedformat::copies - 1);
      const pairwhy why = pairfault(p, s1, s2);
      std::string text = "pedigree " + num(p.r[0].pedno()) + ", affected pair " + num(p.id(s1)) + " and " +
                         num(p.id(s2)) + ": their " + why.text + "; ";
      // What linkmap makes of the copies that can be inherited, where the
      // pedigree's other findings leave it to compute them.
      const bool alone = p.worst == effect::computed;
      if (nbad == 0)
        text += "its copies " + range + " can all be inherited" +
                (alone ? ", and linkmap computes them as though the two were full sibs" : "");
      else if (nbad == pedformat::copies)
        text += "none of its copies " + range + " can be inherited" +
                (p.worst <= effect::impossible ? ": linkmap gives each an ln-likelihood of -1e20" : "");
      else if (nbad == 1)
        text += "of its copies " + range + ", copy " + num(bad[0]) + " cannot be inherited" +
                (alone ? "; linkmap gives it an ln-likelihood of -1e20 and computes the rest as though the two "
                         "were full sibs"
                       : "");
      else
        text += "of its copies " + range + ", these cannot be inherited: " + numberlist(bad, nbad) +
                (alone ? "; linkmap gives those an ln-likelihood of -1e20 and computes the rest as though the two "
                         "were full sibs"
                       : "");
      if (!alone && !(nbad == pedformat::copies && p.worst == effect::impossible)) text += othertail(p.worst);
      add(p, s2, findingkind::pairs, text, out, 0, {p.id(s1), why.named1, why.named2});
    }
  }
}

}  // namespace

int parentcycle(std::span<const person> recs, std::string* what) {
  pedview p;
  build(p, recs, 0);
  if (parentsfirst(p)) return -1;
  const auto anc = ancestors(p);
  for (int i = 0; i < p.n; ++i)
    if (const uint32_t c = cycleof(anc, i); c != 0) {
      *what = cycletext(p, i, c);
      return i;
    }
  return -1;
}

namespace {

void check(std::span<const person> recs, int nmark, int64_t firstcopy, std::vector<finding>* out, bool whole,
           findingroom* room, bool plain, uint32_t* inherited) {
  if (inherited) *inherited = 0;
  if (recs.empty()) return;
  pedview p;
  build(p, recs, nmark, whole);
  p.room = room;
  const std::size_t start = out->size();
  records(p, out, plain, inherited);
  loops(p, cycles(p, out), out);
  pairs(p, firstcopy, out);
  // A finding whose effect is milder than another's of the pedigree says
  // what the worse one makes of it.
  if (p.worst != effect::computed)
    for (std::size_t i = start; i < out->size(); ++i) {
      std::string& text = (*out)[i].text;
      for (const tailof& t : milder)
        if (t.is < p.worst && text.ends_with(t.text)) {
          text.resize(text.size() - t.text.size());
          text += othertail(p.worst);
          break;
        }
    }
  // The records' findings come in the order of their lines, so that an
  // insertion sort, stable and without a buffer of its own, has little to
  // move: the pairs' findings, each at its second member's line.
  const auto before = [](const finding& x, const finding& y) {
    return x.line < y.line || (x.line == y.line && x.kind < y.kind);
  };
  for (std::size_t i = start + 1; i < out->size(); ++i) {
    std::size_t j = i;
    if (!before((*out)[i], (*out)[j - 1])) continue;
    finding moving = std::move((*out)[i]);
    for (; j > start && before(moving, (*out)[j - 1]); --j) (*out)[j] = std::move((*out)[j - 1]);
    (*out)[j] = std::move(moving);
  }
}

}  // namespace

void checkpedigree(std::span<const person> recs, int nmark, int64_t firstcopy, std::vector<finding>* out,
                   bool whole, findingroom* room, uint32_t* inherited) {
  check(recs, nmark, firstcopy, out, whole, room, false, inherited);
}

void checkpedigreeplain(std::span<const person> recs, int nmark, int64_t firstcopy, std::vector<finding>* out,
                        bool whole, findingroom* room) {
  check(recs, nmark, firstcopy, out, whole, room, true, nullptr);
}

}  // namespace sibexpand
