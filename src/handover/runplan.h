// The tables of a split, as --split writes them and --collect and --mls
// read them: the head row of each, said here alone, and the plan of the
// runs that runs.tsv holds, written by one writer and read by one reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/stream/files.h"

namespace sibexpand::handover {

// The head rows, without their line ends. runs.tsv's has the column task
// after these where the split grouped its runs into Slurm tasks, as it
// now always does.
inline constexpr std::string_view runshead = "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons";
inline constexpr std::string_view copieshead =
    "copy\trun\tpair\tpedigree\tfirst_sib\tsecond_sib\tconfiguration\tibd_gene1\tibd_gene2";
inline constexpr std::string_view pairshead =
    "pair\tpedigree\tfirst_sib\tsecond_sib\tfather\tmother\tparents_founders";
// likelihoods.tsv: the columns of copies.tsv, then these.
inline constexpr std::string_view likelihoodcolumns = "evaluation\tln_like\tlog10_like";

// One run of the linkage programs in the plan of a split.
struct plannedrun {
  std::string name;            // run003, its folder
  long number = 0;             // 3
  int32_t first = 0, last = 0;  // its first and last copies
  long pairs = 0, pedigrees = 0, persons = 0;
  long task = 0;               // the Slurm task that does it
};

using runplan = std::vector<plannedrun>;

// The text of runs.tsv: the head with the column task, a row a run.
std::string runstable(const runplan& plan);

// Reads runs.tsv, with or without the column task (without it, each run
// is a task of its own): the runs numbered 1, 2, ... with their copies
// following one another from copy 1. Throws runfailure ("sibexpand:
// NAME:LINE: ...") where it is not such a table, holds no run, or more
// than a split of a study within the tool's limits makes.
runplan readruns(filesystem& fs, const std::string& name);

}  // namespace sibexpand::handover
