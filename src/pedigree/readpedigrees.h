// The pedigree file reader: asks for the number of markers, then reads
// pedin.dat in one pass into the pedigree table.
#pragma once

#include "pedigree/pedtable.h"
#include "run/textstream.h"

namespace sibexpand {

// Writes the number-of-markers prompt to `output`, reads nmark from
// `input` and discards the rest of that line, then reads `pedfile` to its
// end: consecutive records with the same column 1 form one pedigree, each
// pedigree begun prints "Reading in pedigree number " and its number.
// Fills every part of `peds`: nmark, markall, ped, oldped, tmp and data.
//
// Refuses, by ending the run with a message located in the input, a number
// of markers outside 0 to 5, a 10001st pedigree (before its progress line),
// a 21st record in a pedigree, an 11th affected non-founder in a pedigree,
// and an allele number above 127. The first record always begins a
// pedigree, whatever its column 1 holds. The file ending inside a record
// is reported at the record's first line with the count of integers it
// holds and the count due; blanks or empty lines after the last record, at
// the line where they begin.
void readpedigrees(instream& input, outstream& output, instream& pedfile, pedinput& peds);

}  // namespace sibexpand
