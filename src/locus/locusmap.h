// The map of the loci as the user types it: the locus order and the male
// and female recombination fraction of each interval between neighbours.
#pragma once

#include <array>
#include <cstdint>

#include "pedigree/pedtable.h"
#include "run/stream/textstream.h"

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
  // Entries 1 to nloci of `order` have been read from `input`, the first
  // at line `first`; input stands right after the last. The watch may pass
  // over blanks there, which the next read passes over too, and no more.
  virtual void order(const ordertable& order, int nloci, long first, instream& input) = 0;
  // The fraction of interval i of the dialogue for `who` has been read
  // from `input`, which stands right after it; the rest of that line is
  // discarded next. The watch may read on in the line, but not its line
  // end.
  virtual void fraction(sex who, int i, double value, instream& input) = 0;
};

}  // namespace sibexpand
