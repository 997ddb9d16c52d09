// sibexpand --collect DIR: gathers the likelihoods that the linkage
// program wrote to each run's outfile.dat into one table,
// DIR/likelihoods.tsv, with the columns of copies.tsv before them.
#pragma once

#include <string>

#include "handover/folders.h"
#include "run/stream/files.h"

namespace sibexpand::handover {

// Reads DIR/runs.tsv, DIR/copies.tsv and every run's outfile.dat, and
// writes DIR/likelihoods.tsv: the columns of copies.tsv, evaluation,
// ln_like and log10_like, one row per copy and evaluation, the values as
// printed. Returns 0 when it wrote the table and every ln-likelihood is
// finite and above the program's mark of an impossible copy (-1e20); 1
// when it wrote it and *message names the copies that are not; 2, writing
// nothing, where a run's outfile.dat is missing or incomplete (*message
// names each and ends with the runs to redo, in the forms of make and of
// sbatch --array) or DIR is not a finished split, or the table cannot be
// written (what was written of it is then removed).
int collect(filesystem& fs, folders& dirs, const std::string& dir, std::string* message,
            std::string* summary = nullptr);

}  // namespace sibexpand::handover
