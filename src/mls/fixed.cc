/*
 * Formats through std::to_chars or, for whole millionths, by integer division, writing at the
 * caller's pointer without a closing zero byte.
 */
#include "mls/fixed.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace sibexpand::mls {

char* plainfixed(char* p, double v, int decimals) {
  const auto r = std::to_chars(p, p + fixedroom, v, std::chars_format::fixed, decimals);
  const std::size_t n = static_cast<std::size_t>(r.ptr - p);
  // Only zeros and a point after the minus: -0.00004 to 4 decimals gives -0.0000, shifted to
  // 0.0000.
  if (*p == '-' && std::string_view(p + 1, n - 1).find_first_not_of("0.") == std::string_view::npos) {
    std::memmove(p, p + 1, n - 1);
    return r.ptr - 1;
  }
  return r.ptr;
}

std::string fixed(double v, int decimals) {
  char b[fixedroom];
  return std::string(b, plainfixed(b, v, decimals));
}

char* putmillionths(char* p, long long n) {
  unsigned long long u = static_cast<unsigned long long>(n);
  if (n < 0) {
    *p++ = '-';
    // Negated unsigned, since the lowest long long has no positive counterpart.
    u = 0 - u;
  }
  p = std::to_chars(p, p + 20, u / 1000000).ptr;
  *p++ = '.';
  unsigned long long d = u % 1000000;
  // Filled from the right to keep leading zeros: 1204 gives 001204.
  for (int i = 6; i-- > 0; d /= 10) p[i] = static_cast<char>('0' + d % 10);
  return p + 6;
}

}  // namespace sibexpand::mls
