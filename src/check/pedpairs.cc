// The checks of the pairs that a run expands.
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

}  // namespace sibexpand::pedchecks
