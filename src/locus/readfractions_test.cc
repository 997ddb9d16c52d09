/*
 * Checks the fraction dialogue by its prompts, the entries it fills and the input it uses up. Each
 * test types the answers into a locusrun, gives it a locus order and reads one sex's table, or
 * both in turn from the same input. An order of n loci has n - 1 intervals, so that many answers
 * are read.
 */
#include "locus/readfractions.h"

#include <gtest/gtest.h>

#include "testing/locusrun.h"

namespace sibexpand {
namespace {

TEST(readfractions, male_then_female) {
  // Six answers serve two calls: the male call uses up three lines, and the female one goes on at
  // the fourth.
  locusrun m("0.1\n0.2\n0.05\n0.15\n0.25\n0.1\n");
  m.setorder({1, 3, 2, 4});
  readfractions(m.nmark, m.loci.order, m.io.input, m.io.output, sex::male, m.loci.male);
  readfractions(m.nmark, m.loci.order, m.io.input, m.io.output, sex::female, m.loci.female);
  // With the answers redirected nothing ends the interval lines.
  EXPECT_EQ(m.shown(),
            "Enter 3 male recombination fractions for each interval shown by a = \n"
            "1 = 3 - 2 - 4   1 - 3 = 2 - 4   1 - 3 - 2 = 4   "
            "Enter 3 female recombination fractions for each interval shown by a = \n"
            "1 = 3 - 2 - 4   1 - 3 = 2 - 4   1 - 3 - 2 = 4   ");
  EXPECT_EQ(m.loci.male[1], 0.1);
  EXPECT_EQ(m.loci.male[2], 0.2);
  EXPECT_EQ(m.loci.male[3], 0.05);
  EXPECT_EQ(m.loci.female[1], 0.15);
  EXPECT_EQ(m.loci.female[2], 0.25);
  EXPECT_EQ(m.loci.female[3], 0.1);
  // Entry 4 lies past the last interval, nmark + 1 = 3, and stays zero.
  EXPECT_EQ(m.loci.male[4], 0.0);
}

TEST(readfractions, one_answer_per_line) {
  // Extra numbers on a line are discarded; empty lines before an answer
  // are passed over without the interval line being shown again.
  locusrun m("0.1 0.9 0.8\n\n\n   0.2 x\n0.3\n");
  m.setorder({2, 1, 3, 4});
  readfractions(m.nmark, m.loci.order, m.io.input, m.io.output, sex::male, m.loci.male);
  EXPECT_EQ(m.loci.male[1], 0.1);
  // Were the rest of the first line kept, 0.9 would stand here.
  EXPECT_EQ(m.loci.male[2], 0.2);
  EXPECT_EQ(m.loci.male[3], 0.3);
  EXPECT_EQ(m.shown(),
            "Enter 3 male recombination fractions for each interval shown by a = \n"
            "2 = 1 - 3 - 4   2 - 1 = 3 - 4   2 - 1 - 3 = 4   ");
}

TEST(readfractions, one_interval_and_wide_loci) {
  locusrun m("-3\n");
  // Two loci mean no marker and one interval; their numbers are shown as they are, without
  // padding.
  m.setorder({12, -1});
  readfractions(m.nmark, m.loci.order, m.io.input, m.io.output, sex::female, m.loci.female);
  EXPECT_EQ(m.shown(),
            "Enter 1 female recombination fractions for each interval shown by a = \n"
            "12 = -1   ");
  // The dialogue does not check the range of an answer.
  EXPECT_EQ(m.loci.female[1], -3.0);
}

TEST(readfractions, unreadable_answer) {
  locusrun m("0.1\nabc\n");
  m.setorder({1, 2, 3});
  EXPECT_EQ(failure([&] {
              readfractions(m.nmark, m.loci.order, m.io.input, m.io.output, sex::male, m.loci.male);
            }),
            "sibexpand: standard input:2: expected a number, found \"abc\"");
}

}  // namespace
}  // namespace sibexpand
