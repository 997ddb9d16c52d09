#include "mls/models.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "mls/lnsum.h"
#include "mls/product.h"
#include "mls/simplex.h"

namespace sibexpand::mls {
namespace {

constexpr double ln10 = 2.302585092994045684;
constexpr std::array<double, 3> q = {0.25, 0.5, 0.25};
constexpr std::size_t productclimbs = 3;
// A climb costs about as much per pair as the rest of the fits, and a
// study of few pairs has the most local maxima: such a study climbs more
// of its starts (all of them below about 4,000 pairs), a large one its
// best three.
constexpr double climbwork = 1e5;
// How far below its maximum (in ln, about 4e-7 of LOD) a fit may stop:
// the likelihoods, printed to six decimals, tell no finer.
constexpr double resolution = 1e-6;
constexpr int lattice = 3;
// How far a climb on the sample goes (the slope left, in ln): the climb on
// every pair finishes it.
constexpr double sampletol = 1e-4;

// The bits a, b, c, d of configuration k: k - 1 = 8a + 4b + 2c + d.
struct bits {
  int a, b, c, d;
};
bits bitsof(int k) { return {(k - 1) >> 3 & 1, (k - 1) >> 2 & 1, (k - 1) >> 1 & 1, (k - 1) & 1}; }

// A model whose z_ij are a_i z0_ij / q_i (gene 1) or b_j z0_ij / q_j.
classtable onegene(const std::array<double, 3>& a, const classtable& z0, int gene) {
  classtable z{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int g = gene == 1 ? i : j;
      z[3 * i + j] = a[static_cast<std::size_t>(g)] * z0[3 * i + j] / q[static_cast<std::size_t>(g)];
    }
  return z;
}

// The pairs' evidence as one gene's margin sees it: a_pg = sum over the
// other gene of z0 x / q_g.
std::vector<double> onegenerows(const evidence& e, const classtable& z0, int gene) {
  std::vector<double> a(3 * e.pairs());
  for (std::size_t p = 0; p < e.pairs(); ++p)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const int g = gene == 1 ? i : j;
        a[3 * p + static_cast<std::size_t>(g)] +=
            z0[3 * i + j] * e.x[9 * p + static_cast<std::size_t>(3 * i + j)] / q[static_cast<std::size_t>(g)];
      }
  return a;
}

point spread(const std::array<double, 3>& a) { return {a[0], a[1], a[2]}; }
std::array<double, 3> first3(const point& u) { return {u[0], u[1], u[2]}; }

constexpr std::array<bool, most> three = {true, true, true};

// The corners of the triangle of margins that a gene's effect can give:
// (a0, a1, a2) with a0 >= 0, a1 <= 1/2, a0 <= a1 / 2.
constexpr std::array<std::array<double, 3>, 3> corners = {
    {{0, 0, 1}, {0.25, 0.5, 0.25}, {0, 0.5, 0.5}}};

struct margins {
  std::array<double, 3> a{};
  double gap = 0;
  point at{};  // the fit's point on its own simplex: where a refit starts
};

margins fitgene(const std::vector<double>& rows, const evidence& e, const point& start = spread(q)) {
  const simplexresult r = maxsimplex(rows.data(), 3, e.w.data(), e.pairs(), three, start);
  return {first3(r.u), r.gap, r.u};
}

// The triangle's points are sum_k l_k corner_k, l in the simplex: the
// same problem in l, on rows a_p . corner_k.
// The rows are turned into the triangle's in place.
margins fittriangle(std::vector<double>& t, const evidence& e,
                    const point& start = {0, 1, 0}) {  // from the null's corner
  for (std::size_t p = 0; p < e.pairs(); ++p) {
    const double a[3] = {t[3 * p], t[3 * p + 1], t[3 * p + 2]};
    for (std::size_t k = 0; k < 3; ++k)
      t[3 * p + k] = corners[k][0] * a[0] + corners[k][1] * a[1] + corners[k][2] * a[2];
  }
  const simplexresult r = maxsimplex(t.data(), 3, e.w.data(), e.pairs(), three, start);
  margins m;
  for (std::size_t k = 0; k < 3; ++k)
    for (std::size_t i = 0; i < 3; ++i) m.a[i] += r.u[k] * corners[k][i];
  m.gap = r.gap;
  m.at = r.u;
  return m;
}

// Every k-th pair of e, from the first.
evidence every(const evidence& e, std::size_t k) {
  evidence s;
  s.x.reserve(classes * (e.pairs() / k + 1));
  s.w.reserve(e.pairs() / k + 1);
  for (std::size_t p = 0; p < e.pairs(); p += k) {
    s.x.insert(s.x.end(), e.x.begin() + static_cast<std::ptrdiff_t>(classes * p),
               e.x.begin() + static_cast<std::ptrdiff_t>(classes * (p + 1)));
    s.w.push_back(e.w[p]);
  }
  return s;
}

// A bound above the maximum of sum_p w_p ln(a_p . u) over the simplex of
// the free coordinates of three: the tangent plane at a point u0 of it,
// f(u0) + max_k g_k - g . u0 (the function is concave), raised by far
// more than the rounding of its sums. u0 is `guess` (on the free
// coordinates, scaled to sum 1) mixed with a tenth of their centre, or
// the centre where guess is 0 there. +inf where some pair's sum at u0 is
// not above 0.
double tangentbound(const double* a, const evidence& e, const std::array<bool, most>& free,
                    const std::array<double, 3>& guess) {
  int n = 0;
  for (std::size_t k = 0; k < 3; ++k) n += free[k];
  if (n == 0) return INFINITY;
  const double c = 1.0 / n;
  double u[3] = {free[0] ? c : 0, free[1] ? c : 0, free[2] ? c : 0};
  double gt = 0;
  for (std::size_t k = 0; k < 3; ++k) gt += free[k] ? guess[k] : 0;
  if (gt > 0)
    for (std::size_t k = 0; k < 3; ++k) u[k] = 0.1 * u[k] + 0.9 * (free[k] ? guess[k] / gt : 0);
  lnsum sum;
  double weight = 0, g[3] = {0, 0, 0};
  for (std::size_t p = 0; p < e.pairs(); ++p) {
    const double w = e.w[p];
    if (w == 0) continue;
    const double* row = a + 3 * p;
    const double s = u[0] * row[0] + u[1] * row[1] + u[2] * row[2];
    if (!(s > 0)) return INFINITY;
    sum.add(w, s);
    weight += w;
    const double v = w / s;
    for (int k = 0; k < 3; ++k) g[k] += v * row[k];
  }
  double top = -INFINITY, mean = 0;
  for (std::size_t k = 0; k < 3; ++k)
    if (free[k]) top = std::max(top, g[k]), mean += g[k] * u[k];
  const double bound = sum.value() + top - mean;
  return bound + 1e-9 * (std::fabs(bound) + weight) + 1e-9;
}

// The best product point with one side fixed: with beta fixed, z_ij =
// u_i beta_j z0_ij / r_i, r_i = sum_j beta_j z0_ij, is a problem on the
// simplex in u (concave), on rows sum_j beta_j z0_ij x_pij / r_i, and
// alpha_i = u_i / r_i; likewise with alpha fixed.
// Where even the tangent plane at the search's start stays below `floor`,
// the fit cannot reach it: it is not made, and f is -inf.
productpoint bestside(const evidence& e, const classtable& z0, productpoint p, int side,
                      double floor = -INFINITY, const std::array<double, 3>& guess = {}) {
  const std::array<double, 3>& other = side == 0 ? p.beta : p.alpha;
  std::array<double, 3> r{};
  const auto at = [&](int g, int o) { return side == 0 ? 3 * g + o : 3 * o + g; };
  for (int g = 0; g < 3; ++g)
    for (int o = 0; o < 3; ++o) r[static_cast<std::size_t>(g)] += other[static_cast<std::size_t>(o)] * z0[at(g, o)];
  std::vector<double> rows(3 * e.pairs());
  for (std::size_t k = 0; k < e.pairs(); ++k)
    for (int g = 0; g < 3; ++g) {
      if (!(r[static_cast<std::size_t>(g)] > 0)) continue;
      double v = 0;
      for (int o = 0; o < 3; ++o)
        v += other[static_cast<std::size_t>(o)] * z0[at(g, o)] * e.x[9 * k + static_cast<std::size_t>(at(g, o))];
      rows[3 * k + static_cast<std::size_t>(g)] = v / r[static_cast<std::size_t>(g)];
    }
  std::array<bool, most> free{};
  point start{};
  for (std::size_t g = 0; g < 3; ++g) {
    free[g] = r[g] > 0;
    start[g] = 1.0 / 3;
  }
  // The tangent near the best margin of the one-gene fit, carried to this
  // problem's coordinates (u_g = alpha_g r_g), lies closest where the
  // other gene adds little; at the centre, elsewhere.
  std::array<double, 3> near{};
  for (std::size_t g = 0; g < 3; ++g) near[g] = guess[g] * r[g];
  if (floor > -INFINITY && (tangentbound(rows.data(), e, free, near) < floor ||
                            tangentbound(rows.data(), e, free, {0, 0, 0}) < floor)) {
    p.f = -INFINITY;
    return p;
  }
  const simplexresult s = maxsimplex(rows.data(), 3, e.w.data(), e.pairs(), free, start);
  std::array<double, 3>& mine = side == 0 ? p.alpha : p.beta;
  double t = 0;
  for (std::size_t g = 0; g < 3; ++g) t += mine[g] = r[g] > 0 ? s.u[g] / r[g] : 0;
  for (double& v : mine) v /= t;
  p.f = s.f;
  return p;
}

// z with the rounding of its sum mended and nothing below 0.
classtable tidy(classtable z) {
  double t = 0;
  for (double& v : z) t += v = std::max(v, 0.0);
  for (double& v : z) v /= t;
  return z;
}

}  // namespace

double configprior(int k, double thm, double thf) {
  const bits x = bitsof(k);
  const double pm = thm * thm + (1 - thm) * (1 - thm), pf = thf * thf + (1 - thf) * (1 - thf);
  const double m = x.b == x.d ? pm / 2 : (1 - pm) / 2, f = x.a == x.c ? pf / 2 : (1 - pf) / 2;
  return m * f;
}

int classof(int k) {
  const bits x = bitsof(k);
  return 3 * (x.a + x.b) + (x.c + x.d);
}

classtable prior(double thm, double thf) {
  classtable z{};
  for (int k = 1; k <= 16; ++k) z[classof(k)] += configprior(k, thm, thf);
  return z;
}

bool addpair(evidence& e, const double* ln, const classtable& z0, double w) {
  double top = -INFINITY;
  for (int k = 1; k <= 16; ++k)
    if (ln[k - 1] > impossible && z0[classof(k)] > 0) top = std::max(top, ln[k - 1]);
  if (top == -INFINITY) return false;
  classtable s{};
  double d = 0;
  for (int k = 1; k <= 16; ++k)
    if (ln[k - 1] > impossible && z0[classof(k)] > 0) {
      const double l = std::exp(ln[k - 1] - top);
      s[classof(k)] += l;
      d += l;
    }
  for (int c = 0; c < classes; ++c) e.x.push_back(z0[c] > 0 ? s[c] / (z0[c] * d) : 0);
  e.w.push_back(w);
  return true;
}

double pairlod(const double* x, const classtable& z) {
  double s = 0;
  for (int c = 0; c < classes; ++c) s += z[c] * x[c];
  return std::log10(s);
}

double studylod(const evidence& e, const classtable& z) {
  lnsum t;
  for (std::size_t p = 0; p < e.pairs(); ++p) {
    if (e.w[p] == 0) continue;
    const double* x = &e.x[9 * p];
    double s = 0;
    for (int c = 0; c < classes; ++c) s += z[c] * x[c];
    t.add(e.w[p], s);
  }
  return t.value() / ln10;
}

std::array<double, 3> margin1(const classtable& z) {
  return {z[0] + z[1] + z[2], z[3] + z[4] + z[5], z[6] + z[7] + z[8]};
}
std::array<double, 3> margin2(const classtable& z) {
  return {z[0] + z[3] + z[6], z[1] + z[4] + z[7], z[2] + z[5] + z[8]};
}

std::vector<model> fitall(const evidence& e, const classtable& z0, bool prune, std::size_t sample) {
  std::vector<model> out;
  const auto add = [&](std::string_view name, int parameters, const classtable& z, double gap) {
    model m{name, parameters, tidy(z), 0, gap / ln10};
    m.lod = studylod(e, m.z);
    out.push_back(m);
  };
  add("null", 0, z0, 0);

  std::array<bool, most> free{};
  point start{};
  for (int c = 0; c < classes; ++c) {
    free[static_cast<std::size_t>(c)] = z0[c] > 0;
    start[static_cast<std::size_t>(c)] = z0[c];
  }
  // A study of many pairs is fitted first on a sample of them: the
  // concave fits on every pair then start near their ends and take a step
  // or two to the same maximum.
  const std::size_t step = sample > 0 && e.pairs() > 2 * sample ? e.pairs() / sample : 1;
  const evidence sampled = step > 1 ? every(e, step) : evidence{};
  const evidence& s = step > 1 ? sampled : e;
  simplexresult general = maxsimplex(s.x.data(), classes, s.w.data(), s.pairs(), free, start);
  if (step > 1) general = maxsimplex(e.x.data(), classes, e.w.data(), e.pairs(), free, general.u);
  classtable zg{};
  for (int c = 0; c < classes; ++c) zg[c] = general.u[static_cast<std::size_t>(c)];

  // Each gene's rows are held only while its two fits need them: the
  // memory of a study is its pairs' evidence and one such table.
  margins g1, g2, t1, t2;
  for (int gene = 1; gene <= 2; ++gene) {
    margins& g = gene == 1 ? g1 : g2;
    margins& t = gene == 1 ? t1 : t2;
    if (step > 1) {
      std::vector<double> rows = onegenerows(s, z0, gene);
      g = fitgene(rows, s);
      t = fittriangle(rows, s);
    }
    std::vector<double> rows = onegenerows(e, z0, gene);
    g = step > 1 ? fitgene(rows, e, g.at) : fitgene(rows, e);
    t = step > 1 ? fittriangle(rows, e, t.at) : fittriangle(rows, e);
  }

  // product: from the null, from each one-gene fit and both together,
  // from the general fit's margins and from the best two points of a
  // small grid; the best end kept.
  const auto shape = [](std::array<double, 3> a) {
    const double t = a[0] + a[1] + a[2];
    return std::array<double, 3>{a[0] / t, a[1] / t, a[2] / t};
  };
  const std::array<double, 3> one = shape({1, 1, 1});
  const std::array<double, 3> a1 = shape({g1.a[0] / q[0], g1.a[1] / q[1], g1.a[2] / q[2]});
  const std::array<double, 3> b2 = shape({g2.a[0] / q[0], g2.a[1] / q[1], g2.a[2] / q[2]});
  // The general fit's margins, each over the prior's: where the best
  // product lies when the general maximum is near one.
  std::array<double, 3> ga{}, gb{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      ga[static_cast<std::size_t>(i)] += zg[3 * i + j] / q[static_cast<std::size_t>(i)];
      gb[static_cast<std::size_t>(j)] += zg[3 * i + j] / q[static_cast<std::size_t>(j)];
    }
  std::vector<productpoint> starts = {{one, one, 0}, {a1, one, 0}, {one, b2, 0}, {a1, b2, 0},
                                      {shape(ga), shape(gb), 0}};
  // The grid: one side on the points of a lattice of its simplex (step
  // 1/3: the corners, the edges and the centre), the other at its best
  // for it (bestside, on the pairs a search takes).
  const auto eachgridpoint = [&](const auto& use) {
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i <= lattice; ++i)
        for (int j = 0; i + j <= lattice; ++j) {
          const std::array<double, 3> fixed = {i / double(lattice), j / double(lattice),
                                               (lattice - i - j) / double(lattice)};
          productpoint p{one, one, 0};
          (side == 0 ? p.beta : p.alpha) = fixed;
          use(p, side);
        }
  };
  productpoint best;
  best.f = -INFINITY;
  const std::size_t climbs = std::max(
      productclimbs, static_cast<std::size_t>(climbwork / static_cast<double>(std::max<std::size_t>(e.pairs(), 1))));
  if (step > 1) {
    // A study of many pairs climbs every start on the sample, where a climb
    // costs a small part of one on every pair, and the highest few of the
    // distinct ends on every pair: a search of all its starts that a climb
    // of each on every pair would make about as well, at several times the
    // cost.
    eachgridpoint([&](const productpoint& p, int side) { starts.push_back(bestside(s, z0, p, side)); });
    std::vector<productpoint> ends;
    for (const productpoint& from : starts) {
      const productpoint p = climbproduct(s, z0, from, sampletol);
      if (!(p.f > -INFINITY)) continue;
      const auto same = std::find_if(ends.begin(), ends.end(), [&](const productpoint& end) {
        double apart = 0;
        for (std::size_t k = 0; k < 3; ++k)
          apart = std::max({apart, std::fabs(p.alpha[k] - end.alpha[k]), std::fabs(p.beta[k] - end.beta[k])});
        return apart < 1e-3;
      });
      if (same == ends.end())
        ends.push_back(p);
      else if (p.f > same->f)
        *same = p;
    }
    std::stable_sort(ends.begin(), ends.end(), [](const auto& x, const auto& y) { return x.f > y.f; });
    if (ends.size() > climbs) ends.resize(climbs);
    // The ends climb first on a sample three times as large, where their
    // steps across the first sample's noise cost a third, then on every
    // pair.
    if (step >= 6) {
      const evidence middle = every(e, step / 3);
      for (productpoint& p : ends) p = climbproduct(middle, z0, p, sampletol);
    }
    for (const productpoint& from : ends) {
      const productpoint p = climbproduct(e, z0, from);
      if (p.f > best.f) best = p;
    }
  } else {
    // Only the highest few starts are climbed, so a grid point whose fit
    // cannot reach the lowest of those so far is not fitted (where
    // `prune`): the same starts are climbed either way.
    for (productpoint& p : starts) p.f = ln10 * studylod(e, productz(p, z0));
    std::vector<double> high(climbs, -INFINITY);
    const auto rank = [&](double f) {
      for (std::size_t k = 0; k < climbs; ++k)
        if (f > high[k]) std::swap(f, high[k]);
    };
    for (const productpoint& p : starts) rank(p.f);
    std::vector<productpoint> grid;
    eachgridpoint([&](const productpoint& p, int side) {
      grid.push_back(bestside(e, z0, p, side, prune ? high[climbs - 1] : -INFINITY, side == 0 ? a1 : b2));
      rank(grid.back().f);
    });
    // Climbed from the highest few alone (climbs, above).
    starts.insert(starts.end(), grid.begin(), grid.end());
    std::stable_sort(starts.begin(), starts.end(), [](const auto& x, const auto& y) { return x.f > y.f; });
    for (std::size_t k = 0; k < climbs && k < starts.size(); ++k) {
      const productpoint p = climbproduct(e, z0, starts[k]);
      if (p.f > best.f) best = p;
    }
  }
  // Where nothing rises above the null by more than the fits resolve, the
  // null is the product's point: a flat surface has no other to tell.
  if (best.f <= resolution) best = {one, one, 0};

  add("general", 8, zg, general.gap);
  add("product", 4, productz(best, z0), 0);
  add("gene1", 2, onegene(g1.a, z0, 1), g1.gap);
  add("gene2", 2, onegene(g2.a, z0, 2), g2.gap);
  add("gene1_triangle", 2, onegene(t1.a, z0, 1), t1.gap);
  add("gene2_triangle", 2, onegene(t2.a, z0, 2), t2.gap);
  // Each model lies inside the one before it here (a triangle inside its
  // gene's model, both genes' inside the product, the product inside the
  // general); where the fits' ends, each within its resolution, leave the
  // larger model below the smaller one's point, that point is the larger
  // model's too. A point higher than its own leaves the gap a bound.
  for (const auto& [outer, inner] : {std::pair{3, 5}, {4, 6}, {2, 3}, {2, 4}, {1, 2}})
    if (out[inner].lod > out[outer].lod) {
      out[outer].z = out[inner].z;
      out[outer].lod = out[inner].lod;
    }
  return out;
}

}  // namespace sibexpand::mls
