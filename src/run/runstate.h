// The run state: the six streams and the parts of the run that the phases
// share, each owned by its room. The driver owns one for the whole run; a
// test builds one over in-memory files and runs a single phase on it.
#pragma once

#include <cstdint>

#include "expand/initgeno.h"
#include "locus/locusmap.h"
#include "pedigree/pedtable.h"
#include "run/textstream.h"

namespace sibexpand {

struct runstate : textlayer {
  using textlayer::textlayer;

  pedinput peds;     // filled by readpedigrees, read-only afterwards
  genotable geno{};  // filled by initgeno
  int32_t pn = 0;    // expanded pedigrees written, counted by expandpairs
  locusmap loci;     // the order typed and the recombination fractions
};

}  // namespace sibexpand
