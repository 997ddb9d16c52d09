// sibexpand --split DIR: cuts the pedfile.dat of a complete run into runs
// of whole pairs that the linkage programs hold, each in a folder of DIR
// with a copy of datafile.dat, and writes the tables that say which copy
// is which pair and configuration, a Makefile and a Slurm job script.
// Reads pedfile.dat, datafile.dat and pedcount.dat and changes none of
// them.
#pragma once

#include <string>

#include "handover/folders.h"
#include "locus/linkagerun.h"
#include "run/stream/files.h"

namespace sibexpand::handover {

// What one run of the linkage programs holds, and the runs one Slurm task
// does: not a limit of the programs, 0 for the default of runspertask().
struct limits : runlimits {
  long runspertask = 0;
};

// Makes DIR (or takes an empty one) and fills it:
//   run001/ ...   pedfile.dat (16 consecutive copies per pair, as many
//                 pairs as fit `lim`) and datafile.dat
//   copies.tsv    copy, run, pair, pedigree, first_sib, second_sib,
//                 configuration, ibd_gene1, ibd_gene2
//   pairs.tsv     pair, pedigree, first_sib, second_sib, father, mother
//                 (the first sib's), parents_founders: 1 where both sibs
//                 are children of that father and mother and both are
//                 founders carrying the founders' dummy genotypes
//                 (1 2 1 2 the father, 3 4 3 4 the mother), else 0
//   Makefile, slurm.sh
//   tasks/        empty: the Slurm tasks write their messages there
//   runs.tsv      run, first_copy, last_copy, pairs, pedigrees, persons,
//                 task (the Slurm task that does the run); written last,
//                 so that a DIR holding it is complete
// Returns 0, with *summary (where given) the lines of splittext() for
// standard output; /proc/meminfo is read for the memory available. Returns 1 with *message ("sibexpand: FILE:LINE: ...") where the
// files are not those of a complete run, a pair or a locus exceeds `lim`,
// DIR cannot be made, or a read or write fails (or a signal that
// catchstops() caught interrupts it); what it made of DIR is then removed,
// or where that fails the message says so, and DIR lacks runs.tsv.
int split(filesystem& fs, folders& dirs, const std::string& dir, const limits& lim,
          std::string* message, std::string* summary = nullptr);

}  // namespace sibexpand::handover
