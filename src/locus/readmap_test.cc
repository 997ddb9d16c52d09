#include "locus/readmap.h"

#include <gtest/gtest.h>

namespace sibexpand {
namespace {

// A datafile.dat of one marker (3 loci, 17 lines) with the order line and
// the two fraction lines given.
std::string file(const std::string& order, const std::string& male, const std::string& female) {
  return "3 0  0  4\n0 0.0 0.0 0\n" + order +
         "\n\n3  4 # marker no: 1\n 0.25000 0.25000 0.25000 0.25000\n\n"
         "3 4 # first susceptibility gene\n0.25 0.25 0.25 0.25\n\n"
         "3 4 # second susceptibility gene\n0.25 0.25 0.25 0.25\n\n2 0\n" +
         male + "\n" + female + "\n1   0.10000 1\n";
}

TEST(readmap, order_and_fractions) {
  studymap m;
  std::string why;
  ASSERT_TRUE(readmap(file("  2  1  3", "  0.10000  0.20000", "  0.15000  0.25000"), &m, &why)) << why;
  EXPECT_EQ(m.loci, 3);
  EXPECT_EQ(m.order, (std::vector<int32_t>{2, 1, 3}));
  EXPECT_EQ(m.male, (std::vector<double>{0.1, 0.2}));
  EXPECT_EQ(m.female, (std::vector<double>{0.15, 0.25}));
  // Genes 2 and 3 at places 1 and 3: 0.1 + 0.2 - 2 * 0.02.
  EXPECT_NEAR(genefraction(m, m.male), 0.26, 1e-15);
  // The female list under the same order: 0.4 - 0.075 = 0.325.
  EXPECT_NEAR(genefraction(m, m.female), 0.15 + 0.25 - 2 * 0.0375, 1e-15);
  // Neighbours: the interval's own fraction; either gene first.
  ASSERT_TRUE(readmap(file("  1  3  2", "  0.10000  0.20000", "  0.15000  0.25000"), &m, &why));
  // In the order 1 3 2 the genes hold places 2 and 3, so interval 2 alone counts and the 0.1
  // before it has no part.
  EXPECT_DOUBLE_EQ(genefraction(m, m.male), 0.2);
  // Unlinked stays unlinked: 0.5 composed with anything is 0.5.
  ASSERT_TRUE(readmap(file("  2  1  3", "  0.50000  0.20000", "  0.15000  0.50000"), &m, &why));
  // 0.5 + 0.2 - 2 * 0.1 = 0.5.
  EXPECT_DOUBLE_EQ(genefraction(m, m.male), 0.5);
  EXPECT_DOUBLE_EQ(genefraction(m, m.female), 0.5);
}

TEST(readmap, refusals) {
  const struct {
    std::string text, why;
  } cases[] = {
      {file("  1  2  2", "  0.1  0.2", "  0.1  0.2"),
       "3: the order does not name every locus 1 to 3 once: 2 stands twice"},
      {file("  1  4  2", "  0.1  0.2", "  0.1  0.2"),
       "3: the order does not name every locus 1 to 3 once: 4 is no locus"},
      {file("  1  2", "  0.1  0.2", "  0.1  0.2"), "3: expected the order of the 3 loci"},
      {file("  1  2  3  1", "  0.1  0.2", "  0.1  0.2"),
       "3: expected the order of the 3 loci alone on the line"},
      {file("  1  2  3", "  0.1  0.6", "  0.1  0.2"),
       "15: the male fraction of interval 2 (0.6) lies outside 0 to 0.5"},
      {file("  1  2  3", "  0.1  0.2", " -0.1  0.2"),
       "16: the female fraction of interval 1 (-0.1) lies outside 0 to 0.5"},
      {file("  1  2  3", "  0.1", "  0.1  0.2"), "15: expected the male fractions of the 2 intervals"},
      {file("  1  2  3", "  0.1  x", "  0.1  0.2"),
       "15: expected the male fraction of interval 2, found \"x\""},
      {"", "1: expected the number of loci (2 to 9) at the start of the line"},
  };
  // The map and the message are new for each case, so no text left by an earlier refusal can
  // satisfy a later one.
  for (const auto& c : cases) {
    studymap m;
    std::string why;
    EXPECT_FALSE(readmap(c.text, &m, &why)) << c.why;
    EXPECT_EQ(why, c.why);
  }
}

}  // namespace
}  // namespace sibexpand
