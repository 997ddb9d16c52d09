// The run state: the six streams and every table the phases share. The
// driver owns one for the whole run; a test builds one over in-memory
// files and runs a single phase on it.
#pragma once

#include <array>
#include <cstdint>

#include "pedigree/pedtable.h"
#include "run/textstream.h"

namespace sibexpand {

struct runstate : textlayer {
  using textlayer::textlayer;

  // Pedigree input: filled by readpedigrees, read-only afterwards.
  pedtable data;
  int32_t ped = 0;
  int32_t oldped = 0;
  std::array<int32_t, maxcol + 1> tmp{};    // entries 1 to 2*nmark+10
  std::array<long, maxcol + 1> tmpline{};   // the line each entry of tmp was read in
  int8_t nmark = 0;
  std::array<int8_t, 8> markall{};          // entries 1 to nmark

  // Sib-pair expansion.
  std::array<std::array<int32_t, 5>, 17> geno{};  // rows 1 to 16, entries 1 to 4
  int32_t pn = 0;

  // Locus description.
  std::array<int32_t, 10> order{};          // entries 1 to nmark+2
  std::array<double, maxmark + 2> male{};   // entries 1 to nmark+1
  std::array<double, maxmark + 2> female{};
};

}  // namespace sibexpand
