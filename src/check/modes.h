// The mode that looks at pedin.dat without a run: `sibexpand --check`
// reports what the checks find. It reads pedin.dat in the working
// directory of fs, asks nothing and creates no file.
#pragma once

#include <string>

#include "check/alleles.h"
#include "run/stream/files.h"
#include "run/stream/textstream.h"

namespace sibexpand {

// markers: the number of markers a record carries, or -1 to work it out
// from the first line of pedin.dat that is not blank, which must begin
// with an even number, 10 to 20, of integers (see readpedin).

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

}  // namespace sibexpand
