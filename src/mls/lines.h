// The fields and lines of the text files that --mls reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "run/stream/textstream.h"

namespace sibexpand::mls {

// The tab-separated fields of a line into f (the first `most` of them);
// returns how many there are.
std::size_t cut(std::string_view line, std::string_view* f, std::size_t most);

// The next line of s in *line, without its line end; false at the end.
// Valid until the stream reads again. A line of more than 64 KiB ends the
// run: it is not a table that --collect writes.
bool nextline(instream& s, std::string_view* line);

}  // namespace sibexpand::mls
