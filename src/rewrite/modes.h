// The modes that write pedin.dat again to standard output: with its
// pedigree links filled in (`sibexpand --fill-links`, also from the
// pre-link layout), and with each marker's alleles renumbered
// (`sibexpand --recode-alleles`). Each reads pedin.dat in the working
// directory of fs, asks nothing and creates no file.
#pragma once

#include <string>

#include "run/stream/files.h"
#include "run/stream/textstream.h"

namespace sibexpand {

// markers: the number of markers a record carries, or -1 to work it out
// from the first line of pedin.dat (see readpedin).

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

}  // namespace sibexpand
