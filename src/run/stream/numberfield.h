// A field of a text file, cut from its line, read as one number: the
// readers of the files that the tool and the linkage programs write take
// their fields so, a field that holds anything more than the number
// being no number.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

namespace sibexpand {

// True where f is wholly a number of T as std::from_chars reads it (and
// in range), its value in *v; false, *v unspecified, otherwise.
template <class T>
bool wholenumber(std::string_view f, T* v) {
  const auto [end, err] = std::from_chars(f.data(), f.data() + f.size(), *v);
  return !f.empty() && err == std::errc() && end == f.data() + f.size();
}

// As wholenumber<int32_t>, with a '+' before the digits taken too.
inline bool wholeinteger(std::string_view f, int32_t* v) {
  if (f.empty()) return false;
  const char* b = f.data() + (f[0] == '+');
  const auto [end, err] = std::from_chars(b, f.data() + f.size(), *v);
  return err == std::errc() && end == f.data() + f.size();
}

}  // namespace sibexpand
