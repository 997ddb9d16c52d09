// Chains of pedigree links (columns 5 to 7) that loop, point at their own
// record, at a number that nobody of the pedigree has, or at one that two
// records have: the Links check ends each walk with a finding, and filling
// the links mends every one it does not refuse.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "check/modes.h"
#include "check/pedcheck.h"
#include "rewrite/filllinks.h"
#include "rewrite/modes.h"
#include "run/stream/textstream.h"
#include "testing/checktesting.h"
#include "testing/memfiles.h"

namespace sibexpand {
namespace {

// Two founders, 1 (father) and 2 (mother), and their children 3, 4 and 5,
// no markers, the links filled in: 1 and 2 begin at 3, and each child
// leads to the next in columns 6 and 7.
constexpr const char* family =
    "7 1 0 0 3 0 0 1 0 1\n"
    "7 2 0 0 3 0 0 2 0 1\n"
    "7 3 1 2 0 4 4 1 0 1\n"
    "7 4 1 2 0 5 5 2 0 1\n"
    "7 5 1 2 0 0 0 1 0 1\n";

struct expected {
  long line;
  const char* says;  // part of the finding's text
};

std::vector<finding> linksof(const std::vector<person>& recs) {
  std::vector<finding> all, links;
  checkpedigree(recs, 0, 1, &all);
  for (finding& f : all)
    if (f.kind == findingkind::links) links.push_back(std::move(f));
  return links;
}

// A family of a father, a mother and n children whose paternal and
// maternal chains both run 3, 4, ..., n+2 and then back to 3.
std::string roundfamily(int n) {
  std::string text = "9 1 0 0 3 0 0 1 0 1\n9 2 0 0 3 0 0 2 0 1\n";
  for (int id = 3; id < n + 3; ++id) {
    const int next = id < n + 2 ? id + 1 : 3;
    text += "9 " + std::to_string(id) + " 1 2 0 " + std::to_string(next) + " " +
            std::to_string(next) + " 1 0 1\n";
  }
  return text;
}

TEST(chains, end_with_a_finding) {
  const std::string twice = std::string(family) + "7 4 1 2 0 0 0 1 0 1\n";
  struct {
    const char* name;
    std::string text;
    std::vector<expected> want;
    long refused = 0;  // the line where filling the links refuses, or 0
    const char* refusal = "the same individual number as the record at line 4";
  } cases[] = {
      {"clean", family, {}},
      {"back to the first child",
       editlines(family, {{5, "7 5 1 2 0 3 3 1 0 1"}}),
       {{1, "column 6 of child 5 names 3, who is already in the chain of children"},
        {2, "column 7 of child 5 names 3, who is already in the chain of children"}}},
      {"a loop of two that misses a child",
       editlines(family, {{4, "7 4 1 2 0 3 3 2 0 1"}}),
       {{1, "column 6 of child 4 names 3, who is already in the chain of children"},
        {2, "column 7 of child 4 names 3, who is already in the chain of children"}}},
      {"a child naming itself",
       editlines(family, {{3, "7 3 1 2 0 3 4 1 0 1"}}),
       {{1, "column 6 of child 3 names 3, who is already in the chain of children"}}},
      {"column 5 naming the parent itself",
       editlines(family, {{1, "7 1 0 0 1 0 0 1 0 1"}}),
       {{1, "column 5 names 1, who is not a child of this person"}}},
      {"a chain naming a number nobody has",
       editlines(family, {{4, "7 4 1 2 0 9 5 2 0 1"}}),
       {{1, "column 6 of child 4 names 9, who is not in the pedigree"}}},
      {"column 5 naming a number nobody has",
       editlines(family, {{2, "7 2 0 0 9 0 0 2 0 1"}}),
       {{2, "column 5 names 9, who is not in the pedigree"}}},
      // A number that two records have names the first: the chain reaches
      // it and never the second.
      {"a number that two have",
       twice,
       {{1, "child 4 is listed twice (lines 4 and 6), and the chain of children from column 5 can pass it only once"},
        {2, "child 4 is listed twice (lines 4 and 6), and the chain of children from column 5 can pass it only once"}},
       6},
      // Another child missed as well is named first.
      {"a number that two have, and a child missed",
       editlines(twice, {{4, "7 4 1 2 0 0 0 2 0 1"}}),
       {{1, "ends at child 4 without reaching child 5 (line 5)"},
        {2, "ends at child 4 without reaching child 5 (line 5)"}},
       6},
      {"a chain through a number that two have, twice",
       editlines(twice, {{5, "7 5 1 2 0 4 4 1 0 1"}}),
       {{1, "column 6 of child 5 names 4, who is already in the chain of children"},
        {2, "column 7 of child 5 names 4, who is already in the chain of children"}},
       6},
      // Person 3 is its own father: its chain of children is itself alone,
      // and no links can be filled for it.
      {"a parent of itself",
       editlines(family, {{3, "7 3 3 2 0 4 4 1 0 1"}}),
       {{1, "column 5 names 3, who is not a child of this person"},
        {3, "column 5 is 0, but the person has children (first: person 3)"}},
       3,
       "pedigree 7, person 3: the father column names the person itself; the links cannot be filled"},
      {"eighteen children in a round",
       roundfamily(18),
       {{1, "column 6 of child 20 names 3, who is already in the chain of children"},
        {2, "column 7 of child 20 names 3, who is already in the chain of children"}}},
  };
  for (const auto& c : cases) {
    const std::vector<person> recs = parserecs(c.text);
    const std::vector<finding> got = linksof(recs);
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].line, c.want[i].line) << c.name;
      EXPECT_NE(got[i].text.find(c.want[i].says), std::string::npos) << c.name << ": " << got[i].text;
    }

    // Filling the links mends the chains, or refuses the pedigree whose
    // individual number is repeated, at the second record.
    std::vector<person> filled = recs;
    long line = 0;
    std::string why;
    if (c.refused) {
      EXPECT_FALSE(filllinks(filled, &line, &why)) << c.name;
      EXPECT_EQ(line, c.refused) << c.name;
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
      continue;
    }
    ASSERT_TRUE(filllinks(filled, &line, &why)) << c.name << ": " << why;
    EXPECT_TRUE(linksof(filled).empty()) << c.name;
    for (std::size_t r = 0; r < recs.size(); ++r)
      for (int col = column::pedno; col <= column::affection; ++col)
        if (col < column::firstoffspring || col > column::nextmaternal) {
          EXPECT_EQ(filled[r][col], recs[r][col]) << c.name;
        }
  }
}

// --check and --fill-links on a whole file: a chain that names a number
// only the next pedigree has is a finding, never a read of that pedigree.
TEST(chains, stay_inside_their_pedigree) {
  memfiles fs;
  fs.files["pedin.dat"] =
      "7 1 0 0 3 0 0 1 0 1\n"
      "7 2 0 0 3 0 0 2 0 1\n"
      "7 3 1 2 0 6 6 1 0 1\n"
      "8 6 0 0 0 0 0 1 0 1\n";
  const auto before = fs.files;
  std::string report, message;
  {
    outstream out(memsink(&report), "standard output", 1 << 16);
    EXPECT_EQ(checkstudy(fs, out, 0, &message), 1);
  }
  EXPECT_EQ(message, "");
  const std::string head1 = "sibexpand: pedin.dat:1: warning: pedigree 7, person 1: ";
  const std::string head2 = "sibexpand: pedin.dat:2: warning: pedigree 7, person 2: ";
  EXPECT_NE(report.find(head1 + "column 6 of child 3 names 6, who is not in the pedigree"), std::string::npos)
      << report;
  EXPECT_NE(report.find(head2 + "column 7 of child 3 names 6, who is not in the pedigree"), std::string::npos)
      << report;
  EXPECT_NE(report.find("\n2 findings\n"), std::string::npos) << report;

  std::string filled;
  {
    outstream out(memsink(&filled), "standard output", 1 << 16);
    EXPECT_EQ(filllinks(fs, out, 0, &message), 0) << message;
  }
  EXPECT_EQ(filled,
            "7 1 0 0 3 0 0 1 0 1\n"
            "7 2 0 0 3 0 0 2 0 1\n"
            "7 3 1 2 0 0 0 1 0 1\n"
            "8 6 0 0 0 0 0 1 0 1\n");
  EXPECT_EQ(fs.files, before);
}

}  // namespace
}  // namespace sibexpand
