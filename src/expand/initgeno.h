// The sharing configuration table geno: in copy k of a sib pair the second
// sib carries row k at the two dummy loci.
#pragma once

#include <array>
#include <cstdint>

namespace sibexpand {

// Rows 1 to 16, entries 1 to 4: the second sib's two alleles at the first
// dummy locus, then at the second.
using genotable = std::array<std::array<int32_t, 5>, 17>;

// Fills rows 1 to 16 of geno. Writing k-1 as the bits a b c d
// (k-1 = 8a + 4b + 2c + d), row k is (2-b, 4-a, 2-d, 4-c): at each dummy
// locus the second sib takes the first sib's allele (1 from the sex-1
// founder side, 3 from the sex-2 side) or the other one (2, 4).
void initgeno(genotable& geno);

}  // namespace sibexpand
