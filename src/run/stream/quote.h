// How a message shows text it did not write: a line of an input file or
// of a linkage program's output can hold anything, and the terminal that
// shows the message must see none of its control bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sibexpand {

// `text` in double quotes, `"` and `\` preceded by `\`, every byte outside
// printable ASCII as `\xHH` (lower-case hex: ESC is `\x1b`); of a text
// longer than `most` bytes its first `most` bytes and "..." inside the
// closing quote. quoted("a\x1b[2J") is "\"a\\x1b[2J\"".
std::string quoted(std::string_view text, std::size_t most = 40);

// The same without the quotes, for text that a message shows as its own
// words (a linkage program's last line): `\` as `\\`, every byte outside
// printable ASCII as `\xHH`, cut after `most` bytes with "...".
std::string escaped(std::string_view text, std::size_t most = 40);

}  // namespace sibexpand
