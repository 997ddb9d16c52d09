// The locus file writer: datafile.dat, which tells the linkage computation
// the loci of pedfile.dat, their allele frequencies and the map.
#pragma once

#include <cstdint>

#include "locus/locusmap.h"
#include "pedigree/pedtable.h"
#include "run/stream/textstream.h"

namespace sibexpand {

// Writes `datafile` up to the line "2 0" from nmark, markall and order,
// runs the male and then the female recombination fraction dialogue on
// `input` and `output`, which fills `male` and `female`, and writes the two
// fraction lines and the closing line. A watch, if given, is told of each
// answer.
void writedatafile(int8_t nmark, const markalltable& markall, const ordertable& order,
                   instream& input, outstream& output, outstream& datafile, fractiontable& male,
                   fractiontable& female, answerwatch* watch = nullptr);

}  // namespace sibexpand
