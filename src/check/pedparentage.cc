// The checks of parentage: cycles of it, and loops of matings.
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

}  // namespace sibexpand::pedchecks

namespace sibexpand {

using namespace pedchecks;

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

}  // namespace sibexpand
