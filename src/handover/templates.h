// The two files with which --split hands its runs to the linkage
// programs: a Makefile with one target per run, and a Slurm job-array
// script whose tasks each do a few consecutive runs. Both run, in a run's folder, the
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
// each of which makes its outfile.dat, or else `failed`, the program and
// its status; UNKNOWN and LINKMAP name the programs. It goes on past a
// run that fails and then exits non-zero.
std::string makefiletext(long runs);

// The most tasks a split asks of Slurm: a cluster's MaxArraySize is 1001
// by default.
constexpr long maxtasks = 1000;

// The tasks of runs 1 to n at `per` runs a task.
long tasksfor(long runs, long per);

// The runs a task does by default: a task of a minute or more pays the
// seconds that a scheduler spends to start it (a run takes well under a
// second at 4 loci, a few seconds at 5, about a minute at 6), and no
// split needs more than maxtasks tasks.
long runspertask(long runs, int loci);

// slurm.sh for runs 1 to n, `per` consecutive runs a task (task t does
// runs (t-1)*per+1 to t*per), asking `megabytes` of memory per task.
std::string slurmtext(long runs, long per, long megabytes);

// The memory one run of the Debian build takes at this number of loci,
// with at least half as much again to spare, in megabytes; beyond the
// loci measured, the figure of the largest (no overflow, whatever the
// number).
long megabytesforloci(int loci);

}  // namespace sibexpand::handover
