#include "mls/product.h"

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
using vec6 = std::array<double, 6>;
using mat6 = std::array<vec6, 6>;

// F(alpha, beta) = sum_p w_p ln(alpha' Y_p beta) - W ln(alpha' Z0 beta),
// Y_p,ij = z0_ij x_pij: the study's ln-likelihood ratio at the point,
// unchanged by scaling alpha or beta.
double value(const evidence& e, const classtable& z0, const vec6& v) {
  lnsum f;
  double weight = 0;
  for (std::size_t p = 0; p < e.pairs(); ++p) {
    if (e.w[p] == 0) continue;
    const double* x = &e.x[9 * p];
    double s = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s += v[i] * v[3 + j] * z0[3 * i + j] * x[3 * i + j];
    if (!(s > 0)) return minusinf;
    f.add(e.w[p], s);
    weight += e.w[p];
  }
  double t = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t += v[i] * v[3 + j] * z0[3 * i + j];
  return t > 0 ? f.value() - weight * std::log(t) : minusinf;
}

// Adds to the gradient g and the upper half of the Hessian h the term
// sign * w ln(alpha' Y beta) of F, Y the 3 x 3 matrix y row by row;
// returns alpha' Y beta.
double addterm(const double* y, const vec6& v, double w, double sign, vec6* g, mat6* h) {
  double u[3], r[3];  // u = Y beta, r = Y' alpha
  for (int i = 0; i < 3; ++i) {
    u[i] = y[3 * i] * v[3] + y[3 * i + 1] * v[4] + y[3 * i + 2] * v[5];
    r[i] = y[i] * v[0] + y[3 + i] * v[1] + y[6 + i] * v[2];
  }
  const double s = v[0] * u[0] + v[1] * u[1] + v[2] * u[2];
  // The sign on a and b alone: each sum below takes a term of the same
  // magnitude either way.
  const double a = sign * (w / s), b = a / s;
  const double d[6] = {u[0], u[1], u[2], r[0], r[1], r[2]};
  for (int k = 0; k < 6; ++k) {
    (*g)[k] += a * d[k];
    for (int l = k; l < 6; ++l) (*h)[k][l] -= b * d[k] * d[l];
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) (*h)[i][3 + j] += a * y[3 * i + j];
  return s;
}

// F at v, with its gradient and Hessian, in one pass over the pairs; -inf
// (g and h then of no use) where some pair's likelihood vanishes there.
// The pass keeps its sums in locals and takes z0 out of them (Y = z0 x
// elementwise: Y beta = x (z0 beta), and the Hessian's cross terms are z0
// times the sum of w / s x): it is most of a climb's time.
double derivatives(const evidence& e, const classtable& z0, const vec6& v, vec6* g, mat6* h) {
  double zb[9], za[9];  // z0_ij beta_j and z0_ij alpha_i
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      zb[3 * i + j] = z0[3 * i + j] * v[3 + j];
      za[3 * i + j] = z0[3 * i + j] * v[i];
    }
  double gs[6] = {}, hs[21] = {}, xs[9] = {};
  double weight = 0;
  lnsum f;
  bool finite = true;
  std::size_t p = 0;
#ifndef SIBEXPAND_PLAIN
  // Two pairs at a time, one in each half of a vector register: the sums
  // of each half come together at the end, in another order than the
  // plain loop's (which takes the last pair of an odd number).
  using two = double __attribute__((vector_size(16)));
  two gv[6] = {}, hv[21] = {}, xv[9] = {};
  for (; p + 1 < e.pairs(); p += 2) {
    const double* x0 = &e.x[9 * p];
    const double* x1 = x0 + 9;
    two x[9];
    for (int c = 0; c < 9; ++c) x[c] = two{x0[c], x1[c]};
    two d[6];
    for (int i = 0; i < 3; ++i) {
      d[i] = x[3 * i] * zb[3 * i] + x[3 * i + 1] * zb[3 * i + 1] + x[3 * i + 2] * zb[3 * i + 2];
      d[3 + i] = x[i] * za[i] + x[3 + i] * za[3 + i] + x[6 + i] * za[6 + i];
    }
    const two s = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
    const two w = {e.w[p], e.w[p + 1]};
    two a = w / s, b = a / s;
    for (int k = 0; k < 2; ++k) {
      if (w[k] == 0) {
        a[k] = b[k] = 0;  // whatever its sum
        continue;
      }
      weight += w[k];
      finite = finite && s[k] > 0;
      f.add(w[k], s[k]);
    }
    for (int k = 0, n = 0; k < 6; ++k) {
      gv[k] += a * d[k];
      const two bk = b * d[k];
      for (int l = k; l < 6; ++l) hv[n++] += bk * d[l];
    }
    for (int c = 0; c < 9; ++c) xv[c] += a * x[c];
  }
  for (int k = 0; k < 6; ++k) gs[k] = gv[k][0] + gv[k][1];
  for (int n = 0; n < 21; ++n) hs[n] = hv[n][0] + hv[n][1];
  for (int c = 0; c < 9; ++c) xs[c] = xv[c][0] + xv[c][1];
#endif
  for (; p < e.pairs(); ++p) {
    const double w = e.w[p];
    if (w == 0) continue;
    weight += w;
    const double* x = &e.x[9 * p];
    double d[6];  // Y beta, then Y' alpha
    for (int i = 0; i < 3; ++i) {
      d[i] = x[3 * i] * zb[3 * i] + x[3 * i + 1] * zb[3 * i + 1] + x[3 * i + 2] * zb[3 * i + 2];
      d[3 + i] = x[i] * za[i] + x[3 + i] * za[3 + i] + x[6 + i] * za[6 + i];
    }
    const double s = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
    finite = finite && s > 0;
    f.add(w, s);
    const double a = w / s, b = a / s;
    for (int k = 0, n = 0; k < 6; ++k) {
      gs[k] += a * d[k];
      const double bk = b * d[k];
      for (int l = k; l < 6; ++l) hs[n++] += bk * d[l];
    }
    for (int c = 0; c < 9; ++c) xs[c] += a * x[c];
  }
  vec6 gg{};
  mat6 hh{};
  for (int k = 0, n = 0; k < 6; ++k) {
    gg[k] = gs[k];
    for (int l = k; l < 6; ++l) hh[k][l] = -hs[n++];
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) hh[i][3 + j] += z0[3 * i + j] * xs[3 * i + j];
  // The normalisation: -W ln(alpha' Z0 beta).
  const double t = addterm(z0.data(), v, weight, -1, &gg, &hh);
  for (int k = 0; k < 6; ++k)
    for (int l = 0; l < k; ++l) hh[k][l] = hh[l][k];
  *g = gg;
  *h = hh;
  return finite && t > 0 ? f.value() - weight * std::log(t) : minusinf;
}

// F along the line v + t d: each pair's alpha' Y beta is a quadratic in t,
// c0 + c1 t + c2 t^2, so that its slope and curvature along the line cost
// a division a pair and no logarithm.
class line {
 public:
  line(const evidence& e, const classtable& z0, const vec6& v, const vec6& d) : e_(e) {
    c_.reset(new double[3 * e.pairs()]);  // each pair's three written before they are read
    for (std::size_t p = 0; p < e.pairs(); ++p) {
      double y[9];
      for (int c = 0; c < 9; ++c) y[c] = z0[c] * e.x[9 * p + static_cast<std::size_t>(c)];
      quadratic(y, v, d, &c_[3 * p]);
      if (e.w[p] != 0) weight_ += e.w[p];
    }
    quadratic(z0.data(), v, d, n_);
  }

  // dF/dt at t, and d2F/dt2 in *curve.
  double slope(double t, double* curve) const {
    double d1 = 0, d2 = 0;
    for (std::size_t p = 0; p < e_.pairs(); ++p) {
      const double w = e_.w[p];
      if (w == 0) continue;
      const double* c = &c_[3 * p];
      const double s = c[0] + t * (c[1] + t * c[2]), ds = c[1] + 2 * t * c[2];
      const double r = ds / s;
      d1 += w * r;
      d2 += w * (2 * c[2] / s - r * r);
    }
    const double s = n_[0] + t * (n_[1] + t * n_[2]), ds = n_[1] + 2 * t * n_[2];
    const double r = ds / s;
    *curve = d2 - weight_ * (2 * n_[2] / s - r * r);
    return d1 - weight_ * r;
  }

 private:
  static void quadratic(const double* y, const vec6& v, const vec6& d, double* c) {
    double yb[3], yd[3];  // Y beta and Y dbeta
    for (int i = 0; i < 3; ++i) {
      yb[i] = y[3 * i] * v[3] + y[3 * i + 1] * v[4] + y[3 * i + 2] * v[5];
      yd[i] = y[3 * i] * d[3] + y[3 * i + 1] * d[4] + y[3 * i + 2] * d[5];
    }
    c[0] = v[0] * yb[0] + v[1] * yb[1] + v[2] * yb[2];
    c[1] = d[0] * yb[0] + d[1] * yb[1] + d[2] * yb[2] + v[0] * yd[0] + v[1] * yd[1] + v[2] * yd[2];
    c[2] = d[0] * yd[0] + d[1] * yd[1] + d[2] * yd[2];
  }

  const evidence& e_;
  std::unique_ptr<double[]> c_;
  double n_[3] = {0, 0, 0};
  double weight_ = 0;
};

// Where along v + t d, t in (0, tmax], F is highest, or near enough:
// tmax where F still rises there, else a root of its slope kept inside a
// bracket whose low end rises (Newton steps, halving where one leaves
// the bracket or the curve is not concave). 0 where none is found.
double linemax(const line& l, double tmax) {
  double c;
  double hi = tmax, shi = l.slope(hi, &c);
  if (shi >= 0) return hi;
  double ct;
  const double st = l.slope(0, &ct);
  if (!(st > 0)) return 0;
  return bracketroot([&](double t, double* curve) { return l.slope(t, curve); }, hi, st, ct, st, st, tmax);
}

// Solves m y = b in place (size d <= 8) by elimination with partial
// pivoting; false where m is singular.
bool solve(std::array<std::array<double, 8>, 8>& m, std::array<double, 8>& b, int d) {
  for (int c = 0; c < d; ++c) {
    int piv = c;
    for (int r = c + 1; r < d; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[piv][c])) piv = r;
    if (!(std::fabs(m[piv][c]) > 0)) return false;
    std::swap(m[piv], m[c]);
    std::swap(b[piv], b[c]);
    for (int r = c + 1; r < d; ++r) {
      const double q = m[r][c] / m[c][c];
      for (int k = c; k < d; ++k) m[r][k] -= q * m[c][k];
      b[r] -= q * b[c];
    }
  }
  for (int c = d; c-- > 0;) {
    double s = b[c];
    for (int k = c + 1; k < d; ++k) s -= m[c][k] * b[k];
    b[c] = s / m[c][c];
  }
  return true;
}

bool normal(vec6& v) {
  for (int side = 0; side < 2; ++side) {
    double t = 0;
    for (int k = 3 * side; k < 3 * side + 3; ++k) t += v[k] = std::max(v[k], 0.0);
    if (!(t > 0)) return false;
    for (int k = 3 * side; k < 3 * side + 3; ++k) v[k] /= t;
  }
  return true;
}

}  // namespace

classtable productz(const productpoint& p, const classtable& z0) {
  classtable z{};
  double t = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      t += z[3 * i + j] = p.alpha[static_cast<std::size_t>(i)] * p.beta[static_cast<std::size_t>(j)] * z0[3 * i + j];
  for (double& x : z) x = t > 0 ? x / t : 0;
  return z;
}

productpoint climbproduct(const evidence& e, const classtable& z0, productpoint start, double tol) {
  double weight = 0;
  for (double w : e.w) weight += w;
  tol = std::max(tol, 1e-13 * weight);
  vec6 v = {start.alpha[0], start.alpha[1], start.alpha[2], start.beta[0], start.beta[1], start.beta[2]};
  // A coordinate that no class of prior above 0 can use stays 0.
  std::array<bool, 6> usable{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (z0[3 * i + j] > 0) usable[i] = usable[3 + j] = true;
  for (int k = 0; k < 6; ++k)
    if (!usable[k]) v[k] = 0;
  vec6 centre{};
  for (int k = 0; k < 6; ++k) centre[k] = usable[k] ? 1 : 0;
  normal(centre);
  if (!normal(v)) v = centre;
  vec6 g;
  mat6 h;
  double f = derivatives(e, z0, v, &g, &h);
  // A start where some pair's likelihood vanishes (a class at 0 that the
  // pair needs) takes in the centre, a thousandth of it first: the climb
  // then begins near the start, not half way to the centre.
  const vec6 from = v;
  for (double mix = 1e-3; f == minusinf && mix < 2; mix *= 4) {
    for (int i = 0; i < 6; ++i) v[i] = mix < 1 ? (1 - mix) * from[i] + mix * centre[i] : centre[i];
    f = derivatives(e, z0, v, &g, &h);
  }
  for (int iter = 0; iter < 100 && f > minusinf; ++iter) {
    // F does not change with the scale of alpha or of beta, so alpha'g =
    // beta'g = 0: the point is a maximum on the faces where every free
    // coordinate's slope is 0, and a coordinate at 0 with a slope above 0
    // asks to come in.
    double worst = 0;
    int enter = -1;
    for (int k = 0; k < 6; ++k)
      if (usable[k] && g[k] > worst) worst = g[k], enter = k;
    double faceslope = 0;
    for (int k = 0; k < 6; ++k)
      if (v[k] > 0) faceslope = std::max(faceslope, std::fabs(g[k]));
    if (worst <= tol && faceslope <= tol) break;

    vec6 d{};
    bool newton = false;
    if (faceslope > 0.1 * worst) {
      // Newton on the faces: [H - tau D, A; A', 0] [d; nu] = [-g; 0], A
      // the two sums, tau raised until the step climbs and the model is
      // concave along it.
      int on[6], m = 0, ends[2] = {0, 0};
      for (int k = 0; k < 6; ++k)
        if (v[k] > 0) on[m++] = k, ++ends[k / 3];
      double scale = 0;
      for (int k = 0; k < 6; ++k) scale = std::max(scale, std::fabs(h[k][k]));
      for (double tau = 0; tau < 1e8 && !newton; tau = tau == 0 ? 1e-10 : 10 * tau) {
        std::array<std::array<double, 8>, 8> kkt{};
        std::array<double, 8> b{};
        for (int i = 0; i < m; ++i) {
          for (int j = 0; j < m; ++j) kkt[i][j] = h[on[i]][on[j]];
          kkt[i][i] -= tau * (std::fabs(h[on[i]][on[i]]) + 1e-14 * scale) + 1e-14 * scale;
          kkt[i][m + on[i] / 3] = kkt[m + on[i] / 3][i] = 1;
          b[i] = -g[on[i]];
        }
        // A side with one coordinate left has no direction of its own.
        int rows = m + 2;
        for (int side = 0; side < 2; ++side)
          if (ends[side] == 0) kkt[m + side][m + side] = 1;
        if (!solve(kkt, b, rows)) continue;
        double slope = 0, curve = 0;
        vec6 t{};
        for (int i = 0; i < m; ++i) t[on[i]] = b[i];
        for (int k = 0; k < 6; ++k) {
          slope += g[k] * t[k];
          for (int l = 0; l < 6; ++l) curve += t[k] * h[k][l] * t[l];
        }
        if (slope > 0 && curve < 0 && std::isfinite(slope)) {
          d = t;
          newton = true;
        }
      }
    }
    if (!newton) {
      if (enter < 0) {
        // No slope asks a coordinate in and the faces give no step up:
        // climb along the gradient on the faces.
        for (int side = 0; side < 2; ++side) {
          double mean = 0;
          int n = 0;
          for (int k = 3 * side; k < 3 * side + 3; ++k)
            if (v[k] > 0) mean += g[k], ++n;
          mean /= std::max(n, 1);
          for (int k = 3 * side; k < 3 * side + 3; ++k) d[k] = v[k] > 0 ? g[k] - mean : 0;
        }
      } else {
        // Towards the corner of the coordinate that asks to come in, on
        // its own side.
        const int side = enter / 3;
        for (int k = 3 * side; k < 3 * side + 3; ++k) d[k] = (k == enter ? 1.0 : 0.0) - v[k];
      }
    }
    // The line runs to the simplices' edge, past the Newton step's end:
    // where its shift made that step short, the highest point of the line
    // lies beyond it.
    double tmax = HUGE_VAL, slope = 0;
    int block = -1;
    for (int k = 0; k < 6; ++k) {
      slope += g[k] * d[k];
      if (d[k] < 0 && v[k] / -d[k] < tmax) tmax = v[k] / -d[k], block = k;
    }
    if (tmax == HUGE_VAL) tmax = 1;
    if (!(slope > 0)) break;
    const auto along = [&](double t, vec6* next) {
      for (int i = 0; i < 6; ++i) (*next)[i] = std::max(0.0, v[i] + t * d[i]);
      if (t == tmax && block >= 0) (*next)[block] = 0;
      return normal(*next);
    };
    // The highest point of the line, found by its slopes; where F is not
    // above the start there (a line that is not concave), backtracking
    // from the longest step the simplices allow, by F itself.
    double t = linemax(line(e, z0, v, d), tmax);
    vec6 next, gn;
    mat6 hn;
    double fn = t > 0 && along(t, &next) ? derivatives(e, z0, next, &gn, &hn) : minusinf;
    if (!(fn > f)) {
      // A step that gains less than the sums' rounding ends the climb.
      if (t > 0 && slope * t < 1e-13 * (std::fabs(f) + weight)) break;
      t = tmax;
      fn = minusinf;
      for (int k = 0; k < 60; ++k, t *= 0.5) {
        if (!along(t, &next)) continue;
        fn = value(e, z0, next);
        if (fn >= f + 1e-4 * t * slope) break;
      }
      if (!(fn > f)) break;
      fn = derivatives(e, z0, next, &gn, &hn);
    }
    v = next;
    f = fn;
    g = gn;
    h = hn;
  }
  return {{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, f};
}

}  // namespace sibexpand::mls
