#include "expand/fields.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/memfiles.h"

namespace sibexpand {
namespace {

// putfield's text and length, with the bytes after the field left out.
std::string fast(int32_t value, int width) {
  char buf[64];
  return std::string(buf, putfield(buf, value, width));
}

// What the stream layer writes for the same field after a digit.
std::string plain(int32_t value, int width) {
  std::string text;
  outstream s(memsink(&text), "out", 64);
  writetext(s, "9");
  writeintapart(s, value, width);
  s.flush();
  return text.substr(1);
}

TEST(putfield, agrees_with_writeintapart) {
  std::vector<int32_t> values = {INT32_MIN, INT32_MIN + 1, -1000000000, -100000, -1000,
                                 INT32_MAX, 1000000000, 99999, 10000};
  for (int32_t v = -1100; v <= 11000; ++v) values.push_back(v);
  for (const int width : {1, 2, 3, 4, 5, 6, 8}) {
    for (const int32_t v : values) ASSERT_EQ(fast(v, width), plain(v, width)) << v << " in " << width;
  }
}

// Every byte's number in the table's fields of 3 and 4 as writeintapart
// writes it after a digit.
TEST(putbyte, agrees_with_writeintapart) {
  for (int v = INT8_MIN; v <= INT8_MAX; ++v) {
    char buf[64];
    ASSERT_EQ(std::string(buf, putbyte3(buf, static_cast<int8_t>(v))), plain(v, 3)) << v;
    ASSERT_EQ(std::string(buf, putbyte4(buf, static_cast<int8_t>(v))), plain(v, 4)) << v;
  }
}

// Fields in a row, each after the digit that ends the one before: a
// number that fills its field, or more, stands apart by one blank.
TEST(putfield, fields_in_a_row_stand_apart) {
  // A field may write bytes past its end; the next field lies over them.
  char buf[64];
  char* at = buf;
  at = putfield(at, 7, 3);
  at = putfield(at, 12, 4);
  at = putfield(at, 999, 3);
  at = putfield(at, 1000, 3);
  at = putfield(at, -5, 3);
  at = putfield(at, -10, 3);
  at = putfield(at, 999, 4);
  at = putfield(at, 1000, 4);
  at = putfield(at, 0, 4);
  EXPECT_EQ(std::string(buf, at), "  7  12 999 1000 -5 -10 999 1000   0");
  at = buf;
  at = putbyte3(at, 7);
  at = putbyte4(at, 12);
  at = putbyte3(at, -128);
  at = putbyte3(at, 127);
  at = putbyte3(at, 99);
  at = putbyte3(at, -10);
  at = putbyte3(at, -9);
  at = putbyte4(at, -5);
  at = putbyte4(at, -99);
  at = putbyte4(at, -100);
  at = putbyte3(at, 0);
  EXPECT_EQ(std::string(buf, at), "  7  12 -128 127 99 -10 -9  -5 -99 -100  0");
}

}  // namespace
}  // namespace sibexpand
