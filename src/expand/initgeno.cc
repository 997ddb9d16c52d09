#include "expand/initgeno.h"

namespace sibexpand {

void initgeno(genotable& geno) {
  for (int k = 1; k <= 16; ++k) {
    const int bits = k - 1;
    const int a = bits >> 3 & 1, b = bits >> 2 & 1, c = bits >> 1 & 1, d = bits & 1;
    geno[k] = {0, 2 - b, 4 - a, 2 - d, 4 - c};
  }
}

}  // namespace sibexpand
