/*
 * Pins the exact text of the marker summary, and what the order dialogue shows, stores and leaves
 * unread. Each test builds a locusrun on the typed input, if it needs one, sets nmark where there
 * are markers and calls the function on the streams in io. The checks then compare the text shown
 * and the entries stored, which count from 1.
 */
#include "locus/markers.h"

#include <gtest/gtest.h>

#include "locus/readfractions.h"
#include "testing/locusrun.h"

namespace sibexpand {
namespace {

TEST(listmarkers, two_markers) {
  locusrun m;
  m.nmark = 2;
  m.markall[1] = 4;
  m.markall[2] = 6;
  listmarkers(m.nmark, m.markall, m.io.output);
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
  locusrun m;
  listmarkers(m.nmark, m.markall, m.io.output);
  EXPECT_EQ(m.shown(),
            "\n"
            "0 markers have been read in from pedin.dat which will be referred to as loci 1 - 0\n"
            "   and the new dummy markers for the two susceptibility genes will be referred to as "
            "loci 1 and 2\n"
            "\n"
            "\n");
}

// A count is padded to two places, so 0 and 1 get an extra blank, while 127 widens its line and is
// not cut.
TEST(listmarkers, allele_counts_of_every_width) {
  locusrun m;
  m.nmark = 3;
  // Entry 0 belongs to no marker.
  m.markall = {0, 0, 1, 127};
  listmarkers(m.nmark, m.markall, m.io.output);
  EXPECT_EQ(m.shown().rfind("\n3 markers have been read in", 0), 0u);
  EXPECT_NE(m.shown().find("\nmarker  1 has  0 alleles\n"
                           "marker  2 has  1 alleles\n"
                           "marker  3 has 127 alleles\n\n"),
            std::string::npos);
}

// Two markers and two genes make four integers, read across line ends and the empty line.
TEST(readorder, reads_across_lines_and_leaves_the_rest) {
  locusrun m("1 3\n\n 2\n4 0.07 9\n0.2\n");
  m.nmark = 2;
  readorder(m.nmark, m.io.input, m.io.output, m.loci.order);
  EXPECT_EQ(m.shown(), "Enter the order of the markers and susceptibility genes : \n");
  // The fifth entry lies past nmark + 2 = 4 and must keep its zero.
  EXPECT_EQ((std::array<int32_t, 5>{m.loci.order[1], m.loci.order[2], m.loci.order[3],
                                    m.loci.order[4], m.loci.order[5]}),
            (std::array<int32_t, 5>{1, 3, 2, 4, 0}));
  // The number after the order is the next thing read.
  EXPECT_EQ(readreal(m.io.input), 0.07);
}

// Neither -1 nor 300 numbers one of the three loci here, yet both are kept.
TEST(readorder, stores_numbers_as_typed) {
  locusrun m("-1 300 3\n");
  m.nmark = 1;
  readorder(m.nmark, m.io.input, m.io.output, m.loci.order);
  EXPECT_EQ(m.loci.order[1], -1);
  EXPECT_EQ(m.loci.order[2], 300);
  EXPECT_EQ(m.loci.order[3], 3);
}

TEST(readorder, input_ends_early) {
  locusrun m("1 2");
  m.nmark = 1;
  EXPECT_EQ(failure([&] { readorder(m.nmark, m.io.input, m.io.output, m.loci.order); }),
            "sibexpand: standard input:1: expected an integer, found the end of the input");
  // The line end is written only after the last number, so a failed read leaves the prompt without
  // it.
  EXPECT_EQ(m.shown(), "Enter the order of the markers and susceptibility genes : ");
}

}  // namespace
}  // namespace sibexpand
