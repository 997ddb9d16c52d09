// The recombination fraction dialogue: one answer per map interval.
#pragma once

#include <array>

#include "run/runstate.h"

namespace sibexpand {

enum class sex { male, female };

// Prompts "Enter <nmark+1> male (female) recombination fractions ...",
// then for each interval i shows the locus order with interval i joined by
// " = " and the others by " - ", reads one real into entry i of `table`
// and discards the rest of that input line.
void readfractions(runstate& rs, sex who, std::array<double, maxmark + 2>& table);

}  // namespace sibexpand
