/*
 * Hands out lines and their fields as views into the bytes the stream has buffered, copying none
 * of them.
 */
#include "mls/lines.h"

#include <cstring>

namespace sibexpand::mls {

// One pass over the bytes: the fields are short, and a search per field
// costs more than they do.
std::size_t cut(std::string_view line, std::string_view* f, std::size_t most) {
  std::size_t n = 0, from = 0;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '\t') {
      if (n < most) f[n] = line.substr(from, i - from);
      // Counted beyond `most` too, so that a row too long shows: "a\tb\tc" with most 2 fills two
      // fields and returns 3.
      ++n;
      from = i + 1;
    }
  if (n < most) f[n] = line.substr(from);
  return n + 1;
}

bool nextline(instream& s, std::string_view* line) {
  constexpr std::size_t longest = 1 << 16;
  for (std::size_t seen = 0;;) {
    const std::string_view w = s.buffered();
    if (const void* nl = std::memchr(w.data() + seen, '\n', w.size() - seen)) {
      *line = w.substr(0, static_cast<std::size_t>(static_cast<const char*>(nl) - w.data()));
      s.advance(line->size() + 1, 1);
      return true;
    }
    if (w.size() >= longest)
      s.fail(s.line, "a line of more than " + std::to_string(longest) +
                         " bytes: not the table that --collect writes");
    // No line end lies in these bytes, so the next search starts after them, once peekat has had
    // one byte more buffered.
    seen = w.size();
    if (s.peekat(w.size()) < 0) {
      const std::string_view rest = s.buffered();
      if (rest.empty()) return false;
      *line = rest;
      s.advance(rest.size(), 0);
      return true;
    }
  }
}

}  // namespace sibexpand::mls
