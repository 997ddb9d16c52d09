// The checks of a run and the warnings they write, as the run sees them.
#pragma once

#include <memory>

#include "check/alleles.h"
#include "run/runstate.h"

namespace sibexpand {

// Gives rs its checks, with their warnings written to err (none: counted
// only); `terminal`: standard output and error are one terminal; `typed`:
// the answers are typed there (see warnings); maxalleles as for checker.
void warnto(runstate& rs, std::unique_ptr<sink> err, bool terminal = false, bool typed = false,
            int maxalleles = defaultmaxalleles);

}  // namespace sibexpand
