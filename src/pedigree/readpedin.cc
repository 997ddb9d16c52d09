#include "pedigree/readpedin.h"

#include <new>
#include <optional>
#include <string>

namespace sibexpand {
namespace {

constexpr const char* pedinname = "pedin.dat";

bool isdigit(int c) { return c >= '0' && c <= '9'; }

// How many markers the first line of pedin.dat that is not blank tells,
// from `s` at the file's start: the integers it begins with are the
// columns of a record with that many markers (column::count, or with pre
// prelink::count). It is read as the reader reads a record (a number ends
// at the first byte that is not a digit, so "1-2" is 1 and -2, and "4\f"
// is 4 and then text), but only looked at in the stream's buffer: the
// reader then reads the same bytes. The blank lines before it are passed
// over. The look stops at the 21st integer, at anything that is not an
// integer, and at a number longer than 11 bytes, which no 32-bit number
// needs. Empty where the markers cannot be worked out, with *why the
// message.
std::optional<int> workoutmarkers(instream& s, bool pre, std::string* why) {
  skipblanks(s);
  const long line = s.line;
  constexpr std::size_t lookahead = 4096;  // well within the stream's buffer
  const auto at = [&s](std::size_t i) { return i < lookahead ? s.peekat(i) : -1; };
  std::size_t i = 0;
  int n = 0;
  for (; n <= maxcol; ++n) {
    while (at(i) == ' ' || at(i) == '\t' || at(i) == '\r') ++i;
    std::size_t j = i + (at(i) == '+' || at(i) == '-');
    if (!isdigit(at(j))) break;
    while (isdigit(at(j)) && j - i <= 11) ++j;
    if (j - i > 11) break;
    i = j;
  }
  const auto count = [pre](int nmark) { return pre ? prelink::count(nmark) : column::count(nmark); };
  for (int nmark = 0; nmark <= maxmark; ++nmark)
    if (n == count(nmark)) return nmark;
  std::string what;
  if (n == 0 && s.peekat(0) == 0xef && s.peekat(1) == 0xbb && s.peekat(2) == 0xbf)
    what = "the file begins with a byte-order mark; save it without the mark";
  else if (n == 0 && s.peek() >= 0 && !isdigit(s.peekat(s.peek() == '+' || s.peek() == '-')))
    what = "the first line is not a record, for it begins with " + quotedfield(s) +
           "; if it is a header line, remove it";
  else
    what = "the first line begins with " +
           (n > maxcol ? "more than " + std::to_string(maxcol) + " integers"
                       : std::to_string(n) + (n == 1 ? " integer" : " integers")) +
           ", not an even number from " + std::to_string(count(0)) + " to " + std::to_string(count(maxmark)) +
           "; give it with --markers N";
  *why = "sibexpand: pedin.dat:" + std::to_string(line) + ": cannot tell the number of markers: " + what;
  return std::nullopt;
}

}  // namespace

bool readpedin(filesystem& fs, int markers, pedinput& peds, pedwatch& watch,
               std::string* message, bool pre) {
  instream pedfile(&fs);
  openread(pedfile, pedinname);
  try {
    if (markers < 0) {
      std::optional<int> n = workoutmarkers(pedfile, pre, message);
      if (!n) return false;
      markers = *n;
    }
    peds.nmark = static_cast<int8_t>(markers);
    peds.prelink = pre;
    peds.data.keeppairs = false;
    readrecords(pedfile, nullptr, peds, &watch);
  } catch (const std::bad_alloc&) {
    pedfile.fail(pedfile.line, "cannot allocate memory", true);
  }
  return true;
}


}  // namespace sibexpand
