#include "locus/linkagerun.h"

#include <gtest/gtest.h>

#include <vector>

namespace sibexpand {
namespace {

// Pairs packed in file order: a pair's 16 copies of n persons go into the
// run begun last while its pedigrees stay within 150 and its persons
// within 1000, else they begin a run. The runs worked out by hand.
TEST(runpacker, whole_pairs_in_file_order) {
  const struct {
    std::vector<int64_t> persons;  // a copy's, pair by pair
    std::vector<bool> begins;
    int64_t runs;
  } cases[] = {
      {{}, {}, 0},
      {{4}, {true}, 1},
      // 9 pairs are 144 pedigrees; a tenth would make 160.
      {{2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {true, false, false, false, false, false, false, false, false, true}, 2},
      // 3 pairs of 20 are 960 persons; a fourth would make 1280.
      {{20, 20, 20, 20, 20, 20, 20}, {true, false, false, true, false, false, true}, 3},
      // 992 persons, then 16 more would make 1008.
      {{62, 1, 1}, {true, true, false}, 2},
      // 800 and 192 persons fit; 16 more would make 1008.
      {{50, 12, 1}, {true, false, true}, 2},
      // A pair larger than a run still has a run of its own.
      {{70, 70, 1}, {true, true, true}, 3},
  };
  for (const auto& c : cases) {
    runpacker p;
    std::vector<bool> begins;
    for (const int64_t n : c.persons) begins.push_back(p.add(n));
    EXPECT_EQ(begins, c.begins);
    EXPECT_EQ(p.runs(), c.runs);
  }
}

// The run begun last: its pairs, pedigrees and persons; and other limits.
TEST(runpacker, the_last_run_and_other_limits) {
  runlimits lim;
  lim.pedigrees = 32;
  lim.persons = 100;
  runpacker p(lim);
  EXPECT_TRUE(p.add(3));   // 48 persons
  EXPECT_FALSE(p.add(3));  // 96 persons, 32 pedigrees
  EXPECT_EQ(p.pairs(), 2);
  EXPECT_EQ(p.pedigrees(), 32);
  EXPECT_EQ(p.persons(), 96);
  EXPECT_TRUE(p.add(1));  // 48 pedigrees would be too many
  EXPECT_EQ(p.pairs(), 1);
  EXPECT_EQ(p.pedigrees(), 16);
  EXPECT_EQ(p.persons(), 16);
  EXPECT_EQ(p.runs(), 2);
  EXPECT_EQ(defaultrunlimits.pedigrees, 150);
  EXPECT_EQ(defaultrunlimits.persons, 1000);
  EXPECT_EQ(defaultrunlimits.alleles, 25);
  EXPECT_EQ(defaultrunlimits.loci, 6);
}

}  // namespace
}  // namespace sibexpand
