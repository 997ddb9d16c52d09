/*
 * Tabulates pedformat::sharing by copy number; row 0 is left as the caller had it, entry 0 becomes
 * 0.
 */
#include "expand/initgeno.h"

#include "expand/pedformat.h"

namespace sibexpand {

void initgeno(genotable& geno) {
  static_assert(std::tuple_size_v<genotable> == pedformat::copies + 1);
  for (int k = 1; k <= pedformat::copies; ++k) {
    const pedformat::dummyset row = pedformat::sharing(k);
    geno[k] = {0, row.a1, row.a2, row.b1, row.b2};
  }
}

}  // namespace sibexpand
