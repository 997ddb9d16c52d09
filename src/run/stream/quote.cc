/*
 * Both public functions share one escaping loop, which differs between them only in whether a
 * double quote gets a backslash.
 */
#include "run/stream/quote.h"

namespace sibexpand {
namespace {

std::string escape(std::string_view text, std::size_t most, bool quotes) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string q;
  for (const char ch : text.substr(0, most)) {
    // As unsigned, a byte such as 0xe9 compares above 0x7e and its shift gives index 14, never a
    // negative one.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\' || (quotes && c == '"')) {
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
  return q;
}

}  // namespace

std::string quoted(std::string_view text, std::size_t most) { return "\"" + escape(text, most, true) + "\""; }

std::string escaped(std::string_view text, std::size_t most) { return escape(text, most, false); }

}  // namespace sibexpand
