// What follows a record's last column on its line. A run drops it, so the
// checks warn of an integer there and `sibexpand --fill-links` refuses
// one; text there (`Ped: 5 Per: 3`) is kept. One rule tells the two apart
// for both: the first token after the last column is an integer when it
// is an optional sign and digits, ended by a blank or the line end;
// anything else (`0.5`, `7x`, `1e5`) makes the rest of the line text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "run/stream/textstream.h"

namespace sibexpand {

// The rule, over a token handed over in pieces of any size.
class integertoken {
 public:
  void add(std::string_view piece) {
    for (const char c : piece) {
      if (c >= '0' && c <= '9')
        digits_ = true;
      else if (length_ > 0 || (c != '+' && c != '-'))
        other_ = true;
      ++length_;
    }
  }
  bool integer() const { return digits_ && !other_; }
  std::size_t length() const { return length_; }

 private:
  std::size_t length_ = 0;
  bool digits_ = false, other_ = false;
};

// Passes over the blanks at the read position of `pedfile` (space, tab,
// CR; not the line end) and takes the token that follows on the line, if
// any; true when it is an integer. *shown gets the token as a finding
// quotes it: its first 30 bytes, and "..." where it is longer. Reads no
// further than the token's end.
bool integerfollows_slow(instream& pedfile, std::string* shown);
inline bool integerfollows(instream& pedfile, std::string* shown) {
  // Nearly always the line ends right there.
  const std::string_view w = pedfile.buffered();
  if (!w.empty() && (w[0] == '\n' || (w[0] == '\r' && w.size() > 1 && w[1] == '\n'))) return false;
  return integerfollows_slow(pedfile, shown);
}

}  // namespace sibexpand
