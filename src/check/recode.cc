/*
 * Notes the alleles in use as each record is read, refuses one that cannot be renumbered, and
 * later copies the pedigree text with the new numbers put in. writerecoded() works on text already
 * in memory and finds columns by counting separators, so the text has to part its columns by
 * exactly one blank and close each record with a line end.
 */
#include "check/recode.h"

#include <charconv>
#include <cstring>
#include <string>

namespace sibexpand {

void recodescan::record(const pedinput& peds, bool, instream& pedfile) {
  const int nmark = peds.nmark;
  const person& r = peds.tmp;
  use_.see(r, nmark);
  // Markers go in order and the first allele comes before the second, so the failure names the
  // earliest bad one, with the line that tmpline holds for that column. 0 passes; -1 does not.
  for (int m = 1; m <= nmark; ++m)
    for (int k = 1; k <= 2; ++k)
      if (r.allele(m, k) < 0)
        pedfile.fail(peds.tmpline[static_cast<std::size_t>(column::allele(m, k))],
                     "pedigree " + std::to_string(r.pedno()) + ", person " + std::to_string(r.id()) + ": allele " +
                         std::to_string(r.allele(m, k)) + " of marker " + std::to_string(m) +
                         " is below 0; the alleles cannot be renumbered");
}

void writerecoded(std::string_view text, int nmark, const recoding& map, outstream& out) {
  const int ncol = column::count(nmark);
  std::size_t at = 0;
  while (at < text.size()) {
    // Columns 1 to 10 as they stand, then the alleles, each number ended by
    // a blank or, for the last column of a record without text after it,
    // the line end.
    std::size_t p = at;
    for (int c = 1; c < column::allele(1, 1); ++c) p = text.find_first_of(" \n", p) + 1;
    out.put(text.data() + at, p - at);
    for (int c = column::allele(1, 1); c <= ncol; ++c) {
      const std::size_t end = text.find_first_of(" \n", p);
      int32_t a = 0;
      std::from_chars(text.data() + p, text.data() + end, a);
      char digits[16];
      // Two columns make a marker: with the alleles starting at column 11, columns 11 and 12 give
      // marker 1, and 13 and 14 give marker 2.
      const char* const last = std::to_chars(digits, digits + sizeof digits, map.map((c - column::allele(1, 1)) / 2 + 1, a)).ptr;
      out.put(digits, static_cast<std::size_t>(last - digits));
      out.put(text[end]);
      p = end + 1;
    }
    // The byte before p ended the last allele. If it was a blank, the text after the columns is
    // copied through its line end; if it was the line end, searching again would swallow the next
    // record unrecoded.
    if (text[p - 1] != '\n') {
      const std::size_t nl = text.find('\n', p);
      out.put(text.data() + p, nl + 1 - p);
      p = nl + 1;
    }
    at = p;
  }
}

}  // namespace sibexpand
