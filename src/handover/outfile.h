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

// One row of a table: the copy and its two likelihoods as printed, views
// into the text that was read.
struct likelihood {
  int32_t copy = 0;
  std::string_view ln, log10;
  bool finite = true;       // both are finite numbers (not nan, inf, -1e9999)
  bool impossible = false;  // ln is finite and at or below -1e20, linkmap's mark
  long line = 0;            // its line in the file
};

// What is read of a value as printed: whether it is finite, and whether
// it is at or below -1e20. A value too near 0 for a double (-1e-400) is
// finite.
struct valuekind {
  bool finite = false, belowmark = false;
};

// Reads value f into *out; false where f is not a number. The common
// form that linkmap prints, -?digits[.digits], is told from its digits
// alone (a magnitude of 1e20 or more has 21 integer digits or more); any
// other form, or every form where `plain`, is converted by from_chars.
bool readvalue(std::string_view f, valuekind* out, bool plain = false);

// The tables of one outfile.dat: rows[starts[e]] to rows[starts[e+1]-1]
// are those of evaluation e (from 0), in file order.
struct tables {
  std::vector<likelihood> rows;
  std::vector<std::size_t> starts;  // one more than the evaluations
  std::size_t evaluations() const { return starts.empty() ? 0 : starts.size() - 1; }
};

// Reads every table of the text of an outfile.dat into *out, whose views
// point into `text`; each line is looked at once. False, with *why "LINE:
// what", where a table ends before its TOTALS line or a row is not a copy
// number and two numbers. A row as linkmap prints it is read in one pass
// over its bytes, any other by fields; with `plain`, every row by fields.
bool readoutfile(std::string_view text, tables* out, std::string* why, bool plain = false);

}  // namespace sibexpand::handover
