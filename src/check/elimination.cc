// A genotype is an unordered pair of alleles, and the alleles are those
// the persons at hand carry, numbered from 0, and one more for every allele
// that none of them carries: those are alike to every test here. A set of
// genotypes is a bit set, genotype {a, b} (a <= b) at bit b(b+1)/2 + a.
//
// One family step keeps a genotype of the father where some genotype of
// the mother goes with it, one that lets every child keep one of its own;
// the same for the mother; and a child's genotype where some such pair of
// parents can give it. It is exact for the family on its own, and over
// the families of a pedigree, repeated until nothing changes, it removes
// only genotypes that no solution uses (so that a set run empty proves
// there is none), and where no loop joins the families it leaves only
// genotypes that some solution uses.
#include "check/elimination.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <string>

#include "check/downstream.h"

namespace sibexpand {
namespace {

constexpr int maxpeople = maxmem;
constexpr int maxk = 2 * maxpeople + 1;  // alleles: two a person, and the rest as one
constexpr int maxg = maxk * (maxk + 1) / 2;
constexpr int words = (maxg + 63) / 64;
static_assert(maxk <= 64, "a set of alleles is one 64-bit word");
static_assert(maxpeople <= 32, "a set of children is one 32-bit word");

using aset = uint64_t;
using gset = std::array<uint64_t, words>;

constexpr int gindex(int a, int b) { return a <= b ? b * (b + 1) / 2 + a : a * (a + 1) / 2 + b; }

struct gtable {
  std::array<uint8_t, maxg> a{}, b{};
};
constexpr gtable makegtable() {
  gtable t;
  for (int b = 0; b < maxk; ++b)
    for (int a = 0; a <= b; ++a) {
      t.a[static_cast<std::size_t>(gindex(a, b))] = static_cast<uint8_t>(a);
      t.b[static_cast<std::size_t>(gindex(a, b))] = static_cast<uint8_t>(b);
    }
  return t;
}
constexpr gtable gt = makegtable();

void put(gset& s, int g) { s[static_cast<std::size_t>(g >> 6)] |= uint64_t{1} << (g & 63); }
bool empty(const gset& s) {
  return std::all_of(s.begin(), s.end(), [](uint64_t w) { return w == 0; });
}

// Calls f(g) for each genotype g of s, in ascending order.
template <typename F>
void each(const gset& s, int nwords, F f) {
  for (int w = 0; w < nwords; ++w)
    for (uint64_t x = s[static_cast<std::size_t>(w)]; x != 0; x &= x - 1) f(w * 64 + std::countr_zero(x));
}

bool typed(const mendelperson& p) { return p.a1 > 0 && p.a2 > 0; }
bool shown(int32_t a) { return a >= 1 && a <= 127; }

// The alleles of a set of persons, numbered in the order first met.
struct alleles {
  int k = 0;  // alleles carried; number k stands for every other
  std::array<int8_t, 128> of;
  alleles() { of.fill(-1); }
  void add(int32_t a) {
    if (shown(a) && of[static_cast<std::size_t>(a)] < 0) of[static_cast<std::size_t>(a)] = static_cast<int8_t>(k++);
  }
  int index(int32_t a) const { return of[static_cast<std::size_t>(a)]; }
  int count() const { return k + 1; }
  int genotypes() const { return count() * (count() + 1) / 2; }
};

// The genotypes that agree with what is typed of p.
gset initial(const mendelperson& p, const alleles& al) {
  gset s{};
  const int n = al.count();
  const bool h1 = shown(p.a1) && p.a2 == 0, h2 = shown(p.a2) && p.a1 == 0;
  if (typed(p)) {
    put(s, gindex(al.index(p.a1), al.index(p.a2)));
  } else if (h1 || h2) {
    const int x = al.index(h1 ? p.a1 : p.a2);
    for (int y = 0; y < n; ++y) put(s, gindex(x, y));
  } else {
    for (int g = 0; g < al.genotypes(); ++g) put(s, g);
  }
  return s;
}

using setsofpeople = std::array<gset, maxpeople>;

// One family step on the sets s; false where a set runs empty. *changed
// is set where a set shrinks.
bool step(setsofpeople& s, const nuclearfamily& fam, const alleles& al, bool* changed) {
  const int nw = (al.genotypes() + 63) / 64, na = al.count();
  std::array<int, maxpeople> kid{};
  int n = 0;
  for (uint32_t k = fam.kids; k != 0; k &= k - 1) kid[static_cast<std::size_t>(n++)] = std::countr_zero(k);
  // t[c][x]: the alleles y that make a genotype {x, y} of child c.
  std::array<std::array<aset, maxk>, maxpeople> t;
  for (int c = 0; c < n; ++c) {
    auto& tc = t[static_cast<std::size_t>(c)];
    std::fill(tc.begin(), tc.begin() + na, aset{0});
    each(s[static_cast<std::size_t>(kid[static_cast<std::size_t>(c)])], nw, [&](int g) {
      const int x = gt.a[static_cast<std::size_t>(g)], y = gt.b[static_cast<std::size_t>(g)];
      tc[static_cast<std::size_t>(x)] |= aset{1} << y;
      tc[static_cast<std::size_t>(y)] |= aset{1} << x;
    });
  }
  const uint32_t all = n == 32 ? ~0u : (1u << n) - 1;
  gset keptf{}, keptm{};
  std::array<aset, maxk> partner{};  // for a father's allele x, the mothers' alleles that go with it
  const gset& fs = s[static_cast<std::size_t>(fam.father)];
  const gset& ms = s[static_cast<std::size_t>(fam.mother)];
  each(fs, nw, [&](int fg) {
    const int f1 = gt.a[static_cast<std::size_t>(fg)], f2 = gt.b[static_cast<std::size_t>(fg)];
    // hit[y]: the children that a mother's allele y serves with this father.
    std::array<uint32_t, maxk> hit{};
    for (int c = 0; c < n; ++c) {
      const auto& tc = t[static_cast<std::size_t>(c)];
      for (aset y = tc[static_cast<std::size_t>(f1)] | tc[static_cast<std::size_t>(f2)]; y != 0; y &= y - 1)
        hit[static_cast<std::size_t>(std::countr_zero(y))] |= 1u << c;
    }
    aset with = 0;
    each(ms, nw, [&](int mg) {
      const int m1 = gt.a[static_cast<std::size_t>(mg)], m2 = gt.b[static_cast<std::size_t>(mg)];
      if ((hit[static_cast<std::size_t>(m1)] | hit[static_cast<std::size_t>(m2)]) != all) return;
      put(keptm, mg);
      with |= aset{1} << m1 | aset{1} << m2;
    });
    if (with == 0) return;
    put(keptf, fg);
    partner[static_cast<std::size_t>(f1)] |= with;
    partner[static_cast<std::size_t>(f2)] |= with;
  });
  if (empty(keptf)) return false;
  std::array<gset, maxpeople> keptk{};
  for (int c = 0; c < n; ++c) {
    gset& kept = keptk[static_cast<std::size_t>(c)];
    each(s[static_cast<std::size_t>(kid[static_cast<std::size_t>(c)])], nw, [&](int g) {
      const int x = gt.a[static_cast<std::size_t>(g)], y = gt.b[static_cast<std::size_t>(g)];
      if ((partner[static_cast<std::size_t>(x)] >> y & 1) | (partner[static_cast<std::size_t>(y)] >> x & 1))
        put(kept, g);
    });
  }
  const auto update = [&](int who, const gset& kept) {
    // Intersected, for a person who is its own parent or child is updated
    // twice: so sets only shrink, and the steps come to an end.
    gset& now = s[static_cast<std::size_t>(who)];
    for (int w = 0; w < nw; ++w) {
      const uint64_t x = now[static_cast<std::size_t>(w)] & kept[static_cast<std::size_t>(w)];
      if (x != now[static_cast<std::size_t>(w)]) *changed = true;
      now[static_cast<std::size_t>(w)] = x;
    }
  };
  update(fam.father, keptf);
  update(fam.mother, keptm);
  for (int c = 0; c < n; ++c) update(kid[static_cast<std::size_t>(c)], keptk[static_cast<std::size_t>(c)]);
  for (int c = 0; c < n; ++c)
    if (empty(s[static_cast<std::size_t>(kid[static_cast<std::size_t>(c)])])) return false;
  return !empty(s[static_cast<std::size_t>(fam.father)]) && !empty(s[static_cast<std::size_t>(fam.mother)]);
}

bool anyallele(const mendelperson& p) { return p.a1 != 0 || p.a2 != 0; }

// Whether a typed child carries a genotype that its parents, taken as
// holding every allele where they are not typed, cannot have given it:
// what the checks of each child report.
bool childfails(std::span<const mendelperson> people, int i) {
  const mendelperson& c = people[static_cast<std::size_t>(i)];
  if (!typed(c)) return false;
  const auto holds = [&](int parent, int32_t a) {
    if (parent < 0) return true;
    const mendelperson& p = people[static_cast<std::size_t>(parent)];
    return !typed(p) || p.a1 == a || p.a2 == a;
  };
  return !((holds(c.father, c.a1) && holds(c.mother, c.a2)) || (holds(c.father, c.a2) && holds(c.mother, c.a1)));
}

// families() into out, room for maxpeople (a family has a child of its
// own); returns how many.
int familiesof(std::span<const mendelperson> people, nuclearfamily* out) {
  const int n = static_cast<int>(std::min<std::size_t>(people.size(), maxpeople));
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const mendelperson& p = people[static_cast<std::size_t>(i)];
    if (p.father < 0 || p.mother < 0 || p.father == p.mother || p.father >= n || p.mother >= n) continue;
    nuclearfamily* const end = out + count;
    nuclearfamily* const at =
        std::find_if(out, end, [&](const nuclearfamily& f) { return f.father == p.father && f.mother == p.mother; });
    if (at == end)
      out[count++] = {p.father, p.mother, 1u << i};
    else
      at->kids |= 1u << i;
  }
  return count;
}

// Whether the children of f show more than four alleles, typed or beside
// a 0: more than their two parents hold between them, so that no
// genotypes of the parents give them theirs.
bool showsmorethanfour(std::span<const mendelperson> people, const nuclearfamily& f) {
  std::array<uint64_t, 2> seen{};  // alleles 0 to 127, as initial() takes them
  const auto see = [&seen](int32_t a) {
    if (shown(a)) seen[static_cast<std::size_t>(a >> 6)] |= uint64_t{1} << (a & 63);
  };
  for (uint32_t k = f.kids; k != 0; k &= k - 1) {
    const mendelperson& c = people[static_cast<std::size_t>(std::countr_zero(k))];
    if (typed(c)) {
      see(c.a1);
      see(c.a2);
    } else if (c.a2 == 0) {
      see(c.a1);
    } else if (c.a1 == 0) {
      see(c.a2);
    }
  }
  return std::popcount(seen[0]) + std::popcount(seen[1]) > 4;
}

}  // namespace

std::vector<nuclearfamily> families(std::span<const mendelperson> people) {
  std::array<nuclearfamily, maxpeople> fams;
  return {fams.begin(), fams.begin() + familiesof(people, fams.data())};
}

bool familyconsistent(std::span<const mendelperson> people, const nuclearfamily& f) {
  return !showsmorethanfour(people, f) && familyconsistentplain(people, f);
}

bool familyconsistentplain(std::span<const mendelperson> people, const nuclearfamily& f) {
  alleles al;
  const auto members = [&](auto g) {
    g(f.father);
    g(f.mother);
    for (uint32_t k = f.kids; k != 0; k &= k - 1) g(std::countr_zero(k));
  };
  members([&](int i) {
    al.add(people[static_cast<std::size_t>(i)].a1);
    al.add(people[static_cast<std::size_t>(i)].a2);
  });
  setsofpeople s;
  members([&](int i) { s[static_cast<std::size_t>(i)] = initial(people[static_cast<std::size_t>(i)], al); });
  bool changed = false;
  return step(s, f, al, &changed);
}

int eliminate(std::span<const mendelperson> people, std::span<const nuclearfamily> fams) {
  const int n = static_cast<int>(std::min<std::size_t>(people.size(), maxpeople));
  alleles al;
  for (int i = 0; i < n; ++i) {
    al.add(people[static_cast<std::size_t>(i)].a1);
    al.add(people[static_cast<std::size_t>(i)].a2);
  }
  setsofpeople s;
  for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = initial(people[static_cast<std::size_t>(i)], al);
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t f = 0; f < fams.size(); ++f)
      if (!step(s, fams[f], al, &changed)) return static_cast<int>(f);
  }
  return -1;
}

int mendelfaults(std::span<const person> recs, const int8_t* fa, const int8_t* mo, int nmark, mendelfault* out) {
  const int n = static_cast<int>(std::min<std::size_t>(recs.size(), maxpeople));
  // Families are rare where every parent is typed at every marker: those
  // are decided without a list of them, each parent looked at once.
  uint32_t parents = 0;
  for (int i = 0; i < n; ++i)
    if ((fa[i] >= 0) & (mo[i] >= 0)) parents |= 1u << fa[i] | 1u << mo[i];
  bool untypedparent = false;
  for (uint32_t k = parents; k != 0; k &= k - 1) {
    const int32_t* a = recs[static_cast<std::size_t>(std::countr_zero(k))].from(column::allele(1, 1));
    for (int c = 0; c < 2 * nmark; ++c) untypedparent |= a[c] <= 0;
  }
  if (!untypedparent) return 0;

  std::array<mendelperson, maxpeople> people;
  for (int i = 0; i < n; ++i) {
    people[static_cast<std::size_t>(i)].father = fa[i];
    people[static_cast<std::size_t>(i)].mother = mo[i];
  }
  const std::span<const mendelperson> ps(people.data(), static_cast<std::size_t>(n));
  std::array<nuclearfamily, maxpeople> famstore;
  const std::span<const nuclearfamily> fams(famstore.data(), static_cast<std::size_t>(familiesof(ps, famstore.data())));

  int count = 0;
  for (int m = 1; m <= nmark; ++m) {
    bool beyond = false;  // an allele that the tables of alleles do not hold
    for (int i = 0; i < n; ++i) {
      mendelperson& p = people[static_cast<std::size_t>(i)];
      p.a1 = recs[static_cast<std::size_t>(i)].allele(m, 1);
      p.a2 = recs[static_cast<std::size_t>(i)].allele(m, 2);
      beyond |= p.a1 > maxallele || p.a2 > maxallele;
    }
    if (beyond) continue;
    // The fault of family f at its first typed child, or its first child.
    const auto add = [&](const nuclearfamily& f, bool whole) {
      int first = -1;
      for (uint32_t k = f.kids; k != 0 && first < 0; k &= k - 1)
        if (anyallele(people[static_cast<std::size_t>(std::countr_zero(k))])) first = std::countr_zero(k);
      out[count++] = {m, f, first < 0 ? std::countr_zero(f.kids) : first, whole};
    };

    bool inconsistent = false;
    for (int i = 0; i < n; ++i) inconsistent |= childfails(ps, i);
    std::array<int, maxpeople> families_of{};  // of each person
    for (const nuclearfamily& f : fams) {
      ++families_of[static_cast<std::size_t>(f.father)];
      ++families_of[static_cast<std::size_t>(f.mother)];
      for (uint32_t k = f.kids; k != 0; k &= k - 1) ++families_of[static_cast<std::size_t>(std::countr_zero(k))];
      const bool reported = [&] {
        for (uint32_t k = f.kids; k != 0; k &= k - 1)
          if (childfails(ps, std::countr_zero(k))) return true;
        return false;
      }();
      if (reported || (typed(people[static_cast<std::size_t>(f.father)]) &&
                       typed(people[static_cast<std::size_t>(f.mother)])))
        continue;
      if (familyconsistent(ps, f)) continue;
      inconsistent = true;
      add(f, false);
    }
    if (inconsistent) continue;
    // Families that share no one who is untyped are each decided alone.
    bool joined = false;
    for (int i = 0; i < n; ++i) joined |= families_of[static_cast<std::size_t>(i)] >= 2 && !typed(people[static_cast<std::size_t>(i)]);
    if (!joined) continue;
    const int at = eliminate(ps, fams);
    if (at >= 0) add(fams[static_cast<std::size_t>(at)], true);
  }
  return count;
}

void mendeltext(std::span<const person> recs, const mendelfault& f, std::string* text,
                std::vector<int32_t>* persons) {
  const int m = f.marker;
  const nuclearfamily& fam = f.family;
  const auto at = [&recs](int i) -> const person& { return recs[static_cast<std::size_t>(i)]; };
  // Written into *text piece by piece, so that a text kept from another
  // finding is written over in the memory it holds.
  std::string& s = *text;
  s.clear();
  const auto number = [&s](int64_t v) {
    char digits[24];
    s.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits));
  };
  const auto genotype = [&](int i) {
    const int32_t a1 = at(i).allele(m, 1), a2 = at(i).allele(m, 2);
    if (a1 == 0 && a2 == 0) {
      s += "untyped";
      return;
    }
    number(a1);
    s += '/';
    number(a2);
  };
  const auto parent = [&](const char* role, int i) {
    s += role;
    number(at(i).id());
    s += " (";
    genotype(i);
    s += ')';
  };
  // The typed children as "children 3 (1/2), 4 (3/4) and 5 (5/6)"; the
  // first child alone where none is.
  std::array<int, maxpeople> list;
  int nlist = 0;
  for (uint32_t k = fam.kids; k != 0; k &= k - 1)
    if (at(std::countr_zero(k)).allele(m, 1) != 0 || at(std::countr_zero(k)).allele(m, 2) != 0)
      list[static_cast<std::size_t>(nlist++)] = std::countr_zero(k);
  if (nlist == 0) list[static_cast<std::size_t>(nlist++)] = std::countr_zero(fam.kids);
  const auto kids = [&] {
    s += nlist == 1 ? "child " : "children ";
    for (int j = 0; j < nlist; ++j) {
      if (j > 0) s += j + 1 == nlist ? " and " : ", ";
      number(at(list[static_cast<std::size_t>(j)]).id());
      s += " (";
      genotype(list[static_cast<std::size_t>(j)]);
      s += ')';
    }
  };
  const person& r = at(f.first);
  s += "pedigree ";
  number(r.pedno());
  s += ", person ";
  number(r.id());
  s += ": marker ";
  number(m);
  s += ": ";
  if (!f.whole) {
    s += "no genotypes of ";
    parent("the father ", fam.father);
    s += " and ";
    parent("the mother ", fam.mother);
    s += " can give their ";
    kids();
    s += nlist == 1 ? " that genotype" : " those genotypes";
  } else {
    s += "each family fits on its own, but the pedigree as a whole does not: no genotypes of its untyped "
         "persons fit both their parents and their children, and the search for them runs out at the family of ";
    parent("the father ", fam.father);
    s += " and ";
    parent("the mother ", fam.mother);
    s += ", with the ";
    kids();
  }
  s += incompatibletail;
  persons->assign({r.id(), at(fam.father).id(), at(fam.mother).id()});
  for (uint32_t k = fam.kids; k != 0; k &= k - 1)
    if (const int32_t id = at(std::countr_zero(k)).id(); id != r.id()) persons->push_back(id);
}

}  // namespace sibexpand
