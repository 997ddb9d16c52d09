// The two modes that look at pedin.dat without a run: `sibexpand --check`
// reports what the checks find, `sibexpand --fill-links` writes the file
// again with its pedigree links filled in. Both read pedin.dat in the
// working directory of fs, ask nothing and create no file.
#pragma once

#include <string>

#include "run/stream/files.h"
#include "run/stream/textstream.h"

namespace sibexpand {

// markers: the number of markers a record carries, or -1 to work it out
// from the first line of pedin.dat that is not blank, which must begin
// with an even number, 10 to 20, of integers.

// Prints on `out` every finding about pedin.dat, then the findings summed
// up by kind, pedigree and marker and a summary of what a run would hold
// and write. Returns 0 for no finding, 1 for findings or a fault of the
// data that would end a run, 2 where pedin.dat cannot be opened or read,
// the markers cannot be worked out, or the report cannot be written;
// *message is then the line for standard error.
int checkstudy(filesystem& fs, outstream& out, int markers, std::string* message);

// `sibexpand --check --tsv`: as checkstudy, but the findings alone, as
// tab-separated values under a header row (see listing).
int checktsv(filesystem& fs, outstream& out, int markers, std::string* message);

// Writes on `out` every record of pedin.dat on a line of its own: its
// integers one blank apart, columns 5 to 7 computed from columns 2 to 4,
// and the text that followed its last column, if any. Refuses, writing
// nothing, with 1 and *message: a parent column naming nobody of the
// pedigree, an individual number of 0 or less or repeated in a pedigree,
// a person named both as a father and as a mother, and whatever ends a
// run while it reads pedin.dat. 2 where the markers cannot be worked out.
int filllinks(filesystem& fs, outstream& out, int markers, std::string* message);

// `sibexpand --fill-links --pre`: as filllinks, for a pedin.dat in the
// pre-link layout, each record its columns 1 to 4, the sex, the affection
// status and the alleles (2*nmark+6 integers, worked out from the first
// line as an even count of 6 to 16); the records written have columns 5
// to 7 filled as filllinks fills them, 0 in column 9 and the rest in
// place.
int fillprelink(filesystem& fs, outstream& out, int markers, std::string* message);

}  // namespace sibexpand
