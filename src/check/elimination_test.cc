#include "check/elimination.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

#include "testing/checktesting.h"

namespace sibexpand {
namespace {

// Genotypes over alleles 1 to n, unordered, that agree with what is typed:
// both alleles, one allele and a 0, or nothing.
std::vector<std::pair<int, int>> agreeing(const mendelperson& p, int n) {
  std::vector<std::pair<int, int>> out;
  for (int a = 1; a <= n; ++a)
    for (int b = a; b <= n; ++b) {
      const bool fits = p.a1 > 0 && p.a2 > 0   ? (a == p.a1 && b == p.a2) || (a == p.a2 && b == p.a1)
                        : p.a1 > 0 && p.a2 == 0 ? a == p.a1 || b == p.a1
                        : p.a2 > 0 && p.a1 == 0 ? a == p.a2 || b == p.a2
                                                : true;
      if (fits) out.push_back({a, b});
    }
  return out;
}

bool child(std::pair<int, int> f, std::pair<int, int> m, std::pair<int, int> c) {
  const auto from = [](std::pair<int, int> p, int x) { return p.first == x || p.second == x; };
  return (from(f, c.first) && from(m, c.second)) || (from(f, c.second) && from(m, c.first));
}

// The definition, by brute force: some genotypes of everyone (over alleles
// 1 to n, n above every allele typed) agreeing with what is typed, such
// that each child of a family has one allele of each parent. Persons are
// given genotypes in index order, parents before their children.
bool consistent(const std::vector<mendelperson>& people, const std::vector<nuclearfamily>& fams, int n) {
  std::vector<std::pair<int, int>> g(people.size());
  std::vector<int> fatherof(people.size(), -1), motherof(people.size(), -1);
  for (const nuclearfamily& f : fams)
    for (uint32_t k = f.kids; k; k &= k - 1) fatherof[std::countr_zero(k)] = f.father, motherof[std::countr_zero(k)] = f.mother;
  const auto search = [&](auto& self, std::size_t i) -> bool {
    if (i == people.size()) return true;
    for (const auto& x : agreeing(people[i], n)) {
      g[i] = x;
      if (fatherof[i] >= 0 && !child(g[fatherof[i]], g[motherof[i]], x)) continue;
      if (self(self, i + 1)) return true;
    }
    return false;
  };
  return search(search, 0);
}

int32_t typing(std::mt19937& rng, int alleles) {
  return static_cast<int32_t>(rng() % static_cast<unsigned>(alleles)) + 1;
}

// Random nuclear families, each parent typed, half-typed or untyped, each
// child typed or not, alleles 1 to 5: against the definition.
TEST(familyconsistent, agrees_with_brute_force_over_the_parents) {
  std::mt19937 rng(22);
  int inconsistent = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const int kids = 1 + static_cast<int>(rng() % 7), alleles = 2 + static_cast<int>(rng() % 5);
    std::vector<mendelperson> people(static_cast<std::size_t>(kids + 2));
    for (std::size_t i = 0; i < people.size(); ++i) {
      mendelperson& p = people[i];
      const auto how = rng() % 6;  // 0-2 typed, 3 half-typed, 4-5 untyped
      if (how <= 2 || how == 3) p.a1 = typing(rng, alleles);
      if (how <= 2) p.a2 = typing(rng, alleles);
      if (how == 3 && rng() % 2) std::swap(p.a1, p.a2);
      if (i >= 2) p.father = 0, p.mother = 1;
    }
    const std::vector<nuclearfamily> fams = families(people);
    ASSERT_EQ(fams.size(), 1u);
    const bool want = consistent(people, fams, alleles + 1);
    inconsistent += !want;
    ASSERT_EQ(familyconsistent(people, fams[0]), want) << "trial " << trial;
  }
  EXPECT_GT(inconsistent, 500);  // both answers well represented
  EXPECT_LT(inconsistent, 3500);
}

// Families of two parents and their children (genotypes "a/b", 0 for an
// untyped allele), where the count of alleles the children show decides
// or does not: four at most between two parents, whatever is typed of
// them. The search answers alike without the count.
TEST(familyconsistent, four_alleles_from_two_parents) {
  struct row {
    const char* what;
    std::pair<int32_t, int32_t> father, mother;
    std::vector<std::pair<int32_t, int32_t>> kids;
    bool want;
  };
  const row rows[] = {
      {"four alleles, 1/2 x 3/4", {0, 0}, {0, 0}, {{1, 3}, {2, 4}, {1, 4}, {2, 3}}, true},
      {"five alleles", {0, 0}, {0, 0}, {{1, 2}, {3, 4}, {5, 5}}, false},
      {"the fifth beside a 0", {0, 0}, {0, 0}, {{1, 3}, {2, 4}, {0, 5}}, false},
      {"the fifth beside a 0, first", {0, 0}, {0, 0}, {{1, 3}, {2, 4}, {5, 0}}, false},
      {"a fifth below 0 makes the child untyped", {0, 0}, {0, 0}, {{1, 3}, {2, 4}, {-1, 5}}, true},
      {"an untyped child shows none", {0, 0}, {0, 0}, {{1, 3}, {2, 4}, {0, 0}}, true},
      {"four alleles that two parents cannot share out", {0, 0}, {0, 0}, {{1, 2}, {1, 3}, {1, 4}}, false},
      {"three alleles, 1/1 x 2/3", {0, 0}, {0, 0}, {{1, 2}, {1, 3}, {1, 2}}, true},
      {"a typed father and five alleles", {1, 2}, {0, 0}, {{1, 3}, {2, 4}, {1, 5}}, false},
      {"a typed father, the mother 3/4", {1, 2}, {0, 0}, {{1, 3}, {2, 4}, {1, 4}}, true},
      {"a half-typed mother and five alleles", {0, 0}, {3, 0}, {{1, 3}, {2, 4}, {3, 5}}, false},
      {"one child of two alleles", {0, 0}, {0, 0}, {{7, 9}}, true},
      {"alleles up to 127", {0, 0}, {0, 0}, {{127, 1}, {126, 2}, {125, 127}}, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<mendelperson> people = {{-1, -1, r.father.first, r.father.second},
                                        {-1, -1, r.mother.first, r.mother.second}};
    for (const auto& [a, b] : r.kids) people.push_back({0, 1, a, b});
    const std::vector<nuclearfamily> fams = families(people);
    ASSERT_EQ(fams.size(), 1u);
    EXPECT_EQ(familyconsistent(people, fams[0]), r.want);
    EXPECT_EQ(familyconsistentplain(people, fams[0]), r.want);
  }
}

// Random families of up to 18 children and up to 25 alleles, the shape of
// a study whose parents are untyped: the count of alleles and the search
// agree with the search alone, on both answers.
TEST(familyconsistent, as_the_search_alone) {
  std::mt19937 rng(32);
  int inconsistent = 0, consistent = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    const int kids = 1 + static_cast<int>(rng() % 18), alleles = 1 + static_cast<int>(rng() % 25);
    // The children take their alleles from two hidden parents, or, in some
    // families, any allele at all.
    const bool atrandom = rng() % 2;
    const int32_t hidden[4] = {typing(rng, alleles), typing(rng, alleles), typing(rng, alleles),
                               typing(rng, alleles)};
    std::vector<mendelperson> people(static_cast<std::size_t>(kids + 2));
    for (std::size_t i = 0; i < people.size(); ++i) {
      mendelperson& p = people[i];
      const auto how = rng() % 8;  // 0-4 typed, 5 half-typed, 6 below 0, 7 untyped
      const auto allele = [&](int parent) {
        return i < 2 ? hidden[2 * i + rng() % 2] : atrandom ? typing(rng, alleles) : hidden[2 * parent + rng() % 2];
      };
      if (i < 2 && rng() % 3 != 0) continue;  // parents mostly untyped
      if (how <= 5) p.a1 = allele(0);
      if (how <= 4) p.a2 = allele(1);
      if (how == 6) p.a1 = -1, p.a2 = allele(1);
      if (rng() % 2) std::swap(p.a1, p.a2);
      if (i >= 2) p.father = 0, p.mother = 1;
    }
    const std::vector<nuclearfamily> fams = families(people);
    ASSERT_EQ(fams.size(), 1u);
    const bool want = familyconsistentplain(people, fams[0]);
    (want ? consistent : inconsistent) += 1;
    ASSERT_EQ(familyconsistent(people, fams[0]), want) << "trial " << trial;
  }
  EXPECT_GT(consistent, 3000);
  EXPECT_GT(inconsistent, 3000);
}

// Random pedigrees without loops, of up to three generations: each new
// family joins the pedigree through at most one person already in it, a
// child of an earlier family or an earlier parent (a second spouse), the
// other parent coming in from outside. Untyped persons are common, so that
// the families hang together through them.
TEST(eliminate, agrees_with_brute_force_on_pedigrees_without_loops) {
  std::mt19937 rng(2022);
  int inconsistent = 0, onlywhole = 0;
  for (int trial = 0; trial < 6000; ++trial) {
    const int alleles = 2 + static_cast<int>(rng() % 3);
    std::vector<mendelperson> people;
    const auto person = [&](int f, int m) {
      mendelperson p;
      p.father = f, p.mother = m;
      if (rng() % 2) p.a1 = typing(rng, alleles), p.a2 = typing(rng, alleles);
      people.push_back(p);
      return static_cast<int>(people.size()) - 1;
    };
    int a = person(-1, -1), b = person(-1, -1);
    const int nfam = 1 + static_cast<int>(rng() % 3);
    for (int f = 0; f < nfam && people.size() < 14; ++f) {
      if (f > 0) {
        a = static_cast<int>(rng() % people.size());  // joins here
        b = person(-1, -1);
        if (rng() % 2) std::swap(a, b);
      }
      const int kids = 1 + static_cast<int>(rng() % 3);
      for (int k = 0; k < kids; ++k) person(a, b);
    }
    const std::vector<nuclearfamily> fams = families(people);
    const bool want = consistent(people, fams, alleles + 1);
    bool each = true;
    for (const nuclearfamily& f : fams) each &= familyconsistent(people, f);
    inconsistent += !want;
    onlywhole += each && !want;
    ASSERT_EQ(eliminate(people, fams) < 0, want) << "trial " << trial;
    if (want) {
      ASSERT_TRUE(each);
    }
  }
  EXPECT_GT(inconsistent, 300);
  EXPECT_GT(onlywhole, 20);  // pedigrees inconsistent only as a whole are met
}

// A pedigree with loops (two sibs' children marry) is still only ever
// found inconsistent where it is: every set run empty proves it.
TEST(eliminate, never_finds_a_consistent_pedigree_inconsistent) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 2000; ++trial) {
    const int alleles = 2 + static_cast<int>(rng() % 3);
    std::vector<mendelperson> people(8);
    // 0 x 1 have 2 and 3; 2 x 4 have 6, 3 x 5 have 7; 6 x 7 are cousins.
    const int fa[8] = {-1, -1, 0, 0, -1, -1, 2, 5}, mo[8] = {-1, -1, 1, 1, -1, -1, 4, 3};
    people.push_back({});
    people[8] = {6, 7, 0, 0};
    for (int i = 0; i < 9; ++i) {
      if (i < 8) people[static_cast<std::size_t>(i)].father = fa[i], people[static_cast<std::size_t>(i)].mother = mo[i];
      if (rng() % 2) people[static_cast<std::size_t>(i)].a1 = typing(rng, alleles), people[static_cast<std::size_t>(i)].a2 = typing(rng, alleles);
    }
    const std::vector<nuclearfamily> fams = families(people);
    if (consistent(people, fams, alleles + 1)) {
      ASSERT_LT(eliminate(people, fams), 0) << "trial " << trial;
    }
  }
}

// Each planted study: its records (one marker), and the lines of the
// Genotypes findings that the checks report, with a piece of each text.
struct planted {
  const char* what;
  const char* pedin;
  std::vector<std::pair<long, std::string>> want;
};

std::vector<finding> genotypefindings(const std::string& pedin, int nmark = 1) {
  std::vector<finding> out, all;
  checkpedigree(parserecs(pedin), nmark, 1, &all);
  for (const finding& f : all)
    if (f.kind == findingkind::genotypes) out.push_back(f);
  return out;
}

TEST(mendelfaults, planted_studies) {
  const std::vector<planted> cases = {
      {"five alleles among four sibs, parents untyped",
       "1 1 0 0 3 0 0 1 0 1 0 0\n1 2 0 0 3 0 0 2 0 1 0 0\n1 3 1 2 0 4 4 1 0 2 1 2\n"
       "1 4 1 2 0 5 5 2 0 2 3 4\n1 5 1 2 0 6 6 1 0 1 5 1\n1 6 1 2 0 0 0 2 0 1 2 3\n",
       {{3, "pedigree 1, person 3: marker 1: no genotypes of the father 1 (untyped) and the mother 2 (untyped) "
            "can give their children 3 (1/2), 4 (3/4), 5 (5/1) and 6 (2/3) those genotypes; unknown reports "
            "an incompatibility, and linkmap gives every copy of the pedigree an ln-likelihood of -1e20"}}},
      {"four alleles and a homozygote, parents untyped",
       "1 1 0 0 3 0 0 1 0 1 0 0\n1 2 0 0 3 0 0 2 0 1 0 0\n1 3 1 2 0 4 4 1 0 2 0 0\n"
       "1 4 1 2 0 5 5 2 0 2 1 1\n1 5 1 2 0 0 0 1 0 1 2 3\n1 6 1 2 0 0 0 2 0 1 1 4\n",
       {{4, "the father 1 (untyped) and the mother 2 (untyped) can give their children 4 (1/1), 5 (2/3) "
            "and 6 (1/4) those genotypes"}}},
      {"four alleles, no homozygote: 1/2 x 3/4", 
       "1 1 0 0 3 0 0 1 0 1 0 0\n1 2 0 0 3 0 0 2 0 1 0 0\n1 3 1 2 0 4 4 1 0 2 1 3\n"
       "1 4 1 2 0 5 5 2 0 2 2 4\n1 5 1 2 0 0 0 1 0 1 1 4\n1 6 1 2 0 0 0 2 0 1 2 3\n",
       {}},
      {"one parent typed: the children need 3 and 4 from the other",
       "1 1 0 0 3 0 0 1 0 1 1 2\n1 2 0 0 3 0 0 2 0 1 0 0\n1 3 1 2 0 4 4 1 0 2 1 3\n"
       "1 4 1 2 0 5 5 2 0 2 2 4\n1 5 1 2 0 0 0 1 0 1 1 5\n",
       {{3, "no genotypes of the father 1 (1/2) and the mother 2 (untyped) can give their children 3 (1/3), "
            "4 (2/4) and 5 (1/5) those genotypes"}}},
      {"half-typed mother 3/0: the children need 3 from her",
       "1 1 0 0 3 0 0 1 0 1 0 0\n1 2 0 0 3 0 0 2 0 1 3 0\n1 3 1 2 0 4 0 1 0 2 1 2\n"
       "1 4 1 2 0 0 0 2 0 2 4 5\n",
       {{2, "has one allele 0"}, {3, "the mother 2 (3/0) can give their children 3 (1/2) and 4 (4/5)"}}},
      {"typed parents: the finding of the child alone, not the family's too",
       "1 1 0 0 3 0 0 1 0 1 1 2\n1 2 0 0 3 0 0 2 0 1 3 4\n1 3 1 2 0 4 4 1 0 2 5 6\n"
       "1 4 1 2 0 0 0 2 0 2 0 0\n",
       {{3, "genotype 5/6 cannot come from the father 1 (1/2) and the mother 2 (3/4)"}}},
      {"three generations: untyped parents 3 and 4 take 1/2 from founders 1/1 and 2/2, so 3/3 "
       "cannot be their grandchild",
       "1 1 0 0 3 0 0 1 0 1 1 1\n1 2 0 0 3 0 0 2 0 1 2 2\n1 3 1 2 7 4 4 1 0 1 0 0\n"
       "1 4 1 2 8 0 0 2 0 1 0 0\n1 5 0 0 7 0 0 2 0 1 0 0\n1 6 0 0 8 0 0 1 0 1 0 0\n"
       "1 7 3 5 0 0 0 1 0 2 3 3\n1 8 6 4 0 0 0 1 0 2 3 3\n",
       {{7, "pedigree 1, person 7: marker 1: each family fits on its own, but the pedigree as a whole does "
            "not: no genotypes of its untyped persons fit both their parents and their children, and the "
            "search for them runs out at the family of the father 3 (untyped) and the mother 5 (untyped), "
            "with the child 7 (3/3); unknown reports an incompatibility, and linkmap gives every copy of the "
            "pedigree an ln-likelihood of -1e20"}}},
      {"an allele above 127, which the reader refuses, passes the marker over: with 100 for 200 the "
       "untyped father would have to give 1, 3, 5 and 7",
       "1 1 0 0 3 0 0 1 0 1 0 0\n1 2 0 0 3 0 0 2 0 1 200 2\n1 3 1 2 0 4 4 1 0 2 200 1\n"
       "1 4 1 2 0 5 5 2 0 2 3 2\n1 5 1 2 0 6 6 1 0 1 2 5\n1 6 1 2 0 0 0 1 0 1 7 200\n",
       {}},
      {"the same with 100",
       "1 1 0 0 3 0 0 1 0 1 0 0\n1 2 0 0 3 0 0 2 0 1 100 2\n1 3 1 2 0 4 4 1 0 2 100 1\n"
       "1 4 1 2 0 5 5 2 0 2 3 2\n1 5 1 2 0 6 6 1 0 1 2 5\n1 6 1 2 0 0 0 1 0 1 7 100\n",
       {{3, "no genotypes of the father 1 (untyped) and the mother 2 (100/2)"}}},
      {"three generations that fit: 1/3 and 2/3 in the middle",
       "1 1 0 0 3 0 0 1 0 1 1 3\n1 2 0 0 3 0 0 2 0 1 2 3\n1 3 1 2 7 4 0 1 0 1 0 0\n"
       "1 4 1 2 0 0 0 2 0 1 0 0\n1 5 0 0 7 0 0 2 0 1 0 0\n1 6 0 0 8 0 0 1 0 1 0 0\n"
       "1 7 3 5 0 0 0 1 0 2 3 3\n1 8 6 4 0 0 0 1 0 2 3 3\n",
       {}},
  };
  for (const planted& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<finding> got = genotypefindings(c.pedin);
    ASSERT_EQ(got.size(), c.want.size()) << (got.empty() ? "" : got[0].text);
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].line, c.want[k].first) << got[k].text;
      EXPECT_NE(got[k].text.find(c.want[k].second), std::string::npos) << got[k].text;
    }
  }
}

// Only the marker that is at fault draws a finding, and it is named.
TEST(mendelfaults, names_the_marker) {
  const std::vector<finding> got = genotypefindings(
      "1 1 0 0 3 0 0 1 0 1 0 0 0 0\n1 2 0 0 3 0 0 2 0 1 0 0 0 0\n1 3 1 2 0 4 4 1 0 2 1 2 1 2\n"
      "1 4 1 2 0 5 5 2 0 2 1 2 3 4\n1 5 1 2 0 0 0 1 0 1 1 2 5 6\n",
      2);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].text.find("marker 2: "), std::string::npos) << got[0].text;
}

}  // namespace
}  // namespace sibexpand
