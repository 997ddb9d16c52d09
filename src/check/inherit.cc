// Genotype elimination over nuclear families, then a search that guesses
// the genotype of one person on a loop at a time and eliminates again.
//
// A genotype is one of the ten unordered pairs of alleles 1 to 4; a set of
// genotypes is a 10-bit mask. Only the persons that bind something take
// part: those with a known genotype and, upwards, their parents. Anyone
// else can always follow: let each such person copy one allele of each
// parent (or any allele where the parent is unconstrained); those copies
// form chains that end at a person who takes part, or close on themselves
// and then can carry any allele.
//
// Elimination keeps a father's genotype only if some genotype of the
// mother lets every child of the two keep one of its own, and likewise for
// the mother and each child. It only removes genotypes that no solution
// uses, so an empty set proves that there is none. Where the undecided
// persons and their families form no loop, every genotype left belongs to
// a solution (each family constraint is then satisfied as a whole, and the
// families hang together as a tree), so the answer is yes. Otherwise the
// search guesses a person on a loop, which cuts it. Each guess removes
// one person from the loops, so the depth is at most the number of
// persons, and on the pedigrees that the checks meet the search visits a
// few nodes (at most some hundreds on random pedigrees of 20 persons whose
// parents are drawn at random, loops everywhere).
#include "check/inherit.h"

#include <array>
#include <bit>
#include <cstdint>

namespace sibexpand {
namespace {

using gset = uint16_t;
constexpr int ngeno = 10;
constexpr gset allgeno = (1u << ngeno) - 1;
constexpr int anyparent = ngeno;  // the genotype index of an unconstrained parent

constexpr int genoof(int a, int b) {  // a, b from 1 to 4
  if (a > b) {
    const int t = a;
    a = b;
    b = t;
  }
  // Pairs in the order 11 12 13 14 22 23 24 33 34 44.
  constexpr int rowstart[5] = {0, 0, 4, 7, 9};
  return rowstart[a] + (b - a);
}

struct tables {
  std::array<uint8_t, ngeno + 1> alleles{};  // bit a-1 for allele a
  std::array<std::array<gset, ngeno + 1>, ngeno + 1> child{};  // genotypes of a child of (f, m)
};

constexpr tables maketables() {
  tables t;
  for (int a = 1; a <= 4; ++a)
    for (int b = a; b <= 4; ++b)
      t.alleles[genoof(a, b)] = static_cast<uint8_t>(1u << (a - 1) | 1u << (b - 1));
  t.alleles[anyparent] = 0xf;
  for (int f = 0; f <= ngeno; ++f)
    for (int m = 0; m <= ngeno; ++m)
      for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 4; ++y)
          if ((t.alleles[f] >> (x - 1) & 1) && (t.alleles[m] >> (y - 1) & 1))
            t.child[f][m] = static_cast<gset>(t.child[f][m] | 1u << genoof(x, y));
  return t;
}

constexpr tables tab = maketables();

// Sets of persons and of families (at most one per child) are bits of a word.
static_assert(maxmem <= 32);

// The children of one pair of parents; -1 stands for an unconstrained
// parent, whose only "genotype" is anyparent.
struct family {
  int father, mother;
  uint32_t kids;  // bit i for person i
};

struct problem {
  int n = 0;
  std::array<int, maxmem> father{}, mother{};
  std::array<bool, maxmem> child{};  // a non-founder that takes part
  std::array<family, maxmem> fams{};
  int nfam = 0;
  std::array<uint32_t, maxmem> famsof{};  // the families that hold person i, bit f for family f
};

using domains = std::array<gset, maxmem>;

// The genotypes that an index stands for: its domain, or anyparent.
inline gset parentset(const domains& d, int p) { return p < 0 ? gset(1u << anyparent) : d[p]; }

// Narrows the domains of one family's members to the genotypes that some
// genotypes of the others allow; adds to *changed the persons narrowed.
// False when one is left with none.
bool revise(const family& fm, domains& d, uint32_t* changed) {
  const gset fset = parentset(d, fm.father), mset = parentset(d, fm.mother);
  gset fkeep = 0, mkeep = 0, kidkeep = 0;
  for (gset fs = fset; fs; fs &= fs - 1) {
    const int gf = std::countr_zero(fs);
    for (gset ms = mset; ms; ms &= ms - 1) {
      const int gm = std::countr_zero(ms);
      if (fm.father >= 0 && fm.father == fm.mother && gf != gm) continue;
      const gset c = tab.child[gf][gm];
      bool ok = true;
      for (uint32_t ks = fm.kids; ks && ok; ks &= ks - 1) ok = (d[std::countr_zero(ks)] & c) != 0;
      if (!ok) continue;
      fkeep = static_cast<gset>(fkeep | 1u << gf);
      mkeep = static_cast<gset>(mkeep | 1u << gm);
      kidkeep = static_cast<gset>(kidkeep | c);
    }
  }
  auto narrow = [&](int p, gset keep) {
    const gset now = static_cast<gset>(d[p] & keep);
    if (now != d[p]) {
      d[p] = now;
      *changed |= 1u << p;
    }
    return now != 0;
  };
  if (!kidkeep) return false;
  if (fm.father >= 0 && !narrow(fm.father, fkeep)) return false;
  if (fm.mother >= 0 && !narrow(fm.mother, mkeep)) return false;
  for (uint32_t ks = fm.kids; ks; ks &= ks - 1)
    if (!narrow(std::countr_zero(ks), kidkeep)) return false;
  return true;
}

// Revises families until none changes, each again whenever one of its
// members has been narrowed.
bool eliminate(const problem& pr, domains& d) {
  uint32_t pending = pr.nfam >= 32 ? ~0u : (1u << pr.nfam) - 1;
  while (pending) {
    const int f = std::countr_zero(pending);
    pending &= pending - 1;
    uint32_t changed = 0;
    if (!revise(pr.fams[f], d, &changed)) return false;
    for (; changed; changed &= changed - 1) pending |= pr.famsof[std::countr_zero(changed)];
  }
  return true;
}

// Whether the persons still undecided (more than one genotype left) and
// the families that hold two or more of them form a forest: counting a
// person held twice by one family (as father and mother, or as parent and
// child) twice, the graph of persons and families, joined where a family
// holds a person, has no cycle. Elimination is complete on a forest, so
// no guess is needed there. Otherwise *pick is the person to guess: of
// the cycles' core (what is left once persons and families joined to at
// most one other are stripped, again and again), the one with the fewest
// genotypes left per family that it is in.
bool forest(const problem& pr, const domains& d, int* pick) {
  auto open = [&](int p) { return p >= 0 && std::popcount(d[p]) > 1; };
  std::array<std::array<uint8_t, maxmem>, maxmem> holds{};  // [family][person]: times held
  for (int f = 0; f < pr.nfam; ++f) {
    const family& fm = pr.fams[f];
    if (open(fm.father)) ++holds[f][fm.father];
    if (open(fm.mother)) ++holds[f][fm.mother];
    for (uint32_t ks = fm.kids; ks; ks &= ks - 1)
      if (open(std::countr_zero(ks))) ++holds[f][std::countr_zero(ks)];
  }
  uint32_t fams = (pr.nfam >= 32 ? ~0u : (1u << pr.nfam) - 1), persons = 0;
  for (int i = 0; i < pr.n; ++i)
    if (open(i)) persons |= 1u << i;
  std::array<int, maxmem> degree{};
  for (bool changed = true; changed;) {
    changed = false;
    for (uint32_t fs = fams; fs; fs &= fs - 1) {
      const int f = std::countr_zero(fs);
      int deg = 0;
      for (uint32_t ps = persons; ps; ps &= ps - 1) deg += holds[f][std::countr_zero(ps)];
      if (deg < 2) fams &= ~(1u << f), changed = true;
    }
    degree = {};
    for (uint32_t ps = persons; ps; ps &= ps - 1) {
      const int p = std::countr_zero(ps);
      for (uint32_t fs = fams; fs; fs &= fs - 1) degree[p] += holds[std::countr_zero(fs)][p];
      if (degree[p] < 2) persons &= ~(1u << p), changed = true;
    }
  }
  if (!persons) return true;
  *pick = -1;
  for (uint32_t ps = persons; ps; ps &= ps - 1) {
    const int i = std::countr_zero(ps);
    if (*pick < 0 || std::popcount(d[i]) * degree[*pick] < std::popcount(d[*pick]) * degree[i]) *pick = i;
  }
  return false;
}

bool search(const problem& pr, domains d) {
  if (!eliminate(pr, d)) return false;
  int pick = -1;
  if (forest(pr, d, &pick)) return true;
  for (gset s = d[pick]; s; s &= s - 1) {
    domains e = d;
    e[pick] = static_cast<gset>(s & -s);
    if (search(pr, e)) return true;
  }
  return false;
}

bool known(const inheritperson& p) { return p.a1 >= 1 && p.a1 <= 4 && p.a2 >= 1 && p.a2 <= 4; }

}  // namespace

bool inheritable(std::span<const inheritperson> people) {
  const int n = people.size() < maxmem ? static_cast<int>(people.size()) : maxmem;
  auto parentof = [n](int p) { return p >= 0 && p < n ? p : -1; };

  // Who takes part: the persons of known genotype and, upwards, the
  // parents of every non-founder that takes part.
  uint32_t part = 0;
  for (int i = 0; i < n; ++i)
    if (known(people[i])) part |= 1u << i;
  for (uint32_t grown = part; grown;) {
    uint32_t add = 0;
    for (uint32_t s = grown; s; s &= s - 1) {
      const inheritperson& p = people[std::countr_zero(s)];
      if (p.founder) continue;
      if (const int f = parentof(p.father); f >= 0) add |= 1u << f;
      if (const int m = parentof(p.mother); m >= 0) add |= 1u << m;
    }
    grown = add & ~part;
    part |= add;
  }

  problem pr;
  pr.n = n;
  domains d{};
  for (int i = 0; i < n; ++i) {
    const inheritperson& p = people[i];
    if (!(part >> i & 1)) continue;
    d[i] = known(p) ? gset(1u << genoof(p.a1, p.a2)) : allgeno;
    if (p.founder) continue;
    pr.child[i] = true;
    pr.father[i] = parentof(p.father);
    pr.mother[i] = parentof(p.mother);
    int f = 0;
    while (f < pr.nfam && (pr.fams[f].father != pr.father[i] || pr.fams[f].mother != pr.mother[i])) ++f;
    if (f == pr.nfam) pr.fams[pr.nfam++] = {pr.father[i], pr.mother[i], 0};
    pr.fams[f].kids |= 1u << i;
  }
  for (int f = 0; f < pr.nfam; ++f) {
    const family& fm = pr.fams[f];
    if (fm.father >= 0) pr.famsof[fm.father] |= 1u << f;
    if (fm.mother >= 0) pr.famsof[fm.mother] |= 1u << f;
    for (uint32_t ks = fm.kids; ks; ks &= ks - 1) pr.famsof[std::countr_zero(ks)] |= 1u << f;
  }
  return search(pr, d);
}

}  // namespace sibexpand
