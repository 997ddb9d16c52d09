#include "handover/summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace sibexpand::handover {
namespace {

// Across intervals without interference a recombination between the ends
// is an odd number of recombinations in the intervals: summed here over
// every pattern of them.
double byeverypattern(const std::vector<double>& t, std::size_t from, std::size_t to) {
  const std::size_t k = to - from;
  double odd = 0;
  for (unsigned pattern = 0; pattern < (1u << k); ++pattern) {
    double p = 1;
    int ones = 0;
    for (std::size_t i = 0; i < k; ++i) {
      const bool r = pattern >> i & 1;
      p *= r ? t[from + i] : 1 - t[from + i];
      ones += r;
    }
    if (ones % 2) odd += p;
  }
  return odd;
}

// The line of the two genes, for every place of the two genes among three
// markers, against the odd recombinations between their places.
TEST(summary, fractions_between_the_genes_as_odd_recombinations) {
  const std::vector<double> male = {0.05, 0.5, 0.45, 0.01}, female = {0.3, 0.2, 0, 0.1};
  for (std::size_t g1 = 0; g1 < 5; ++g1)
    for (std::size_t g2 = 0; g2 < 5; ++g2) {
      if (g1 == g2) continue;
      splitfacts f;
      f.loci = 5;
      f.map.loci = 5;
      f.map.order.assign(5, 0);
      f.map.order[g1] = 4;
      f.map.order[g2] = 5;
      int marker = 1;
      for (int32_t& l : f.map.order)
        if (l == 0) l = marker++;
      f.map.male = male;
      f.map.female = female;
      const std::size_t lo = std::min(g1, g2), hi = std::max(g1, g2);
      char want[96];
      std::snprintf(want, sizeof want, "\nthe two genes (loci 4 and 5): male %.5f, female %.5f\n",
                    byeverypattern(male, lo, hi), byeverypattern(female, lo, hi));
      EXPECT_NE(splittext(f).find(want), std::string::npos) << g1 << " " << g2 << ": " << splittext(f);
    }
}

TEST(summary, memory_available) {
  EXPECT_EQ(memavailable("MemTotal:       24000000 kB\nMemFree:  1 kB\nMemAvailable:   21000000 kB\n"),
            21504);
  EXPECT_EQ(memavailable("MemTotal:       24000000 kB\n"), -1);
  EXPECT_EQ(memavailable("MemAvailable:   lots kB\n"), -1);
  EXPECT_EQ(memavailable(""), -1);
}

// The study of the README: markers 1 and 2, the genes loci 3 and 4 in the
// order 1 3 2 4, so that gene 1 has two marker neighbours and gene 2 one.
splitfacts cohort() {
  splitfacts f;
  f.dir = "my runs";
  f.runs = 5;
  f.pairs = 40;
  f.mostpairs = 9;
  f.pertask = 25;
  f.tasks = 1;
  f.loci = 4;
  f.map.loci = 4;
  f.map.order = {1, 3, 2, 4};
  f.map.male = {0.10, 0.15, 0.08};
  f.map.female = {0.12, 0.18, 0.10};
  f.megabytes = 100;
  f.available = 950;
  f.processors = 15;
  return f;
}

TEST(summary, split_lines) {
  EXPECT_EQ(splittext(cohort()),
            "5 runs in my runs: 40 pairs, 640 copies (at most 9 pairs a run)\n"
            "the two genes (loci 3 and 4): male 0.20600, female 0.24400\n"
            "gene 1 (locus 3) and marker 1: male 0.10000, female 0.12000\n"
            "gene 1 (locus 3) and marker 2: male 0.15000, female 0.18000\n"
            "gene 2 (locus 4) and marker 2: male 0.08000, female 0.10000\n"
            "a run at 4 loci needs about 100 MB; here 950 MB are available and 15 processors: "
            "make -j 9\n"
            "next: make -C 'my runs' -j 9, or on a cluster: cd 'my runs' && sbatch slurm.sh (1 task "
            "of up to 25 runs); then sibexpand --collect 'my runs'\n");
}

// An all-zero map shows as zeros; the genes first and side by side; the
// memory not known, or less than one run needs.
TEST(summary, split_lines_other_maps_and_machines) {
  splitfacts f = cohort();
  f.dir = "r";
  f.map.order = {4, 3, 1, 2};
  f.map.male = {0, 0, 0};
  f.map.female = {0, 0, 0};
  f.available = -1;
  f.processors = 1;
  f.runs = f.pairs = f.mostpairs = f.tasks = f.pertask = 1;
  EXPECT_EQ(splittext(f),
            "1 run in r: 1 pair, 16 copies (at most 1 pair a run)\n"
            "the two genes (loci 3 and 4): male 0.00000, female 0.00000\n"
            "gene 1 (locus 3) and marker 1: male 0.00000, female 0.00000\n"
            "a run at 4 loci needs about 100 MB; here 1 processor: make -j 1\n"
            "next: make -C r -j 1, or on a cluster: cd r && sbatch slurm.sh (1 task of up to 1 run); "
            "then sibexpand --collect r\n");
  f.available = 40;
  f.processors = 4;
  EXPECT_NE(splittext(f).find("here 40 MB are available and 4 processors: make -j 1\n"), std::string::npos);
  f.map = studymap();
  f.why = "16: a fraction outside 0 to 0.5";
  EXPECT_NE(splittext(f).find("\nthe map of datafile.dat does not read (line 16: a fraction outside 0 to "
                              "0.5): no recombination fractions to show\n"),
            std::string::npos)
      << splittext(f);
}

TEST(summary, collect_line) {
  EXPECT_EQ(collecttext(1280, 40, 2, 3),
            "likelihoods.tsv: 1280 rows, 40 pairs, 2 evaluations, 3 impossible copies\n");
  EXPECT_EQ(collecttext(16, 1, 1, 1), "likelihoods.tsv: 16 rows, 1 pair, 1 evaluation, 1 impossible copy\n");
}

}  // namespace
}  // namespace sibexpand::handover
