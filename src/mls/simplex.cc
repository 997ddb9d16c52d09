#include "mls/simplex.h"

#include <cmath>
#include <limits>
#include <vector>

namespace sibexpand::mls {
namespace {

constexpr double minusinf = -std::numeric_limits<double>::infinity();

// Gradient and Hessian of f at u; false where f is not finite there.
bool derivatives(const double* a, std::size_t n, const double* w, std::size_t pairs, const point& u,
                 double* f, point* g, std::array<point, most>* h) {
  *f = 0;
  g->fill(0);
  for (auto& r : *h) r.fill(0);
  for (std::size_t p = 0; p < pairs; ++p) {
    if (w[p] == 0) continue;
    const double* row = a + p * n;
    double s = 0;
    for (std::size_t k = 0; k < n; ++k) s += u[k] * row[k];
    if (!(s > 0)) return false;
    *f += w[p] * std::log(s);
    const double v = w[p] / s, v2 = v / s;
    for (std::size_t k = 0; k < n; ++k) {
      if (row[k] == 0) continue;
      (*g)[k] += v * row[k];
      const double rk = v2 * row[k];
      for (std::size_t l = k; l < n; ++l) (*h)[k][l] -= rk * row[l];
    }
  }
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t l = 0; l < k; ++l) (*h)[k][l] = (*h)[l][k];
  return true;
}

// Solves m y = b in place (m of size d, d <= most + 1) by elimination with
// partial pivoting; false where m is singular.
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

// The largest t in [0, 1] for which the concave phi(t) = f(u + t d) is
// highest: its derivative's root by Newton steps kept inside a shrinking
// bracket.
double linemax(const double* a, std::size_t n, const double* w, std::size_t pairs, const point& u,
               const point& d) {
  std::vector<double> s(pairs), ds(pairs);
  for (std::size_t p = 0; p < pairs; ++p) {
    const double* row = a + p * n;
    double su = 0, sd = 0;
    for (std::size_t k = 0; k < n; ++k) {
      su += u[k] * row[k];
      sd += d[k] * row[k];
    }
    s[p] = su;
    ds[p] = sd;
  }
  const auto slope = [&](double t, double* curve) {
    double d1 = 0, d2 = 0;
    for (std::size_t p = 0; p < pairs; ++p) {
      if (w[p] == 0 || ds[p] == 0) continue;
      const double v = s[p] + t * ds[p];
      if (!(v > 0)) {
        *curve = minusinf;
        return minusinf;  // past where a pair's likelihood vanishes
      }
      const double r = ds[p] / v;
      d1 += w[p] * r;
      d2 -= w[p] * r * r;
    }
    *curve = d2;
    return d1;
  };
  double lo = 0, hi = 1, c;
  if (slope(1, &c) >= 0) return 1;
  double t = 0.5;
  for (int it = 0; it < 60 && hi - lo > 1e-15; ++it) {
    const double d1 = slope(t, &c);
    if (d1 > 0)
      lo = t;
    else
      hi = t;
    double next = d1 != minusinf && c < 0 ? t - d1 / c : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::fabs(next - t) < 1e-16) break;
    t = next;
  }
  return lo;
}

}  // namespace

double logsum(const double* a, std::size_t n, const double* w, std::size_t pairs, const point& u) {
  double f = 0;
  for (std::size_t p = 0; p < pairs; ++p) {
    if (w[p] == 0) continue;
    const double* row = a + p * n;
    double s = 0;
    for (std::size_t k = 0; k < n; ++k) s += u[k] * row[k];
    if (!(s > 0)) return minusinf;
    f += w[p] * std::log(s);
  }
  return f;
}

simplexresult maxsimplex(const double* a, std::size_t n, const double* w, std::size_t pairs,
                         const std::array<bool, most>& free, point start, double tol) {
  std::size_t nfree = 0;
  for (std::size_t k = 0; k < n; ++k) nfree += free[k];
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
  // A start where some pair's likelihood vanishes is moved towards the
  // centre, where none does unless the pair has nothing on any free
  // coordinate.
  for (int k = 0; k < 60 && logsum(a, n, w, pairs, u) == minusinf; ++k)
    for (std::size_t i = 0; i < n; ++i) u[i] = 0.5 * (u[i] + centre[i]);

  simplexresult r;
  double f;
  point g;
  std::array<point, most> h;
  for (int iter = 0;; ++iter) {
    if (!derivatives(a, n, w, pairs, u, &f, &g, &h)) {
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
    r.f = f;
    r.gap = best - mu;
    if (r.gap <= tol || iter >= 500) return r;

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
          double slope = 0;
          for (std::size_t i = 0; i < m; ++i) {
            d[on[i]] = b[i];
            slope += g[on[i]] * b[i];
          }
          newton = slope > 0 && std::isfinite(slope);
        }
      }
    }
    if (newton) {
      double tmax = 1;
      std::size_t block = most;
      for (std::size_t k = 0; k < n; ++k)
        if (d[k] < 0 && u[k] / -d[k] < tmax) tmax = u[k] / -d[k], block = k;
      double slope = 0;
      for (std::size_t k = 0; k < n; ++k) slope += g[k] * d[k];
      double t = tmax;
      point v;
      for (;;) {
        for (std::size_t k = 0; k < n; ++k) v[k] = u[k] + t * d[k];
        if (t == tmax && block < most) v[block] = 0;
        for (double& x : v) x = std::max(x, 0.0);
        const double fv = logsum(a, n, w, pairs, v);
        if (fv >= f + 1e-4 * t * slope || t < 1e-14) break;
        t *= 0.5;
      }
      if (t < 1e-14) newton = false;
      else {
        normal(v);
        u = v;
        continue;
      }
    }
    // A step of conditional gradient towards the vertex whose gradient is
    // highest: it takes in a coordinate that the conditions ask for.
    for (std::size_t k = 0; k < n; ++k) d[k] = (k == enter ? 1.0 : 0.0) - u[k];
    const double t = linemax(a, n, w, pairs, u, d);
    if (!(t > 0)) return r;
    for (std::size_t k = 0; k < n; ++k) u[k] = std::max(0.0, u[k] + t * d[k]);
    normal(u);
  }
}

}  // namespace sibexpand::mls
