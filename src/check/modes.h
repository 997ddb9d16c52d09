// The two modes that look at pedin.dat without a run: `sibexpand --check`
// reports what the checks find, `sibexpand --fill-links` writes the file
// again with its pedigree links filled in. Both read pedin.dat in the
// working directory of fs, ask nothing and create no file.
#pragma once

#include <string>

#include "check/alleles.h"
#include "pedigree/readpedigrees.h"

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
// The summary line of each marker says how many of its allele numbers
// are used, and one line follows where some are not.
int checkstudy(filesystem& fs, outstream& out, int markers, std::string* message);
// checkstudy with maxalleles, the alleles per locus that the linkage
// programs hold, for the Alleles findings (checkstudy: 25).
int checkstudylimited(filesystem& fs, outstream& out, int markers, int maxalleles, std::string* message);

// `sibexpand --check --tsv`: as checkstudy, but the findings alone, as
// tab-separated values under a header row (see listing).
int checktsv(filesystem& fs, outstream& out, int markers, std::string* message);
// checktsv with maxalleles, as checkstudylimited.
int checktsvlimited(filesystem& fs, outstream& out, int markers, int maxalleles, std::string* message);

// Writes on `out` every record of pedin.dat on a line of its own: its
// integers one blank apart, columns 5 to 7 computed from columns 2 to 4,
// and the text that followed its last column, if any. Refuses, writing
// nothing, with 1 and *message: a parent column naming nobody of the
// pedigree, an individual number of 0 or less or repeated in a pedigree,
// a person named both as a father and as a mother, and whatever ends a
// run while it reads pedin.dat. 2 where the markers cannot be worked out.
int filllinks(filesystem& fs, outstream& out, int markers, std::string* message);

// Writes on `out` every record of pedin.dat as filllinks writes it, each
// marker's allele numbers renumbered 1, 2, ... in ascending order of the
// numbers the file uses (0 stays 0), and columns 5 to 7 as read unless
// `fill`, which fills them as filllinks does; pre: pedin.dat is in the
// pre-link layout, read and filled as fillprelink does. On 0, *table
// holds the lines for standard error: "marker 1: 3=1 7=2 99=3" for each
// marker, then a warning for each marker that uses more distinct alleles
// than maxalleles. Refuses as filllinks does, and also an allele below 0,
// with 1 and *message, writing nothing; 2 where the markers cannot be
// worked out. Reads pedin.dat once.
int recodealleles(filesystem& fs, outstream& out, int markers, bool fill, bool pre, int maxalleles,
                  std::string* table, std::string* message);

// `sibexpand --fill-links --pre`: as filllinks, for a pedin.dat in the
// pre-link layout, each record its columns 1 to 4, the sex, the affection
// status and the alleles (2*nmark+6 integers, worked out from the first
// line as an even count of 6 to 16); the records written have columns 5
// to 7 filled as filllinks fills them, 0 in column 9 and the rest in
// place.
int fillprelink(filesystem& fs, outstream& out, int markers, std::string* message);

// Reads pedin.dat to its end for `watch`, opened once, with `markers`
// markers a record, or as many as its first line tells if markers is -1;
// pre: in the pre-link layout. False, with *message, where that cannot be
// worked out; a fault of the file ends it as it ends a run, and so does
// an allocation that fails, at the line being read.
bool readpedin(filesystem& fs, int markers, pedinput& peds, pedwatch& watch, std::string* message,
               bool pre = false);

}  // namespace sibexpand
