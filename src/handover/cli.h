// The command lines of the two modes that hand a finished run to the
// linkage programs and gather what they computed:
//   sibexpand --split DIR [--max-pedigrees N] [--max-persons N]
//                         [--max-alleles N] [--max-loci N] [--runs-per-task K]
//   sibexpand --collect DIR
#pragma once

namespace sibexpand::handover {

// True when an argument names one of these modes or their options (but
// --max-alleles, which a run, --check and --recode-alleles take too), so
// that the whole command line is theirs.
bool asked(int argc, char** argv);

// Parses the command line and runs the mode in the working directory.
// Returns the exit status: 2 for a bad argument (what is wrong and the
// usage of the two modes on standard error), else that of split() or
// collect(), whose summary goes to standard output (1 where it cannot be
// written, after a mode that ended 0). A --split that a signal stopped ends the process by that
// signal once it has cleaned up.
int handovermain(int argc, char** argv);

}  // namespace sibexpand::handover
