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
// printed. The table is published whole (openwhole): a link at its name
// is replaced, and until the end the table of an earlier collect stays.
// Each outfile.dat is read and parsed once, as its rows are written; its
// stamp is taken before and looked at again at the end.
// Returns 0 when it wrote the table and every likelihood is finite and
// the ln-likelihood above the program's mark of an impossible copy
// (-1e20), with *summary (where given) the line of collecttext(); 1 when
// it wrote it and *message names the pairs of the copies that are not (the
// first ten); 2, changing nothing, where a run's outfile.dat is missing
// (*message says whether the run was not made, begun or failed, with the
// cause and family from diagnose()), incomplete, changed since it was
// read, or holds another count of evaluations than most runs do
// (*message names each, one line per cause, and ends with the runs to
// redo, in the forms of make and of sbatch --array by task) or DIR is not
// a finished split, or the table cannot be written.
// With `plain`, the rows are cut, read and written by the plain loops alone
// (the tests hold that the two agree).
int collect(filesystem& fs, folders& dirs, const std::string& dir, std::string* message,
            std::string* summary = nullptr, bool plain = false);

}  // namespace sibexpand::handover
