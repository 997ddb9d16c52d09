#include "mls/fixed.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace sibexpand::mls {
namespace {

std::string plain(double v, int decimals) {
  char b[fixedroom];
  return std::string(b, plainfixed(b, v, decimals));
}

std::string fast(double v) {
  char b[fixedroom];
  return std::string(b, fixed6(b, v));
}

// The exact values by hand (their binary values' decimal expansions): a
// value rounding to 0 from below has no minus; exact ties (j/128, j odd)
// go to the even neighbour, as printf rounds them.
TEST(fixed, values_by_hand) {
  const struct {
    double v;
    int decimals;
    const char* text;
  } cases[] = {
      {0, 6, "0.000000"},
      {-0.0, 6, "0.000000"},
      {1, 6, "1.000000"},
      {-1.5, 6, "-1.500000"},
      {1.2041199826559248, 6, "1.204120"},   // log10(16)
      {5e-7, 6, "0.000000"},                  // 4.99999999999999977e-7
      {1.5e-6, 6, "0.000002"},                // 1.50000000000000004e-6
      {-4e-7, 6, "0.000000"},
      {-1e-300, 6, "0.000000"},
      {-6e-7, 6, "-0.000001"},
      {0.0078125, 6, "0.007812"},
      {0.0234375, 6, "0.023438"},
      {-0.0390625, 6, "-0.039062"},
      {8796093.0222085, 6, "8796093.022209"},
      {1e9, 6, "1000000000.000000"},
      {INFINITY, 6, "inf"},
      {-INFINITY, 6, "-inf"},
      {0.5, 4, "0.5000"},
      {-0.00004, 4, "0.0000"},
      {-0.00006, 4, "-0.0001"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plain(c.v, c.decimals), c.text) << c.v;
    if (c.decimals == 6) {
      EXPECT_EQ(fast(c.v), c.text) << c.v;
    }
  }
  EXPECT_EQ(plain(DBL_MAX, 6).size(), 309u + 7u);
  EXPECT_EQ(plain(-DBL_MAX, 6).size(), 309u + 8u);
  EXPECT_LE(plain(-DBL_MAX, 6).size(), fixedroom);
}

// The hand-written digits and to_chars agree on values of every kind:
// random ones of every size and sign, values on both sides of a tie and
// at the edge of the window around it, negative values that round to 0,
// the edge of the range the fast form takes, and powers of ten, each with
// its neighbouring doubles.
TEST(fixed, the_fast_form_agrees_with_to_chars) {
  std::mt19937_64 g(34);
  std::uniform_real_distribution<double> unit(-20, 20), exponent(-12, 16);
  std::vector<double> values;
  for (int i = 0; i < 200000; ++i) values.push_back(unit(g));
  for (int i = 0; i < 200000; ++i) values.push_back((i % 2 ? -1 : 1) * std::pow(10.0, exponent(g)));
  std::uniform_int_distribution<long long> whole(-3000000000LL, 3000000000LL);
  for (int i = 0; i < 20000; ++i) {
    const double k = static_cast<double>(whole(g)) + 0.5;
    for (double off : {0.0, 1e-9, 1e-6, 1e-4, 9.99e-4, 1e-3, 1.001e-3, 2e-3, 0.01, 0.4999})
      for (double sign : {1.0, -1.0}) values.push_back((k + sign * off) / 1e6);
  }
  for (int j = -2001; j <= 2001; j += 2) values.push_back(j / 128.0);
  for (double v = -1e-6; v < 0; v += 1e-9) values.push_back(v);
  values.insert(values.end(), {-1e-300, -DBL_MIN, -4.9e-324, -0.0, 0.0, 0x1p43 / 1e6, -0x1p43 / 1e6, 1e12,
                               1e15, 1e300, DBL_MAX, -DBL_MAX, INFINITY, -INFINITY, NAN});
  for (int e = -12; e <= 22; ++e) values.push_back(std::pow(10.0, e));
  const std::size_t n = values.size();
  for (std::size_t i = 0; i < n; ++i) {
    values.push_back(std::nextafter(values[i], INFINITY));
    values.push_back(std::nextafter(values[i], -INFINITY));
  }
  std::size_t wrong = 0;
  for (double v : values)
    if (fast(v) != plain(v, 6) && ++wrong <= 10) ADD_FAILURE() << v << ": " << fast(v) << " against " << plain(v, 6);
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace sibexpand::mls
