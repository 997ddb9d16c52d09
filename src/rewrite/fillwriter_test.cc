#include "rewrite/fillwriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>

namespace sibexpand {
namespace {

std::string plain(int32_t v) {
  char b[16];
  return std::string(b, putnumber(b, v));
}

// What the fast form returns, in a buffer whose bytes past it hold
// something else before the call: only the bytes it returns count.
std::string fast(int32_t v) {
  char b[16];
  std::fill(std::begin(b), std::end(b), '#');
  return std::string(b, putnumberfast(b, v));
}

TEST(putnumber, every_width) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0 "},           {9, "9 "},           {10, "10 "},
      {99, "99 "},         {100, "100 "},       {-1, "-1 "},
      {-10, "-10 "},       {-99, "-99 "},       {127, "127 "},
      {1000000, "1000000 "}, {INT32_MAX, "2147483647 "}, {INT32_MIN, "-2147483648 "},
  };
  for (const auto& [v, want] : cases) {
    EXPECT_EQ(plain(v), want) << v;
    EXPECT_EQ(fast(v), want) << v;
  }
}

TEST(putnumber, fast_form_agrees) {
  for (int32_t v = -1100; v <= 1100; ++v) ASSERT_EQ(fast(v), plain(v)) << v;
  std::mt19937 random(26);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  for (int i = 0; i < 100000; ++i) {
    const int32_t v = any(random);
    ASSERT_EQ(fast(v), plain(v)) << v;
  }
}

}  // namespace
}  // namespace sibexpand
