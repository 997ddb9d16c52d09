/*
 * Runs the whole program on in-memory files and checks the exit status, the message and what each
 * output file holds afterwards. Each test builds pedin.dat from generated families, feeds the
 * console answers as one string and lets the driver run its phases in order. The failing cases
 * rely on that order: pedin.dat is opened before an output is created, and pedcount.dat is created
 * last.
 */
#include "run/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memrun.h"

namespace sibexpand {
namespace {

// A nuclear family: founders 1 and 2, then children with the given
// affection status.
std::string family(int ped, std::initializer_list<int> children) {
  // Founders end in affection 1, so pairs can come only from children given 2.
  std::string text = std::to_string(ped) + " 1 0 0 0 0 0 1 0 1\n" + std::to_string(ped) +
                     " 2 0 0 0 0 0 2 0 1\n";
  int id = 3;
  for (int aff : children)
    text += std::to_string(ped) + " " + std::to_string(id++) + " 1 2 0 0 0 1 0 " +
            std::to_string(aff) + "\n";
  return text;
}

// No markers, locus order 1 2, then the male and the female recombination fraction for the single
// interval.
const std::string answers = "0\n1 2\n0.1\n0.2\n";

TEST(program, counts_pairs) {
  memrun m(answers);
  // Families with 2, 3 and 1 affected children give 1 + 3 + 0 = 4 pairs.
  m.files.files["pedin.dat"] = family(1, {2, 2}) + family(2, {2, 2, 2}) + family(3, {2, 1});
  // Longer than the new text, so leftover bytes would show if the file were not emptied.
  m.files.files["pedcount.dat"] = std::string(100, 'x');
  std::string message;
  ASSERT_EQ(m.run(&message), 0) << message;
  EXPECT_EQ(m.files.files["pedcount.dat"], "pedcount =          4\n");
  // pn counts copies, not pairs: 4 pairs times 16.
  EXPECT_EQ(m.io.pn, 64);
}

TEST(program, no_pair) {
  memrun m(answers);
  m.files.files["pedin.dat"] = family(1, {2, 1});
  std::string message;
  ASSERT_EQ(m.run(&message), 0) << message;
  EXPECT_EQ(m.files.files["pedcount.dat"], "pedcount =          0\n");
  EXPECT_EQ(m.files.files["pedfile.dat"], "");
  EXPECT_EQ(m.files.files["datafile.dat"].substr(0, 10), "2 0  0  4\n");
}

TEST(program, missing_pedin_touches_nothing) {
  memrun m(answers);
  m.files.files["pedfile.dat"] = "old";
  std::string message;
  EXPECT_EQ(m.run(&message), 1);
  EXPECT_EQ(message, "sibexpand: pedin.dat: cannot open for reading: No such file or directory");
  EXPECT_EQ(m.console, "");
  EXPECT_EQ(m.files.files["pedfile.dat"], "old");
  EXPECT_EQ(m.files.files.count("datafile.dat"), 0u);
}

TEST(program, early_end_keeps_old_count) {
  // pedin.dat empty; console input ending at each prompt in turn.
  const std::pair<std::string, std::string> cases[] = {
      {"", answers},
      {family(1, {2, 2}), ""},
      {family(1, {2, 2}), "0\n"},
      {family(1, {2, 2}), "0\n1 2\n0.1"},
      {family(1, {2, 2}), "0\n1 2\n0.1\n"},
  };
  for (const auto& [pedin, typed] : cases) {
    memrun m(typed);
    m.files.files["pedin.dat"] = pedin;
    m.files.files["pedcount.dat"] = "pedcount =          9\n";
    m.files.files["datafile.dat"] = "old";
    std::string message;
    EXPECT_EQ(m.run(&message), 1) << typed;
    EXPECT_EQ(m.files.files["pedcount.dat"], "pedcount =          9\n") << typed;
    // datafile.dat is emptied on opening, before the first read, so its old text is lost even when
    // pedin.dat is empty.
    EXPECT_NE(m.files.files["datafile.dat"], "old") << typed;
  }
}

TEST(program, written_text_survives_a_failure) {
  memrun m("0\n1 2\n0.1\n");
  m.files.files["pedin.dat"] = family(1, {2, 2});
  std::string message;
  EXPECT_EQ(m.run(&message), 1);
  EXPECT_EQ(message, "sibexpand: standard input:4: expected a number, found the end of the input");
  // Sixteen copies of four lines (both parents and both sibs), 72 bytes each with the newline.
  EXPECT_EQ(m.files.files["pedfile.dat"].size(), 16u * 4 * 72);
  // The male fraction was read but is not yet written when the female one fails.
  EXPECT_TRUE(m.files.files["datafile.dat"].ends_with("\n\n2 0\n"));
  // The console shows everything up to the failed read.
  EXPECT_TRUE(m.console.ends_with(
      "   Enter 1 female recombination fractions for each interval shown by a = \n1 = 2   "))
      << m.console;
}

}  // namespace
}  // namespace sibexpand
