// The fixed-width fields of pedfile.dat's member lines, written straight
// into a line being laid out. Nearly every field there is a number of one
// to three digits in a field of 3 or 4; those are copied from a table of
// their texts, where formatting them one by one took most of the time of
// a study of small families with one pair each. Every other number is
// written by formatint, the plain form, which the table agrees with.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "run/stream/textstream.h"

namespace sibexpand {

// The numbers 0 to 999, each right-justified in a field of 4, one after
// another, and one blank after the last so that every entry can be read
// as four bytes from its second on.
struct smallfields {
  static constexpr int count = 1000;
  std::array<char, 4 * count + 1> text{};

  constexpr smallfields() {
    for (auto& c : text) c = ' ';
    for (int v = 0; v < count; ++v) {
      int at = 4 * v + 3;
      int rest = v;
      do {
        text[static_cast<std::size_t>(at--)] = static_cast<char>('0' + rest % 10);
        rest /= 10;
      } while (rest > 0);
    }
  }
};
inline constexpr smallfields smallfield{};

// Writes value right-justified in a field of `width` at `at`, as formatint
// does: a longer number takes the room it needs. Returns the byte after
// it. `at` needs room for 20 bytes; of a field of 3, the byte after it may
// be written too, for the next field to lay over.
inline char* putfield(char* at, int32_t value, int width) {
  if ((width == 3 || width == 4) && static_cast<uint32_t>(value) < smallfields::count) {
    std::memcpy(at, smallfield.text.data() + 4 * value + (4 - width), 4);
    return at + width;
  }
  return at + formatint(at, value, width);
}

// The numbers of a byte, -128 to 127, each right-justified in a field of
// 3 and in a field of 4 as formatint writes them, for the pedigrees kept
// in a byte a number (nearly all): their lines are laid out from the
// bytes, a load and a store a field with no test, where widening each
// member's numbers and testing each one's size took twice the work.
struct bytefields {
  struct entry {
    std::array<char, 4> text;  // the field, and a blank after one of 3
    uint8_t size;              // of the field: the width, or 4 for -128 to -100 in 3
  };
  std::array<entry, 256> in3{}, in4{};

  constexpr bytefields() {
    for (int b = 0; b < 256; ++b) {
      const int v = b < 128 ? b : b - 256;
      fill(in3[static_cast<std::size_t>(b)], v, 3);
      fill(in4[static_cast<std::size_t>(b)], v, 4);
    }
  }

 private:
  static constexpr void fill(entry& e, int v, int width) {
    char digits[4]{};
    int n = 0;
    for (int rest = v < 0 ? -v : v; n == 0 || rest > 0; rest /= 10)
      digits[n++] = static_cast<char>('0' + rest % 10);
    if (v < 0) digits[n++] = '-';
    e.size = static_cast<uint8_t>(n > width ? n : width);
    for (auto& c : e.text) c = ' ';
    for (int i = 0; i < n; ++i) e.text[static_cast<std::size_t>(e.size - 1 - i)] = digits[i];
  }
};
inline constexpr bytefields bytefield{};

// Writes v in a field of 3 or 4 as putfield does, from the table; up to 4
// bytes at `at` are written.
inline char* putbyte3(char* at, int8_t v) {
  const bytefields::entry& e = bytefield.in3[static_cast<uint8_t>(v)];
  std::memcpy(at, e.text.data(), 4);
  return at + e.size;
}
inline char* putbyte4(char* at, int8_t v) {
  std::memcpy(at, bytefield.in4[static_cast<uint8_t>(v)].text.data(), 4);
  return at + 4;
}

}  // namespace sibexpand
