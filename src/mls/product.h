// The fit of the product model, z_ij proportional to z0_ij alpha_i beta_j:
// the two genes act each on its own. Its LOD is not concave in (alpha,
// beta), so a fit reaches the highest point near its start: several
// starts are tried and the best end kept (fitall).
#pragma once

#include <array>

#include "mls/models.h"

namespace sibexpand::mls {

struct productpoint {
  std::array<double, 3> alpha{}, beta{};  // each summing to 1
  double f = 0;                           // sum_p w_p ln(pair's likelihood ratio)
};

// z of the point: z0_ij alpha_i beta_j, scaled to sum 1.
classtable productz(const productpoint& p, const classtable& z0);

// Climbs from `start` by Newton steps on the faces of the two simplices
// (the Hessian shifted where it is not negative on the face), coordinates
// dropped where a step reaches 0 and taken in where the gradient asks,
// until no coordinate's slope exceeds tol.
productpoint climbproduct(const evidence& e, const classtable& z0, productpoint start,
                          double tol = 1e-6);

}  // namespace sibexpand::mls
