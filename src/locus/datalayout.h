// Where each part of datafile.dat stands, as writedatafile writes it for
// m markers: its lines counted from 1. The modes that read the file back
// ask here.
//
//   1           the number of loci (m + 2), 0 0 4
//   2           0 0.0 0.0 0
//   3           the order of the loci
//   4 to 3m+3   each marker k: an empty line, "3 N # marker no: k" at
//               line 3k + 2, its frequencies
//   3m+4        an empty line
//   3m+5        the first gene: "3 4 # first susceptibility gene", its
//               frequencies, an empty line; the second gene likewise
//   3m+11       2 0
//   3m+12       the male fractions, then the female ones
//   3m+14       1, the first male fraction, 1: the closing line
#pragma once

namespace sibexpand::datalayout {

constexpr int countline = 1;
constexpr int orderline = 3;
// The line of marker k (from 1), which holds its number of alleles.
constexpr int markerline(int k) { return 3 * k + 2; }
constexpr int firstgeneline(int m) { return 3 * m + 5; }
constexpr int twozeroline(int m) { return 3 * m + 11; }
constexpr int maleline(int m) { return 3 * m + 12; }
constexpr int femaleline(int m) { return 3 * m + 13; }
// The closing line, the last.
constexpr int lines(int m) { return 3 * m + 14; }

}  // namespace sibexpand::datalayout
