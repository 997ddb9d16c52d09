// What --split and --collect say on standard output once they are done:
// a few lines a person reads at the terminal, built from figures the mode
// gathered, so that a test can check them without the disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "locus/readmap.h"

namespace sibexpand::handover {

// A path as the shell takes it back: quoted where it holds anything but
// letters, digits and -_./+,:@%
std::string shellword(const std::string& s);

// MemAvailable of a /proc/meminfo text, in MB (10^6 bytes); -1 where the
// text does not give it.
long memavailable(std::string_view meminfo);

struct splitfacts {
  std::string dir;
  long runs = 0, pairs = 0, mostpairs = 0;  // mostpairs: the most in one run
  long pertask = 1, tasks = 1;
  int loci = 0;
  studymap map;       // empty where datafile.dat's map did not read
  std::string why;    // then why not, "LINE: what"
  long megabytes = 0; // what a run needs at map.loci
  long available = -1;  // MB of memory available here, or -1: not known
  long processors = 1;
};

// The summary of a finished split, lines ending in '\n':
//   5 runs in DIR: 40 pairs, 640 copies (at most 9 pairs a run)
//   the two genes (loci 3 and 4): male 0.20600, female 0.24400
//   gene 1 (locus 3) and marker 1: male 0.10000, female 0.12000
//   ... one line per neighbour of a gene that is a marker
//   a run at 4 loci needs about 100 MB; here 22345 MB are available and 15 processors: make -j 15
//   next: make -C DIR -j 15, or on a cluster: cd DIR && sbatch slurm.sh (2 tasks of up to 25 runs); then sibexpand --collect DIR
// Where the map did not read, one line says so (and why) in place of the
// fractions;
// where the memory available is not known, the -j is the processors'.
std::string splittext(const splitfacts& f);

// The line of a finished --collect:
//   likelihoods.tsv: 1280 rows, 40 pairs, 2 evaluations, 3 impossible copies
std::string collecttext(long rows, long pairs, long evaluations, long impossible);

}  // namespace sibexpand::handover
