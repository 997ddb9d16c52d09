// The fixed-decimal numbers of the files and the table that --mls writes:
// as printf's "%.*f" writes them, but that a value which rounds to 0 from
// below has no minus (0.000000, never -0.000000). The LODs of every pair
// take six decimals; written by hand where that is safe, they cost a
// fraction of what std::to_chars costs.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>

namespace sibexpand::mls {

// The most bytes that plainfixed writes for up to 6 decimals: a minus, the
// 309 digits of the largest double, the point and the decimals.
inline constexpr std::size_t fixedroom = 320;

// Writes v with `decimals` decimals (0 to 6) at p, which has room for
// fixedroom bytes, through std::to_chars; returns the end. "inf", "-inf"
// and "nan" as to_chars writes them.
char* plainfixed(char* p, double v, int decimals);

// As plainfixed, into a string.
std::string fixed(double v, int decimals);

// Writes the whole number n of millionths as a number of 6 decimals at p
// (room for 22 bytes); returns the end. 0 is 0.000000.
char* putmillionths(char* p, long long n);

// As plainfixed(p, v, 6). Its digits are those of the whole number
// nearest to the exact v * 1e6; the product as a double, s, is that
// rounded. Rounding keeps order and every half below 2^52 is a double, so
// unless s is a half itself, s and the exact product lie on one side of
// every half, and the whole number nearest to s is the one. Halves (which
// printf takes to the even neighbour), values of 1e9 or more, inf and nan
// go to to_chars.
inline char* fixed6(char* p, double v) {
  const double s = v * 1e6;
  if (!(std::fabs(v) < 1e9) || s - std::floor(s) == 0.5) return plainfixed(p, v, 6);
  return putmillionths(p, std::llround(s));
}

}  // namespace sibexpand::mls
