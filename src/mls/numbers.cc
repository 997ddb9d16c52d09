/*
 * Reads short integers and plain decimals directly, falling back on wholenumber for fields whose
 * length or form the short path cannot settle.
 */
#include "mls/numbers.h"

namespace sibexpand::mls {

bool readnumber(std::string_view f, int32_t* v) {
  const bool minus = !f.empty() && f[0] == '-';
  const std::size_t from = minus ? 1 : 0;
  // Nine digits reach at most 999999999, within int32_t, so the loop needs no overflow check.
  if (f.size() <= from || f.size() - from > 9) return wholenumber(f, v);
  int32_t n = 0;
  for (std::size_t i = from; i < f.size(); ++i) {
    const unsigned d = static_cast<unsigned char>(f[i]) - unsigned{'0'};
    if (d > 9) return false;
    n = 10 * n + static_cast<int32_t>(d);
  }
  *v = minus ? -n : n;
  return true;
}

bool readnumber(std::string_view f, double* v) {
  const char* const end = f.data() + f.size();
  const char* const stop = readplain(f.data(), end, v);
  return (stop != nullptr && stop == end) || wholenumber(f, v);
}

}  // namespace sibexpand::mls
