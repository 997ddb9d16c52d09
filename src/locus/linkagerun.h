// What one run of the linkage programs holds, and how whole pairs (their
// 16 copies together) are packed into runs in file order: the one rule of
// --split, which cuts the runs, and of the page, which foretells them.
#pragma once

#include <cstdint>

namespace sibexpand {

// The limits of one run. The defaults are those of Debian's fastlink
// build.
struct runlimits {
  long pedigrees = 150;
  long persons = 1000;
  long alleles = 25;  // per locus
  long loci = 6;      // markers and the two genes
};

inline constexpr runlimits defaultrunlimits{};

// The runs so far as pairs are added one after another: a pair goes into
// the run begun last where its copies fit beside those there, else it
// begins the next run.
class runpacker {
 public:
  explicit runpacker(const runlimits& lim = defaultrunlimits) : lim_(lim) {}

  // Adds a pair whose copies hold `persons` persons each; true where it
  // begins a run.
  bool add(int64_t persons) {
    const int64_t peds = copies, all = copies * persons;
    const bool begins = runs_ == 0 || pedigrees_ + peds > lim_.pedigrees || persons_ + all > lim_.persons;
    if (begins) {
      ++runs_;
      pedigrees_ = persons_ = pairs_ = 0;
    }
    pedigrees_ += peds;
    persons_ += all;
    ++pairs_;
    return begins;
  }

  int64_t runs() const { return runs_; }
  // Those of the run begun last.
  int64_t pairs() const { return pairs_; }
  int64_t pedigrees() const { return pedigrees_; }
  int64_t persons() const { return persons_; }

  // The copies of a pair.
  static constexpr int64_t copies = 16;

 private:
  runlimits lim_;
  int64_t runs_ = 0, pairs_ = 0, pedigrees_ = 0, persons_ = 0;
};

}  // namespace sibexpand
