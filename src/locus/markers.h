// The marker summary and the locus order dialogue.
#pragma once

#include "run/runstate.h"

namespace sibexpand {

// Tells on `output` how the loci are numbered (markers 1 to nmark, the two
// susceptibility genes nmark+1 and nmark+2) and how many alleles each
// marker has (its markall entry).
void listmarkers(runstate& rs);

// Prompts for the locus order and reads nmark+2 integers from `input` into
// order, as typed and unchecked; then writes a line end on `output`. What
// follows the last number on its line stays unread, for the first
// recombination fraction read.
void readorder(runstate& rs);

}  // namespace sibexpand
