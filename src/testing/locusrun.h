// For the tests of the locus phases: the streams in memory and the parts
// of the run that those phases read and fill.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "locus/locusmap.h"
#include "pedigree/pedtable.h"
#include "testing/memstreams.h"

namespace sibexpand {

struct locusrun : memphase {
  using memphase::memphase;
  int8_t nmark = 0;
  markalltable markall{};
  locusmap loci;

  // Sets the order to `typed` and nmark to match it.
  void setorder(std::initializer_list<int32_t> typed) {
    int k = 1;
    for (int32_t l : typed) loci.order[k++] = l;
    nmark = static_cast<int8_t>(typed.size() - 2);
  }
};

}  // namespace sibexpand
