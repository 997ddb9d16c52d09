// The checks of a record's columns: individuals, parents, sexes and links.
#include "check/pedview.h"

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

namespace sibexpand::pedchecks {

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

}  // namespace sibexpand::pedchecks
