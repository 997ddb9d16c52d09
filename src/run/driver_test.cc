#include "run/driver.h"

#include <gtest/gtest.h>

#include <utility>
#include <string>
#include <vector>

#include "testing/memrun.h"

namespace sibexpand {
namespace {

// A nuclear family: founders 1 and 2, then children with the given
// affection status.
std::string family(int ped, std::initializer_list<int> children) {
  std::string text = std::to_string(ped) + " 1 0 0 0 0 0 1 0 1\n" + std::to_string(ped) +
                     " 2 0 0 0 0 0 2 0 1\n";
  int id = 3;
  for (int aff : children)
    text += std::to_string(ped) + " " + std::to_string(id++) + " 1 2 0 0 0 1 0 " +
            std::to_string(aff) + "\n";
  return text;
}

const std::string answers = "0\n1 2\n0.1\n0.2\n";

TEST(program, counts_pairs) {
  memrun m(answers);
  m.files.files["pedin.dat"] = family(1, {2, 2}) + family(2, {2, 2, 2}) + family(3, {2, 1});
  m.files.files["pedcount.dat"] = std::string(100, 'x');
  std::string message;
  ASSERT_EQ(m.run(&message), 0) << message;
  EXPECT_EQ(m.files.files["pedcount.dat"], "pedcount =          4\n");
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
    EXPECT_NE(m.files.files["datafile.dat"], "old") << typed;
  }
}

TEST(program, written_text_survives_a_failure) {
  memrun m("0\n1 2\n0.1\n");
  m.files.files["pedin.dat"] = family(1, {2, 2});
  std::string message;
  EXPECT_EQ(m.run(&message), 1);
  EXPECT_EQ(message, "sibexpand: standard input:4: expected a number, found the end of the input");
  EXPECT_EQ(m.files.files["pedfile.dat"].size(), 16u * 4 * 72);
  EXPECT_TRUE(m.files.files["datafile.dat"].ends_with("\n\n2 0\n"));
  // The console shows everything up to the failed read.
  EXPECT_TRUE(m.console.ends_with(
      "   Enter 1 female recombination fractions for each interval shown by a = \n1 = 2   "))
      << m.console;
}

// --markers takes one digit from 0 to 5 and nothing else; a bad one is
// refused before anything is opened.
TEST(real_main, markers_one_digit) {
  for (const char* n : {"02", "-0", "+2", "6", "", "3 ", "1e0", "٣"}) {
    std::string check = "--check", markers = "--markers", value = n;
    char* argv[] = {nullptr, check.data(), markers.data(), value.data(), nullptr};
    testing::internal::CaptureStderr();
    const int status = real_main(4, argv);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2) << n;
    EXPECT_EQ(err.substr(0, err.find('\n')), "sibexpand: --markers needs a number from 0 to 5, not \"" + value + "\"");
  }
}

// --max-alleles and --recode-alleles: what goes with what, refused with
// status 2 before anything is opened.
TEST(real_main, max_alleles_and_recode_alleles) {
  struct cmdline {
    std::vector<std::string> args;
    const char* refusal;
  };
  const cmdline cases[] = {
      {{"--max-alleles", "0"}, "sibexpand: --max-alleles needs a number from 1 to 127, not \"0\""},
      {{"--max-alleles", "128"}, "sibexpand: --max-alleles needs a number from 1 to 127, not \"128\""},
      {{"--check", "--max-alleles", "x"}, "sibexpand: --max-alleles needs a number from 1 to 127, not \"x\""},
      {{"--check", "--max-alleles"}, "sibexpand: --max-alleles needs a number from 1 to 127"},
      {{"--max-alleles", "9", "--max-alleles", "9"}, "sibexpand: --max-alleles is given twice"},
      {{"--fill-links", "--max-alleles", "30"}, "sibexpand: --max-alleles goes with a run, --check, --recode-alleles or --report"},
      {{"--version", "--max-alleles", "30"}, "sibexpand: --max-alleles goes with a run, --check, --recode-alleles or --report"},
      {{"--markers", "2"}, "sibexpand: --markers goes with --check, --fill-links, --recode-alleles, --renumber or --report"},
      {{"--recode-alleles", "--check"}, "sibexpand: too many arguments"},
      {{"--recode-alleles", "--fill-links", "--fill-links"}, "sibexpand: too many arguments"},
      {{"--recode-alleles", "--recode-alleles"}, "sibexpand: too many arguments"},
  };
  for (const cmdline& c : cases) {
    std::vector<std::string> words = c.args;
    std::vector<char*> argv{nullptr};
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    const int status = real_main(static_cast<int>(argv.size()) - 1, argv.data());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2) << c.refusal;
    EXPECT_EQ(err.substr(0, err.find('\n')), c.refusal);
  }
}

// --renumber alone, or with --fill-links (--pre) and --recode-alleles in
// one pass; anything else refused with status 2 before anything is opened.
TEST(real_main, renumber_goes_with) {
  constexpr const char* alone = "sibexpand: --renumber goes only with --fill-links, --recode-alleles and --markers";
  const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
      {{"--renumber", "--renumber"}, "sibexpand: --renumber is given twice"},
      {{"--renumber", "--check"}, alone},
      {{"--check", "--renumber"}, alone},
      {{"-q", "--renumber"}, alone},
      {{"--renumber", "--report", "page.html"}, alone},
      {{"--renumber", "--version"}, alone},
      {{"--renumber", "--pre"}, "sibexpand: --pre goes only with --fill-links"},
      {{"--renumber", "--recode-alleles", "--pre"}, "sibexpand: --pre goes only with --fill-links"},
      {{"--renumber", "--strict"}, "sibexpand: --strict goes only with a run (and -q)"},
      {{"--renumber", "--tsv"}, "sibexpand: --tsv goes only with --check"},
      {{"--renumber", "--max-alleles", "9"},
       "sibexpand: --max-alleles goes with a run, --check, --recode-alleles or --report"},
      {{"--renumber", "--fill-links", "--recode-alleles", "--fill-links"}, "sibexpand: too many arguments"},
  };
  for (const auto& [args, refusal] : cases) {
    std::vector<std::string> words = args;
    std::vector<char*> argv{nullptr};
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    const int status = real_main(static_cast<int>(argv.size()) - 1, argv.data());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2) << refusal;
    EXPECT_EQ(err.substr(0, err.find('\n')), refusal);
  }
}

}  // namespace
}  // namespace sibexpand
