/*
 * Groups sibs into sibships with a union-find over the sorted distinct sibs, then weighs each pair
 * by the counts of sibs and pairs at its group's root.
 */
#include "mls/weights.h"

#include <algorithm>
#include <numeric>

namespace sibexpand::mls {
namespace {

// The unsigned cast keeps a negative individual number from spreading its sign into the pedigree's
// half.
uint64_t key(int32_t pedigree, int32_t individual) {
  return static_cast<uint64_t>(static_cast<uint32_t>(pedigree)) << 32 | static_cast<uint32_t>(individual);
}

}  // namespace

std::vector<double> sibshipweights(const std::vector<sibpair>& pairs) {
  std::vector<uint64_t> nodes;
  nodes.reserve(2 * pairs.size());
  for (const sibpair& p : pairs) {
    nodes.push_back(key(p.pedigree, p.first));
    nodes.push_back(key(p.pedigree, p.second));
  }
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  const auto index = [&](int32_t ped, int32_t ind) {
    return static_cast<uint32_t>(std::lower_bound(nodes.begin(), nodes.end(), key(ped, ind)) - nodes.begin());
  };
  std::vector<uint32_t> up(nodes.size());
  std::iota(up.begin(), up.end(), 0u);
  // Halves the path as it climbs, which keeps later searches short.
  const auto root = [&](uint32_t v) {
    while (up[v] != v) v = up[v] = up[up[v]];
    return v;
  };
  std::vector<uint32_t> ends(2 * pairs.size());
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    ends[2 * p] = index(pairs[p].pedigree, pairs[p].first);
    ends[2 * p + 1] = index(pairs[p].pedigree, pairs[p].second);
    const uint32_t a = root(ends[2 * p]), b = root(ends[2 * p + 1]);
    if (a != b) up[a] = b;
  }
  std::vector<uint32_t> sibs(nodes.size()), edges(nodes.size());
  for (uint32_t v = 0; v < nodes.size(); ++v) ++sibs[root(v)];
  // Counted only after all the unions, when roots are final; both ends of a pair then share one
  // root.
  for (std::size_t p = 0; p < pairs.size(); ++p) ++edges[root(ends[2 * p])];
  std::vector<double> w(pairs.size());
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const uint32_t r = root(ends[2 * p]);
    // The pair itself was counted, so edges[r] is at least 1. Three sibs in a chain of two pairs
    // give (3 - 1) / 2 = 1.
    w[p] = static_cast<double>(sibs[r] - 1) / edges[r];
  }
  return w;
}

}  // namespace sibexpand::mls
