// The marker summary and the locus order dialogue.
#pragma once

#include <cstdint>

#include "locus/locusmap.h"
#include "pedigree/pedtable.h"
#include "run/stream/textstream.h"

namespace sibexpand {

// Tells on `output` how the loci are numbered (markers 1 to nmark, the two
// susceptibility genes nmark+1 and nmark+2) and how many alleles each
// marker has (its markall entry).
void listmarkers(int8_t nmark, const markalltable& markall, outstream& output);

// Prompts on `output` for the locus order and reads nmark+2 integers from
// `input` into entries 1 to nmark+2 of order, as typed and unchecked; then
// writes a line end on `output`. What follows the last number on its line
// stays unread, for the first recombination fraction read. A watch, if
// given, is told of the order read.
void readorder(int8_t nmark, instream& input, outstream& output, ordertable& order,
               answerwatch* watch = nullptr);

}  // namespace sibexpand
