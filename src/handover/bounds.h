// What the files that --split and --collect read can sensibly hold, by the
// limits of the study a run takes (record.h: 10000 pedigrees of 20
// persons, 10 affected children each, so 45 pairs and 720 copies a
// pedigree). A file beyond these is not
// one the tool or the linkage program wrote for such a study, and is
// refused before it costs more memory than they allow.
#pragma once

#include <cstddef>

#include "pedigree/record.h"

namespace sibexpand::handover::bounds {

// pedcount.dat: one line, its label and a number.
inline constexpr std::size_t pedcountbytes = 4096;
// datafile.dat: 5 markers of at most 127 alleles and the fractions take
// some 10 KB.
inline constexpr std::size_t datafilebytes = std::size_t{1} << 20;
// The copies of a study: 10000 pedigrees of 45 pairs, 16 copies a pair.
inline constexpr long copies = long{maxped} * (maxaff * (maxaff - 1) / 2) * 16;
static_assert(copies == 7200000);
// The lines of one copy in pedfile.dat: a pedigree's persons.
inline constexpr long copylines = maxmem;
// A line of runs.tsv or copies.tsv: some 60 bytes as --split writes them.
inline constexpr std::size_t tsvline = 4096;
// One run's outfile.dat: a row of some 40 bytes per copy and evaluation,
// so this is 100000 rows (150 copies, the most a run of the linkage
// programs holds by default, and 700 evaluations); read whole and parsed,
// it takes some 15 MB.
inline constexpr std::size_t outfilebytes = std::size_t{4} << 20;

}  // namespace sibexpand::handover::bounds
