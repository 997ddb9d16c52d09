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

}  // namespace sibexpand
