// The map of the loci as the user types it: the locus order and the male
// and female recombination fraction of each interval between neighbours.
#pragma once

#include <array>
#include <cstdint>

#include "pedigree/pedtable.h"

namespace sibexpand {

// Locus numbers in map order, entries 1 to nmark+2, kept as typed.
using ordertable = std::array<int32_t, maxmark + 3>;
// Fractions of intervals 1 to nmark+1.
using fractiontable = std::array<double, maxmark + 2>;

struct locusmap {
  ordertable order{};
  fractiontable male{};
  fractiontable female{};
};

}  // namespace sibexpand
