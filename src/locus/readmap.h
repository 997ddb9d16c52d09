// Reading back a datafile.dat that writedatafile wrote: the loci and
// their alleles, for handing the file to the linkage programs; and the map
// (the number of loci, the order line and the male and female fraction
// lines), for the analyses that need to know where the two genes lie.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sibexpand {

// What datafile.dat says of the loci.
struct locusfile {
  int loci = 0;                 // the count on its first line: the markers and the two genes
  std::vector<int> alleles;     // the number of alleles of each marker, 1 to loci-2
};

// Reads the text of datafile.dat: its count line, the marker blocks, the
// two gene blocks, "2 0", the two fraction lines and the closing line.
// False, with *why "LINE: what" (the line where it goes wrong), where the
// text is not such a file or ends before its closing line.
bool readlocusfile(std::string_view text, locusfile* out, std::string* why);

struct studymap {
  int loci = 0;                  // markers and the two genes
  std::vector<int32_t> order;    // loci in map order
  std::vector<double> male;      // fraction of each interval, loci - 1 of them
  std::vector<double> female;
};

// Reads the text of datafile.dat (3 m + 14 lines for m markers). False,
// with *why "LINE: what", where the count, order or fraction lines are not
// numbers, the order does not name every locus 1 to loci once, or a
// fraction lies outside [0, 0.5].
bool readmap(std::string_view text, studymap* out, std::string* why);

// The recombination fraction between the two genes (loci loci-1 and loci)
// in `fractions` (the male or the female ones of m): the intervals between
// their places in the order composed without interference, t = t1 + t2 -
// 2 t1 t2.
double genefraction(const studymap& m, const std::vector<double>& fractions);

}  // namespace sibexpand
