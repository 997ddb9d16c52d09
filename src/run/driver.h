// The run driver: the fixed sequence of the run.
#pragma once

#include <string>

#include "run/runstate.h"

namespace sibexpand {

// The run: opens pedin.dat, creates pedfile.dat and datafile.dat, runs
// each phase once in order, writes pedcount.dat and closes every file
// stream. Throws runfailure when the stream layer ends the run.
void program(runstate& rs);

// Runs program and turns a failure into its exit status: 0 for a complete
// run, after the warnings' closing line if it drew any (3 instead with
// rs.strict); 1 when the run ended early, with *message set to the line for
// standard error. On failure the console output written so far is flushed
// and the text written to the files is handed to them.
int execute(runstate& rs, std::string* message);

}  // namespace sibexpand
