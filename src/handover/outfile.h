// Reading the tables of likelihoods that the linkage program writes to
// outfile.dat: one table per evaluation, headed by its male and female
// thetas, then
//
//   -----------------------------------
//   PEDIGREE |  LN LIKE  | LOG 10 LIKE
//   -----------------------------------
//           1   -25.213764   -10.950175      one row per copy
//   -----------------------------------
//   TOTALS     -464.407985  -201.689396
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sibexpand::handover {

// One row of a table: the copy and its two likelihoods as printed.
struct likelihood {
  int32_t copy = 0;
  std::string ln, log10;
  double lnvalue = 0;     // ln read as a number: inf or nan where printed so
  double log10value = 0;  // log10 likewise
  long line = 0;       // its line in the file
};

using evaluation = std::vector<likelihood>;

// Reads every table of the text of an outfile.dat into *out, in file
// order. False, with *why "LINE: what", where a table ends before its
// TOTALS line or a row is not a copy number and two numbers.
bool readoutfile(std::string_view text, std::vector<evaluation>* out, std::string* why);

}  // namespace sibexpand::handover
