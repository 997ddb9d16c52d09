// The checks that look at one pedigree at a time: its individual numbers,
// parents, sexes, links (columns 5 to 7), genotypes and affected pairs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "check/finding.h"
#include "pedigree/record.h"

namespace sibexpand {

// Appends to *out the findings of the kinds individuals, parents, sexes,
// links, genotypes and pairs for one pedigree. recs are its records in
// file order, all with the same pedigree number, at most maxmem of them
// (later ones are not looked at); nmark is from 0 to maxmark (clamped to
// that). firstcopy is the number (in column 1 of pedfile.dat) of the
// first copy that the run
// writes for this pedigree's first pair: 16 * (pairs of all earlier
// pedigrees) + 1. The findings come sorted by line, stably: at one line in
// the order of the kinds. Where a number names a person, it is the first
// record of the pedigree with that individual number. A pedigree without
// findings costs no allocation.
void checkpedigree(std::span<const person> recs, int nmark, int64_t firstcopy,
                   std::vector<finding>* out);

// The copies of the pair of records s1 and s2 (indices into recs, s1 the
// first sib) that cannot be inherited, bit k-1 for copy k: at either dummy
// locus taken alone, no choice of one allele from each parent for every
// non-founder (column 3 not 0) gives the dummy genotypes that the run
// writes. A parent column that is 0 or names nobody leaves that parent
// unconstrained. 0 where s1 or s2 is out of range.
uint16_t impossiblecopies(std::span<const person> recs, int s1, int s2);

}  // namespace sibexpand
