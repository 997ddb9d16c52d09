// The locus file writer: datafile.dat, which tells the linkage computation
// the loci of pedfile.dat, their allele frequencies and the map.
#pragma once

#include "run/runstate.h"

namespace sibexpand {

// Writes datafile.dat up to the line "2 0", runs the male and then the
// female recombination fraction dialogue, and writes the two fraction
// lines and the closing line. Reads nmark, markall and order.
void writedatafile(runstate& rs);

}  // namespace sibexpand
