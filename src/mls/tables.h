// The tables of a finished split and collect that --mls reads: the pairs
// of DIR/pairs.tsv, and their likelihoods in DIR/likelihoods.tsv, a pair's
// 16 rows at a time, into the evidence the models are fitted to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mls/models.h"
#include "run/stream/files.h"

namespace sibexpand::mls {

struct pairrow {
  int32_t pedigree = 0, first = 0, second = 0;
  bool full = false;  // parents_founders
  bool kept = false;  // in the evidence, in the order of the pairs
};

// The rows of the table of pairs `name`, in order; ends the run
// (runfailure) at the first line that is not its head or the next pair
// with its seven columns.
std::vector<pairrow> readpairs(filesystem& fs, const std::string& name);

// What reading likelihoods.tsv made of its pairs.
struct tally {
  long seen = 0;       // pairs read
  long notfull = 0;    // left out: not two children of the same two founders
  long hopeless = 0;   // left out: every copy impossible under the map
  std::string leftout;  // a line "sibexpand: ...\n" for each hopeless pair
};

// Reads DIR/likelihoods.tsv, the table of the pairs of DIR/pairs.tsv, into
// e with weight 1 a pair: each pair of full sibs, in the order of pairs,
// marked kept, but those whose every copy is impossible under z0; the
// counts into *t. Ends the run (runfailure, "sibexpand: FILE:LINE: ...")
// at the first row that is not the one --collect writes there, or where
// the table ends otherwise than after the last pair. Nearly every row is
// what --collect writes: knownrow takes it where it stands in the stream's
// buffer, and every check of the others is made of each row with `plain`.
void readtable(filesystem& fs, const std::string& dir, std::vector<pairrow>& pairs,
               const classtable& z0, bool plain, evidence* e, tally* t);

}  // namespace sibexpand::mls
