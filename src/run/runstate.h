// The run state: the six streams and the parts of the run that the phases
// share, each owned by its room. The driver owns one for the whole run; a
// test builds one over in-memory files and runs a single phase on it.
#pragma once

#include <cstdint>
#include <memory>

#include "expand/initgeno.h"
#include "locus/locusmap.h"
#include "pedigree/pedtable.h"
#include "run/runchecks.h"
#include "run/stream/textstream.h"

namespace sibexpand {

struct runstate : textlayer {
  using textlayer::textlayer;

  pedinput peds;     // filled by readpedigrees, read-only afterwards
  genotable geno{};  // filled by initgeno
  int32_t pn = 0;    // expanded pedigrees written, counted by expandpairs
  locusmap loci;     // the order typed and the recombination fractions

  // The checks of the answers and pedin.dat, and the warnings they write;
  // none for a run with --quiet (unless --strict has them counted).
  std::unique_ptr<runchecks> checks;

  // A complete run that drew a warning exits with status 3 (--strict).
  bool strict = false;
};

}  // namespace sibexpand
