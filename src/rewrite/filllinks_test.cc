#include "rewrite/filllinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "testing/checktesting.h"

namespace sibexpand {
namespace {

// Columns 5 to 7 of every record, in file order.
std::vector<std::array<int32_t, 3>> links(const std::vector<person>& recs) {
  std::vector<std::array<int32_t, 3>> v;
  for (const person& r : recs)
    v.push_back({r[column::firstoffspring], r[column::nextpaternal], r[column::nextmaternal]});
  return v;
}

TEST(filllinks, three_generations) {
  // Founders 1, 2 and 4; 3 and 5 children of 1 and 2; 6, 7 and 8 children
  // of 3 and 4, with 8 standing before 7. Columns 5 to 7 come in as junk.
  // By hand: 1 and 2 have first child 3; 3's next sibs (father 1, mother
  // 2) are 5; 5 has none after it. 3 and 4 have first child 6; 6 is
  // followed by 8 on both sides, 8 by 7, 7 by nobody. The childless 5, 6,
  // 7, 8 get 0 in column 5; the founders 0 in columns 6 and 7.
  std::vector<person> recs = parserecs(
      "104 1 0 0 9 9 9 1 0 2  1 5\n"
      "104 2 0 0 9 9 9 2 0 1  2 4\n"
      "104 3 1 2 9 9 9 1 0 1  1 2\n"
      "104 4 0 0 9 9 9 2 0 1  3 6\n"
      "104 5 1 2 9 9 9 2 0 1  4 5\n"
      "104 6 3 4 9 9 9 1 1 2  1 3\n"
      "104 8 3 4 9 9 9 1 0 1  1 6\n"
      "104 7 3 4 9 9 9 2 0 2  2 6\n");
  const std::vector<person> before = recs;
  long line = -1;
  std::string why;
  ASSERT_TRUE(filllinks(recs, &line, &why)) << why;
  EXPECT_EQ(links(recs), (std::vector<std::array<int32_t, 3>>{
                             {3, 0, 0}, {3, 0, 0}, {6, 5, 5}, {6, 0, 0}, {0, 0, 0}, {0, 8, 8}, {0, 7, 7}, {0, 0, 0}}));
  for (size_t i = 0; i < recs.size(); ++i) {
    for (int c = 1; c <= maxcol; ++c) {
      if (c < column::firstoffspring || c > column::nextmaternal) {
        EXPECT_EQ(recs[i][c], before[i][c]) << i << "," << c;
      }
    }
    EXPECT_EQ(recs[i].line, before[i].line);
  }
  std::vector<finding> out;
  checkpedigree(recs, 1, 1, &out);
  for (const finding& f : out) EXPECT_NE(f.kind, findingkind::links) << f.text;
}

TEST(filllinks, one_parent_given) {
  // 3 has only a father and 4 only a mother: the zero parent column leaves
  // its sib link at 0, the other one links as usual.
  std::vector<person> recs = parserecs(
      "6 1 0 0 0 0 0 1 0 1\n"
      "6 2 0 0 0 0 0 2 0 1\n"
      "6 3 1 0 0 0 0 1 0 1\n"
      "6 4 0 2 0 0 0 2 0 1\n"
      "6 5 1 2 0 0 0 2 0 1\n"
      "6 6 0 2 0 0 0 2 0 1\n");
  long line;
  std::string why;
  ASSERT_TRUE(filllinks(recs, &line, &why)) << why;
  EXPECT_EQ(links(recs), (std::vector<std::array<int32_t, 3>>{
                             {3, 0, 0}, {4, 0, 0}, {0, 5, 0}, {0, 0, 5}, {0, 0, 6}, {0, 0, 0}}));
  std::vector<finding> out;
  checkpedigree(recs, 0, 1, &out);
  for (const finding& f : out) EXPECT_NE(f.kind, findingkind::links) << f.text;
}

TEST(filllinks, refusals) {
  struct {
    const char* name;
    const char* text;
    long line;
    const char* why;
  } rows[] = {
      {"individual number 0", "3 1 0 0 0 0 0 1 0 1\n3 0 0 0 0 0 0 2 0 1\n", 2,
       "pedigree 3, person 0: an individual number must be above 0; the links cannot be filled"},
      {"negative individual number", "3 -1 0 0 0 0 0 1 0 1\n", 1,
       "pedigree 3, person -1: an individual number must be above 0; the links cannot be filled"},
      {"repeated individual number", "3 1 0 0 0 0 0 1 0 1\n3 2 0 0 0 0 0 2 0 1\n3 1 0 0 0 0 0 2 0 1\n", 3,
       "pedigree 3, person 1: the same individual number as the record at line 1; the links cannot be filled"},
      // The father stands after the child: not missing.
      {"father names nobody", "3 3 1 2 0 0 0 1 0 1\n3 2 0 0 0 0 0 2 0 1\n3 1 0 0 0 0 0 1 0 1\n3 4 9 2 0 0 0 1 0 1\n",
       4, "pedigree 3, person 4: the father column names 9, who is not in the pedigree; the links cannot be filled"},
      {"mother names nobody", "3 1 0 0 0 0 0 1 0 1\n3 4 1 9 0 0 0 1 0 1\n", 2,
       "pedigree 3, person 4: the mother column names 9, who is not in the pedigree; the links cannot be filled"},
      {"one person both parents", "3 1 0 0 0 0 0 1 0 1\n3 4 1 1 0 0 0 1 0 1\n", 2,
       "pedigree 3, person 4: the father and mother columns both name 1; the links cannot be filled"},
      {"a mother named as a father",
       "3 1 0 0 0 0 0 1 0 1\n3 2 0 0 0 0 0 2 0 1\n3 4 1 2 0 0 0 1 0 1\n3 5 2 1 0 0 0 1 0 1\n", 4,
       "pedigree 3, person 5: the father column names 2, who is named as a mother at line 3; the links cannot be "
       "filled"},
      {"a father named as a mother",
       "3 1 0 0 0 0 0 1 0 1\n3 2 0 0 0 0 0 2 0 1\n3 4 1 2 0 0 0 1 0 1\n3 5 4 1 0 0 0 1 0 1\n", 4,
       "pedigree 3, person 5: the mother column names 1, who is named as a father at line 3; the links cannot be "
       "filled"},
      {"the first fault in file order",
       "3 1 0 0 0 0 0 1 0 1\n3 4 1 8 0 0 0 1 0 1\n3 1 0 0 0 0 0 1 0 1\n", 2,
       "pedigree 3, person 4: the mother column names 8"},
  };
  for (const auto& r : rows) {
    std::vector<person> recs = parserecs(r.text);
    for (person& c : recs) c[column::firstoffspring] = 77, c[column::nextpaternal] = 88, c[column::nextmaternal] = 99;
    long line = -1;
    std::string why;
    EXPECT_FALSE(filllinks(recs, &line, &why)) << r.name;
    EXPECT_EQ(line, r.line) << r.name;
    EXPECT_EQ(why.rfind(r.why, 0), 0u) << r.name << ": " << why;
    for (const person& c : recs) EXPECT_EQ(links({c})[0], (std::array<int32_t, 3>{77, 88, 99})) << r.name;
  }
}

// Random pedigrees of up to 20 records, columns 5 to 7 random. Arbitrary
// ones (numbers repeat, parents missing, loops) must never upset the
// checks; those that filllinks accepts draw no Links finding once filled;
// those it refuses keep their columns.
TEST(filllinks, filled_links_pass_the_links_check) {
  std::mt19937 rng(2024);
  auto pick = [&](int n) { return static_cast<int32_t>(rng() % static_cast<unsigned>(n)); };
  int filled = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int n = 1 + pick(20), nmark = pick(3);
    const bool valid = trial % 2 == 0;
    std::vector<int32_t> ids(n);
    for (int i = 0; i < n; ++i) ids[i] = valid ? i + 1 : pick(n + 2) - 1;
    std::shuffle(ids.begin(), ids.end(), rng);
    std::vector<person> recs(n);
    for (int i = 0; i < n; ++i) {
      person& r = recs[i];
      r.line = 10 + i;
      r[column::pedno] = 42;
      r[column::id] = ids[i];
      // Valid ones: odd numbers only ever fathers, even ones mothers, and
      // of a higher number than the child, so that no one is their own
      // ancestor; a parent anywhere in the file.
      auto parent = [&](int parity) {
        if (pick(3) == 0) return int32_t{0};
        if (!valid) return pick(n + 3) - 1;
        for (int tries = 0; tries < 8; ++tries)
          if (const int32_t x = ids[pick(n)]; x % 2 == parity && x > r.id()) return x;
        return int32_t{0};
      };
      r[column::father] = parent(1);
      r[column::mother] = parent(0);
      for (int c = column::firstoffspring; c <= column::nextmaternal; ++c) r[c] = pick(n + 2) - 1;
      r[column::sex] = 1 + pick(2);
      r[column::affection] = pick(5);
      for (int c = column::allele(1, 1); c <= column::count(nmark); ++c) r[c] = pick(4);
    }
    const std::vector<person> before = recs;
    long line;
    std::string why;
    std::vector<finding> out;
    checkpedigree(recs, nmark, 1, &out);
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end(),
                               [](const finding& x, const finding& y) { return x.line < y.line; }));
    if (!filllinks(recs, &line, &why)) {
      EXPECT_FALSE(valid) << why;
      EXPECT_EQ(links(recs), links(before));
      continue;
    }
    ++filled;
    out.clear();
    checkpedigree(recs, nmark, 1, &out);
    for (const finding& f : out) EXPECT_NE(f.kind, findingkind::links) << "trial " << trial << ": " << f.text;
  }
  EXPECT_GE(filled, 1500);  // every valid one
}

// Pedigrees numbered from 1 are filled through tables, others by scanning
// the records: the same pedigree numbered both ways is filled, or refused
// at the same line, alike.
TEST(filllinks, small_and_large_numbers_alike) {
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int32_t>(rng() % static_cast<unsigned>(n)); };
  constexpr int32_t shift = 1000;
  for (int trial = 0; trial < 3000; ++trial) {
    const int n = 1 + pick(20);
    std::vector<person> low(n);
    for (int i = 0; i < n; ++i) {
      person& r = low[i];
      r.line = 1 + i;
      r[column::pedno] = 3;
      r[column::id] = 1 + pick(trial % 3 == 0 ? n : 2 * n);  // repeats in some
      r[column::father] = pick(3) == 0 ? 0 : 1 + pick(n + 1);      // nobody in some
      r[column::mother] = pick(3) == 0 ? 0 : 1 + pick(n + 1);
    }
    std::vector<person> high = low;
    for (person& r : high)
      for (int c = column::id; c <= column::mother; ++c)
        if (r[c] != 0) r[c] += shift;
    long lowline = 0, highline = 0;
    std::string lowwhy, highwhy;
    const bool lowfilled = filllinks(low, &lowline, &lowwhy);
    ASSERT_EQ(filllinks(high, &highline, &highwhy), lowfilled) << "trial " << trial << ": " << lowwhy;
    if (!lowfilled) {
      EXPECT_EQ(highline, lowline) << "trial " << trial;
      continue;
    }
    for (int i = 0; i < n; ++i)
      for (int c = column::firstoffspring; c <= column::nextmaternal; ++c)
        EXPECT_EQ(high[i][c], low[i][c] == 0 ? 0 : low[i][c] + shift)
            << "trial " << trial << ", record " << i << ", column " << c;
  }
}

}  // namespace
}  // namespace sibexpand
