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

}  // namespace
}  // namespace sibexpand::handover
