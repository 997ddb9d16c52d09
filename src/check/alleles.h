// The allele numbers that each marker of pedin.dat uses, against what the
// linkage programs hold per locus, and their renumbering 1, 2, ... for
// `sibexpand --recode-alleles`.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "check/finding.h"
#include "locus/linkagerun.h"
#include "pedigree/record.h"

namespace sibexpand {

// The alleles per locus of Debian's build of the linkage programs, and the
// range --max-alleles takes.
constexpr int defaultmaxalleles = static_cast<int>(defaultrunlimits.alleles);
constexpr int maxalleleslimit = maxallele;

// The allele numbers 1 to 127 seen for each marker, and where the first one
// above a limit stands.
class alleleuse {
 public:
  explicit alleleuse(int limit = defaultmaxalleles) : limit_(limit) {}

  // One record with nmark markers (at most maxmark). Numbers outside 1 to
  // 127 are no allele and are passed over.
  void see(const person& r, int nmark) {
    // Once per record of a run: each allele is one store, without a
    // branch, to its own byte (a number outside 1 to 127 to byte 0, which
    // is never counted), and the limit is one test for the record.
    int32_t high = 0;
    for (int m = 1; m <= nmark; ++m) {
      const int32_t a = r.allele(m, 1), b = r.allele(m, 2);
      const auto ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
      seen_[m][ua <= maxallele ? ua : 0] = 1;
      seen_[m][ub <= maxallele ? ub : 0] = 1;
      high = std::max(high, std::max(a, b));
    }
    if (high > limit_) overlimit(r, nmark);
  }

  // How many distinct allele numbers marker m uses.
  int used(int m) const;
  // Whether marker m uses allele a (1 to 127).
  bool uses(int m, int a) const { return a >= 1 && a <= maxallele && seen_[m][a] != 0; }

  // The largest allele number that marker m uses, 0 for none.
  int largest(int m) const;
  int limit() const { return limit_; }
  // How many of the nmark markers have an allele above the limit so far.
  int overs(int nmark) const {
    int n = 0;
    for (int m = 1; m <= nmark; ++m) n += over_[m].line != 0;
    return n;
  }

  // The Alleles findings, one per marker of the nmark whose largest allele
  // is above the limit, at the first record that carries such an allele,
  // in the order of the markers.
  void findings(int nmark, std::vector<finding>* out) const;

 private:
  struct place {
    long line = 0;  // 0: none yet
    int32_t pedno = 0, id = 0, allele = 0;
  };
  // Where a record has an allele above the limit: the first such record
  // of each marker is kept.
  [[gnu::noinline]] void overlimit(const person& r, int nmark);

  int limit_;
  std::array<std::array<uint8_t, maxallele + 1>, maxmark + 1> seen_{};  // by marker, 1 for each allele used, and at 0
  std::array<place, maxmark + 1> over_{};
};

// The renumbering of each marker's alleles: the numbers it uses, in
// ascending order, become 1, 2, ...; 0 stays 0.
class recoding {
 public:
  recoding(const alleleuse& use, int nmark);
  // The new number of allele a of marker m: a itself for 0 and numbers
  // that the marker does not use.
  int32_t map(int m, int32_t a) const {
    return a >= 1 && a <= maxallele && to_[m][a] != 0 ? to_[m][a] : a;
  }
  // "marker 1: 3=1 7=2 99=3", without a line end; "marker 2:" for a marker
  // that uses no allele.
  std::string table(int m) const;
  // The number of alleles marker m has after the renumbering.
  int count(int m) const { return count_[m]; }

 private:
  std::array<std::array<uint8_t, maxallele + 1>, maxmark + 1> to_{};
  std::array<int, maxmark + 1> count_{};
};

}  // namespace sibexpand
