// The command line read into what it asks for, every mode's options by
// the one table of options.h.
#pragma once

#include <string>

#include "check/alleles.h"
#include "cli/options.h"
#include "handover/split.h"
#include "mls/analysis.h"

namespace sibexpand::cli {

struct command {
  mode m = mode::run;
  part owner = study;  // the part whose usage a bad argument shows
  int markers = -1;    // --markers, for --check, --fill-links, --recode-alleles and --report (-1: work it out)
  bool strict = false;  // --strict, for a run
  bool tsv = false;     // --tsv, for --check
  bool pre = false;     // --pre, for --fill-links (alone or with --recode-alleles)
  bool fill = false;    // --fill-links with --recode-alleles
  bool renumber = false;  // --renumber, alone (mode::renumber) or with --fill-links or --recode-alleles
  int maxalleles = defaultmaxalleles;  // --max-alleles, for a run, --check, --recode-alleles and --report
  std::string file;     // the FILE of --report, the DIR of --split, --collect and --mls
  handover::limits lim;  // of --split
  mls::weighting weights = mls::weighting::all;  // of --mls
};

// Reads the arguments after the program's name into *c. False, with *why
// saying what is wrong and c->owner the part whose usage goes with it.
bool parse(int argc, char** argv, command* c, std::string* why);

}  // namespace sibexpand::cli
