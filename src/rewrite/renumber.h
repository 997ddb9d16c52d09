// `sibexpand --renumber`: pedin.dat again with the persons of each
// pedigree numbered 1, 2, ... in file order, for the linkage programs
// hold persons numbered up to 999 and warn of every number missing below
// the largest; alone or in one pass with --fill-links (and --pre) and
// --recode-alleles.
#pragma once

#include <span>
#include <string>

#include "check/alleles.h"
#include "pedigree/record.h"
#include "run/stream/files.h"
#include "run/stream/textstream.h"

namespace sibexpand {

// The renumbering of the pedigrees that a fillwriter holds, told of each
// one once its records have passed the checks of --fill-links.
class renumbering {
 public:
  // Numbers recs (one pedigree, file order, individual numbers above 0
  // and distinct, every parent column 0 or a number of the pedigree) 1,
  // 2, ...: columns 2, 3 and 4, and 5 to 7 alike (0 stays 0), and notes
  // the pedigree's line of the table. Where the links were not filled, a
  // link that names nobody of the pedigree ends the reading with
  // runfailure at its record's line, recs unchanged.
  void pedigree(std::span<person> recs, bool filled);

  // "pedigree 7: 101=1 102=2 205=3" and a line end for each pedigree told,
  // in the order told.
  const std::string& table() const { return table_; }

 private:
  std::string table_;
};

// What the command line asks of --renumber besides it.
struct renumberasked {
  int markers = -1;     // --markers, or -1 to work them out from the first line
  bool fill = false;    // --fill-links: columns 5 to 7 filled, then renumbered
  bool pre = false;     // --pre (with fill): pedin.dat in the pre-link layout
  bool recode = false;  // --recode-alleles: the alleles renumbered too
  int maxalleles = defaultmaxalleles;  // for the warnings of recode
};

// Writes on `out` every record of pedin.dat (in the working directory of
// fs) as --fill-links lays it out, its persons renumbered, and with the
// options what --fill-links and --recode-alleles make of it: the same
// bytes as running them one after another. On 0, *table holds the lines
// for standard error: the renumbering's table, then with recode the
// table of alleles and its warnings, as recodealleles words them.
// Refuses, writing nothing, with 1 and *message (the line for standard
// error): what --fill-links refuses, with "the persons cannot be
// renumbered" where the links are not filled, a link naming nobody of its
// pedigree, with recode what --recode-alleles refuses, and whatever ends a
// run while it reads pedin.dat. 2 where the markers cannot be worked out.
// Reads pedin.dat once and holds what it writes until then.
int renumber(filesystem& fs, outstream& out, const renumberasked& asked, std::string* table,
             std::string* message);

}  // namespace sibexpand
