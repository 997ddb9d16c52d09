#include "rewrite/modes.h"

#include <string>

#include "pedigree/readpedin.h"
#include "rewrite/fillwriter.h"
#include "rewrite/guarded.h"
#include "rewrite/recode.h"

namespace sibexpand {
namespace {

// filllinks, or with pre fillprelink.
int fillmode(filesystem& fs, outstream& out, int markers, std::string* message, bool pre) {
  return guarded(message, [&] {
    pedinput peds;
    fillwriter writer;
    if (!readpedin(fs, markers, peds, writer, message, pre)) return 2;
    putheld(writer.text(), out);
    out.flush();
    return 0;
  });
}

}  // namespace

int recodealleles(filesystem& fs, outstream& out, int markers, bool fill, bool pre, int maxalleles,
                  std::string* table, std::string* message) {
  return guarded(message, [&] {
    // One reading, for pedin.dat may be a pipe: the text of --fill-links
    // is held, its alleles raw, and written renumbered once the numbers in
    // use are known.
    pedinput peds;
    recodescan scan;
    fillwriter writer(fill || pre, true);
    bothwatch both(scan, writer);
    if (!readpedin(fs, markers, peds, both, message, pre)) return 2;
    const int nmark = peds.nmark;
    const recoding map(scan.use(), nmark);
    // The table is worded before a byte is written: memory that runs out
    // then leaves standard output untouched, not whole beside a failure.
    std::string said = recodetable(map, nmark, maxalleles);
    writerawrecoded(writer.text(), nmark, map, out);
    out.flush();
    *table = std::move(said);
    return 0;
  });
}

int filllinks(filesystem& fs, outstream& out, int markers, std::string* message) {
  return fillmode(fs, out, markers, message, false);
}

int fillprelink(filesystem& fs, outstream& out, int markers, std::string* message) {
  return fillmode(fs, out, markers, message, true);
}

}  // namespace sibexpand
