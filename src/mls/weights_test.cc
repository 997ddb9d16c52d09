#include "mls/weights.h"

#include <gtest/gtest.h>

namespace sibexpand::mls {
namespace {

// Sibships of 2, 3 and 4 affected sibs with all their pairs (weights 1,
// 2/3, 1/2), one of 3 sibs with two of its three pairs (a chain: (3-1)/2),
// and the same individual numbers in another pedigree, apart.
TEST(weights, by_sibship) {
  const std::vector<sibpair> pairs = {
      {1, 3, 4},                                              // 2 sibs
      {2, 3, 4}, {2, 3, 5}, {2, 4, 5},                        // 3 sibs
      {3, 3, 4}, {3, 3, 5}, {3, 3, 6}, {3, 4, 5}, {3, 4, 6}, {3, 5, 6},  // 4 sibs
      {4, 3, 4}, {4, 4, 5},                                   // a chain of 3
  };
  const std::vector<double> w = sibshipweights(pairs);
  const double want[] = {1, 2.0 / 3, 2.0 / 3, 2.0 / 3, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1, 1};
  ASSERT_EQ(w.size(), std::size(want));
  for (std::size_t p = 0; p < w.size(); ++p) EXPECT_DOUBLE_EQ(w[p], want[p]) << p;
}

}  // namespace
}  // namespace sibexpand::mls
