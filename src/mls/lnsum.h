// Sums of weighted logarithms, sum_p w_p ln s_p, over the pairs of a
// study: the fits take about a hundred of them over every pair. A term of
// weight 1 (every pair's under --weights all) goes into a running product
// instead, ln(ab) = ln a + ln b, which takes a logarithm only where it
// leaves [2^-256, 2^256]: a multiplication a pair rather than a logarithm.
// Four products run side by side, so that each multiplication need not
// wait for the one before. The rounding of a product, half a unit in the
// last place a term, is no more than that of a logarithm.
#pragma once

#include <cmath>

namespace sibexpand::mls {

class lnsum {
 public:
  // Adds w ln s; s may be 0 or infinite (the sum is then too).
  void add(double w, double s) {
#ifndef SIBEXPAND_PLAIN
    if (w == 1 && s >= 0x1p-256 && s <= 0x1p256) {
      double& p = product_[n_++ & 3];
      p *= s;
      if (!(p >= 0x1p-256 && p <= 0x1p256)) {
        sum_ += std::log(p);
        p = 1;
      }
      return;
    }
#endif
    sum_ += w * std::log(s);
  }

  double value() const {
    double v = sum_;
    for (double p : product_)
      if (p != 1) v += std::log(p);
    return v;
  }

 private:
  double product_[4] = {1, 1, 1, 1};
  double sum_ = 0;
  unsigned n_ = 0;
};

}  // namespace sibexpand::mls
