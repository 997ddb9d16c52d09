#include "check/inherit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace sibexpand {
namespace {

inheritperson founder(int a1, int a2) { return {true, -1, -1, a1, a2}; }
inheritperson child(int f, int m, int a1 = 0, int a2 = 0) { return {false, f, m, a1, a2}; }

TEST(inheritable, small_cases) {
  struct {
    const char* name;
    std::vector<inheritperson> people;
    bool ok;
  } cases[] = {
      {"nobody", {}, true},
      {"child of its parents' alleles", {founder(1, 2), founder(3, 4), child(0, 1, 3, 1)}, true},
      {"child with an allele from nowhere", {founder(1, 2), founder(3, 4), child(0, 1, 2, 2)}, false},
      {"both alleles from the father alone", {founder(1, 2), founder(3, 4), child(0, 1, 1, 2)}, false},
      {"unknown parent gives anything", {founder(0, 0), founder(3, 4), child(0, 1, 2, 3)}, true},
      {"unconstrained mother", {founder(1, 2), child(0, -1, 4, 1)}, true},
      {"unconstrained mother, father fails", {founder(1, 2), child(0, -1, 3, 4)}, false},
      // Grandparents 1 2 and 3 4 above an unknown father; the mother is 3 4.
      // The father holds 1 or 2 with 3 or 4, so a child's allele from him
      // may be any of 1 to 4, but two children cannot take 1 and 2 from him.
      {"three generations, possible",
       {founder(1, 2), founder(3, 4), child(0, 1), founder(3, 4), child(2, 3, 1, 3), child(2, 3, 4, 4)},
       true},
      {"three generations, impossible",
       {founder(1, 2), founder(3, 4), child(0, 1), founder(3, 4), child(2, 3, 1, 3), child(2, 3, 2, 4)},
       false},
      // A father who is his own father carries what he passes on: any
      // genotype holding one allele of the mother fits.
      {"own father", {child(0, 1, 1, 3), founder(3, 4)}, true},
      {"own father without the mother's allele", {child(0, 1, 1, 1), founder(3, 4)}, false},
      // Two persons each the father of the other, both unknown, with a
      // typed child: the loop can carry any allele.
      {"parents in a loop", {child(1, 3), child(0, 3), founder(2, 2), child(0, 2, 1, 2)}, true},
      {"parents in a loop, mother fails", {child(1, 3), child(0, 3), founder(2, 2), child(0, 2, 1, 3)}, false},
      // A loop: a woman (0) has a son (2) by a man (1), and two children
      // (3, 4) by her son. 3 is 3 4 and 4 is 1 2: she must hold one of 3 4
      // and one of 1 2, and her son the other two, which leaves him no
      // allele from her. Elimination family by family keeps genotypes for
      // everyone; only the search finds that none fit together.
      {"mother and son, impossible",
       {founder(0, 0), founder(0, 0), child(1, 0), child(2, 0, 3, 4), child(2, 0, 1, 2)},
       false},
      // With 1 3 for the second child she can be 1 3 and her son 1 4.
      {"mother and son, possible",
       {founder(0, 0), founder(0, 0), child(1, 0), child(2, 0, 3, 4), child(2, 0, 1, 3)},
       true},
  };
  for (const auto& c : cases) EXPECT_EQ(inheritable(c.people), c.ok) << c.name;
}

// Every genotype assignment of the unknown persons, tried one by one.
bool bruteforce(const std::vector<inheritperson>& people) {
  const int n = static_cast<int>(people.size());
  std::vector<int> unknown;
  for (int i = 0; i < n; ++i)
    if (people[i].a1 == 0) unknown.push_back(i);
  std::vector<int> g1(n), g2(n);
  for (int i = 0; i < n; ++i) g1[i] = people[i].a1, g2[i] = people[i].a2;
  static const int pairs[10][2] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 2}, {2, 3}, {2, 4}, {3, 3}, {3, 4}, {4, 4}};
  long total = 1;
  for (size_t u = 0; u < unknown.size(); ++u) total *= 10;
  for (long code = 0; code < total; ++code) {
    long c = code;
    for (int u : unknown) {
      g1[u] = pairs[c % 10][0];
      g2[u] = pairs[c % 10][1];
      c /= 10;
    }
    auto has = [&](int p, int a) { return p < 0 || g1[p] == a || g2[p] == a; };
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
      const inheritperson& p = people[i];
      if (p.founder) continue;
      ok = (has(p.father, g1[i]) && has(p.mother, g2[i])) || (has(p.father, g2[i]) && has(p.mother, g1[i]));
    }
    if (ok) return true;
  }
  return false;
}

// Random pedigrees against the exhaustive answer. Half have parents
// anywhere (loops, own parents, a father who is also the mother); half are
// small families over one or two founders in which the last three persons
// are typed and the others not, so that inbreeding loops often leave the
// elimination undecided and the search must settle it.
TEST(inheritable, agrees_with_exhaustive_search) {
  std::mt19937 rng(12345);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int feasible = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<inheritperson> people;
    if (trial % 2 == 0) {
      const int n = 1 + pick(7);
      people.resize(n);
      int unknown = 0;
      for (auto& p : people) {
        p.founder = pick(3) == 0;
        p.father = pick(n + 1) - 1;
        p.mother = pick(n + 1) - 1;
        if (unknown < 3 && pick(2)) {
          ++unknown;
        } else {
          p.a1 = 1 + pick(4);
          p.a2 = 1 + pick(4);
        }
      }
    } else {
      const int n = 4 + pick(3), founders = 1 + pick(2);
      people.resize(n);
      for (int i = 0; i < n; ++i) {
        inheritperson& p = people[i];
        if (i >= founders) {
          p.founder = false;
          p.father = pick(i);
          do p.mother = pick(i);
          while (i > 1 && p.mother == p.father);
        }
        if (i >= n - 3 || (p.founder && pick(3) == 0)) {
          p.a1 = 1 + pick(4);
          p.a2 = 1 + pick(4);
        }
      }
    }
    const bool want = bruteforce(people);
    ASSERT_EQ(inheritable(people), want) << "trial " << trial;
    feasible += want;
  }
  // Both answers occur often.
  EXPECT_GT(feasible, 500);
  EXPECT_LT(feasible, 2500);
}

}  // namespace
}  // namespace sibexpand
