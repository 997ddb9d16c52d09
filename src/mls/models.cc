#include "mls/models.h"

#include <algorithm>
#include <cmath>

#include "mls/simplex.h"

namespace sibexpand::mls {
namespace {

constexpr double ln10 = 2.302585092994045684;
constexpr std::array<double, 3> q = {0.25, 0.5, 0.25};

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
};

margins fitgene(const std::vector<double>& rows, const evidence& e) {
  const simplexresult r =
      maxsimplex(rows.data(), 3, e.w.data(), e.pairs(), three, spread(q));
  return {first3(r.u), r.gap};
}

// The triangle's points are sum_k l_k corner_k, l in the simplex: the
// same problem in l, on rows a_p . corner_k.
margins fittriangle(const std::vector<double>& rows, const evidence& e) {
  std::vector<double> t(rows.size());
  for (std::size_t p = 0; p < e.pairs(); ++p)
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t i = 0; i < 3; ++i) t[3 * p + k] += corners[k][i] * rows[3 * p + i];
  const simplexresult r =
      maxsimplex(t.data(), 3, e.w.data(), e.pairs(), three, {1.0 / 3, 1.0 / 3, 1.0 / 3});
  margins m;
  for (std::size_t k = 0; k < 3; ++k)
    for (std::size_t i = 0; i < 3; ++i) m.a[i] += r.u[k] * corners[k][i];
  m.gap = r.gap;
  return m;
}

// The product model z_ij = alpha_i beta_j z0_ij (sum 1). With beta fixed
// it is a problem on the simplex in u_i = alpha_i r_i, r_i = sum_j beta_j
// z0_ij, on rows sum_j beta_j z0_ij x_pij / r_i; likewise with alpha
// fixed. Each is solved in turn until neither gains.
struct productfit {
  std::array<double, 3> alpha{}, beta{};
  double f = -INFINITY;
};

productfit alternate(const evidence& e, const classtable& z0, std::array<double, 3> alpha,
                     std::array<double, 3> beta) {
  std::vector<double> rows(3 * e.pairs());
  productfit best;
  double last = -INFINITY;
  for (int round = 0; round < 400; ++round) {
    for (int side = 0; side < 2; ++side) {
      const std::array<double, 3>& other = side == 0 ? beta : alpha;
      std::array<double, 3>& mine = side == 0 ? alpha : beta;
      std::array<double, 3> r{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          const int g = side == 0 ? i : j, o = side == 0 ? j : i;
          r[static_cast<std::size_t>(g)] += other[static_cast<std::size_t>(o)] * z0[3 * i + j];
        }
      std::fill(rows.begin(), rows.end(), 0.0);
      for (std::size_t p = 0; p < e.pairs(); ++p)
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) {
            const int g = side == 0 ? i : j, o = side == 0 ? j : i;
            if (r[static_cast<std::size_t>(g)] > 0)
              rows[3 * p + static_cast<std::size_t>(g)] +=
                  other[static_cast<std::size_t>(o)] * z0[3 * i + j] *
                  e.x[9 * p + static_cast<std::size_t>(3 * i + j)] / r[static_cast<std::size_t>(g)];
          }
      std::array<bool, most> free{};
      point start{};
      for (std::size_t g = 0; g < 3; ++g) {
        free[g] = r[g] > 0;
        start[g] = mine[g] * r[g];
      }
      const simplexresult s = maxsimplex(rows.data(), 3, e.w.data(), e.pairs(), free, start, 1e-12);
      for (std::size_t g = 0; g < 3; ++g) mine[g] = r[g] > 0 ? s.u[g] / r[g] : 0;
      if (s.f > best.f) best = {alpha, beta, s.f};
    }
    if (best.f - last < 1e-12) break;
    last = best.f;
  }
  return best;
}

classtable productz(const productfit& p, const classtable& z0) {
  classtable z{};
  double t = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t += z[3 * i + j] = p.alpha[static_cast<std::size_t>(i)] * p.beta[static_cast<std::size_t>(j)] * z0[3 * i + j];
  for (double& v : z) v = t > 0 ? v / t : 0;
  return z;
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
  double t = 0;
  for (std::size_t p = 0; p < e.pairs(); ++p)
    if (e.w[p] != 0) t += e.w[p] * pairlod(&e.x[9 * p], z);
  return t;
}

std::array<double, 3> margin1(const classtable& z) {
  return {z[0] + z[1] + z[2], z[3] + z[4] + z[5], z[6] + z[7] + z[8]};
}
std::array<double, 3> margin2(const classtable& z) {
  return {z[0] + z[3] + z[6], z[1] + z[4] + z[7], z[2] + z[5] + z[8]};
}

std::vector<model> fitall(const evidence& e, const classtable& z0) {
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
  const simplexresult general = maxsimplex(e.x.data(), classes, e.w.data(), e.pairs(), free, start);
  classtable zg{};
  for (int c = 0; c < classes; ++c) zg[c] = general.u[static_cast<std::size_t>(c)];

  const std::vector<double> rows1 = onegenerows(e, z0, 1), rows2 = onegenerows(e, z0, 2);
  const margins g1 = fitgene(rows1, e), g2 = fitgene(rows2, e);
  const margins t1 = fittriangle(rows1, e), t2 = fittriangle(rows2, e);

  // product: from the null, from each one-gene fit and both together, and
  // from the best points of a small grid of shapes; the best end kept.
  const std::array<double, 3> one = {1, 1, 1};
  const std::array<double, 3> a1 = {g1.a[0] / q[0], g1.a[1] / q[1], g1.a[2] / q[2]};
  const std::array<double, 3> b2 = {g2.a[0] / q[0], g2.a[1] / q[1], g2.a[2] / q[2]};
  std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>> starts = {
      {one, one}, {a1, one}, {one, b2}, {a1, b2}};
  const std::array<std::array<double, 3>, 5> shapes = {
      {{1, 1, 1}, {0.2, 1, 5}, {5, 1, 0.2}, {0.5, 2, 0.5}, {2, 0.5, 2}}};
  std::vector<std::pair<double, std::size_t>> grid;
  for (std::size_t i = 0; i < shapes.size(); ++i)
    for (std::size_t j = 0; j < shapes.size(); ++j)
      grid.push_back({studylod(e, productz({shapes[i], shapes[j], 0}, z0)), shapes.size() * i + j});
  std::sort(grid.begin(), grid.end(), [](auto x, auto y) { return x.first > y.first; });
  for (std::size_t k = 0; k < 3 && k < grid.size(); ++k)
    starts.push_back({shapes[grid[k].second / shapes.size()], shapes[grid[k].second % shapes.size()]});
  productfit best;
  for (const auto& [alpha, beta] : starts) {
    const productfit p = alternate(e, z0, alpha, beta);
    if (p.f > best.f) best = p;
  }

  add("general", 8, zg, general.gap);
  add("product", 4, productz(best, z0), 0);
  // The one-gene models lie inside the product model, which starts from
  // their fits; where the rounding of its ends leaves it below one of
  // them, that fit is the product's.
  for (const classtable& z : {onegene(g1.a, z0, 1), onegene(g2.a, z0, 2)})
    if (studylod(e, tidy(z)) > out.back().lod) {
      out.back().z = tidy(z);
      out.back().lod = studylod(e, out.back().z);
    }
  add("gene1", 2, onegene(g1.a, z0, 1), g1.gap);
  add("gene2", 2, onegene(g2.a, z0, 2), g2.gap);
  add("gene1_triangle", 2, onegene(t1.a, z0, 1), t1.gap);
  add("gene2_triangle", 2, onegene(t2.a, z0, 2), t2.gap);
  return out;
}

}  // namespace sibexpand::mls
