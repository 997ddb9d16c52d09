// The run state: the six streams and the parts of the run that the phases
// share, each owned by its room. The driver owns one for the whole run; a
// test builds one over in-memory files and runs a single phase on it.
#pragma once

#include <cstdint>
#include <memory>

#include "check/checker.h"
#include "check/report.h"
#include "expand/initgeno.h"
#include "locus/locusmap.h"
#include "pedigree/pedtable.h"
#include "run/stream/textstream.h"

namespace sibexpand {

struct runstate : textlayer {
  using textlayer::textlayer;

  pedinput peds;     // filled by readpedigrees, read-only afterwards
  genotable geno{};  // filled by initgeno
  int32_t pn = 0;    // expanded pedigrees written, counted by expandpairs
  locusmap loci;     // the order typed and the recombination fractions

  // The checks of the answers and pedin.dat, and the warnings they write;
  // none for a run with --quiet.
  std::unique_ptr<warnings> warn;
  std::unique_ptr<checker> checks;

  // A complete run that drew a warning exits with status 3 (--strict).
  bool strict = false;

  // Checks the run, with its warnings written to err (none: counted
  // only); terminal and typed as for warnings; maxalleles as for checker.
  void warnto(std::unique_ptr<sink> err, bool terminal = false, bool typed = false,
              int maxalleles = defaultmaxalleles) {
    warn = std::make_unique<warnings>(std::move(err), output, terminal, typed);
    checks = std::make_unique<checker>(*warn, "pedin.dat", input.label, maxalleles);
    checks->foresee = false;
  }
};

}  // namespace sibexpand
