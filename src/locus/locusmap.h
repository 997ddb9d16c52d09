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

enum class sex { male, female };

// Told what the locus dialogue reads, as it reads it: for checks that
// watch the answers go by. Nothing it does changes what the dialogue does.
class answerwatch {
 public:
  virtual ~answerwatch() = default;
  // Entries 1 to nloci of `order` have been read, the first at firstline
  // of the answers and the last at lastline; numberafter says a number was
  // the next field after the last on its line (the first fraction read).
  virtual void order(const ordertable& order, int nloci, long firstline, long lastline,
                     bool numberafter) = 0;
  // The fraction of interval i of the dialogue for `who` has been read at
  // `line`; numberafter says a number stood after it on that line, which
  // is discarded.
  virtual void fraction(sex who, int i, double value, long line, bool numberafter) = 0;
};

}  // namespace sibexpand
