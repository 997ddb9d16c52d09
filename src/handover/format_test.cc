#include "handover/format.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "expand/pedformat.h"

namespace sibexpand::handover {
namespace {

constexpr std::string_view label = pedformat::label;

// findlabel is line.find(label), sought another way: the two agree on
// lines where the label's letters stand without its blanks, with one
// blank, at the very start or end, twice, cut short, or not at all.
TEST(FindLabel, AgreesWithFind) {
  const std::string cases[] = {
      "",
      "       1  1  0  0  3  0  0  1  0   1  3  Original ped no.   1001",
      "  Original ped no.   1001",
      "Original ped no.   1001",
      " Original ped no.   1001",
      "x Original ped no.  Original ped no.   7",
      "Original ped no.   Original ped no.  Original ped no.   7",
      "  Original ped no. ",
      "  Original ped no.",
      "   1  2  Original ped no",
      "   1  2    Original ped no.   12",
      "   1  2 \tOriginal ped no.   12",
      "OOOO  OOriginal ped no. 1",
      "       1  1  0  0  3  0  0  1  0   1  3   1  2  10  6",
  };
  for (const std::string& line : cases) EXPECT_EQ(findlabel(line), line.find(label)) << line;
}

TEST(FindLabel, AgreesWithFindOnRandomLines) {
  // Lines of blanks, digits, the label's letters and pieces of the label.
  std::mt19937 rng(24);
  const std::string pieces[] = {" ", "  ", "1", "O", "Original", "Original ped no. ",
                                std::string(label), "ped no.", "\t"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1), length(0, 12);
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    for (std::size_t n = length(rng); n > 0; --n) line += pieces[pick(rng)];
    ASSERT_EQ(findlabel(line), line.find(label)) << '"' << line << '"';
  }
}

// Lines as the tool writes them, where a number that fills its field or
// more stands one blank apart from the one before it, and as an older
// build wrote them, where it touches that number: both read alike, and a
// line whose fields fit neither is refused.
TEST(ReadPedLine, NumbersApartOrTouching) {
  const struct {
    const char* line;
    int nmark;
    int32_t copy, individual;
    int dummies;
    int32_t set[4];
    int32_t pedigree;
  } cases[] = {
      {"       1  3  1  2  0  0  0  1  0   5  7   1  3   1  3  Original ped no.    102", 1, 1, 3, 4,
       {1, 3, 1, 3}, 102},
      // Apart: individuals, parents and links of three places, alleles.
      {"       1 300 100 200  0 400 400  1  0 100 127   1  3   1  3  Original ped no.      7", 1, 1,
       300, 4, {1, 3, 1, 3}, 7},
      {"      16 400 100 200  0  0  0  2  0 120 120   1  3   1  3  Original ped no.      7", 1, 16,
       400, 4, {1, 3, 1, 3}, 7},
      {"       1 1000  0  0  0  0  0  1  0 -1000  5   1  2   1  2  Original ped no.      8", 1, 1,
       1000, 4, {1, 2, 1, 2}, 8},
      {"       1 -1  0  0 -10 -9 -100  1 -5 -99 -10   1  2   1  2  Original ped no.      9", 1, 1, -1,
       4, {1, 2, 1, 2}, 9},
      {"       1  2  0  0  0  0  0  2 -128 -128 -1   3  4   3  4  Original ped no.      9", 1, 1, 2, 4,
       {3, 4, 3, 4}, 9},
      {"       1 2147483647  0  0 -2147483648  0  0  1  0 -2147483648 -2147483648   1  2   1  2"
       "  Original ped no. 2147483647",
       1, 1, 2147483647, 4, {1, 2, 1, 2}, 2147483647},
      {"       1  1  0  0  0  0  0 100  0  Original ped no.      5", 0, 1, 1, 0, {0, 0, 0, 0}, 5},
      {"       3 100  0  0  0  0  0  1  0   1  2   1  2   1  3   1  3  Original ped no.     12", 0, 3,
       100, 8, {1, 2, 1, 2}, 12},
      // Touching, as an older build wrote them.
      {"       1300100200  0400400  1  0 100127   1  3   1  3  Original ped no.      7", 1, 1, 300, 4,
       {1, 3, 1, 3}, 7},
      {"       11000  0  0  0  0  0  1  0-1000  5   1  2   1  2  Original ped no.      8", 1, 1, 1000,
       4, {1, 2, 1, 2}, 8},
      {"       1 -1  0  0-10 -9-100  1 -5 -99-10   1  2   1  2  Original ped no.      9", 1, 1, -1, 4,
       {1, 2, 1, 2}, 9},
      {"       1  3 10100  0  0  0  1  0   1  2   1  3   1  3  Original ped no.      4", 1, 1, 3, 4,
       {1, 3, 1, 3}, 4},
  };
  for (const auto& c : cases) {
    pedline l;
    std::string why;
    ASSERT_TRUE(readpedline(c.line, c.nmark, &l, &why)) << c.line << ": " << why;
    EXPECT_EQ(l.copy, c.copy) << c.line;
    EXPECT_EQ(l.individual, c.individual) << c.line;
    EXPECT_EQ(l.dummies, c.dummies) << c.line;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(l.set[k], c.set[k]) << c.line << ", " << k;
    EXPECT_EQ(l.pedigree, c.pedigree) << c.line;
  }
  const char* refused[] = {
      "       1  3  1  2  0  0  0  1  0   5  7   1  3   1  Original ped no.    102",    // a set short
      "       1  3  1  2  0  0  0  1  0  5  7   1  3   1  3  Original ped no.    102",    // a blank short
      "       1  3  1  2  0  0  0  1  0   5  7    1  3   1  3  Original ped no.    102",  // one over
      "       1  3  1  2  0  0  0  1  0   5  7   1  3   1 x3  Original ped no.    102",
  };
  for (const char* line : refused) {
    pedline l;
    std::string why;
    EXPECT_FALSE(readpedline(line, 1, &l, &why)) << line;
  }
}

}  // namespace
}  // namespace sibexpand::handover
