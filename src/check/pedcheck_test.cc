#include "check/pedcheck.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "check/alleles.h"
#include "check/genobytes.h"
#include "rewrite/filllinks.h"
#include "testing/checktesting.h"

namespace sibexpand {
namespace {

std::vector<finding> check(const std::string& text, int nmark, int64_t firstcopy = 1) {
  std::vector<person> recs = parserecs(text);
  std::vector<finding> out;
  checkpedigree(recs, nmark, firstcopy, &out);
  return out;
}

std::string show(const std::vector<finding>& fs) {
  std::string s;
  for (const finding& f : fs) s += "\n  " + std::to_string(f.line) + " " + std::string(kindname(f.kind)) + ": " + f.text;
  return s;
}

// Two founders (1, 2), their children 3 and 5 linked through columns 5 to
// 7, and an unrelated founder 4; one marker, every genotype consistent.
const std::string family =
    "7 1 0 0 3 0 0 1 0 1  1 2\n"
    "7 2 0 0 3 0 0 2 0 1  3 4\n"
    "7 3 1 2 0 5 5 1 0 1  1 3\n"
    "7 4 0 0 0 0 0 2 0 1  5 6\n"
    "7 5 1 2 0 0 0 2 0 1  2 4\n";

TEST(checkpedigree, clean_family_draws_nothing) {
  EXPECT_EQ(show(check(family, 1)), "");
  // Untyped genotypes are no evidence either way.
  EXPECT_EQ(show(check(editlines(family, {{2, "7 2 0 0 3 0 0 2 0 1  0 0"}, {5, "7 5 1 2 0 0 0 2 0 1  0 0"}}), 1)), "");
}

TEST(checkpedigree, clean_study_draws_nothing) {
  // Two families of founder parents and their children, two markers; the
  // second starts its pairs after the first's sixteen copies.
  const std::string first =
      "101 1 0 0 3 0 0 1 0 1  1 2  5 5\n"
      "101 2 0 0 3 0 0 2 0 1  3 4  6 7\n"
      "101 3 1 2 0 4 4 1 0 2  1 3  5 7\n"
      "101 4 1 2 0 0 0 2 0 2  2 4  5 6\n";
  const std::string second =
      "102 10 0 0 12 0 0 2 0 1  1 1  2 3\n"
      "102 11 0 0 12 0 0 1 0 1  2 2  4 4\n"
      "102 12 11 10 0 13 13 2 0 2  1 2  2 4\n"
      "102 13 11 10 0 14 14 1 0 1  1 2  3 4\n"
      "102 14 11 10 0 0 0 1 0 2  2 1  4 3\n";
  std::vector<finding> out;
  const std::vector<person> a = parserecs(first), b = parserecs(second, 5);
  checkpedigree(a, 2, 1, &out);
  checkpedigree(b, 2, 17, &out);
  EXPECT_EQ(show(out), "");
}

TEST(checkpedigree, one_fixture_per_fault) {
  struct row {
    const char* name;
    std::vector<std::pair<int, std::string>> edits;  // lines of `family` replaced
    findingkind kind;
    long line;
    std::vector<std::string> words;  // each found in the finding's text
    size_t total = 1;                // findings of all kinds
  };
  const row rows[] = {
      {"individual number 0", {{4, "7 0 0 0 0 0 0 2 0 1  5 6"}}, findingkind::individuals, 4,
       {"pedigree 7, person 0: ", "above 0"}},
      {"negative individual number", {{4, "7 -4 0 0 0 0 0 2 0 1  5 6"}}, findingkind::individuals, 4,
       {"person -4: ", "above 0"}},
      {"individual number repeated", {{4, "7 3 0 0 0 0 0 2 0 1  5 6"}}, findingkind::individuals, 4,
       {"person 3: ", "the record at line 3"}},
      {"affection status 3", {{4, "7 4 0 0 0 0 0 2 0 3  5 6"}}, findingkind::individuals, 4,
       {"affection status 3 ", "unaffected, in no pair"}},
      {"father names nobody",
       {{1, "7 1 0 0 5 0 0 1 0 1  1 2"}, {3, "7 3 9 2 0 0 5 1 0 1  1 3"}},
       findingkind::parents, 3, {"person 3: the father column names 9, who is not in the pedigree"}},
      {"mother names nobody",
       {{2, "7 2 0 0 5 0 0 2 0 1  3 4"}, {3, "7 3 1 9 0 5 0 1 0 1  1 3"}},
       findingkind::parents, 3, {"the mother column names 9, who is not in the pedigree"}},
      {"mother column 0",
       {{2, "7 2 0 0 5 0 0 2 0 1  3 4"}, {3, "7 3 1 0 0 5 0 1 0 1  1 3"}},
       findingkind::parents, 3, {"the mother column is 0 but the father column is 1", "non-founder"}},
      // Also: a person with only a mother is linked into her chain by
      // column 7, so it draws no Links finding.
      {"father column 0",
       {{1, "7 1 0 0 5 0 0 1 0 1  1 2"}, {3, "7 3 0 2 0 0 5 1 0 1  1 3"}},
       findingkind::parents, 3, {"the father column is 0 but the mother column is 2", "as a founder"}},
      {"founder of sex 0", {{4, "7 4 0 0 0 0 0 0 0 1  5 6"}}, findingkind::sexes, 4,
       {"sex 0 is not 1 or 2", "four fields short"}},
      {"non-founder of sex 3", {{5, "7 5 1 2 0 0 0 3 0 1  2 4"}}, findingkind::sexes, 5,
       {"person 5: sex 3 is not 1 (male) or 2 (female)"}},
      {"father of sex 2", {{1, "7 1 0 0 3 0 0 2 0 1  1 2"}}, findingkind::sexes, 1,
       {"person 1: named as a father by person 3 but of sex 2"}},
      {"mother of sex 1", {{2, "7 2 0 0 3 0 0 1 0 1  3 4"}}, findingkind::sexes, 2,
       {"person 2: named as a mother by person 3 but of sex 1"}},
      {"father and mother at once",
       {{2, "7 2 0 0 5 0 0 2 0 1  3 4"}, {3, "7 3 1 1 0 5 0 1 0 1  1 2"}},
       findingkind::sexes, 1, {"person 1: named as a father by person 3 and as a mother by person 3"}},
      {"column 5 is 0 with children", {{1, "7 1 0 0 0 0 0 1 0 1  1 2"}}, findingkind::links, 1,
       {"person 1: column 5 is 0, but the person has children (first: person 3)", "crashes (the whole run"}},
      {"column 5 without children", {{4, "7 4 0 0 3 0 0 2 0 1  5 6"}}, findingkind::links, 4,
       {"column 5 is 3, but the person has no children"}},
      {"column 5 names nobody", {{1, "7 1 0 0 9 0 0 1 0 1  1 2"}}, findingkind::links, 1,
       {"column 5 names 9, who is not in the pedigree"}},
      {"column 5 names another's child", {{1, "7 1 0 0 4 0 0 1 0 1  1 2"}}, findingkind::links, 1,
       {"column 5 names 4, who is not a child of this person"}},
      {"chain names nobody", {{3, "7 3 1 2 0 9 5 1 0 1  1 3"}}, findingkind::links, 1,
       {"person 1: column 6 of child 3 names 9, who is not in the pedigree"}},
      {"chain names another's child", {{3, "7 3 1 2 0 4 5 1 0 1  1 3"}}, findingkind::links, 1,
       {"column 6 of child 3 names 4, who is not a child of this person"}},
      {"chain loops back", {{5, "7 5 1 2 0 3 0 2 0 1  2 4"}}, findingkind::links, 1,
       {"column 6 of child 5 names 3, who is already in the chain of children"}},
      {"chain points at itself", {{5, "7 5 1 2 0 5 0 2 0 1  2 4"}}, findingkind::links, 1,
       {"column 6 of child 5 names 5, who is already in the chain"}},
      {"mother's chain loops", {{5, "7 5 1 2 0 0 3 2 0 1  2 4"}}, findingkind::links, 2,
       {"person 2: column 7 of child 5 names 3, who is already in the chain"}},
      {"chain ends early", {{3, "7 3 1 2 0 0 5 1 0 1  1 3"}}, findingkind::links, 1,
       {"the chain of children from column 5 ends at child 3 without reaching child 5 (line 5)"}},
      {"founder with column 6", {{4, "7 4 0 0 0 1 0 2 0 1  5 6"}}, findingkind::links, 4,
       {"column 6 is 1, but a founder has 0 in columns 6 and 7"}},
      {"founder with columns 6 and 7", {{4, "7 4 0 0 0 1 2 2 0 1  5 6"}}, findingkind::links, 4,
       {"columns 6 and 7 are 1 and 2, but a founder has 0 in both"}},
      {"column 7 without a mother",
       {{3, "7 3 1 2 0 5 0 1 0 1  1 3"}, {5, "7 5 1 0 0 0 4 2 0 1  2 4"}},
       findingkind::links, 5, {"column 7 is 4, but the person has no mother"}, 2},
      {"allele from neither parent", {{5, "7 5 1 2 0 0 0 2 0 1  2 5"}}, findingkind::genotypes, 5,
       {"person 5: marker 1 genotype 2/5 cannot come from the mother 2 (3/4);", "unknown reports an incompatibility"}},
      {"father holds neither allele", {{5, "7 5 1 2 0 0 0 2 0 1  3 4"}}, findingkind::genotypes, 5,
       {"marker 1 genotype 3/4 cannot come from the father 1 (1/2);"}},
      {"not one allele from each",
       {{2, "7 2 0 0 3 0 0 2 0 1  1 3"}, {3, "7 3 1 2 0 5 5 1 0 1  1 4"}, {5, "7 5 1 2 0 0 0 2 0 1  2 1"}},
       findingkind::genotypes, 3, {"genotype 1/4 cannot come from the father 1 (1/2) and the mother 2 (1/3);"}},
      {"one allele 0", {{4, "7 4 0 0 0 0 0 2 0 1  0 6"}}, findingkind::genotypes, 4,
       {"marker 1 genotype 0/6 has one allele 0"}},
      {"allele below 0", {{4, "7 4 0 0 0 0 0 2 0 1  -1 6"}}, findingkind::genotypes, 4,
       {"marker 1 genotype -1/6 has an allele below 0"}},
  };
  for (const row& r : rows) {
    const std::vector<finding> out = check(editlines(family, r.edits), 1);
    SCOPED_TRACE(std::string(r.name) + show(out));
    EXPECT_EQ(out.size(), r.total);
    int hits = 0;
    for (const finding& f : out) {
      if (f.kind != r.kind) continue;
      ++hits;
      EXPECT_EQ(f.line, r.line);
      for (const std::string& w : r.words) EXPECT_NE(f.text.find(w), std::string::npos) << w;
      EXPECT_EQ(f.text.find('\n'), std::string::npos);
    }
    EXPECT_EQ(hits, 1);
  }
}

// Person numbers of 1000 or more, in the individual, father or mother
// column: one Individuals finding at each record that has one, naming the
// columns; 999 and numbers below 0 draw none of it.
TEST(checkpedigree, numbers_the_linkage_programs_cannot_hold) {
  const std::string tail =
      " 1000 or more: unknown holds persons numbered up to 999, reads past its tables for a larger number and "
      "may crash (a segmentation fault) or misread the pedigree; sibexpand --renumber numbers each pedigree's "
      "persons 1, 2, ...";
  const std::string parents1000 =
      "7 1001 0 0 3 0 0 1 0 1  1 2\n"
      "7 1002 0 0 3 0 0 2 0 1  3 4\n"
      "7 3 1001 1002 0 5 5 1 0 1  1 3\n"
      "7 1200 1001 1002 0 0 0 2 0 1  1 4\n"
      "7 5 1001 1002 0 0 0 2 0 1  2 4\n";
  const struct {
    const char* name;
    std::string pedin;
    std::vector<std::pair<long, std::string>> want;  // the Individuals findings
    std::vector<int32_t> persons;                    // that the last one names
  } rows[] = {
      {"a founder numbered 1000", editlines(family, {{4, "7 1000 0 0 0 0 0 2 0 1  5 6"}}),
       {{4, "pedigree 7, person 1000: individual number 1000 is" + tail}}, {1000}},
      {"a founder numbered 999", editlines(family, {{4, "7 999 0 0 0 0 0 2 0 1  5 6"}}), {}, {}},
      {"parents and children", parents1000,
       {{1, "pedigree 7, person 1001: individual number 1001 is" + tail},
        {2, "pedigree 7, person 1002: individual number 1002 is" + tail},
        {3, "pedigree 7, person 3: father 1001 and mother 1002 are" + tail},
        {4, "pedigree 7, person 1200: individual number 1200, father 1001 and mother 1002 are" + tail},
        {5, "pedigree 7, person 5: father 1001 and mother 1002 are" + tail}},
       {5, 1001, 1002}},
  };
  for (const auto& r : rows) {
    const std::vector<finding> out = check(r.pedin, 1);
    SCOPED_TRACE(std::string(r.name) + show(out));
    std::vector<std::pair<long, std::string>> got;
    const finding* last = nullptr;
    for (const finding& f : out)
      if (f.kind == findingkind::individuals) got.emplace_back(f.line, f.text), last = &f;
    EXPECT_EQ(got, r.want);
    if (last) {
      EXPECT_EQ(last->persons, r.persons);
    }
  }
  // A parent column of -1000 names nobody, and is no such number.
  const std::vector<finding> out =
      check(editlines(family, {{1, "7 1 0 0 5 0 0 1 0 1  1 2"}, {3, "7 3 -1000 2 0 0 5 1 0 1  1 3"}}), 1);
  for (const finding& f : out) EXPECT_NE(f.kind, findingkind::individuals) << show(out);
}

// What a finding names, for the listings that split it into fields: its
// pedigree, the person it stands at, the marker, and every person its text
// names (that one first, each once), whether in the pedigree or not.
TEST(checkpedigree, findings_name_their_persons) {
  struct row {
    const char* name;
    std::vector<std::pair<int, std::string>> edits;  // lines of `family` replaced
    findingkind kind;
    int32_t person;
    int marker;
    std::vector<int32_t> persons;
  };
  const row rows[] = {
      {"individual number 0", {{4, "7 0 0 0 0 0 0 2 0 1  5 6"}}, findingkind::individuals, 0, 0, {0}},
      {"father names nobody", {{1, "7 1 0 0 5 0 0 1 0 1  1 2"}, {3, "7 3 9 2 0 0 5 1 0 1  1 3"}},
       findingkind::parents, 3, 0, {3, 9}},
      {"father column 0", {{1, "7 1 0 0 5 0 0 1 0 1  1 2"}, {3, "7 3 0 2 0 0 5 1 0 1  1 3"}},
       findingkind::parents, 3, 0, {3, 2}},
      {"father and mother at once", {{2, "7 2 0 0 5 0 0 2 0 1  3 4"}, {3, "7 3 1 1 0 5 0 1 0 1  1 2"}},
       findingkind::sexes, 1, 0, {1, 3}},
      {"column 5 is 0 with children", {{1, "7 1 0 0 0 0 0 1 0 1  1 2"}}, findingkind::links, 1, 0, {1, 3}},
      {"chain names nobody", {{3, "7 3 1 2 0 9 5 1 0 1  1 3"}}, findingkind::links, 1, 0, {1, 3, 9}},
      {"chain ends early", {{3, "7 3 1 2 0 0 5 1 0 1  1 3"}}, findingkind::links, 1, 0, {1, 3, 5}},
      {"founder with columns 6 and 7", {{4, "7 4 0 0 0 1 2 2 0 1  5 6"}}, findingkind::links, 4, 0, {4, 1, 2}},
      {"allele from neither parent", {{5, "7 5 1 2 0 0 0 2 0 1  2 5"}}, findingkind::genotypes, 5, 1, {5, 2}},
      {"not one allele from each",
       {{2, "7 2 0 0 3 0 0 2 0 1  1 3"}, {3, "7 3 1 2 0 5 5 1 0 1  1 4"}, {5, "7 5 1 2 0 0 0 2 0 1  2 1"}},
       findingkind::genotypes, 3, 1, {3, 1, 2}},
      {"allele below 0", {{4, "7 4 0 0 0 0 0 2 0 1  -1 6"}}, findingkind::genotypes, 4, 1, {4}},
  };
  for (const row& r : rows) {
    const std::vector<finding> out = check(editlines(family, r.edits), 1);
    SCOPED_TRACE(std::string(r.name) + show(out));
    int hits = 0;
    for (const finding& f : out) {
      if (f.kind != r.kind) continue;
      ++hits;
      EXPECT_EQ(f.pedigree, 7);
      EXPECT_EQ(f.person, r.person);
      EXPECT_EQ(f.marker, r.marker);
      EXPECT_EQ(f.persons, r.persons);
    }
    EXPECT_EQ(hits, 1);
  }
}

TEST(checkpedigree, once_per_marker_and_per_parent) {
  // Two markers wrong in one child: two findings at its line. A father of
  // sex 2 with two children: one finding at his.
  const std::string text =
      "7 1 0 0 3 0 0 2 0 1  1 2  1 1\n"
      "7 2 0 0 3 0 0 2 0 1  3 4  2 2\n"
      "7 3 1 2 0 4 4 1 0 1  5 5  3 3\n"
      "7 4 1 2 0 0 0 1 0 1  1 3  1 2\n";
  const std::vector<finding> out = check(text, 2);
  ASSERT_EQ(out.size(), 3u) << show(out);
  EXPECT_EQ(out[0].kind, findingkind::sexes);
  EXPECT_EQ(out[0].line, 1);
  EXPECT_EQ(out[1].line, 3);
  EXPECT_NE(out[1].text.find("marker 1 genotype 5/5"), std::string::npos);
  EXPECT_EQ(out[2].line, 3);
  EXPECT_NE(out[2].text.find("marker 2 genotype 3/3"), std::string::npos);
}

// Alleles up to 63 are looked up in the sets the parents hold; larger ones
// take the long way, and either way the verdict is the same.
TEST(checkpedigree, alleles_of_every_size) {
  const std::string parents =
      "7 1 0 0 3 0 0 1 0 1  63 64\n"
      "7 2 0 0 3 0 0 2 0 1  127 1\n";
  struct child {
    const char* genotype;
    bool fits;
  };
  const child cases[] = {
      {"63 127", true}, {"1 64", true},  {"64 127", true}, {"63 1", true},
      {"63 64", false}, {"127 1", false}, {"2 63", false}, {"65 127", false},
  };
  for (const auto& c : cases) {
    const std::string text = parents + "7 3 1 2 0 0 0 1 0 1  " + c.genotype + "\n";
    const std::vector<finding> out = check(text, 1);
    if (c.fits) {
      EXPECT_EQ(show(out), "") << c.genotype;
    } else {
      ASSERT_EQ(out.size(), 1u) << c.genotype << show(out);
      EXPECT_EQ(out[0].kind, findingkind::genotypes);
      EXPECT_EQ(out[0].line, 3);
      EXPECT_NE(out[0].text.find(std::string("genotype ") + c.genotype[0]), std::string::npos) << out[0].text;
    }
  }
}

// Two records that share a line: their findings come kind by kind, and
// within a kind in the order of the records.
TEST(checkpedigree, two_records_on_one_line) {
  std::vector<person> recs = parserecs(
      "7 1 9 0 0 0 0 1 0 5\n"
      "7 2 8 8 0 0 0 2 0 6\n");
  recs[1].line = recs[0].line;
  std::vector<finding> out;
  checkpedigree(recs, 0, 1, &out);
  ASSERT_EQ(out.size(), 6u) << show(out);
  const std::pair<findingkind, const char*> want[] = {
      {findingkind::individuals, "person 1: affection status 5"},
      {findingkind::individuals, "person 2: affection status 6"},
      {findingkind::parents, "person 1: the father column names 9"},
      {findingkind::parents, "person 1: the mother column is 0 but the father column is 9"},
      {findingkind::parents, "person 2: the father column names 8"},
      {findingkind::parents, "person 2: the mother column names 8"},
  };
  for (std::size_t k = 0; k < out.size(); ++k) {
    EXPECT_EQ(out[k].kind, want[k].first) << k;
    EXPECT_NE(out[k].text.find(want[k].second), std::string::npos) << out[k].text;
  }
  for (const finding& f : out) EXPECT_EQ(f.line, 1);
}

TEST(checkpedigree, repeated_individual_numbers) {
  // Every later record with a number already used draws one finding. The
  // parents and links name the first: the parents' chains cannot reach the
  // second 3, and the Links findings say that 3 is listed twice.
  const std::string text =
      "7 1 0 0 3 0 0 1 0 1  1 2\n"
      "7 2 0 0 3 0 0 2 0 1  3 4\n"
      "7 3 1 2 0 0 0 1 0 1  1 3\n"
      "7 3 1 2 0 0 0 2 0 1  2 4\n"
      "7 3 0 0 0 0 0 2 0 1  5 6\n";
  const std::vector<finding> out = check(text, 1);
  SCOPED_TRACE(show(out));
  std::vector<long> individuals, links;
  for (const finding& f : out) {
    if (f.kind == findingkind::individuals) individuals.push_back(f.line);
    if (f.kind == findingkind::links) links.push_back(f.line);
  }
  EXPECT_EQ(individuals, (std::vector<long>{4, 5}));
  EXPECT_EQ(links, (std::vector<long>{1, 2}));
  EXPECT_NE(out.back().text.find("the record at line 3"), std::string::npos);
  for (const finding& f : out) {
    if (f.kind == findingkind::links) {
      EXPECT_NE(f.text.find(": child 3 is listed twice (lines 3 and 4), and the chain of children from column 5 "
                            "can pass it only once;"),
                std::string::npos);
    }
  }
}

// Founders 1 (sex 1) and 2 (sex 2) and 3 (sex 1); 4 and 6 are children of
// 1 and 2, 5 of 3 and 2; all three are affected. No markers.
const std::string halfsibs =
    "8 1 0 0 4 0 0 1 0 1\n"
    "8 2 0 0 4 0 0 2 0 1\n"
    "8 3 0 0 5 0 0 1 0 1\n"
    "8 4 1 2 0 6 5 1 0 2\n"
    "8 5 3 2 0 0 6 2 0 2\n"
    "8 6 1 2 0 0 0 2 0 2\n";

TEST(checkpedigree, pairs_are_numbered_as_the_expansion_writes_them) {
  // Pairs (4,5), (4,6), (5,6) take copies 33-48, 49-64 and 65-80; (4,6)
  // are full sibs of founder parents. The half sibs can inherit every
  // configuration: each has its own father's 1 or 2 and the common mother's
  // 3 or 4.
  // Each stands at its second member, and names the pair and the fathers.
  const std::vector<finding> out = check(halfsibs, 0, 33);
  ASSERT_EQ(out.size(), 2u) << show(out);
  EXPECT_EQ(out[0].kind, findingkind::pairs);
  EXPECT_EQ(out[0].line, 5);
  EXPECT_EQ(out[0].text,
            "pedigree 8, affected pair 4 and 5: their fathers differ (1 and 3); its copies 33 to 48 can all "
            "be inherited, and linkmap computes them as though the two were full sibs");
  EXPECT_EQ(out[0].pedigree, 8);
  EXPECT_EQ(out[0].person, 5);
  EXPECT_EQ(out[0].persons, (std::vector<int32_t>{5, 4, 1, 3}));
  EXPECT_EQ(out[1].line, 6);
  EXPECT_NE(out[1].text.find("affected pair 5 and 6: their fathers differ (3 and 1); its copies 65 to 80"),
            std::string::npos);
  EXPECT_EQ(out[1].persons, (std::vector<int32_t>{6, 5, 3, 1}));
}

TEST(checkpedigree, findings_sorted_by_line_then_kind) {
  // 3 of sex 2 carries 3 4 at the dummy loci, so 5 cannot have 1 or 2
  // from a parent: none of the copies of (4,5) or (5,6) fits. A father
  // of sex 2 crashes linkmap, which the Pairs findings say.
  const std::string text =
      editlines(halfsibs, {{1, "8 1 0 0 4 0 0 1 0 5"}, {3, "8 3 0 0 5 0 0 2 0 1"}});
  const std::vector<finding> out = check(text, 0, 1);
  ASSERT_EQ(out.size(), 4u) << show(out);
  EXPECT_EQ(out[0].kind, findingkind::individuals);
  EXPECT_EQ(out[0].line, 1);
  EXPECT_EQ(out[1].kind, findingkind::sexes);
  EXPECT_EQ(out[1].line, 3);
  EXPECT_EQ(out[2].kind, findingkind::pairs);
  EXPECT_EQ(out[2].line, 5);
  EXPECT_NE(out[2].text.find("none of its copies 1 to 16 can be inherited; the linkage programs get no further: "
                             "another finding of the pedigree makes the whole run that holds it fail"),
            std::string::npos);
  EXPECT_EQ(out[3].kind, findingkind::pairs);
  EXPECT_EQ(out[3].line, 6);
  EXPECT_NE(out[3].text.find("affected pair 5 and 6"), std::string::npos);
  EXPECT_NE(out[3].text.find("copies 33 to 48 can be"), std::string::npos);
}

TEST(checkpedigree, what_makes_a_pair_suspect) {
  struct row {
    const char* name;
    std::string text;
    const char* why;
    long line;  // of the pair's second member
  } rows[] = {
      {"mothers differ",
       "9 1 0 0 3 0 0 1 0 1\n9 2 0 0 3 0 0 2 0 1\n9 5 0 0 4 0 0 2 0 1\n9 3 1 2 0 4 0 1 0 2\n9 4 1 5 0 0 0 1 0 2\n",
       "mothers differ (2 and 5)", 5},
      {"father not in the pedigree",
       "9 2 0 0 3 0 0 2 0 1\n9 3 7 2 0 0 4 1 0 2\n9 4 7 2 0 0 0 1 0 2\n", "father 7 is not in the pedigree", 3},
      {"mother column 0", "9 1 0 0 3 0 0 1 0 1\n9 3 1 0 0 4 0 1 0 2\n9 4 1 0 0 0 0 1 0 2\n", "mother column is 0",
       3},
      {"mother not in the pedigree",
       "9 1 0 0 3 0 0 1 0 1\n9 3 1 7 0 4 0 1 0 2\n9 4 1 7 0 0 0 1 0 2\n", "mother 7 is not in the pedigree", 3},
      {"one person both parents", "9 1 0 0 3 0 0 1 0 1\n9 3 1 1 0 4 4 1 0 2\n9 4 1 1 0 0 0 1 0 2\n",
       "father and mother are the same person 1", 3},
      {"mother not a founder",
       "9 1 0 0 3 0 0 1 0 1\n9 5 0 0 2 0 0 1 0 1\n9 6 0 0 2 0 0 2 0 1\n9 2 5 6 3 0 0 2 0 1\n"
       "9 3 1 2 0 4 4 1 0 2\n9 4 1 2 0 0 0 1 0 2\n",
       "mother 2 is not a founder", 6},
  };
  for (const row& r : rows) {
    const std::vector<finding> out = check(r.text, 0);
    SCOPED_TRACE(std::string(r.name) + show(out));
    int pairs = 0;
    for (const finding& f : out)
      if (f.kind == findingkind::pairs) {
        ++pairs;
        EXPECT_EQ(f.line, r.line);
        EXPECT_NE(f.text.find(std::string(": their ") + r.why + ";"), std::string::npos);
      }
    EXPECT_EQ(pairs, 1);
  }
}

// A person who is their own ancestor: one Parents finding per cycle, at
// its first record.
TEST(checkpedigree, cycles_of_parentage) {
  const std::string founders = "7 1 0 0 0 0 0 1 0 1\n7 2 0 0 0 0 0 2 0 1\n";
  const std::string fails = ": the whole run of the linkage programs that holds it fails";
  const std::string own = "; unknown stops at the pedigree (\"appears to have an unbroken loop\")" + fails;
  const std::string loop = "; linkmap crashes on such a pedigree" + fails;
  struct row {
    const char* name;
    std::string text;
    std::vector<std::pair<long, std::string>> want;
  } rows[] = {
      {"own father", founders + "7 3 3 2 0 0 0 1 0 1\n",
       {{3, "pedigree 7, person 3: the father column names the person itself" + own}}},
      {"own mother", founders + "7 3 1 3 0 0 0 2 0 1\n",
       {{3, "pedigree 7, person 3: the mother column names the person itself" + own}}},
      {"each the other's father", founders + "7 3 4 2 0 0 0 1 0 1\n7 4 3 2 0 0 0 1 0 1\n",
       {{3, "pedigree 7, person 3: the person is among their own ancestors, on a cycle of parentage with person 4" +
                loop}}},
      {"three round through a mother", founders + "7 3 1 5 0 0 0 1 0 1\n7 4 3 2 0 0 0 1 0 1\n7 5 4 2 0 0 0 2 0 1\n",
       {{3, "pedigree 7, person 3: the person is among their own ancestors, on a cycle of parentage with persons 4 "
            "and 5" + loop}}},
      {"two cycles", founders + "7 3 3 2 0 0 0 1 0 1\n7 4 5 2 0 0 0 1 0 1\n7 5 4 2 0 0 0 1 0 1\n",
       {{3, "pedigree 7, person 3: the father column names the person itself" + own},
        {4, "pedigree 7, person 4: the person is among their own ancestors, on a cycle of parentage with person 5" +
                loop}}},
      {"three generations, no cycle", founders + "7 3 1 2 0 0 0 1 0 1\n7 4 3 2 0 0 0 1 0 1\n7 5 4 2 0 0 0 1 0 1\n",
       {}},
  };
  for (const row& r : rows) {
    const std::vector<finding> out = check(r.text, 0);
    SCOPED_TRACE(std::string(r.name) + show(out));
    std::vector<std::pair<long, std::string>> got;
    for (const finding& f : out)
      if (f.kind == findingkind::parents) got.emplace_back(f.line, f.text);
    EXPECT_EQ(got, r.want);
  }
}

// A founder is a person whose column 3 is 0, in every check: a father
// with a mother column but no father column is a founder, so the pair of
// his children is not suspect; the Parents finding says he is one.
TEST(checkpedigree, one_founder_rule) {
  const std::vector<finding> out = check(
      "9 1 0 5 3 0 0 1 0 1\n9 2 0 0 3 0 0 2 0 1\n9 5 0 0 1 0 0 2 0 1\n9 3 1 2 0 4 4 1 0 2\n9 4 1 2 0 0 0 1 0 2\n", 0);
  ASSERT_EQ(out.size(), 1u) << show(out);
  EXPECT_EQ(out[0].kind, findingkind::parents);
  EXPECT_EQ(out[0].text,
            "pedigree 9, person 1: the father column is 0 but the mother column is 5; the run takes the person as a "
            "founder, and unknown crashes on it: the whole run of the linkage programs that holds it fails");
}

// The copies that cannot be inherited are those of the Pairs finding,
// which only a pair that is not two children of the same two founders
// draws. Founders 1 (whose parents are not listed, so that the run gives
// him no dummy set) and 2 (sex 2, 3 4) with the affected 3 and 4: the
// first sib 1 3 takes 3 from 2 and 1 from the unconstrained 1, and the
// second sib's x y fits every configuration the same way. The parents
// 8 and 9 that 1 names have no record, which stops unknown before it
// computes anything: the Pairs finding says so too.
TEST(pairs, every_copy_inheritable) {
  const std::vector<person> recs = parserecs(
      "5 1 8 9 3 0 0 1 0 1\n"
      "5 2 0 0 3 0 0 2 0 1\n"
      "5 3 1 2 0 4 4 1 0 2\n"
      "5 4 1 2 0 0 0 2 0 2\n");
  std::vector<finding> out;
  checkpedigree(recs, 0, 1, &out);
  std::vector<finding> pairfindings;
  for (const finding& f : out)
    if (f.kind == findingkind::pairs) pairfindings.push_back(f);
  ASSERT_EQ(pairfindings.size(), 1u) << show(out);
  EXPECT_EQ(pairfindings[0].line, 4);  // the second member's
  EXPECT_EQ(pairfindings[0].text,
            "pedigree 5, affected pair 3 and 4: their father 1 is not a founder; its copies 1 to 16 can all be "
            "inherited; the linkage programs get no further: another finding of the pedigree makes the whole run "
            "that holds it fail");
}

// Three generations: founders 1 (sex 1) and 2 (sex 2) with son 3, who has
// affected children 6 and 7 by the founder 4 (sex 2); 5 and 8 are
// unaffected children. At either dummy locus 1 carries 1 2, 2 and 4 carry
// 3 4, the non-founders 3, 5 and 8 are unknown, the first sib 6 carries
// 1 3 and the second sib 7 carries row k of the sharing table.
// 6's 1 can only come from 3 (4 has 3 4), so 3 holds 1 (from 1) and one of
// 3 4 (from 2). 7 takes one allele from 3 and one from 4: 1 3, 1 4 fit;
// 2 3 and 2 4 do not, since neither 3 nor 4 can hold a 2. So a copy fits
// where the first entry of row k is 1 at both loci: with k-1 = 8a + 4b +
// 2c + d, entry 1 is 2-b and entry 3 is 2-d, so b = d = 1: k-1 in
// {5, 7, 13, 15}, k in {6, 8, 14, 16}. Impossible: k = 1-5, 7, 9-13, 15.
TEST(pairs, parent_above_founders) {
  const std::string text =
      "104 1 0 0 3 0 0 1 0 2\n"
      "104 2 0 0 3 0 0 2 0 1\n"
      "104 3 1 2 6 5 5 1 0 1\n"
      "104 4 0 0 6 0 0 2 0 1\n"
      "104 5 1 2 0 0 0 2 0 1\n"
      "104 6 3 4 0 7 7 1 1 2\n"
      "104 7 3 4 0 8 8 2 0 2\n"
      "104 8 3 4 0 0 0 1 0 1\n";
  const std::vector<person> recs = parserecs(text, 15);
  std::vector<finding> out;
  checkpedigree(recs, 0, 81, &out);
  ASSERT_EQ(out.size(), 1u) << show(out);
  EXPECT_EQ(out[0].kind, findingkind::pairs);
  EXPECT_EQ(out[0].line, 21);
  EXPECT_EQ(out[0].text,
            "pedigree 104, affected pair 6 and 7: their father 3 is not a founder; of its copies 81 to 96, "
            "these cannot be inherited: 81-85, 87, 89-93 and 95; linkmap gives those an ln-likelihood of -1e20 "
            "and computes the rest as though the two were full sibs");
  EXPECT_EQ(out[0].persons, (std::vector<int32_t>{7, 6, 3}));
}

// The affected 3 stands twice, so that 3 pairs with itself: both lines
// carry 1 3 first in every copy, which 2 (3 4) and the unconstrained 1
// (whose parents are not listed) allow; its pairs with 4 fit as in
// every_copy_inheritable.
TEST(pairs, a_person_written_twice_pairs_with_itself) {
  const std::vector<person> recs = parserecs(
      "5 1 8 9 3 0 0 1 0 1\n"
      "5 2 0 0 3 0 0 2 0 1\n"
      "5 3 1 2 0 0 0 1 0 2\n"
      "5 3 1 2 0 0 0 1 0 2\n"
      "5 4 1 2 0 0 0 2 0 2\n");
  std::vector<finding> out;
  checkpedigree(recs, 0, 1, &out);
  std::vector<std::string> pairtexts;
  for (const finding& f : out)
    if (f.kind == findingkind::pairs) pairtexts.push_back(f.text);
  const std::string tail =
      ": their father 1 is not a founder; its copies COPIES can all be inherited; the linkage programs get no "
      "further: another finding of the pedigree makes the whole run that holds it fail";
  auto want = [&tail](const char* pair, const char* copies) {
    std::string t = tail;
    t.replace(t.find("COPIES"), 6, copies);
    return std::string("pedigree 5, affected pair ") + pair + t;
  };
  EXPECT_EQ(pairtexts, (std::vector<std::string>{want("3 and 3", "1 to 16"), want("3 and 4", "17 to 32"),
                                                 want("3 and 4", "33 to 48")}))
      << show(out);
}

// Findings written into ones kept from earlier pedigrees, as a checker
// reuses them, are those written anew, field by field: the fixtures of
// the faults above and random pedigrees of every fault, one after another
// with one spare store, so that each finding is written over another's.
TEST(checkpedigree, reused_findings_are_new_ones) {
  std::vector<std::string> peds = {
      family,
      editlines(family, {{3, "7 3 1 2 0 9 5 1 0 1  1 3"}}),
      editlines(family, {{1, "7 1 0 0 0 0 0 1 0 1  1 2"}, {5, "7 5 1 2 0 0 0 2 0 2  7 9"}}),
      editlines(family, {{2, "7 2 5 3 3 0 0 2 0 1  3 4"}, {4, "7 3 0 0 0 0 0 3 0 1  -5 6"}}),
      editlines(family, {{3, "7 3 1 2 0 5 5 1 0 2  1 3"}, {5, "7 5 1 2 0 3 0 2 0 2  2 4"}}),
  };
  std::mt19937 rng(26);
  const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int n = 0; n < 300; ++n) {
    std::string text;
    const int nrec = pick(1, 12);
    for (int i = 1; i <= nrec; ++i) {
      text += "4 " + std::to_string(pick(0, 10) == 0 ? pick(-1, 3) : i);
      for (int c = 3; c <= 7; ++c) text += " " + std::to_string(pick(0, 3) == 0 ? pick(-1, nrec + 2) : 0);
      text += " " + std::to_string(pick(0, 3)) + " 0 " + std::to_string(pick(0, 3));
      for (int a = 0; a < 4; ++a) text += " " + std::to_string(pick(0, 6) == 0 ? pick(-1, 70) : pick(0, 3));
      text += "\n";
    }
    peds.push_back(text);
  }
  std::vector<finding> spare, reused;
  for (const std::string& text : peds) {
    const std::vector<person> recs = parserecs(text);
    std::vector<finding> fresh;
    checkpedigree(recs, 2, 1, &fresh);
    for (finding& f : reused) spare.push_back(std::move(f));
    reused.clear();
    findingroom room;
    room.left.fill(INT64_MAX);
    room.spare = &spare;
    checkpedigree(recs, 2, 1, &reused, true, &room);
    ASSERT_EQ(reused.size(), fresh.size()) << text;
    for (std::size_t k = 0; k < fresh.size(); ++k) {
      const finding &a = fresh[k], &b = reused[k];
      EXPECT_EQ(a.line, b.line) << text;
      EXPECT_EQ(a.kind, b.kind) << text;
      EXPECT_EQ(a.text, b.text) << text;
      EXPECT_EQ(a.pedigree, b.pedigree) << text;
      EXPECT_EQ(a.person, b.person) << text;
      EXPECT_EQ(a.marker, b.marker) << text;
      EXPECT_EQ(a.persons, b.persons) << text;
    }
  }
  EXPECT_FALSE(spare.empty());  // findings were reused
}

// Random pedigrees of up to 20 records for the tests that a fast form
// agrees with its plain one: parents named mostly among the records
// before, sometimes after or nobody; genotypes mostly of a few alleles,
// some of them inherited, some 0, below 0 or large.
std::vector<std::vector<person>> randompedigrees(int count, unsigned seed) {
  std::mt19937 rng(seed);
  const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<std::vector<person>> peds;
  for (int n = 0; n < count; ++n) {
    std::vector<person> recs(static_cast<std::size_t>(pick(1, maxmem)));
    const int nrec = static_cast<int>(recs.size());
    for (int i = 0; i < nrec; ++i) {
      person& r = recs[static_cast<std::size_t>(i)];
      r.line = 100 + i;
      r[column::pedno] = 3;
      r[column::id] = pick(0, 30) == 0 ? pick(-1, nrec) : i + 1;
      const bool founder = i < 2 || pick(0, 5) == 0;
      const auto parent = [&] { return pick(0, 8) == 0 ? pick(-1, nrec + 2) : pick(1, std::max(1, i)); };
      r[column::father] = founder ? 0 : parent();
      r[column::mother] = founder ? 0 : parent();
      r[column::sex] = pick(1, 2);
      r[column::affection] = pick(0, 2);
      for (int m = 1; m <= maxmark; ++m)
        for (int k = 1; k <= 2; ++k) {
          int a = pick(1, 4);
          const int f = r.father(), mo = r.mother();
          if (pick(0, 2) > 0 && f >= 1 && f <= i && k == 1) a = recs[static_cast<std::size_t>(f - 1)].allele(m, pick(1, 2));
          if (pick(0, 2) > 0 && mo >= 1 && mo <= i && k == 2) a = recs[static_cast<std::size_t>(mo - 1)].allele(m, pick(1, 2));
          switch (pick(0, 40)) {
            case 0: a = 0; break;
            case 1: a = pick(-200, -1); break;
            case 2: a = pick(60, 200); break;
            case 3: a = 127; break;
            default: break;
          }
          r[column::allele(m, k)] = a;
        }
      if (pick(0, 3) == 0)  // untyped
        for (int c = column::allele(1, 1); c <= maxcol; ++c) r[c] = 0;
    }
    peds.push_back(recs);
  }
  return peds;
}

// The test of a record's genotypes at once gives the findings that the
// test marker by marker gives, with every room for the findings and with
// little, where most are only counted.
TEST(checkpedigree, genotypes_at_once_as_marker_by_marker) {
  for (const std::vector<person>& recs : randompedigrees(3000, 26)) {
    for (int nmark = 0; nmark <= maxmark; ++nmark) {
      for (const int64_t left : {INT64_MAX, int64_t{1}}) {
        findingroom fast, plain;
        fast.left.fill(left);
        plain.left.fill(left);
        std::vector<finding> a, b;
        checkpedigree(recs, nmark, 1, &a, true, &fast);
        checkpedigreeplain(recs, nmark, 1, &b, true, &plain);
        ASSERT_EQ(show(a), show(b)) << nmark << " markers, room " << left;
        EXPECT_EQ(fast.left, plain.left);
        EXPECT_EQ(fast.unworded, plain.unworded);
        for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k].persons, b[k].persons);
      }
    }
  }
}

// Pedigrees of up to three nuclear families whose parents are untyped at
// some markers, their children typed from a few alleles or many, now and
// then with a 0 beside an allele: findings of the records and of the
// families, at lines among one another's.
std::vector<std::vector<person>> untypedparents(int count, unsigned seed) {
  std::mt19937 rng(seed);
  const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<std::vector<person>> peds;
  for (int n = 0; n < count; ++n) {
    std::vector<person> recs;
    const auto add = [&](int32_t father, int32_t mother, bool founder) {
      person& r = recs.emplace_back();
      r.line = 10 + static_cast<long>(recs.size());
      r[column::pedno] = 5;
      r[column::id] = static_cast<int32_t>(recs.size());
      r[column::father] = father;
      r[column::mother] = mother;
      r[column::sex] = 1 + static_cast<int32_t>(recs.size() % 2);
      r[column::affection] = pick(1, 2);
      const int alleles = pick(0, 1) ? 3 : 8;
      for (int m = 1; m <= maxmark; ++m)
        for (int k = 1; k <= 2; ++k)
          r[column::allele(m, k)] = founder && pick(0, 3) > 0 ? 0 : pick(0, 12) == 0 ? 0 : pick(1, alleles);
    };
    for (int f = 0, nf = pick(1, 3); f < nf && recs.size() + 3 <= maxmem; ++f) {
      const int32_t father = static_cast<int32_t>(recs.size()) + 1;
      add(0, 0, true);
      add(0, 0, true);
      for (int k = 0, nk = pick(1, 6); k < nk && recs.size() < maxmem; ++k) add(father, father + 1, false);
    }
    peds.push_back(recs);
  }
  return peds;
}

// With room for `left` findings of each kind, those appended are the first
// of each kind in line order, as without a room, and those counted make
// up the rest; past the first `left`, a finding of a family (which the
// checks make after the records') is counted, never worded. Pairs, which
// come in the order of the pairs, not of their lines, are left out.
TEST(checkpedigree, room_for_the_first_of_each_kind) {
  std::vector<std::vector<person>> peds = untypedparents(600, 31);
  for (std::vector<person>& recs : randompedigrees(600, 31)) peds.push_back(std::move(recs));
  int counted = 0;
  for (const std::vector<person>& recs : peds) {
    for (const int nmark : {1, 3, 5}) {
      std::vector<finding> full;
      checkpedigree(recs, nmark, 1, &full);
      for (const int64_t left : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{4}, INT64_MAX}) {
        findingroom room;
        room.left.fill(left);
        std::vector<finding> got;
        checkpedigree(recs, nmark, 1, &got, true, &room);
        for (int k = 0; k < nkinds; ++k) {
          const auto kind = static_cast<findingkind>(k);
          if (kind == findingkind::pairs) continue;
          std::vector<const finding*> a, b;
          for (const finding& f : got)
            if (f.kind == kind) a.push_back(&f);
          for (const finding& f : full)
            if (f.kind == kind) b.push_back(&f);
          SCOPED_TRACE(std::string(kindname(kind)) + ", " + std::to_string(nmark) + " markers, room " +
                       std::to_string(left) + show(full));
          ASSERT_EQ(static_cast<int64_t>(a.size()) + room.unworded[static_cast<std::size_t>(k)],
                    static_cast<int64_t>(b.size()));
          counted += room.unworded[static_cast<std::size_t>(k)] > 0;
          for (std::size_t j = 0; j < a.size(); ++j) {
            if (static_cast<int64_t>(j) >= left) {
              EXPECT_EQ(a[j]->text.find(": no genotypes of "), std::string::npos) << a[j]->text;
              EXPECT_EQ(a[j]->text.find(": each family fits"), std::string::npos) << a[j]->text;
              continue;
            }
            EXPECT_EQ(a[j]->line, b[j]->line);
            EXPECT_EQ(a[j]->text, b[j]->text);
            EXPECT_EQ(a[j]->persons, b[j]->persons);
          }
        }
      }
    }
  }
  EXPECT_GT(counted, 500);
}

// The records said to be inherited are: each genotype 0/0 or two
// alleles of their parents, both before them and typed; and the allele
// numbers in use, their largest and the first record above the limit
// are the same where those records are left out. Most children of typed
// parents are found.
TEST(checkpedigree, inherited_records_add_no_allele) {
  int found = 0;
  for (const std::vector<person>& recs : randompedigrees(3000, 27)) {
    for (const int nmark : {1, 3, 5}) {
      std::vector<finding> out;
      uint32_t inherited = ~0u;
      checkpedigree(recs, nmark, 1, &out, true, nullptr, &inherited);
      alleleuse all(3), some(3);
      for (std::size_t i = 0; i < recs.size(); ++i) {
        all.see(recs[i], nmark);
        if (!(inherited >> i & 1)) {
          some.see(recs[i], nmark);
          continue;
        }
        ++found;
        const person& r = recs[i];
        const auto at = [&recs](int32_t id) {
          for (std::size_t j = 0; j < recs.size(); ++j)
            if (recs[j].id() == id) return j;
          return recs.size();
        };
        const std::size_t f = at(r.father()), m = at(r.mother());
        ASSERT_LT(f, i);
        ASSERT_LT(m, i);
        for (int k = 1; k <= nmark; ++k) {
          const int a = r.allele(k, 1), b = r.allele(k, 2);
          const auto holds = [&](std::size_t p, int x) { return recs[p].allele(k, 1) == x || recs[p].allele(k, 2) == x; };
          for (const std::size_t p : {f, m}) ASSERT_TRUE(recs[p].allele(k, 1) > 0 && recs[p].allele(k, 2) > 0);
          ASSERT_TRUE((a == 0 && b == 0) || (holds(f, a) && holds(m, b)) || (holds(f, b) && holds(m, a)))
              << "record " << i << " marker " << k;
        }
      }
      std::vector<finding> x, y;
      all.findings(nmark, &x);
      some.findings(nmark, &y);
      ASSERT_EQ(show(x), show(y));
      for (int k = 1; k <= nmark; ++k) {
        EXPECT_EQ(all.used(k), some.used(k));
        EXPECT_EQ(all.largest(k), some.largest(k));
      }
    }
  }
  if (genobytesfit) {
    EXPECT_GT(found, 1000);
  }
  // The plain form finds none.
  uint32_t inherited = ~0u;
  std::vector<finding> out;
  checkpedigreeplain(parserecs(family), 1, 1, &out);
  checkpedigree({}, 1, 1, &out, true, nullptr, &inherited);
  EXPECT_EQ(inherited, 0u);
}

TEST(kindname, every_kind) {
  EXPECT_EQ(kindname(findingkind::layout), "Layout");
  EXPECT_EQ(kindname(findingkind::pedigrees), "Pedigrees");
  EXPECT_EQ(kindname(findingkind::individuals), "Individuals");
  EXPECT_EQ(kindname(findingkind::parents), "Parents");
  EXPECT_EQ(kindname(findingkind::sexes), "Sexes");
  EXPECT_EQ(kindname(findingkind::links), "Links");
  EXPECT_EQ(kindname(findingkind::genotypes), "Genotypes");
  EXPECT_EQ(kindname(findingkind::pairs), "Pairs");
  EXPECT_EQ(kindname(findingkind::answers), "Answers");
  EXPECT_EQ(kindname(findingkind::loops), "Loops");
}

// Loops: one finding per pedigree with a cycle through persons and
// matings, at the first person on it, naming the others; no markers, and
// the links filled in, so that nothing else is found but a pair.
TEST(checkpedigree, loops) {
  const std::string tail =
      ", and pedin.dat breaks no loop; unknown stops at the pedigree (\"appears to have an unbroken loop\"): the "
      "whole run of the linkage programs that holds it fails";
  // First cousins 7 and 8 (of the sibs 3 and 4, who married 5 and 6)
  // with affected children 9 and 10. The loop runs 3, the mating of 1
  // and 2, 4, the mating of 6 and 4, 8, the mating of 7 and 8, 7, the
  // mating of 3 and 5: the grandparents 1 and 2 and the spouses 5 and 6
  // each join one mating, and are on no cycle, nor are the children.
  const std::string cousins =
      "2 1 0 0 3 0 0 1 0 1\n2 2 0 0 3 0 0 2 0 1\n2 3 1 2 7 4 4 1 0 1\n2 4 1 2 8 0 0 2 0 1\n"
      "2 5 0 0 7 0 0 2 0 1\n2 6 0 0 8 0 0 1 0 1\n2 7 3 5 9 0 0 1 0 1\n2 8 6 4 9 0 0 2 0 1\n"
      "2 9 7 8 0 10 10 1 0 2\n2 10 7 8 0 0 0 2 0 2\n";
  struct row {
    const char* name;
    std::string text;
    std::vector<std::pair<long, std::string>> want;  // the Loops findings
    std::vector<int32_t> persons;                    // those the first names
  } rows[] = {
      {"first cousins", cousins, {{3, "pedigree 2, person 3: on a loop of the pedigree with persons 4, 7 and 8" + tail}},
       {3, 4, 7, 8}},
      // Brothers 3 and 4 marry sisters 7 and 8; only 9 is affected.
      {"two brothers marry two sisters",
       "3 1 0 0 3 0 0 1 0 1\n3 2 0 0 3 0 0 2 0 1\n3 3 1 2 9 4 4 1 0 1\n3 4 1 2 10 0 0 1 0 1\n"
       "3 5 0 0 7 0 0 1 0 1\n3 6 0 0 7 0 0 2 0 1\n3 7 5 6 9 8 8 2 0 1\n3 8 5 6 10 0 0 2 0 1\n"
       "3 9 3 7 0 0 0 1 0 2\n3 10 4 8 0 0 0 2 0 1\n",
       {{3, "pedigree 3, person 3: on a loop of the pedigree with persons 4, 7 and 8" + tail}},
       {3, 4, 7, 8}},
      // 1 has a child by each of the sisters 4 and 5.
      {"one man, two sisters",
       "4 1 0 0 6 0 0 1 0 1\n4 2 0 0 4 0 0 1 0 1\n4 3 0 0 4 0 0 2 0 1\n4 4 2 3 6 5 5 2 0 1\n"
       "4 5 2 3 7 0 0 2 0 1\n4 6 1 4 0 7 0 1 0 2\n4 7 1 5 0 0 0 2 0 1\n",
       {{1, "pedigree 4, person 1: on a loop of the pedigree with persons 4 and 5" + tail}},
       {1, 4, 5}},
      {"one man, two unrelated wives: half sibs, no loop",
       "4 1 0 0 6 0 0 1 0 1\n4 4 0 0 6 0 0 2 0 1\n4 5 0 0 7 0 0 2 0 1\n4 6 1 4 0 7 0 1 0 2\n"
       "4 7 1 5 0 0 0 2 0 1\n",
       {}, {}},
      {"three generations, no loop",
       "5 1 0 0 3 0 0 1 0 1\n5 2 0 0 3 0 0 2 0 1\n5 3 1 2 5 0 0 1 0 1\n5 4 0 0 5 0 0 2 0 1\n"
       "5 5 3 4 0 0 0 1 0 2\n",
       {}, {}},
      // A cycle of parentage is the Parents finding's.
      {"each the other's father",
       "7 1 0 0 0 0 0 1 0 1\n7 2 0 0 0 0 0 2 0 1\n7 3 4 2 0 0 0 1 0 1\n7 4 3 2 0 0 0 1 0 1\n", {}, {}},
  };
  for (const row& r : rows) {
    const std::vector<finding> out = check(r.text, 0);
    SCOPED_TRACE(std::string(r.name) + show(out));
    std::vector<std::pair<long, std::string>> got;
    for (const finding& f : out)
      if (f.kind == findingkind::loops) {
        got.emplace_back(f.line, f.text);
        EXPECT_EQ(f.persons, r.persons);
      }
    EXPECT_EQ(got, r.want);
  }
  // The cousins' pair can inherit every configuration at the dummy
  // loci, but unknown stops at the loop: its finding says so.
  const std::vector<finding> out = check(cousins, 0);
  ASSERT_EQ(out.size(), 2u) << show(out);
  EXPECT_EQ(out[1].text,
            "pedigree 2, affected pair 9 and 10: their father 7 is not a founder; its copies 1 to 16 can all be "
            "inherited; the linkage programs get no further: another finding of the pedigree makes the whole run "
            "that holds it fail");
}

// A pair's finding says what the pedigree's other faults make of it
// also where their findings are past the room, only counted: here the
// father 8 that has no record, which stops unknown.
TEST(checkpedigree, pairs_follow_faults_only_counted) {
  const std::vector<person> recs = parserecs(
      "5 1 8 9 3 0 0 1 0 1\n"
      "5 2 0 0 3 0 0 2 0 1\n"
      "5 3 1 2 0 4 4 1 0 2\n"
      "5 4 1 2 0 0 0 2 0 2\n");
  findingroom room;
  room.left.fill(INT64_MAX);
  room.left[static_cast<std::size_t>(findingkind::parents)] = 0;
  std::vector<finding> out;
  checkpedigree(recs, 0, 1, &out, true, &room);
  ASSERT_EQ(out.size(), 1u) << show(out);
  EXPECT_EQ(room.unworded[static_cast<std::size_t>(findingkind::parents)], 2);
  EXPECT_EQ(out[0].text,
            "pedigree 5, affected pair 3 and 4: their father 1 is not a founder; its copies 1 to 16 can all be "
            "inherited; the linkage programs get no further: another finding of the pedigree makes the whole run "
            "that holds it fail");
}

// What a finding says the linkage programs do, by how its text ends or
// what it says of the copies: 3 the whole run fails, 2 linkmap misreads
// or crashes, 1 every copy gets -1e20, 0 linkmap computes the copies;
// -1 for a finding that says nothing of them.
int claim(const finding& f) {
  const auto ends = [&f](std::string_view e) { return f.text.ends_with(e); };
  const auto has = [&f](std::string_view e) { return f.text.find(e) != std::string::npos; };
  if (ends(": the whole run of the linkage programs that holds it fails") ||
      ends("another finding of the pedigree makes the whole run that holds it fail"))
    return 3;
  if (ends("or misreads the pedigree") || ends("means nothing")) return 2;
  if (has("computes them as though") || has("computes the rest as though")) return 0;
  if (has("-1e20")) return 1;
  return -1;
}

// No two findings of a pedigree disagree on what the programs make of
// it: where one says the whole run fails or linkmap misreads it, every
// finding that says anything says the same; where one that is not a
// pair's says every copy gets -1e20, so do the others. Random pedigrees,
// their links filled in where that can be done (so that faults other than
// the links' have their say) and left 0 elsewhere.
TEST(checkpedigree, findings_of_a_pedigree_agree) {
  int seen[4] = {};
  for (std::vector<person> recs : randompedigrees(3000, 35)) {
    long line = 0;
    std::string why;
    filllinks(recs, &line, &why);
    for (const int nmark : {0, 1, 3}) {
      std::vector<finding> out;
      checkpedigree(recs, nmark, 1, &out);
      int worst = -1;
      bool fromrecords = false;  // the worst is said by a finding other than a pair's
      for (const finding& f : out)
        if (const int c = claim(f); c > worst || (c == worst && f.kind != findingkind::pairs)) {
          fromrecords = c > worst ? f.kind != findingkind::pairs : true;
          worst = c;
        }
      if (worst >= 0) ++seen[worst];
      if (worst < 2 && !(worst == 1 && fromrecords)) continue;
      for (const finding& f : out)
        if (const int c = claim(f); c >= 0) {
          EXPECT_EQ(c, worst) << f.text << show(out);
        }
    }
  }
  // Each outcome that a pair's finding must follow was met.
  for (const int c : {1, 2, 3}) EXPECT_GT(seen[c], 10) << c;
}

}  // namespace
}  // namespace sibexpand
