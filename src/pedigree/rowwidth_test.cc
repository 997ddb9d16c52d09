#include "pedigree/rowwidth.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace sibexpand {
namespace {

using row = int32_t[rownumbers];

// The bytes a row takes in `width`, as the vectors and as the loops write them.
std::vector<unsigned char> fast(const row& v, int width) {
  std::vector<unsigned char> out(4 * rownumbers + 16, 0xee);
  keptrow::at(v).store(width, out.data());
  return out;
}
std::vector<unsigned char> plain(const row& v, int width) {
  std::vector<unsigned char> out(4 * rownumbers + 16, 0xee);
  plainstorerow(v, width, out.data());
  return out;
}

// Number c of a row written in `width`, read back.
int32_t readback(const std::vector<unsigned char>& bytes, int width, int c) {
  int8_t n8;
  int16_t n16;
  int32_t n32;
  const unsigned char* const at = bytes.data() + width * c;
  if (width == 1) return std::memcpy(&n8, at, 1), n8;
  if (width == 2) return std::memcpy(&n16, at, 2), n16;
  return std::memcpy(&n32, at, 4), n32;
}

// Both forms give the row the same width and the same bytes in every width
// it fits, bytes that read back as the row, and nothing past the row.
void agree(const row& v, const char* what) {
  SCOPED_TRACE(what);
  const int8_t width = plainrowwidth(v);
  ASSERT_EQ(keptrow::at(v).width(), width);
  for (const int w : {1, 2, 4}) {
    if (w < width) continue;
    const std::vector<unsigned char> f = fast(v, w), p = plain(v, w);
    ASSERT_EQ(f, p) << "in width " << w;
    for (int c = 0; c < rownumbers; ++c) ASSERT_EQ(readback(p, w, c), v[c]) << "number " << c;
    for (std::size_t i = static_cast<std::size_t>(w) * rownumbers; i < p.size(); ++i) ASSERT_EQ(p[i], 0xee);
  }
}

// Each number of the row, at each end of each width: the width is the
// fewest bytes that hold it.
TEST(rowwidth, every_number_at_the_edges) {
  const struct {
    int32_t value;
    int width;
  } cases[] = {
      {0, 1},          {1, 1},          {-1, 1},         {INT8_MIN, 1},        {INT8_MAX, 1},
      {INT8_MAX + 1, 2}, {INT8_MIN - 1, 2}, {INT16_MIN, 2},  {INT16_MAX, 2},       {255, 2},
      {INT16_MAX + 1, 4}, {INT16_MIN - 1, 4}, {65535, 4},    {INT32_MIN, 4},       {INT32_MAX, 4},
  };
  for (const auto& c : cases) {
    for (int at = 0; at < rownumbers; ++at) {
      row v{};
      for (int i = 0; i < rownumbers; ++i) v[i] = i % 3 - 1;
      v[at] = c.value;
      EXPECT_EQ(plainrowwidth(v), c.width) << c.value << " at " << at;
      agree(v, "edge");
    }
  }
}

// Rows of random numbers, most of them small as in a study, some at any
// size.
TEST(rowwidth, random_rows) {
  std::mt19937 gen(20261220);
  std::uniform_int_distribution<int32_t> small(-3, 130), mid(-40000, 40000), any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int> pick(0, 99);
  for (int n = 0; n < 20000; ++n) {
    row v;
    const int bigs = n % 4;  // how often a number is drawn wider
    for (int32_t& x : v) {
      const int p = pick(gen);
      x = p < 100 - 3 * bigs ? small(gen) : p < 100 - bigs ? mid(gen) : any(gen);
    }
    agree(v, "random");
  }
}

}  // namespace
}  // namespace sibexpand
