#include "mls/simplex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "mls/bracket.h"
#include "mls/lnsum.h"

namespace sibexpand::mls {
namespace {

constexpr double minusinf = -std::numeric_limits<double>::infinity();

// s[p] = a_p . u for every pair; false where one of weight above 0 is not
// above 0 (f is not finite there).
bool sums(const double* a, std::size_t n, const double* w, std::size_t pairs, const point& u,
          double* s) {
  bool ok = true;
  for (std::size_t p = 0; p < pairs; ++p) {
    const double* row = a + p * n;
    double v = 0;
    for (std::size_t k = 0; k < n; ++k) v += u[k] * row[k];
    s[p] = v;
    ok = ok && (v > 0 || w[p] == 0);
  }
  return ok;
}

// The pairs' sums s[p] = a_p . u, and the gradient and Hessian of f at u,
// in one pass; false where a pair of weight above 0 has a sum not above 0
// (g and h are then of no use).
template <std::size_t N>
bool derivatives(const double* a, const double* w, std::size_t pairs, const point& u, double* s,
                 point* g, std::array<point, most>* h) {
  double gg[N] = {}, hh[N][N] = {};
  bool ok = true;
  std::size_t p = 0;
#ifndef SIBEXPAND_PLAIN
  // Two pairs at a time, one in each half of a vector register: the sums
  // of each half come together at the end, in another order than the
  // plain loop's (which takes the last pair of an odd number).
  using two = double __attribute__((vector_size(16)));
  two gv[N] = {}, hv[N * (N + 1) / 2] = {};
  for (; p + 1 < pairs; p += 2) {
    const double* row0 = a + p * N;
    const double* row1 = row0 + N;
    two r[N];
    two sp = {0, 0};
    for (std::size_t k = 0; k < N; ++k) {
      r[k] = two{row0[k], row1[k]};
      sp += u[k] * r[k];
    }
    s[p] = sp[0];
    s[p + 1] = sp[1];
    const two wt = {w[p], w[p + 1]};
    two v = wt / sp, v2 = v / sp;
    for (int k = 0; k < 2; ++k) {
      if (wt[k] == 0)
        v[k] = v2[k] = 0;  // whatever its sum
      else
        ok = ok && sp[k] > 0;
    }
    for (std::size_t k = 0, n = 0; k < N; ++k) {
      gv[k] += v * r[k];
      const two rk = v2 * r[k];
      for (std::size_t l = k; l < N; ++l) hv[n++] -= rk * r[l];
    }
  }
  for (std::size_t k = 0, n = 0; k < N; ++k) {
    gg[k] = gv[k][0] + gv[k][1];
    for (std::size_t l = k; l < N; ++l, ++n) hh[k][l] = hv[n][0] + hv[n][1];
  }
#endif
  for (; p < pairs; ++p) {
    const double* row = a + p * N;
    double sp = 0;
    for (std::size_t k = 0; k < N; ++k) sp += u[k] * row[k];
    s[p] = sp;
    if (w[p] == 0) continue;
    ok = ok && sp > 0;
    const double v = w[p] / sp, v2 = v / sp;
    double r[N];
    for (std::size_t k = 0; k < N; ++k) {
      r[k] = row[k];
      gg[k] += v * r[k];
    }
    for (std::size_t k = 0; k < N; ++k) {
      const double rk = v2 * r[k];
      for (std::size_t l = k; l < N; ++l) hh[k][l] -= rk * r[l];
    }
  }
  g->fill(0);
  for (auto& x : *h) x.fill(0);
  for (std::size_t k = 0; k < N; ++k) {
    (*g)[k] = gg[k];
    for (std::size_t l = k; l < N; ++l) (*h)[k][l] = (*h)[l][k] = hh[k][l];
  }
  return ok;
}

// Solves m y = b in place (m of size d) by elimination with partial
// pivoting; false where m is singular.
template <std::size_t D>
bool solve(std::array<std::array<double, D>, D>& m, std::array<double, D>& b, std::size_t d) {
  for (std::size_t c = 0; c < d; ++c) {
    std::size_t piv = c;
    for (std::size_t r = c + 1; r < d; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[piv][c])) piv = r;
    if (!(std::fabs(m[piv][c]) > 0)) return false;
    std::swap(m[piv], m[c]);
    std::swap(b[piv], b[c]);
    for (std::size_t r = c + 1; r < d; ++r) {
      const double q = m[r][c] / m[c][c];
      if (q == 0) continue;
      for (std::size_t k = c; k < d; ++k) m[r][k] -= q * m[c][k];
      b[r] -= q * b[c];
    }
  }
  for (std::size_t c = d; c-- > 0;) {
    double s = b[c];
    for (std::size_t k = c + 1; k < d; ++k) s -= m[c][k] * b[k];
    b[c] = s / m[c][c];
  }
  return true;
}

// Where along u + t d, t in (0, tmax], the concave phi(t) = f(u + t d)
// is highest, or near enough: tmax where phi still rises there, else the
// root of phi' by Newton steps from 0 kept inside its bracket (halving it
// where a step leaves it). phi'(t) = sum_p w_p ds_p / (s_p + t ds_p), ds_p = a_p .
// d, and phi'' likewise; no logarithm is taken. The pass that finds ds
// also takes phi' and phi'' at 0 and phi' at tmax, which most searches
// need.
double linemax(const double* a, std::size_t n, const double* w, std::size_t pairs, const double* s,
               const point& d, double tmax, double slope0, double* ds) {
  // The step where the first pair's likelihood would vanish bounds the
  // search: phi' is finite below it.
  double edge = tmax;
  double at0 = 0, curve0 = 0, atmax = 0;
  std::size_t p = 0;
#ifndef SIBEXPAND_PLAIN
  // Two pairs at a time, as the derivatives are taken.
  using two = double __attribute__((vector_size(16)));
  two a0 = {0, 0}, c0 = {0, 0}, am = {0, 0};
  for (; p + 1 < pairs; p += 2) {
    const double* row0 = a + p * n;
    const double* row1 = row0 + n;
    two v = {0, 0};
    for (std::size_t k = 0; k < n; ++k) v += d[k] * two{row0[k], row1[k]};
    ds[p] = v[0];
    ds[p + 1] = v[1];
    const two sv = {s[p], s[p + 1]}, wv = {w[p], w[p + 1]};
    two r0 = v / (sv + 0 * v), rmax = v / (sv + tmax * v);
    for (int k = 0; k < 2; ++k) {
      if (wv[k] == 0 || v[k] == 0) {
        r0[k] = rmax[k] = 0;
        continue;
      }
      if (v[k] < 0) edge = std::min(edge, sv[k] / -v[k]);
    }
    a0 += wv * r0;
    c0 -= wv * r0 * r0;
    am += wv * rmax;
  }
  at0 = a0[0] + a0[1];
  curve0 = c0[0] + c0[1];
  atmax = am[0] + am[1];
#endif
  for (; p < pairs; ++p) {
    const double* row = a + p * n;
    double v = 0;
    for (std::size_t k = 0; k < n; ++k) v += d[k] * row[k];
    ds[p] = v;
    if (w[p] == 0 || v == 0) continue;
    if (v < 0) edge = std::min(edge, s[p] / -v);
    const double r0 = v / (s[p] + 0 * v), rmax = v / (s[p] + tmax * v);
    at0 += w[p] * r0;
    curve0 -= w[p] * r0 * r0;
    atmax += w[p] * rmax;
  }
  const auto slope = [&](double t, double* curve) {
    double d1 = 0, d2 = 0;
    std::size_t q = 0;
#ifndef SIBEXPAND_PLAIN
    two v1 = {0, 0}, v2 = {0, 0};
    for (; q + 1 < pairs; q += 2) {
      const two dv = {ds[q], ds[q + 1]}, wv = {w[q], w[q + 1]};
      two r = dv / (two{s[q], s[q + 1]} + t * dv);
      for (int k = 0; k < 2; ++k)
        if (wv[k] == 0 || dv[k] == 0) r[k] = 0;
      v1 += wv * r;
      v2 -= wv * r * r;
    }
    d1 = v1[0] + v1[1];
    d2 = v2[0] + v2[1];
#endif
    for (; q < pairs; ++q) {
      if (w[q] == 0 || ds[q] == 0) continue;
      const double r = ds[q] / (s[q] + t * ds[q]);
      d1 += w[q] * r;
      d2 -= w[q] * r * r;
    }
    *curve = d2;
    return d1;
  };
  double c;
  const double hi = edge < tmax ? edge * (1 - 1e-9) : tmax, shi = edge < tmax ? slope(hi, &c) : atmax;
  if (shi >= 0 || !(hi > 0)) return hi;
  return bracketroot(slope, hi, at0, curve0, slope0, slope0, tmax);
}

}  // namespace

double logsum(const double* a, std::size_t n, const double* w, std::size_t pairs, const point& u) {
  lnsum f;
  for (std::size_t p = 0; p < pairs; ++p) {
    if (w[p] == 0) continue;
    const double* row = a + p * n;
    double s = 0;
    for (std::size_t k = 0; k < n; ++k) s += u[k] * row[k];
    if (!(s > 0)) return minusinf;
    f.add(w[p], s);
  }
  return f.value();
}

simplexresult maxsimplex(const double* a, std::size_t n, const double* w, std::size_t pairs,
                         const std::array<bool, most>& free, point start, double tol) {
  std::size_t nfree = 0;
  double weight = 0;
  for (std::size_t k = 0; k < n; ++k) nfree += free[k];
  for (std::size_t p = 0; p < pairs; ++p) weight += w[p];
  // The gap is a difference of sums over the pairs, each known to the
  // rounding of its terms.
  tol = std::max(tol, 1e-13 * weight);
  const auto normal = [&](point& u) {
    double t = 0;
    for (std::size_t k = 0; k < most; ++k) {
      if (k >= n || !free[k] || !(u[k] > 0)) u[k] = 0;
      t += u[k];
    }
    for (double& v : u) v = t > 0 ? v / t : 0;
    return t > 0;
  };
  point centre{};
  for (std::size_t k = 0; k < n; ++k) centre[k] = free[k] ? 1.0 / static_cast<double>(nfree) : 0;
  point u = start;
  if (!normal(u)) u = centre;
  // Written before they are read, in every pass: not cleared first.
  const std::unique_ptr<double[]> s(new double[pairs]), ds(new double[pairs]);
  // A start where some pair's likelihood vanishes is moved towards the
  // centre, where none does unless the pair has nothing on any free
  // coordinate.
  for (int k = 0; k < 60 && !sums(a, n, w, pairs, u, s.get()); ++k)
    for (std::size_t i = 0; i < n; ++i) u[i] = 0.5 * (u[i] + centre[i]);

  simplexresult r;
  point g;
  std::array<point, most> h;
  for (int iter = 0;; ++iter) {
    bool ok = true;
    switch (n) {
      case 3: ok = derivatives<3>(a, w, pairs, u, s.get(), &g, &h); break;
      case 9: ok = derivatives<9>(a, w, pairs, u, s.get(), &g, &h); break;
      default: {
        if (!sums(a, n, w, pairs, u, s.get())) {
          ok = false;
          break;
        }
        // Other sizes are not used by the models; held to the general
        // form for completeness.
        g.fill(0);
        for (auto& x : h) x.fill(0);
        for (std::size_t p = 0; p < pairs; ++p) {
          if (w[p] == 0) continue;
          const double* row = a + p * n;
          const double v = w[p] / s[p], v2 = v / s[p];
          for (std::size_t k = 0; k < n; ++k) {
            g[k] += v * row[k];
            for (std::size_t l = 0; l < n; ++l) h[k][l] -= v2 * row[k] * row[l];
          }
        }
      }
    }
    if (!ok) {
      r.u = u;
      r.f = minusinf;
      r.gap = std::numeric_limits<double>::infinity();
      return r;
    }
    double mu = 0, best = minusinf, bestface = minusinf;
    std::size_t enter = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (!free[k]) continue;
      mu += g[k] * u[k];
      if (g[k] > best) best = g[k], enter = k;
      if (u[k] > 0 && g[k] > bestface) bestface = g[k];
    }
    r.u = u;
    r.gap = best - mu;
    if (r.gap <= tol || iter >= 200) {
      r.f = logsum(a, n, w, pairs, u);
      return r;
    }

    point d{};
    bool newton = false;
    // On the face of the coordinates above 0, while it is not yet at its
    // own maximum: the Newton step of the quadratic model with sum d = 0,
    // from its conditions [H 1; 1' 0] [d; nu] = [-g; 0].
    if (bestface - mu > 0.1 * r.gap) {
      std::array<std::size_t, most> on{};
      std::size_t m = 0;
      double scale = 0;
      for (std::size_t k = 0; k < n; ++k)
        if (free[k] && u[k] > 0) {
          on[m++] = k;
          scale = std::max(scale, std::fabs(h[k][k]));
        }
      if (m > 1) {
        std::array<std::array<double, most + 1>, most + 1> kkt{};
        std::array<double, most + 1> b{};
        for (std::size_t i = 0; i < m; ++i) {
          for (std::size_t j = 0; j < m; ++j) kkt[i][j] = h[on[i]][on[j]];
          // Held a little below singular, where the data do not tell
          // some direction of the face.
          kkt[i][i] -= 1e-12 * scale + 1e-300;
          kkt[i][m] = kkt[m][i] = 1;
          b[i] = -g[on[i]];
        }
        if (solve(kkt, b, m + 1)) {
          for (std::size_t i = 0; i < m; ++i) d[on[i]] = b[i];
          newton = true;
        }
      }
    }
    if (!newton) {
      // A step of conditional gradient towards the vertex whose gradient
      // is highest: it takes in a coordinate that the conditions ask for.
      for (std::size_t k = 0; k < n; ++k) d[k] = (k == enter ? 1.0 : 0.0) - u[k];
    }
    double slope = 0, tmax = 1;
    std::size_t block = most;
    for (std::size_t k = 0; k < n; ++k) {
      slope += g[k] * d[k];
      if (d[k] < 0 && u[k] / -d[k] < tmax) tmax = u[k] / -d[k], block = k;
    }
    if (!(slope > 0) || !std::isfinite(slope)) {
      if (!newton) {
        r.f = logsum(a, n, w, pairs, u);
        return r;
      }
      for (std::size_t k = 0; k < n; ++k) d[k] = (k == enter ? 1.0 : 0.0) - u[k];
      slope = 0, tmax = 1, block = most;
      for (std::size_t k = 0; k < n; ++k) {
        slope += g[k] * d[k];
        if (d[k] < 0 && u[k] / -d[k] < tmax) tmax = u[k] / -d[k], block = k;
      }
    }
    const double t = linemax(a, n, w, pairs, s.get(), d, tmax, slope, ds.get());
    if (!(t > 0)) {
      r.f = logsum(a, n, w, pairs, u);
      return r;
    }
    for (std::size_t k = 0; k < n; ++k) u[k] = std::max(0.0, u[k] + t * d[k]);
    if (t == tmax && block < most) u[block] = 0;
    normal(u);
  }
}

}  // namespace sibexpand::mls
