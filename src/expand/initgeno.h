// The sharing configuration table geno: in copy k of a sib pair the second
// sib carries row k at the two dummy loci.
#pragma once

#include <array>
#include <cstdint>

namespace sibexpand {

// Rows 1 to 16, entries 1 to 4: the second sib's two alleles at the first
// dummy locus, then at the second.
using genotable = std::array<std::array<int32_t, 5>, 17>;

// Fills rows 1 to 16 of geno, row k with pedformat::sharing(k).
void initgeno(genotable& geno);

}  // namespace sibexpand
