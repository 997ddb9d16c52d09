// The reading of pedin.dat for the modes that look at it without a run:
// the number of markers worked out from its first line where it is not
// given, then every record for a watch.
#pragma once

#include <string>

#include "pedigree/readpedigrees.h"
#include "run/stream/files.h"

namespace sibexpand {

// Reads pedin.dat to its end for `watch`, opened once, with `markers`
// markers a record, or as many as its first line tells if markers is -1;
// pre: in the pre-link layout. False, with *message, where that cannot be
// worked out; a fault of the file ends it as it ends a run, and so does
// an allocation that fails, at the line being read.
bool readpedin(filesystem& fs, int markers, pedinput& peds, pedwatch& watch, std::string* message,
               bool pre = false);

}  // namespace sibexpand
