// For the tests of the reader and of the phases after it: the streams in
// memory and the pedigree input that the reader fills.
#pragma once

#include "pedigree/pedtable.h"
#include "pedigree/readpedigrees.h"
#include "testing/memstreams.h"

namespace sibexpand {

struct pedrun : memphase {
  using memphase::memphase;
  pedinput peds;

  // Reads pedin.dat, which holds `text`, with the number of markers from
  // the answers.
  void read(const std::string& text) {
    pedin(text);
    readpedigrees(io.input, io.output, io.pedfile, peds);
  }
};

}  // namespace sibexpand
