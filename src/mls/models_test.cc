#include "mls/models.h"
#include "mls/product.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace sibexpand::mls {
namespace {

const std::vector<std::string> order = {"null",  "general", "product", "gene1",
                                        "gene2", "gene1_triangle", "gene2_triangle"};

// The evidence of pairs whose 16 copies have the likelihoods L[p][k - 1].
evidence fromlikelihoods(const std::vector<std::array<double, 16>>& l, const classtable& z0,
                         std::vector<double> w = {}) {
  evidence e;
  for (std::size_t p = 0; p < l.size(); ++p) {
    std::array<double, 16> ln;
    for (int k = 0; k < 16; ++k) ln[k] = l[p][k] > 0 ? std::log(l[p][k]) : -1e20;
    EXPECT_TRUE(addpair(e, ln.data(), z0, w.empty() ? 1.0 : w[p]));
  }
  return e;
}

// Likelihoods of the copies of one class c alone, 1 each.
std::array<double, 16> onlyclass(int c) {
  std::array<double, 16> l{};
  for (int k = 1; k <= 16; ++k) l[k - 1] = classof(k) == c ? 1 : 0;
  return l;
}

TEST(mls, prior_under_the_map) {
  // Unlinked: every configuration 1/16, the classes 1 2 1 / 2 4 2 / 1 2 1.
  const classtable u = prior(0.5, 0.5);
  const double sixteenths[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
  for (int c = 0; c < 9; ++c) EXPECT_DOUBLE_EQ(u[c], sixteenths[c] / 16) << c;
  // th_m 0.1, th_f 0.2: psi_m = 0.82, psi_f = 0.68. Configuration 1
  // (a b c d = 0 0 0 0) is m(0,0) f(0,0) = 0.41 * 0.34; configuration 2
  // (d = 1) m(0,1) f(0,0) = 0.09 * 0.34; 6 (b = 1, d = 1) 0.41 * 0.34.
  EXPECT_NEAR(configprior(1, 0.1, 0.2), 0.41 * 0.34, 1e-15);
  EXPECT_NEAR(configprior(2, 0.1, 0.2), 0.09 * 0.34, 1e-15);
  EXPECT_NEAR(configprior(6, 0.1, 0.2), 0.41 * 0.34, 1e-15);
  EXPECT_NEAR(configprior(16, 0.1, 0.2), 0.41 * 0.34, 1e-15);
  const classtable z = prior(0.1, 0.2);
  // Class (0,0): configuration 1 alone. Class (0,2): 4, a b c d = 0 0 1 1:
  // m(0,1) f(0,1) = 0.09 * 0.16.
  EXPECT_NEAR(z[0], 0.41 * 0.34, 1e-15);
  EXPECT_NEAR(z[2], 0.09 * 0.16, 1e-15);
  double t = 0;
  for (double v : z) t += v;
  EXPECT_NEAR(t, 1, 1e-15);
  // Genes at 0: a sib shares at gene 2 what it shares at gene 1.
  const classtable d = prior(0, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(d[3 * i + j] > 0, i == j) << i << j;
}

// The table of hand cases: the study's LOD of each model at its maximum,
// in the order of the models.
TEST(mls, hand_cases_with_known_maxima) {
  const double l4 = std::log10(4.0), l16 = std::log10(16.0);
  struct handcase {
    const char* name;
    double thm, thf;
    std::vector<std::array<double, 16>> pairs;
    double lod[7];
  };
  const std::array<double, 16> none = [] {
    std::array<double, 16> l;
    for (int k = 1; k <= 16; ++k) l[k - 1] = configprior(k, 0.2, 0.3);
    return l;
  }();
  const std::vector<handcase> cases = {
      // All of the likelihood in class (2,2), unlinked (z0 1/16): the
      // general and product models put all z there (LOD log10 16); a
      // one-gene model a = (0, 0, 1) gives z_22 = z0_22 / q_2 = 1/4, and
      // that corner is the triangle's too.
      {"class 22", 0.5, 0.5, {onlyclass(8)}, {0, l16, l16, l4, l4, l4, l4}},
      // All in (0,0): the same, but the triangle holds a_0 to a_1 / 2 <=
      // 1/4, the null.
      {"class 00", 0.5, 0.5, {onlyclass(0)}, {0, l16, l16, l4, l4, 0, 0}},
      // All in (2,0): z0 1/16; gene 1 alone reaches a_2 = 1 (LOD log10 4),
      // gene 2 alone a_0 = 1, but the triangle of gene 2 only the null.
      {"class 20", 0.5, 0.5, {onlyclass(6)}, {0, l16, l16, l4, l4, l4, 0}},
      // Copies whose likelihoods are their priors: no information.
      {"no information", 0.2, 0.3, {none, none}, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const handcase& h : cases) {
    const classtable z0 = prior(h.thm, h.thf);
    const std::vector<model> m = fitall(fromlikelihoods(h.pairs, z0), z0);
    ASSERT_EQ(m.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
      EXPECT_EQ(m[i].name, order[i]);
      EXPECT_NEAR(m[i].lod, h.lod[i], 1e-7) << h.name << " " << order[i];
    }
  }
  // Linked genes, all in (2,2): z0_22 = m(1,1) f(1,1) = psi_m psi_f / 4;
  // general reaches log10(1 / z0_22).
  const classtable z0 = prior(0.1, 0.2);
  const std::vector<model> m = fitall(fromlikelihoods({onlyclass(8)}, z0), z0);
  EXPECT_NEAR(m[1].lod, std::log10(4 / (0.82 * 0.68)), 1e-7);
  EXPECT_NEAR(m[1].z[8], 1, 1e-9);
  // gene1 at a = (0, 0, 1): z_22 = z0_22 / (1/4).
  EXPECT_NEAR(m[3].lod, std::log10(4.0), 1e-7);
}

// The brute force: a grid over each block of simplex coordinates, then
// moves of shrinking size between two coordinates of a block while any
// gains, kept where `inside` holds.
double brute(const std::vector<int>& blocks, int steps,
             const std::function<double(const std::vector<std::vector<double>>&)>& f,
             const std::function<bool(const std::vector<std::vector<double>>&)>& inside) {
  std::vector<std::vector<double>> x(blocks.size()), best;
  double top = -INFINITY;
  std::function<void(std::size_t, std::size_t, int)> walk = [&](std::size_t b, std::size_t k, int left) {
    if (b == blocks.size()) {
      if (!inside(x)) return;
      const double v = f(x);
      if (v > top) top = v, best = x;
      return;
    }
    if (k + 1 == static_cast<std::size_t>(blocks[b])) {
      x[b][k] = static_cast<double>(left) / steps;
      walk(b + 1, 0, steps);
      return;
    }
    for (int i = 0; i <= left; ++i) {
      x[b][k] = static_cast<double>(i) / steps;
      walk(b, k + 1, left - i);
    }
  };
  for (std::size_t b = 0; b < blocks.size(); ++b) x[b].assign(static_cast<std::size_t>(blocks[b]), 0);
  walk(0, 0, steps);
  for (double h = 0.5 / steps; h > 1e-9; h /= 2)
    for (bool gained = true; gained;) {
      gained = false;
      for (std::size_t b = 0; b < blocks.size(); ++b)
        for (std::size_t i = 0; i < best[b].size(); ++i)
          for (std::size_t j = 0; j < best[b].size(); ++j) {
            if (i == j || best[b][j] <= 0) continue;
            std::vector<std::vector<double>> y = best;
            const double move = std::min(h, y[b][j]);
            y[b][i] += move;
            y[b][j] -= move;
            if (!inside(y)) continue;
            const double v = f(y);
            if (v > top + 1e-15) top = v, best = y, gained = true;
          }
    }
  return top;
}

// A triangle's maximum as the models' description gives it: the one-gene
// maximum where it lies inside, else the best point of the three edges,
// each searched on a fine grid and then by halving the interval around
// its best point (the function is concave along an edge).
double trianglebrute(double onegene, const std::array<double, 3>& at,
                     const std::function<double(const std::array<double, 3>&)>& f) {
  if (at[1] <= 0.5 + 1e-9 && at[0] <= at[1] / 2 + 1e-9) return onegene;
  const std::array<std::array<double, 3>, 3> v = {{{0, 0, 1}, {0.25, 0.5, 0.25}, {0, 0.5, 0.5}}};
  double top = -HUGE_VAL;
  for (int e = 0; e < 3; ++e) {
    const auto& p = v[static_cast<std::size_t>(e)];
    const auto& r = v[static_cast<std::size_t>((e + 1) % 3)];
    const auto on = [&](double t) {
      return f({p[0] + t * (r[0] - p[0]), p[1] + t * (r[1] - p[1]), p[2] + t * (r[2] - p[2])});
    };
    double bt = 0, bv = on(0);
    for (int i = 1; i <= 1000; ++i)
      if (const double x = on(i / 1000.0); x > bv) bv = x, bt = i / 1000.0;
    double lo = std::max(0.0, bt - 1e-3), hi = std::min(1.0, bt + 1e-3);
    while (hi - lo > 1e-12) {
      const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      if (on(m1) < on(m2)) lo = m1; else hi = m2;
    }
    top = std::max({top, bv, on(0.5 * (lo + hi))});
  }
  return top;
}

// Each model against the brute force on small random tables: the fit is
// as high as the best point found (and, for the concave ones, no higher,
// as the brute force then reaches the maximum); the certified gap is small;
// the models stand in their order.
TEST(mls, brute_force_on_random_tables) {
  std::mt19937 rng(20270105);
  std::uniform_real_distribution<double> lnl(-6, 0), u01(0, 1);
  const double maps[][2] = {{0.5, 0.5}, {0.1, 0.2}, {0.3, 0.05}, {0, 0}};
  const std::array<double, 3> q = {0.25, 0.5, 0.25};
  for (int t = 0; t < 64; ++t) {
    const double thm = maps[t % 4][0], thf = maps[t % 4][1];
    const classtable z0 = prior(thm, thf);
    evidence e;
    const int pairs = 1 + t % 5;
    for (int p = 0; p < pairs; ++p) {
      std::array<double, 16> ln;
      for (double& v : ln) v = u01(rng) < 0.1 ? -1e20 : lnl(rng);
      ln[static_cast<std::size_t>(t % 16)] = lnl(rng);  // one copy possible at least
      if (!addpair(e, ln.data(), z0, p % 3 == 2 ? 2.0 / 3 : 1.0)) {
        ln.fill(0);
        ASSERT_TRUE(addpair(e, ln.data(), z0, 1.0));
      }
    }
    const std::vector<model> m = fitall(e, z0);
    const std::string at = "table " + std::to_string(t);
    const auto yes = [](const std::vector<std::vector<double>>&) { return true; };
    const auto z = [&](const std::vector<double>& c) {
      classtable r{};
      for (int k = 0; k < 9; ++k) r[k] = c[static_cast<std::size_t>(k)];
      return r;
    };
    // general: z on the simplex of the classes of prior above 0.
    const double general = brute({9}, 8, [&](const auto& x) {
      classtable r = z(x[0]);
      for (int k = 0; k < 9; ++k)
        if (z0[k] == 0 && r[k] > 0) return -HUGE_VAL;
      return studylod(e, r);
    }, yes);
    const auto product = [&](const auto& x) {
      classtable r{};
      double s = 0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += r[3 * i + j] = x[0][i] * x[1][j] * z0[3 * i + j];
      if (!(s > 0)) return -HUGE_VAL;
      for (double& v : r) v /= s;
      return studylod(e, r);
    };
    const auto gene = [&](int g) {
      return [&, g](const auto& x) {
        classtable r{};
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) {
            const int k = g == 1 ? i : j;
            r[3 * i + j] = x[0][k] * z0[3 * i + j] / q[static_cast<std::size_t>(k)];
          }
        return studylod(e, r);
      };
    };
    const auto margin = [&](int g) {
      return [&, g](const std::array<double, 3>& a) { return gene(g)(std::vector<std::vector<double>>{{a[0], a[1], a[2]}}); };
    };
    const std::array<double, 3> a1 = margin1(m[3].z), b2 = margin2(m[4].z);
    const double expect[7] = {0,
                              general,
                              brute({3, 3}, 16, product, yes),
                              brute({3}, 60, gene(1), yes),
                              brute({3}, 60, gene(2), yes),
                              trianglebrute(m[3].lod, a1, margin(1)),
                              trianglebrute(m[4].lod, b2, margin(2))};
    for (const auto& a : {margin1(m[5].z), margin2(m[6].z)})
      EXPECT_TRUE(a[1] <= 0.5 + 1e-9 && a[0] <= a[1] / 2 + 1e-9) << at;
    for (int i = 0; i < 7; ++i) {
      EXPECT_GE(m[i].lod, expect[i] - 1e-7) << at << " " << order[i];
      if (i != 2) {
        EXPECT_NEAR(m[i].lod, expect[i], 1e-6) << at << " " << order[i];
      }
      EXPECT_LE(m[i].gap, 1e-6) << at << " " << order[i];
    }
    EXPECT_GE(m[1].lod, m[2].lod - 1e-9) << at;
    for (int g : {3, 4}) {
      EXPECT_GE(m[2].lod, m[g].lod - 1e-9) << at;
      EXPECT_GE(m[g].lod, m[g + 2].lod - 1e-9) << at;
      EXPECT_GE(m[g + 2].lod, -1e-9) << at;
    }
  }
}

// The product model's maximum by brute force.
double productbrute(const evidence& e, const classtable& z0) {
  return brute({3, 3}, 16, [&](const auto& x) {
    classtable r{};
    double s = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s += r[3 * i + j] = x[0][i] * x[1][j] * z0[3 * i + j];
    for (double& v : r) v /= s;
    return studylod(e, r);
  }, [](const auto&) { return true; });
}

// Five pairs whose product surface has a local maximum about 0.04 of LOD
// below the highest, reached from the best three starts: the fit must
// find the highest, as the brute force does.
TEST(mls, product_leaves_a_local_maximum) {
  const classtable z0 = prior(0.3, 0.05);
  const evidence e{{0.475242, 1.374061, 1.690028, 1.921677, 1.375924, 0.946413, 0.290253, 0.013622, 0.505192,
                    0.037221, 2.070163, 45.05152, 0.100050, 0.427255, 0.314193, 0.222140, 1.373905, 0.023394,
                    3.172248, 0.034138, 6.621878, 0.074318, 0.254540, 0.061794, 5.799222, 3.023224, 0.308548,
                    0.015632, 0.058537, 0, 0.088728, 0.675082, 0.439099, 0.353054, 5.085660, 1.422501,
                    0.061604, 0.957524, 0, 0.546551, 1.011675, 0.327272, 9.349256, 3.261579, 0.448465},
                   {1, 1, 2.0 / 3, 1, 1}};
  EXPECT_NEAR(fitall(e, z0)[2].lod, productbrute(e, z0), 1e-6);
}

// A random table of `pairs` pairs whose likelihoods lean to class c1
// (lean 1) or to c1 and c2 (lean 2) by up to boost1 and boost2 in ln, or
// to none (lean 0); a copy in 20 impossible, every fourth pair of weight
// 1/2.
evidence leaning(std::mt19937& rng, const classtable& z0, int pairs, int lean, int c1, int c2,
                 double boost1, double boost2) {
  std::uniform_real_distribution<double> lnl(-4, 0), u01(0, 1);
  evidence e;
  for (int p = 0; p < pairs; ++p) {
    std::array<double, 16> ln;
    for (int k = 1; k <= 16; ++k) {
      const int c = classof(k);
      const double boost = lean == 0 ? 0 : (c == c1 ? boost1 : lean == 2 && c == c2 ? boost2 : 0);
      ln[static_cast<std::size_t>(k - 1)] = u01(rng) < 0.05 ? -1e20 : lnl(rng) + boost * u01(rng);
    }
    if (!addpair(e, ln.data(), z0, p % 4 == 3 ? 0.5 : 1.0)) {
      ln.fill(0);
      EXPECT_TRUE(addpair(e, ln.data(), z0, 1.0));
    }
  }
  return e;
}

// The product model's starts that cannot be climbed are skipped; the
// models must be those of fitting every start, to the last bit, on tables
// of many pairs whose likelihoods lean to a few classes (where most of the
// grid's fits fall far below the best starts) and on flat ones.
TEST(mls, skipped_starts_change_nothing) {
  std::mt19937 rng(34);
  const double maps[][2] = {{0.5, 0.5}, {0.1, 0.2}, {0.3, 0.05}, {0, 0}};
  for (int t = 0; t < 48; ++t) {
    const classtable z0 = prior(maps[t % 4][0], maps[t % 4][1]);
    const int lean = t % 3;  // 0 flat; 1 one class; 2 two classes
    const int c1 = static_cast<int>(rng() % 9), c2 = static_cast<int>(rng() % 9);
    const int pairs = 20 + static_cast<int>(rng() % 300);
    const evidence e = leaning(rng, z0, pairs, lean, c1, c2, 3, 2);
    const std::vector<model> fast = fitall(e, z0, true), plain = fitall(e, z0, false);
    ASSERT_EQ(fast.size(), plain.size());
    for (std::size_t i = 0; i < fast.size(); ++i) {
      EXPECT_EQ(fast[i].lod, plain[i].lod) << "table " << t << " " << order[i];
      for (int c = 0; c < classes; ++c) EXPECT_EQ(fast[i].z[c], plain[i].z[c]) << "table " << t << " " << order[i];
    }
  }
}


// A study fitted first on a sample of its pairs reaches the maxima of one
// fitted on all of them from the start: the concave models within their
// resolution, the product model at least as high, on tables that lean to
// a class or two and on flat ones, with weights other than 1 among them.
TEST(mls, sampled_fits_reach_the_same_maxima) {
  std::mt19937 rng(341);
  const double maps[][2] = {{0.5, 0.5}, {0.1, 0.2}, {0.3, 0.05}, {0, 0}};
  for (int t = 0; t < 8; ++t) {
    const classtable z0 = prior(maps[t % 4][0], maps[t % 4][1]);
    const int lean = t % 3;
    const int c1 = static_cast<int>(rng() % 9), c2 = static_cast<int>(rng() % 9);
    const evidence e = leaning(rng, z0, 3000, lean, c1, c2, 1.5, 1);
    const std::vector<model> sampled = fitall(e, z0, true, 400), plain = fitall(e, z0, true, 0);
    for (std::size_t i = 0; i < plain.size(); ++i) {
      const std::string at = "table " + std::to_string(t) + " " + order[i];
      if (i == 2) {
        EXPECT_GE(sampled[i].lod, plain[i].lod - 1e-6) << at;
      } else {
        EXPECT_NEAR(sampled[i].lod, plain[i].lod, 1e-6) << at;
      }
      EXPECT_LE(sampled[i].gap, 1e-6) << at;
    }
  }
}


// A pair of weight 0 counts for nothing, even where its likelihood
// vanishes at the fits' points (all of it in class (0,0), which the fits
// hold at 0).
TEST(mls, a_pair_of_weight_0_changes_nothing) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> lnl(-3, 0);
  const classtable z0 = prior(0.1, 0.2);
  evidence with, without;
  for (int p = 0; p < 41; ++p) {
    // Pairs that share much: the fits hold class (0,0) at 0.
    std::array<double, 16> ln;
    for (int k = 1; k <= 16; ++k) ln[k - 1] = lnl(rng) + (classof(k) == 0 ? -30 : 2 * (classof(k) / 3 + classof(k) % 3));
    ASSERT_TRUE(addpair(with, ln.data(), z0, 1.0));
    ASSERT_TRUE(addpair(without, ln.data(), z0, 1.0));
    if (p % 10 == 4 || p % 10 == 5) {
      std::array<double, 16> one;
      one.fill(-1e20);
      one[0] = 0;  // configuration 1 alone: class (0,0)
      ASSERT_TRUE(addpair(with, one.data(), z0, 0.0));
    }
  }
  const std::vector<model> a = fitall(with, z0), b = fitall(without, z0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].lod, b[i].lod, 1e-9) << order[i];
    for (int c = 0; c < classes; ++c) EXPECT_NEAR(a[i].z[c], b[i].z[c], 1e-6) << order[i] << " " << c;
  }
}


// Flat tables: many pairs whose likelihoods carry no sharing signal, so
// that the product model's surface is nearly level and its climbs long.
evidence flattable(int seed, int pairs, const classtable& z0, double thm, double thf) {
  std::mt19937 rng(static_cast<unsigned>(seed));
  std::uniform_real_distribution<double> u01(0, 1);
  evidence e;
  for (int p = 0; p < pairs; ++p) {
    std::array<double, 16> ln;
    const double base = -20 - 10 * u01(rng);
    for (int k = 1; k <= 16; ++k) ln[k - 1] = base + std::log(configprior(k, thm, thf)) + 0.5 * u01(rng);
    EXPECT_TRUE(addpair(e, ln.data(), z0, 1.0));
  }
  return e;
}

// One climb from the null on a flat table goes all the way up its hill
// (the brute force's maximum on these tables): its shifted Newton steps,
// short where the surface is not concave, must not end it early.
TEST(mls, a_climb_on_a_flat_table_reaches_its_maximum) {
  const classtable z0 = prior(0.1, 0.15);
  for (int seed : {500, 501, 504}) {
    const evidence e = flattable(seed, 1000, z0, 0.1, 0.15);
    const productpoint p = climbproduct(e, z0, {{1.0 / 3, 1.0 / 3, 1.0 / 3}, {1.0 / 3, 1.0 / 3, 1.0 / 3}, 0});
    EXPECT_NEAR(p.f / std::log(10.0), productbrute(e, z0), 1e-6) << "seed " << seed;
  }
}

// A study fitted on a sample climbs every start there: on flat tables,
// where the best starts are not always on the highest hill, the product
// model reaches the brute force's maximum.
TEST(mls, the_sampled_product_search_reaches_the_maximum) {
  const classtable z0 = prior(0.1, 0.15);
  for (int seed : {500, 502, 503}) {
    const evidence e = flattable(seed, 3000, z0, 0.1, 0.15);
    EXPECT_GE(fitall(e, z0, true, 300)[2].lod, productbrute(e, z0) - 1e-6) << "seed " << seed;
  }
}

}  // namespace
}  // namespace sibexpand::mls
