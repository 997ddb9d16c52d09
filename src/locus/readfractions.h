// The recombination fraction dialogue: one answer per map interval.
#pragma once

#include <cstdint>

#include "locus/locusmap.h"
#include "run/stream/textstream.h"

namespace sibexpand {

// Prompts on `output` "Enter <nmark+1> male (female) recombination
// fractions ...", then for each interval i shows the locus order with
// interval i joined by " = " and the others by " - ", reads one real from
// `input` into entry i of `table` and discards the rest of that input line.
// A watch, if given, is told of each answer.
void readfractions(int8_t nmark, const ordertable& order, instream& input, outstream& output,
                   sex who, fractiontable& table, answerwatch* watch = nullptr);

}  // namespace sibexpand
