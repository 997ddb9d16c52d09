// The two files with which --split hands its runs to the linkage
// programs: a Makefile with one target per run, and a Slurm job-array
// script with one task per run. Both run, in a run's folder, the
// preprocessor and then the linkage program, with standard input from
// /dev/null, and leave outfile.dat only where both succeeded.
//
// Neither file holds a byte of the user's input: no path (the runs are
// found relative to the Makefile's directory or to SLURM_SUBMIT_DIR), and
// no number but the ones --split computed.
#pragma once

#include <string>

namespace sibexpand::handover {

// The name of run n (from 1): "run001", ... "run999", "run1000".
std::string runname(long n);

// The Makefile for runs 1 to n: targets all (the default) and run001 ...,
// each of which makes its outfile.dat; UNKNOWN and LINKMAP name the
// programs.
std::string makefiletext(long runs);

// slurm.sh for runs 1 to n, asking `megabytes` of memory per task.
std::string slurmtext(long runs, long megabytes);

// The memory one run of the Debian build takes at this number of loci,
// with room to spare, in megabytes.
long megabytesforloci(int loci);

}  // namespace sibexpand::handover
