#include "mls/lnsum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace sibexpand::mls {
namespace {

// The running products against a logarithm a term, on terms near 1 (most
// pairs), far from it (where a product leaves its range at once), at the
// edges of the range, subnormal and huge, with weights of 1 and others.
TEST(lnsum, agrees_with_a_logarithm_a_term) {
  std::mt19937 rng(2027);
  std::uniform_real_distribution<double> u01(0, 1), ln(-3, 3), far(-700, 700);
  for (int t = 0; t < 200; ++t) {
    const int n = static_cast<int>(rng() % 3000);
    lnsum fast;
    double plain = 0, size = 0;
    for (int k = 0; k < n; ++k) {
      const double r = u01(rng);
      double s = std::exp(t % 4 == 0 ? far(rng) : ln(rng));
      if (r < 0.01) s = 0x1p-256;
      if (r > 0.99) s = 0x1p256;
      if (t % 7 == 3 && r < 0.05) s = 4e-320;  // subnormal
      const double w = t % 3 == 1 && r < 0.3 ? 2.0 / 3 : 1;
      fast.add(w, s);
      plain += w * std::log(s);
      size += std::fabs(w * std::log(s));
    }
    EXPECT_NEAR(fast.value(), plain, 1e-13 * (size + n + 1)) << "table " << t;
  }
  lnsum none;
  EXPECT_EQ(none.value(), 0);
}

TEST(lnsum, a_vanishing_or_infinite_term) {
  lnsum zero, inf;
  for (double s : {2.0, 0.5, 0.0, 3.0}) zero.add(1, s);
  for (double s : {2.0, HUGE_VAL, 0.5}) inf.add(1, s);
  EXPECT_EQ(zero.value(), -HUGE_VAL);
  EXPECT_EQ(inf.value(), HUGE_VAL);
}

}  // namespace
}  // namespace sibexpand::mls
