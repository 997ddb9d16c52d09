#include "mls/numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace sibexpand::mls {
namespace {

// The short path and from_chars agree on the outcome and, where both
// read a number, on every bit of it.
template <class T>
void agree(const std::string& f) {
  T fast{}, plain{};
  const bool a = readnumber(f, &fast), b = wholenumber(f, &plain);
  ASSERT_EQ(a, b) << '"' << f << '"';
  if constexpr (std::is_same_v<T, double>) {
    if (a) {
      EXPECT_EQ(std::bit_cast<uint64_t>(fast), std::bit_cast<uint64_t>(plain)) << '"' << f << '"';
    }
  } else {
    if (a) {
      EXPECT_EQ(fast, plain) << '"' << f << '"';
    }
  }
}

TEST(numbers, whole_numbers) {
  struct {
    const char* f;
    bool ok;
    int32_t v;
  } cases[] = {{"0", true, 0},          {"-0", true, 0},           {"7", true, 7},
               {"-12", true, -12},      {"999999999", true, 999999999},
               {"2147483647", true, 2147483647},                   {"-2147483648", true, INT32_MIN},
               {"2147483648", false, 0}, {"", false, 0},           {"-", false, 0},
               {"+1", false, 0},        {"1a", false, 0},          {" 1", false, 0},
               {"1.0", false, 0},       {"0001", true, 1},         {"--1", false, 0}};
  for (const auto& c : cases) {
    int32_t v = -5;
    EXPECT_EQ(readnumber(c.f, &v), c.ok) << c.f;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.f;
    }
    agree<int32_t>(c.f);
  }
}

TEST(numbers, decimals) {
  struct {
    const char* f;
    bool ok;
    double v;
  } cases[] = {{"-23.182411", true, -23.182411},
               {"0.1", true, 0.1},
               {"-0.000000", true, -0.0},
               {"123456789012345", true, 123456789012345.0},
               {"0.123456789012345", true, 0.123456789012345},
               {"1234567890123456", true, 1234567890123456.0},  // sixteen digits: from_chars
               {"-100000000000000000000.000000", true, -1e20},
               {"1e5", true, 1e5},
               {"inf", true, HUGE_VAL},
               {"1.", true, 1.0},
               {".5", true, 0.5},
               {"1e999", false, 0},
               {"", false, 0},
               {"-", false, 0},
               {"1..2", false, 0},
               {"1.2.3", false, 0},
               {"+1", false, 0},
               {"1,5", false, 0},
               {"x", false, 0}};
  for (const auto& c : cases) {
    double v = 7;
    EXPECT_EQ(readnumber(c.f, &v), c.ok) << c.f;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.f;
      EXPECT_EQ(std::signbit(v), std::signbit(c.v)) << c.f;
    }
    agree<double>(c.f);
  }
}

// Random strings of the bytes a number is made of, and random figures
// printed as --collect prints them, read both ways.
TEST(numbers, agree_with_from_chars) {
  std::mt19937_64 rng(34);
  const std::string alphabet = "0123456789.-e+ x";
  for (int n = 0; n < 200000; ++n) {
    std::string f;
    for (std::size_t len = rng() % 18; len > 0; --len) f += alphabet[rng() % alphabet.size()];
    agree<int32_t>(f);
    agree<double>(f);
  }
  std::uniform_real_distribution<double> u(-30, 30);
  for (int n = 0; n < 200000; ++n) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", static_cast<int>(rng() % 12), std::pow(10.0, u(rng)) * (rng() % 2 ? 1 : -1));
    agree<double>(b);
  }
}

// readplain, on a field followed by a tab: where it stops at the tab, it
// has read the value that readnumber reads of the field; the figures as
// --collect prints them (fifteen digits at most) it reads whole.
TEST(numbers, plain_form_at_a_pointer) {
  std::mt19937_64 rng(35);
  const std::string alphabet = "0123456789.-e+ x";
  std::uniform_real_distribution<double> u(-8, 8);
  for (int n = 0; n < 400000; ++n) {
    std::string f;
    if (n % 2 == 0) {
      for (std::size_t len = rng() % 18; len > 0; --len) f += alphabet[rng() % alphabet.size()];
    } else {
      char b[64];
      std::snprintf(b, sizeof b, "%.*f", static_cast<int>(rng() % 8), std::pow(10.0, u(rng)) * (rng() % 2 ? 1 : -1));
      f = b;
    }
    const std::string text = f + "\t";
    double at = 0, whole = 0;
    const char* const stop = readplain(text.data(), text.data() + text.size(), &at);
    std::size_t digits = 0;
    for (char c : f) digits += c >= '0' && c <= '9';
    if (n % 2 == 1 && digits <= 15) {
      EXPECT_EQ(stop, text.data() + f.size()) << '"' << f << '"';
    }
    if (stop == text.data() + f.size()) {
      ASSERT_TRUE(readnumber(f, &whole)) << '"' << f << '"';
      EXPECT_EQ(std::bit_cast<uint64_t>(at), std::bit_cast<uint64_t>(whole)) << '"' << f << '"';
    }
  }
}

}  // namespace
}  // namespace sibexpand::mls
