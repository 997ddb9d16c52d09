#include "mls/numbers.h"

namespace sibexpand::mls {

bool readnumber(std::string_view f, int32_t* v) {
  const bool minus = !f.empty() && f[0] == '-';
  const std::size_t from = minus ? 1 : 0;
  if (f.size() <= from || f.size() - from > 9) return plainnumber(f, v);
  int32_t n = 0;
  for (std::size_t i = from; i < f.size(); ++i) {
    const unsigned d = static_cast<unsigned char>(f[i]) - unsigned{'0'};
    if (d > 9) return false;
    n = 10 * n + static_cast<int32_t>(d);
  }
  *v = minus ? -n : n;
  return true;
}

const char* readplain(const char* p, const char* end, double* v) {
  static constexpr double tens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool minus = p < end && *p == '-';
  p += minus;
  int64_t n = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; p < end; ++p) {
    const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (d <= 9) {
      if (++digits > 15) return nullptr;
      n = 10 * n + static_cast<int64_t>(d);
      decimals += point;
    } else if (*p == '.' && !point && digits > 0) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0 || (point && decimals == 0)) return nullptr;
  const double x = static_cast<double>(n) / tens[decimals];
  *v = minus ? -x : x;
  return p;
}

bool readnumber(std::string_view f, double* v) {
  const char* const end = f.data() + f.size();
  const char* const stop = readplain(f.data(), end, v);
  return (stop != nullptr && stop == end) || plainnumber(f, v);
}

}  // namespace sibexpand::mls
