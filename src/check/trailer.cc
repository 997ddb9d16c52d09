#include "check/trailer.h"

namespace sibexpand {

bool integerfollows_slow(instream& pedfile, std::string* shown) {
  skipspaces(pedfile);
  integertoken token;
  // The token in the pieces that the buffer holds; only what is shown is
  // kept, so that a long one costs no memory.
  for (;;) {
    const std::string_view w = pedfile.buffered();
    if (w.empty()) {
      if (pedfile.peek() < 0) break;
      continue;
    }
    std::size_t n = 0;
    while (n < w.size() && !isblankbyte(w[n])) ++n;
    const std::string_view piece = w.substr(0, n);
    if (token.length() < 30) *shown += piece.substr(0, 30 - token.length());
    token.add(piece);
    pedfile.advance(n, 0);
    if (n < w.size()) break;
  }
  if (token.length() > 30) *shown += "...";
  return token.integer();
}

}  // namespace sibexpand
