#include "locus/markers.h"

#include <gtest/gtest.h>

#include "locus/readfractions.h"
#include "run/testing.h"

namespace sibexpand {
namespace {

TEST(listmarkers, two_markers) {
  memrun m;
  m.rs.nmark = 2;
  m.rs.markall[1] = 4;
  m.rs.markall[2] = 6;
  listmarkers(m.rs);
  EXPECT_EQ(m.shown(),
            "\n"
            "2 markers have been read in from pedin.dat which will be referred to as loci 1 - 2\n"
            "   and the new dummy markers for the two susceptibility genes will be referred to as "
            "loci 3 and 4\n"
            "\n"
            "marker  1 has  4 alleles\n"
            "marker  2 has  6 alleles\n"
            "\n");
}

TEST(listmarkers, no_markers) {
  memrun m;
  listmarkers(m.rs);
  EXPECT_EQ(m.shown(),
            "\n"
            "0 markers have been read in from pedin.dat which will be referred to as loci 1 - 0\n"
            "   and the new dummy markers for the two susceptibility genes will be referred to as "
            "loci 1 and 2\n"
            "\n"
            "\n");
}

TEST(listmarkers, allele_counts_of_every_width) {
  memrun m;
  m.rs.nmark = 3;
  m.rs.markall = {0, 0, 1, 127};
  listmarkers(m.rs);
  EXPECT_EQ(m.shown().rfind("\n3 markers have been read in", 0), 0u);
  EXPECT_NE(m.shown().find("\nmarker  1 has  0 alleles\n"
                           "marker  2 has  1 alleles\n"
                           "marker  3 has 127 alleles\n\n"),
            std::string::npos);
}

TEST(readorder, reads_across_lines_and_leaves_the_rest) {
  memrun m("1 3\n\n 2\n4 0.07 9\n0.2\n");
  m.rs.nmark = 2;
  readorder(m.rs);
  EXPECT_EQ(m.shown(), "Enter the order of the markers and susceptibility genes : \n");
  EXPECT_EQ((std::array<int32_t, 5>{m.rs.order[1], m.rs.order[2], m.rs.order[3], m.rs.order[4],
                                    m.rs.order[5]}),
            (std::array<int32_t, 5>{1, 3, 2, 4, 0}));
  // The number after the order is the next thing read.
  EXPECT_EQ(readreal(m.rs.input), 0.07);
}

TEST(readorder, stores_numbers_as_typed) {
  memrun m("-1 300 3\n");
  m.rs.nmark = 1;
  readorder(m.rs);
  EXPECT_EQ(m.rs.order[1], -1);
  EXPECT_EQ(m.rs.order[2], 300);
  EXPECT_EQ(m.rs.order[3], 3);
}

TEST(readorder, input_ends_early) {
  memrun m("1 2");
  m.rs.nmark = 1;
  try {
    readorder(m.rs);
    FAIL();
  } catch (const runfailure& f) {
    EXPECT_STREQ(f.what(),
                 "sibexpand: standard input:1: expected an integer, found the end of the input");
  }
  EXPECT_EQ(m.shown(), "Enter the order of the markers and susceptibility genes : ");
}

}  // namespace
}  // namespace sibexpand
