// Maximising a weighted sum of logarithms of linear forms over a simplex,
// the problem that every model of the sharing classes comes down to:
//
//   f(u) = sum_p w_p ln(sum_k u_k a_pk),  u_k >= 0, sum_k u_k = 1,
//
// some coordinates held at 0. f is concave, so a point is its maximum
// within `gap` where the optimality conditions hold that far:
// f(max) - f(u) <= max_k g_k - g.u, g the gradient (the bound of the
// tangent plane, which lies above a concave function everywhere).
#pragma once

#include <array>
#include <cstddef>

namespace sibexpand::mls {

constexpr int most = 9;  // coordinates
using point = std::array<double, most>;

struct simplexresult {
  point u{};
  double f = 0;    // f(u)
  double gap = 0;  // max_k g_k - g.u over the coordinates not held at 0
};

// a: P rows of n entries; w: P weights >= 0; free[k]: coordinate k may be
// above 0; start: where the search begins (its held coordinates are set
// to 0; one with f not finite is mixed with the centre of the free ones).
// Newton steps on the face of the coordinates above 0, coordinates dropped
// where a step reaches 0 and taken in by a step of conditional gradient
// where the conditions ask, until the gap is below `tol` (in ln: 1e-6 is
// about 4e-7 of LOD).
simplexresult maxsimplex(const double* a, std::size_t n, const double* w, std::size_t pairs,
                         const std::array<bool, most>& free, point start, double tol = 1e-6);

// f(u), -inf where some pair of weight above 0 has sum_k u_k a_pk <= 0.
double logsum(const double* a, std::size_t n, const double* w, std::size_t pairs, const point& u);

}  // namespace sibexpand::mls
