// Reading back what a run wrote: the lines of pedfile.dat and its
// pedcount.dat, as far as handing them to the linkage programs needs (the
// locus module reads datafile.dat). A line of pedfile.dat is pn in 8 places, columns 2 to 9 in 3 each,
// two alleles per marker in 4 and 3, the dummy genotype sets in 4, 3, 4,
// 3, "  Original ped no. " and the pedigree number; each field is
// right-justified, and a value that fills its field or more has a blank in
// front of it (an older build's files have none: there it touches the one
// before it). The fields are read by their places.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expand/pedformat.h"

namespace sibexpand::handover {

// The copy's number pn, in the first 8 places of a line. False where they
// do not hold a positive integer.
bool leadingcopy(std::string_view line, int32_t* copy);

// Where the first "  Original ped no. " begins on the line, as
// line.find(label) says, or npos; found faster.
std::size_t findlabel(std::string_view line);

// One line of pedfile.dat, read whole.
struct pedline {
  int32_t copy = 0;       // pn, column 1
  int32_t individual = 0; // column 2
  int32_t father = 0;     // column 3
  int32_t mother = 0;     // column 4
  int dummies = 0;        // the integers after the markers' alleles
  int32_t set[4]{};       // the first four of them
  int32_t pedigree = 0;   // the number after "Original ped no."
};

// Reads a line (without its line end) of a file with nmark markers. False,
// with *why saying what is wrong, where it is not such a line.
bool readpedline(std::string_view line, int nmark, pedline* out, std::string* why);

// True when the line's dummy genotypes are the one set `set`.
inline bool carries(const pedline& l, const pedformat::dummyset& set) {
  return l.dummies == 4 && l.set[0] == set.a1 && l.set[1] == set.a2 && l.set[2] == set.b1 && l.set[3] == set.b2;
}

// The pair count of a pedcount.dat, pedformat::countlabel and a number. False
// where the text is not that.
bool readpedcount(std::string_view text, long* pairs);

}  // namespace sibexpand::handover
