// The fixed-width fields of pedfile.dat's member lines, written straight
// into a line being laid out. Nearly every field there is a number of one
// to three digits in a field of 3 or 4; those are copied from a table of
// their texts, where formatting them one by one took most of the time of
// a study of small families with one pair each. Every other number is
// written by formatint; writeintapart is the plain form of them all, which
// the tables agree with.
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

// Writes value right-justified in a field of `width` at `at`, after the
// digit that ends the field before it, as writeintapart does there: a
// number that takes the whole width or more has a blank in front of it.
// Returns the byte after it. `at` needs room for 22 bytes; the byte after
// the field may be written too, for the next field to lay over.
inline char* putfield(char* at, int32_t value, int width) {
  if ((width == 3 || width == 4) && static_cast<uint32_t>(value) < smallfields::count) {
    // Of 0 to 999 only those of three digits fill a field of 3; their
    // entry in 4, blank and all, is the field.
    const int size = width + (width == 3 && value >= 100);
    std::memcpy(at, smallfield.text.data() + 4 * value + (4 - size), 4);
    return at + size;
  }
  const std::size_t n = formatint(at + 1, value, width);
  if (at[1] != ' ') {  // no blank of its own in front
    at[0] = ' ';
    return at + 1 + n;
  }
  std::memmove(at, at + 1, n);
  return at + n;
}

// The numbers of a byte, -128 to 127, each right-justified in a field of
// 3 and in a field of 4 as putfield writes them, for the pedigrees kept
// in a byte a number (nearly all): their lines are laid out from the
// bytes, a load and a store a field with no test, where widening each
// member's numbers and testing each one's size took twice the work.
struct bytefields {
  struct entry {
    std::array<char, 8> text;  // the field, then blanks
    uint8_t size;              // of the field: the width, or the number and a blank in front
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
    e.size = static_cast<uint8_t>(n >= width ? n + 1 : width);
    for (auto& c : e.text) c = ' ';
    for (int i = 0; i < n; ++i) e.text[static_cast<std::size_t>(e.size - 1 - i)] = digits[i];
  }
};
inline constexpr bytefields bytefield{};

// Writes v in a field of 3 or 4 as putfield does, from the table; up to 8
// bytes at `at` are written.
inline char* putbyte3(char* at, int8_t v) {
  const bytefields::entry& e = bytefield.in3[static_cast<uint8_t>(v)];
  std::memcpy(at, e.text.data(), 8);
  return at + e.size;
}
inline char* putbyte4(char* at, int8_t v) {
  const bytefields::entry& e = bytefield.in4[static_cast<uint8_t>(v)];
  std::memcpy(at, e.text.data(), 8);
  return at + e.size;
}

}  // namespace sibexpand
