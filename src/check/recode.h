// The first pass of `sibexpand --recode-alleles`: the allele numbers that
// each marker of pedin.dat uses, and the refusals, before a byte is
// written.
#pragma once

#include <array>

#include "check/alleles.h"
#include "check/pedcheck.h"
#include "pedigree/readpedigrees.h"

namespace sibexpand {

// Watches the reading of pedin.dat: records each allele in use() and ends
// the reading, with a runfailure whose message is the whole line for
// standard error, at the first pedigree (in file order) with an allele
// below 0 or something that --fill-links refuses; within a pedigree, at
// the earlier of the two lines.
class recodescan : public pedwatch {
 public:
  void markers(instream&) override {}
  void record(const pedinput& peds, bool begins, instream& pedfile) override;
  void end(const pedinput& peds) override;

  const alleleuse& use() const { return use_; }

 private:
  void finishpedigree();

  alleleuse use_;
  int nmark_ = 0, nrec_ = 0;
  std::array<checkrec, checkmaxrecs> recs_{};
};

}  // namespace sibexpand
