#include "run/stream/quote.h"

namespace sibexpand {

std::string quoted(std::string_view text, std::size_t most) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string q = "\"";
  const std::string_view shown = text.substr(0, most);
  for (const char ch : shown) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      q += '\\';
      q += ch;
    } else if (c < 0x20 || c > 0x7e) {
      q += "\\x";
      q += hex[c >> 4];
      q += hex[c & 15];
    } else {
      q += ch;
    }
  }
  if (text.size() > most) q += "...";
  return q + "\"";
}

}  // namespace sibexpand
