// The weights of the pairs of a study: 1 each, or by sibship, where a pair
// of a sibship of n affected sibs and e pairs weighs (n - 1) / e (2 / n
// where every two of them form a pair). A sibship is a connected part of
// the graph whose nodes are the sibs, by pedigree and individual number,
// and whose edges are the pairs.
#pragma once

#include <cstdint>
#include <vector>

namespace sibexpand::mls {

// Which weights a study takes: 1 each (all), or by sibship.
enum class weighting { all, sibship };

struct sibpair {
  int32_t pedigree, first, second;
};

// The weight of each pair by its sibship.
std::vector<double> sibshipweights(const std::vector<sibpair>& pairs);

}  // namespace sibexpand::mls
