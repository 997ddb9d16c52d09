// The two modes that look at pedin.dat without a run: `sibexpand --check`
// reports what the checks find, `sibexpand --fill-links` writes the file
// again with its pedigree links filled in. Both read pedin.dat in the
// working directory of fs, ask nothing and create no file.
#pragma once

#include <string>

#include "pedigree/readpedigrees.h"
#include "run/stream/files.h"
#include "run/stream/textstream.h"

namespace sibexpand {

// markers: the number of markers a record carries, or -1 to work it out
// from the first line of pedin.dat that is not blank, which must begin
// with an even number, 10 to 20, of integers.

// Prints on `out` every finding about pedin.dat, then a summary of what a
// run would hold and write. Returns 0 for no finding, 1 for findings or a
// fault of the data that would end a run, 2 where pedin.dat cannot be
// opened or read, the markers cannot be worked out, or the report cannot
// be written; *message is then the line for standard error.
int checkstudy(filesystem& fs, outstream& out, int markers, std::string* message);

// Writes on `out` every record of pedin.dat on a line of its own: its
// integers one blank apart, columns 5 to 7 computed from columns 2 to 4,
// and the text that followed its last column, if any. Refuses, writing
// nothing, with 1 and *message: a parent column naming nobody of the
// pedigree, an individual number of 0 or less or repeated in a pedigree,
// a person named both as a father and as a mother, and whatever ends a
// run while it reads pedin.dat. 2 where the markers cannot be worked out.
int filllinks(filesystem& fs, outstream& out, int markers, std::string* message);

// Reads pedin.dat to its end for `watch`, opened once, with `markers`
// markers a record, or as many as its first line tells if markers is -1.
// False, with *message, where that cannot be worked out; a fault of the
// file ends it as it ends a run, and so does an allocation that fails, at
// the line being read.
bool readpedin(filesystem& fs, int markers, pedinput& peds, pedwatch& watch, std::string* message);

}  // namespace sibexpand
