// sibexpand --mls DIR: the two-gene maximum LOD scores of a study from the
// likelihoods that --collect gathered into DIR/likelihoods.tsv.
#pragma once

#include <string>

#include "mls/weights.h"
#include "run/stream/files.h"
#include "run/stream/textstream.h"

namespace sibexpand::mls {

// Reads DIR/runs.tsv, every run's datafile.dat (one map), the first run's
// outfile.dat (its thetas), DIR/pairs.tsv and DIR/likelihoods.tsv; fits
// the models to the pairs of full sibs of founder parents and writes
// DIR/mls-pairs.tsv and then DIR/mls.tsv, each published whole (under a
// temporary name renamed over it), and the table a person reads to `out`.
// Returns 0; 1 where pairs were left out because every copy is impossible
// (*message names each, "sibexpand: ..." a line; the files are written
// without them); 2, writing nothing, where the files are missing or not
// those of a finished split and collect, the map cannot be taken, or a
// write fails (*message says where: "sibexpand: FILE:LINE: ...").
// With `plain`, every row of likelihoods.tsv is cut and checked field by
// field, as the rows the short way does not take are, and the runs' maps
// are compared with the first before the tables are read, rather than on
// a thread beside them (fs is then opened from two threads at once, never
// while it is written): the same outcome.
int analyse(filesystem& fs, const std::string& dir, weighting w, outstream& out,
            std::string* message, bool plain = false);

}  // namespace sibexpand::mls
