// Filling in the pedigree links of columns 5 to 7 (first offspring, next
// paternal sib, next maternal sib) from columns 2 to 4, as the linkage
// programs that read pedfile.dat need them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "check/pedcheck.h"

namespace sibexpand {

// Computes columns 5 to 7 of one pedigree's records in place: column 5
// the individual number of the person's first child in file order (a
// child is a record naming the person in column 3 or 4), 0 if none;
// column 6 that of the next record after this one with the same non-zero
// column 3; column 7 likewise for column 4; 0 where there is none and 0
// for a zero parent column. recs are the pedigree's records in file
// order, any number of them; the work is quadratic in their number and
// allocates nothing. Returns false and sets *line and *why (the message
// after "sibexpand: pedin.dat:LINE: ") for the first refusal in file
// order: an individual number of 0 or less or repeated in the pedigree, a
// parent column naming nobody of the pedigree, a person named both as a
// father and as a mother (at the record that names it the second way);
// then a cycle of parentage, at its first record (see parentcycle).
// recs are unchanged then. Each refusal ends with "; " and `cannot`.
bool filllinks(std::span<person> recs, long* line, std::string* why,
               std::string_view cannot = "the links cannot be filled");

}  // namespace sibexpand
