#include "locus/readfractions.h"

#include <gtest/gtest.h>

#include "run/testing.h"

namespace sibexpand {
namespace {

void setorder(runstate& rs, std::initializer_list<int32_t> loci) {
  int k = 1;
  for (int32_t l : loci) rs.order[k++] = l;
  rs.nmark = static_cast<int8_t>(loci.size() - 2);
}

TEST(readfractions, male_then_female) {
  memrun m("0.1\n0.2\n0.05\n0.15\n0.25\n0.1\n");
  setorder(m.rs, {1, 3, 2, 4});
  readfractions(m.rs, sex::male, m.rs.male);
  readfractions(m.rs, sex::female, m.rs.female);
  // With the answers redirected nothing ends the interval lines.
  EXPECT_EQ(m.shown(),
            "Enter 3 male recombination fractions for each interval shown by a = \n"
            "1 = 3 - 2 - 4   1 - 3 = 2 - 4   1 - 3 - 2 = 4   "
            "Enter 3 female recombination fractions for each interval shown by a = \n"
            "1 = 3 - 2 - 4   1 - 3 = 2 - 4   1 - 3 - 2 = 4   ");
  EXPECT_EQ(m.rs.male[1], 0.1);
  EXPECT_EQ(m.rs.male[2], 0.2);
  EXPECT_EQ(m.rs.male[3], 0.05);
  EXPECT_EQ(m.rs.female[1], 0.15);
  EXPECT_EQ(m.rs.female[2], 0.25);
  EXPECT_EQ(m.rs.female[3], 0.1);
  EXPECT_EQ(m.rs.male[4], 0.0);
}

TEST(readfractions, one_answer_per_line) {
  // Extra numbers on a line are discarded; empty lines before an answer
  // are passed over without the interval line being shown again.
  memrun m("0.1 0.9 0.8\n\n\n   0.2 x\n0.3\n");
  setorder(m.rs, {2, 1, 3, 4});
  readfractions(m.rs, sex::male, m.rs.male);
  EXPECT_EQ(m.rs.male[1], 0.1);
  EXPECT_EQ(m.rs.male[2], 0.2);
  EXPECT_EQ(m.rs.male[3], 0.3);
  EXPECT_EQ(m.shown(),
            "Enter 3 male recombination fractions for each interval shown by a = \n"
            "2 = 1 - 3 - 4   2 - 1 = 3 - 4   2 - 1 - 3 = 4   ");
}

TEST(readfractions, one_interval_and_wide_loci) {
  memrun m("-3\n");
  setorder(m.rs, {12, -1});
  readfractions(m.rs, sex::female, m.rs.female);
  EXPECT_EQ(m.shown(),
            "Enter 1 female recombination fractions for each interval shown by a = \n"
            "12 = -1   ");
  EXPECT_EQ(m.rs.female[1], -3.0);
}

TEST(readfractions, unreadable_answer) {
  memrun m("0.1\nabc\n");
  setorder(m.rs, {1, 2, 3});
  try {
    readfractions(m.rs, sex::male, m.rs.male);
    FAIL();
  } catch (const runfailure& f) {
    EXPECT_STREQ(f.what(), "sibexpand: standard input:2: expected a number, found \"abc\"");
  }
}

}  // namespace
}  // namespace sibexpand
