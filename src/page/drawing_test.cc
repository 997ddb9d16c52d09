#include "page/drawing.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/memfiles.h"

namespace sibexpand {
namespace {

drawing drawfirst(const std::string& pedin, int markers) {
  memfiles fs;
  fs.files["pedin.dat"] = pedin;
  studyfacts s;
  std::string message;
  EXPECT_NE(readstudy(fs, markers, &s, &message), 2) << message;
  std::vector<std::size_t> all(s.findings.size());
  for (std::size_t k = 0; k < all.size(); ++k) all[k] = k;
  drawing d;
  drawpedigree(s, 0, all, &d);
  return d;
}

TEST(Drawing, TheGenotypesUnderASymbolTwoMarkersALineByNumber) {
  struct labelcase {
    int markers;
    std::string alleles, label;
  };
  const labelcase cases[] = {
      {0, "", "3"},
      {1, "3 5", "3\n1: 3/5"},
      {2, "3 5  1 1", "3\n1: 3/5  2: 1/1"},
      {3, "3 5  1 1  0 0", "3\n1: 3/5  2: 1/1\n3: -"},
      {3, "0 4  4 0  0 0", "3\n1: 0/4  2: 4/0\n3: -"},
      {5, "0 0  0 0  0 0  0 0  0 0", "3\n1: -  2: -\n3: -  4: -\n5: -"},
      {5, "1 2  10 11  3 4  127 99  5 6", "3\n1: 1/2  2: 10/11\n3: 3/4  4: 127/99\n5: 5/6"},
  };
  for (const labelcase& c : cases) {
    SCOPED_TRACE(c.label);
    // Person 3, whose parents 1 and 2 have no record.
    const drawing d = drawfirst("7 3 1 2 0 0 0 1 0 1 " + c.alleles + "\n", c.markers);
    ASSERT_EQ(d.labels.size(), 3u);
    EXPECT_EQ(d.labels[0], c.label);
    EXPECT_EQ(d.labels[1], "1");
    EXPECT_EQ(d.labels[2], "2");
    EXPECT_EQ(d.labellines, 1 + (c.markers + 1) / 2);
  }
}

TEST(Drawing, RecordsThenAbsentParentsEachMarkedOnceByTheLinesThatNameIt) {
  // Person 9 is the father of 3 and the mother of 4, and has no record:
  // Parents findings at lines 2 and 3 name it, and so does the Pairs
  // finding at line 3 (the pair's fathers differ).
  const drawing d = drawfirst(
      "7 1 0 0 0 0 0 2 0 1  1 2\n"
      "7 3 9 1 0 0 0 1 0 2  1 2\n"
      "7 4 1 9 0 0 0 2 0 2  1 2\n",
      1);
  ASSERT_EQ(d.records, 3);
  EXPECT_EQ(d.ids, (std::vector<int32_t>{1, 3, 4, 9}));
  EXPECT_EQ(d.sexes, (std::vector<int32_t>{2, 1, 2, 0}));
  EXPECT_EQ(d.nodes[1].father, 3);
  EXPECT_EQ(d.nodes[1].mother, 0);
  EXPECT_EQ(d.nodes[2].father, 0);
  EXPECT_EQ(d.nodes[2].mother, 3);
  EXPECT_EQ(d.affected, (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(d.labels[3], "9");
  // Line 3 holds two findings that name 9: its line once.
  EXPECT_EQ(d.marks[3], "2 3");
}

}  // namespace
}  // namespace sibexpand
