#include "mls/simplex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

// Gradient and Hessian of f where the pairs' sums are s.
template <std::size_t N>
void derivatives(const double* a, const double* w, std::size_t pairs, const double* s, point* g,
                 std::array<point, most>* h) {
  double gg[N] = {}, hh[N][N] = {};
  for (std::size_t p = 0; p < pairs; ++p) {
    if (w[p] == 0) continue;
    const double* row = a + p * N;
    const double v = w[p] / s[p], v2 = v / s[p];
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
// d, and phi'' likewise; no logarithm is taken.
double linemax(const double* a, std::size_t n, const double* w, std::size_t pairs, const double* s,
               const point& d, double tmax, double slope0, std::vector<double>& ds) {
  for (std::size_t p = 0; p < pairs; ++p) {
    const double* row = a + p * n;
    double v = 0;
    for (std::size_t k = 0; k < n; ++k) v += d[k] * row[k];
    ds[p] = v;
  }
  // The step where the first pair's likelihood would vanish bounds the
  // search: phi' is finite below it.
  double edge = tmax;
  for (std::size_t p = 0; p < pairs; ++p)
    if (w[p] != 0 && ds[p] < 0) edge = std::min(edge, s[p] / -ds[p]);
  const auto slope = [&](double t, double* curve) {
    double d1 = 0, d2 = 0;
    for (std::size_t p = 0; p < pairs; ++p) {
      if (w[p] == 0 || ds[p] == 0) continue;
      const double r = ds[p] / (s[p] + t * ds[p]);
      d1 += w[p] * r;
      d2 -= w[p] * r * r;
    }
    *curve = d2;
    return d1;
  };
  double c;
  double hi = edge < tmax ? edge * (1 - 1e-9) : tmax, shi = slope(hi, &c);
  if (shi >= 0 || !(hi > 0)) return hi;
  double lo = 0, slo = slope0, t = 0, st = slope(0, &c), ct = c;
  for (int it = 0; it < 60; ++it) {
    double next = ct < 0 ? t - st / ct : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    t = next;
    st = slope(t, &ct);
    if (st >= 0) {
      lo = t, slo = st;
    } else {
      hi = t, shi = st;
    }
    // Close enough once a step up is found: what is left to gain is below
    // slo (hi - lo).
    if (lo > 0 && slo * (hi - lo) < 1e-2 * slope0 * tmax) break;
    if (hi - lo < 1e-16 * tmax) break;
  }
  return lo;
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
  std::vector<double> s(pairs), ds(pairs);
  // A start where some pair's likelihood vanishes is moved towards the
  // centre, where none does unless the pair has nothing on any free
  // coordinate.
  for (int k = 0; k < 60 && !sums(a, n, w, pairs, u, s.data()); ++k)
    for (std::size_t i = 0; i < n; ++i) u[i] = 0.5 * (u[i] + centre[i]);

  simplexresult r;
  point g;
  std::array<point, most> h;
  for (int iter = 0;; ++iter) {
    if (!sums(a, n, w, pairs, u, s.data())) {
      r.u = u;
      r.f = minusinf;
      r.gap = std::numeric_limits<double>::infinity();
      return r;
    }
    switch (n) {
      case 3: derivatives<3>(a, w, pairs, s.data(), &g, &h); break;
      case 9: derivatives<9>(a, w, pairs, s.data(), &g, &h); break;
      default: {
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
    const double t = linemax(a, n, w, pairs, s.data(), d, tmax, slope, ds);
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
