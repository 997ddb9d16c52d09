// The two-gene maximum LOD scores of affected sib pairs: the sharing
// classes, their prior under the map, and the seven models fitted to the
// pairs' evidence.
//
// A class c = 3i + j is the pair's sharing (i alleles at gene 1, j at gene
// 2). A pair's evidence is x_c = B_c / sum_c' z0_c' B_c', B_c = S_c / z0_c,
// S_c the pair's likelihoods summed over the copies of class c; so that
// the pair's LOD at the class probabilities z is log10(sum_c z_c x_c),
// 0 at the prior z0. Classes of prior 0 carry x 0 and z 0.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace sibexpand::mls {

constexpr int classes = 9;
using classtable = std::array<double, classes>;

// The prior z0 of the nine classes of two full sibs of founder parents,
// with male and female recombination fractions thm and thf between the
// two genes: configuration k (k-1 = 8a + 4b + 2c + d) has P0 =
// m(b, d) f(a, c), m(x, y) = psi_m / 2 where x = y, else (1 - psi_m) / 2,
// psi = th^2 + (1 - th)^2, likewise f; class (a + b, c + d).
classtable prior(double thm, double thf);
// The prior of configuration k (1 to 16) alone.
double configprior(int k, double thm, double thf);
// The class of configuration k: 3 (a + b) + (c + d).
int classof(int k);

// The pairs' evidence: x[9p + c] of pair p, its weight w[p].
struct evidence {
  std::vector<double> x;
  std::vector<double> w;
  std::size_t pairs() const { return w.size(); }
};

// What linkmap writes as the ln-likelihood of a copy that cannot be is
// -1e20; anything at or below this counts as such.
constexpr double impossible = -1e19;

// Appends the pair whose 16 copies, configurations 1 to 16, have the
// ln-likelihoods ln[0..15], scaled by the largest so that none underflows,
// with weight w. False, appending nothing, where no copy of a class of
// prior above 0 is possible.
bool addpair(evidence& e, const double* ln, const classtable& z0, double w);

// Sum_p w_p log10(sum_c z_c x_pc): the study's LOD at z.
double studylod(const evidence& e, const classtable& z);
// log10(sum_c z_c x_c) of one pair, its x at x[0..8].
double pairlod(const double* x, const classtable& z);

struct model {
  std::string_view name;
  int parameters;    // free parameters
  classtable z{};    // the fitted class probabilities
  double lod = 0;    // the study's LOD at z: the model's MLS
  double gap = 0;    // a bound on how far below its maximum lod lies (0
                     // where none is known: product)
};

// The models, in order: null, general, product, gene1, gene2,
// gene1_triangle, gene2_triangle, each fitted to e under the prior z0.
// `prune` skips the product model's starts that cannot be among those it
// climbs; without it every start is fitted, with the same models. A study
// of more than twice `sample` pairs is fitted first on every k-th pair,
// about `sample` of them, the fits on all then started from its ends (0:
// on all the pairs from the first step), with the same maxima.
std::vector<model> fitall(const evidence& e, const classtable& z0, bool prune = true,
                          std::size_t sample = 5000);

// The margins of z: of gene 1 (z_i0 + z_i1 + z_i2) and of gene 2.
std::array<double, 3> margin1(const classtable& z);
std::array<double, 3> margin2(const classtable& z);

}  // namespace sibexpand::mls
