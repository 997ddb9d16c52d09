// `sibexpand --report FILE`: pedin.dat of the working directory read as
// `sibexpand --check` reads it, and its report page written to FILE.
#pragma once

#include <string>

#include "run/stream/files.h"

namespace sibexpand {

// Reads pedin.dat of fs (markers as for checkstudy), then writes the page
// to `file`, at the end of its link if it is one, published whole there
// (namedfile): a failure or a signal leaves the old file as it was.
// Returns --check's status: 0 for no finding, 1 for findings or a fault of
// the data that ended the reading (the page shows what was read and the
// failure; *message is the failure's line for standard error); 2, with
// *message and nothing made, for a file that is (or links to) a directory
// or one of the four files of a run, a pedin.dat that cannot be opened or
// read, markers that cannot be worked out, or a file that cannot be
// created or written. Nothing but the file at `file`'s end is created or
// changed.
// maxalleles: the alleles per locus that the linkage programs hold, for
// the Alleles findings.
int reportstudy(filesystem& fs, const std::string& file, int markers, int maxalleles, std::string* message);

}  // namespace sibexpand
