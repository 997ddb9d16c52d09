#include "page/html.h"

#include <cstdint>

namespace sibexpand {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence that `lead` begins (2 to 4) and the
// range its second byte must lie in, which rules out overlong forms,
// surrogates and code points above U+10FFFF at once; 0 where no sequence
// begins with that byte.
struct leadbyte {
  int length;
  uint8_t low, high;
};
leadbyte sequence(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

void htmltext(std::string* out, std::string_view bytes) {
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (c < 0x80) {
      switch (c) {
        case '&': *out += "&amp;"; break;
        case '<': *out += "&lt;"; break;
        case '>': *out += "&gt;"; break;
        case '"': *out += "&quot;"; break;
        case '\'': *out += "&#39;"; break;
        default:
          if ((c < 0x20 && c != '\t') || c == 0x7F)
            *out += replacement;
          else
            *out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const leadbyte s = sequence(c);
    // The bytes that continue the sequence as far as they are right: all
    // of it is copied, a part of it becomes one U+FFFD.
    std::size_t k = 1;
    if (s.length > 0 && i + 1 < n) {
      const auto second = static_cast<uint8_t>(bytes[i + 1]);
      if (second >= s.low && second <= s.high) {
        k = 2;
        while (k < static_cast<std::size_t>(s.length) && i + k < n &&
               (static_cast<uint8_t>(bytes[i + k]) & 0xC0) == 0x80)
          ++k;
      }
    }
    if (k == static_cast<std::size_t>(s.length))
      out->append(bytes.data() + i, k);
    else
      *out += replacement;
    i += k;
  }
}

}  // namespace sibexpand
