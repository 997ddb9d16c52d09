// The sib-pair pedigree writer: sixteen expanded pedigrees in pedfile.dat
// for every pair of affected non-founders of every pedigree.
#pragma once

#include <cstdint>

#include "expand/initgeno.h"
#include "expand/pedformat.h"
#include "pedigree/pedtable.h"
#include "run/stream/textstream.h"

namespace sibexpand {

// For each pedigree of `peds` in table order prints "Processing pedigree
// number ..." on `output`, then for each pair (n1 < n2) of its affid
// entries and each configuration k from 1 to 16 writes one expanded
// pedigree to `newpedfile`: every member line under the new number pn,
// with the dummy genotype sets of the five tests, the second sib's from
// row k of geno. Sets pn to 0 first and leaves it at 16 times the number
// of pairs.
void expandpairs(const pedinput& peds, const genotable& geno, outstream& output,
                 outstream& newpedfile, int32_t& pn);

}  // namespace sibexpand
