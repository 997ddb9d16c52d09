// The numbers of a row of likelihoods.tsv, read as std::from_chars reads
// them, with a short path for the forms --collect writes: a million rows
// of eleven numbers each cost more in from_chars than in all else the
// reading does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "run/stream/numberfield.h"

namespace sibexpand::mls {

// As wholenumber<int32_t>; an optional '-' and at most nine digits are
// read here, anything else by from_chars.
bool readnumber(std::string_view f, int32_t* v);

// As wholenumber<double>; the plain form below is read here when it
// fills f, anything else by from_chars.
bool readnumber(std::string_view f, double* v);

// The plain form of a number at p, before end: an optional '-', then
// digits, fifteen at most, with an optional point followed by at least one
// more digit. Read as the whole number of digits over a power of ten, both
// exact in a double, so that the one division rounds as from_chars does.
// Returns the byte after it, *v its value (the value readnumber gives the
// same bytes as a field); nullptr, *v undefined, where no number of that
// form begins at p (none, more digits, or a point without one after it).
// The byte it stops at is the caller's to check. Inline, for the reader
// of likelihoods.tsv takes two a row.
inline const char* readplain(const char* p, const char* end, double* v) {
  static constexpr double tens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool minus = p < end && *p == '-';
  p += minus;
  // Unsigned, so that the digits beyond the fifteenth only wrap before
  // the number is refused.
  uint64_t n = 0;
  const char* const whole = p;
  for (unsigned d; p < end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) n = 10 * n + d;
  const std::ptrdiff_t digits = p - whole;
  if (digits == 0) return nullptr;
  std::ptrdiff_t decimals = 0;
  if (p < end && *p == '.') {
    const char* const point = ++p;
    for (unsigned d; p < end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) n = 10 * n + d;
    decimals = p - point;
    if (decimals == 0) return nullptr;
  }
  if (digits + decimals > 15) return nullptr;
  const double x = static_cast<double>(n) / tens[decimals];
  *v = minus ? -x : x;
  return p;
}

}  // namespace sibexpand::mls
