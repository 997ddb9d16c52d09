// The last part of a line search of the fits: where along a line the
// slope of the study's ln-likelihood falls to 0.
#pragma once

namespace sibexpand::mls {

// The root of slope(t) (which puts the curvature in its second argument)
// inside (0, hi), from t = 0, where the slope is st > 0 and the curvature
// ct, with slope(hi) < 0: Newton steps kept inside the bracket, halving it
// where a step leaves it or the curve is not concave, until what is left
// to gain, slo (hi - lo), is below a hundredth of slope0 tmax (slo the
// slope at the bracket's low end, at first `slo`). Returns the low end: 0
// where no step up was found.
template <class Slope>
double bracketroot(const Slope& slope, double hi, double st, double ct, double slo, double slope0,
                   double tmax) {
  double t = 0, lo = 0;
  for (int it = 0; it < 60; ++it) {
    double next = ct < 0 ? t - st / ct : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    t = next;
    st = slope(t, &ct);
    if (st >= 0) {
      lo = t, slo = st;
    } else {
      hi = t;
    }
    if (lo > 0 && slo * (hi - lo) < 1e-2 * slope0 * tmax) break;
    if (hi - lo < 1e-16 * tmax) break;
  }
  return lo;
}

}  // namespace sibexpand::mls
