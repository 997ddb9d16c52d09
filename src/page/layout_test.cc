#include "page/layout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace sibexpand {
namespace {

// A pedigree as (individual, father, mother) triples, numbers from 1, 0
// for none; the nodes are the triples in order.
std::vector<layoutnode> pedigree(std::vector<std::array<int, 3>> persons) {
  std::vector<layoutnode> nodes(persons.size());
  auto index = [&](int id) {
    for (std::size_t i = 0; i < persons.size(); ++i)
      if (persons[i][0] == id) return static_cast<int>(i);
    return -1;
  };
  for (std::size_t i = 0; i < persons.size(); ++i) nodes[i] = {index(persons[i][1]), index(persons[i][2])};
  return nodes;
}

struct box {
  int x1, y1, x2, y2;
};
box boxof(const placedsymbol& s) { return {s.x - symbolsize / 2, s.y, s.x + symbolsize / 2, s.y + symbolsize}; }

bool on(const box& b, int x, int y) { return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2; }
bool on(const segment& s, int x, int y) { return x >= s.x1 && x <= s.x2 && y >= s.y1 && y <= s.y2; }
// The segment passes through the inside of the box, not only along or up to its edge.
bool crosses(const segment& s, const box& b) {
  return s.x1 < b.x2 && s.x2 > b.x1 && s.y1 < b.y2 && s.y2 > b.y1;
}

// What every layout must be: one solid symbol per person, no two symbols
// overlapping, no line through a symbol, every line ending at a symbol or
// at another line, and (where `descent` holds, as for a pedigree without
// a loop of descent) every child below both of its parents.
void expectdrawable(const std::vector<layoutnode>& nodes, const std::string& name, bool descent = true,
                    int labels = 3) {
  SCOPED_TRACE(name);
  const pedlayout l = layoutpedigree(nodes, 64, labels);
  std::vector<int> solid(nodes.size(), -1);
  for (std::size_t i = 0; i < l.symbols.size(); ++i) {
    const placedsymbol& s = l.symbols[i];
    ASSERT_GE(s.node, 0);
    ASSERT_LT(s.node, static_cast<int>(nodes.size()));
    if (!s.repeat) {
      EXPECT_EQ(solid[static_cast<std::size_t>(s.node)], -1) << "two solid symbols of " << s.node;
      solid[static_cast<std::size_t>(s.node)] = static_cast<int>(i);
    }
    const box b = boxof(s);
    EXPECT_GE(b.x1, 0);
    EXPECT_LE(b.x2, l.width);
    EXPECT_LE(b.y2, l.height);
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_GE(solid[i], 0) << "no symbol for " << i;
  for (std::size_t i = 0; i < l.symbols.size(); ++i)
    for (std::size_t j = i + 1; j < l.symbols.size(); ++j) {
      const box a = boxof(l.symbols[i]), b = boxof(l.symbols[j]);
      EXPECT_FALSE(a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2)
          << "symbols of " << l.symbols[i].node << " and " << l.symbols[j].node << " overlap";
    }
  if (descent)
    for (std::size_t i = 0; i < nodes.size(); ++i)
      for (int p : {nodes[i].father, nodes[i].mother})
        if (p >= 0 && solid[i] >= 0 && solid[static_cast<std::size_t>(p)] >= 0) {
          EXPECT_GT(l.symbols[static_cast<std::size_t>(solid[i])].y,
                    l.symbols[static_cast<std::size_t>(solid[static_cast<std::size_t>(p)])].y)
              << i << " is not below its parent " << p;
        }
  for (std::size_t k = 0; k < l.lines.size(); ++k) {
    const segment& s = l.lines[k];
    EXPECT_TRUE(s.x1 == s.x2 || s.y1 == s.y2) << "a slanting line";
    for (const placedsymbol& p : l.symbols)
      EXPECT_FALSE(crosses(s, boxof(p))) << "a line crosses the symbol of " << p.node;
    for (auto [x, y] : {std::pair{s.x1, s.y1}, std::pair{s.x2, s.y2}}) {
      bool ends = false;
      for (const placedsymbol& p : l.symbols) ends = ends || on(boxof(p), x, y);
      for (std::size_t j = 0; j < l.lines.size(); ++j) ends = ends || (j != k && on(l.lines[j], x, y));
      EXPECT_TRUE(ends) << "a line ends at (" << x << ", " << y << "), at nothing";
    }
  }
}

TEST(Layout, GeneratedPedigrees) {
  expectdrawable(pedigree({{1, 0, 0}, {2, 0, 0}, {3, 1, 2}, {4, 1, 2}, {5, 1, 2}}), "nuclear");
  expectdrawable(pedigree({{1, 0, 0}, {2, 0, 0}, {3, 1, 2}, {4, 1, 2}, {5, 0, 0}, {6, 3, 5}, {7, 3, 5},
                           {8, 0, 0}, {9, 8, 4}}),
                 "three generations");
  expectdrawable(pedigree({{1, 0, 0}, {2, 0, 0}, {3, 1, 2}, {4, 1, 2}, {5, 0, 0}, {6, 1, 5}, {7, 1, 5}}),
                 "half-sibs");
  expectdrawable(pedigree({{1, 0, 0}, {2, 0, 0}, {3, 1, 2}, {4, 0, 0}, {5, 4, 3}, {6, 0, 0}, {7, 6, 3},
                           {8, 0, 0}, {9, 8, 3}}),
                 "a second and a third partner");
  expectdrawable(pedigree({{1, 0, 0}, {2, 0, 0}, {3, 1, 2}, {4, 1, 2}, {5, 0, 0}, {6, 0, 0}, {7, 3, 5},
                           {8, 6, 4}, {9, 7, 8}, {10, 7, 8}}),
                 "a cousin marriage");
  expectdrawable(pedigree({{1, 0, 0}, {2, 0, 0}, {3, 1, 2}, {4, 1, 2}, {5, 0, 0}, {6, 5, 4}, {7, 3, 6}}),
                 "an uncle and his niece");
  expectdrawable(pedigree({{1, 0, 0}, {2, 0, 0}, {3, 1, 2}, {4, 1, 3}}), "a father and his daughter");
  expectdrawable(pedigree({{1, 0, 0}, {2, 3, 0}, {3, 0, 2}, {4, 4, 0}}), "loops of descent", false);
  expectdrawable(pedigree({{3, 1, 2}, {4, 1, 0}, {5, 0, 2}, {6, 7, 8}}), "parents missing and single");
  expectdrawable({}, "no one");
}

TEST(Layout, LargestPedigrees) {
  // 20 records, the most a pedigree holds: five generations of couples,
  // and 20 children whose 40 parents are all absent from the file.
  std::vector<std::array<int, 3>> deep = {{1, 0, 0}, {2, 0, 0}};
  int id = 3, father = 1, mother = 2;
  while (id <= 20) {
    const int a = id++, b = id++;
    deep.push_back({a, father, mother});
    deep.push_back({b, father, mother});
    if (id > 20) break;
    const int spouse = id++;
    deep.push_back({spouse, 0, 0});
    father = a, mother = spouse;
  }
  expectdrawable(pedigree(deep), "five generations");
  std::vector<layoutnode> absent(60);
  for (int i = 0; i < 20; ++i) absent[static_cast<std::size_t>(i)] = {20 + 2 * i, 21 + 2 * i};
  expectdrawable(absent, "40 absent parents", true, 5);
  std::vector<layoutnode> sibs(20);
  for (int i = 2; i < 20; ++i) sibs[static_cast<std::size_t>(i)] = {0, 1};
  expectdrawable(sibs, "18 sibs", true, 5);
}

// Random pedigrees: persons whose parents are earlier persons of either
// sex, so that half-sibs, partners of many, marriages across generations
// and loops all come up; and the same with parents anywhere, which makes
// loops of descent too.
TEST(Layout, RandomPedigrees) {
  std::mt19937 rng(25);
  for (int trial = 0; trial < 3000; ++trial) {
    const bool anywhere = trial % 3 == 0;
    const int n = 1 + static_cast<int>(rng() % 40);
    std::vector<layoutnode> nodes(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const int range = anywhere ? n : i;
      if (range == 0 || rng() % 4 == 0) continue;
      const int f = static_cast<int>(rng() % static_cast<unsigned>(range));
      const int m = static_cast<int>(rng() % static_cast<unsigned>(range));
      nodes[static_cast<std::size_t>(i)] = {rng() % 8 == 0 ? -1 : f, rng() % 8 == 0 ? -1 : m};
    }
    expectdrawable(nodes, "random " + std::to_string(trial), !anywhere, static_cast<int>(rng() % 6));
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace sibexpand
