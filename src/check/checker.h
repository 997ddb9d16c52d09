// The checks of a run and of `sibexpand --check`: they watch the answers
// and pedin.dat go by, check each pedigree once it is read whole, and hand
// what they find to a findingsink. They never change what the run does.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "check/alleles.h"
#include "check/finding.h"
#include "check/pedcheck.h"
#include "check/report.h"
#include "locus/locusmap.h"
#include "pedigree/readpedigrees.h"

namespace sibexpand {

// What a run on the file read would hold and write.
struct studycounts {
  int64_t pedigrees = 0, records = 0, affected = 0, pairs = 0;
  int64_t withfindings = 0;  // pedigrees with a finding of pedin.dat
  int64_t lines = 0, bytes = 0;  // of pedfile.dat
};

class checker : public pedwatch, public answerwatch {
 public:
  // pedin and answers: the names that findings give the two inputs;
  // maxalleles: the alleles per locus that the linkage programs hold.
  checker(findingsink& out, std::string pedin, std::string answers,
          int maxalleles = defaultmaxalleles);

  void markers(instream& input) override;
  void record(const pedinput& peds, bool begins, instream& pedfile) override;
  void end(const pedinput& peds) override;
  void order(const ordertable& order, int nloci, long first, instream& input) override;
  void fraction(sex who, int i, double value, instream& input) override;

  // Every answer has been read.
  void answersdone();
  // The run has ended early: what was read is checked and counted.
  void stop();

  const studycounts& counts() const { return counts_; }
  // The allele numbers of each marker read so far.
  const alleleuse& alleles() const { return alleles_; }
  // False where nothing reads the lines and bytes of counts(), as in a
  // run: a pedigree's copies are then not foreseen, which costs a run of
  // small families more than the checks of their records.
  bool foresee = true;

 private:
  [[gnu::noinline]] void beginpedigree(const person& first);
  [[gnu::noinline]] void overlines(const person& r, long last);
  [[gnu::noinline]] void overlong(const person& r, const std::string& number);
  // What follows record r on its line, where its line does not end there.
  [[gnu::noinline]] void trailing(const person& r, instream& pedfile);
  // whole false: records of the pedigree may follow those read.
  void finishpedigree(bool whole = true);
  void finishpedin(bool whole = true);
  void answer(long line, std::string text);
  // Whether a finding of kind k made now would be shown.
  // One that would not is counted there and then.
  bool shows(findingkind k);
  // The finding of a number after the order, at its line.
  void orderfollowed(int nloci, long line, const std::string& number);

  findingsink& out_;
  std::string pedin_, answers_;
  int nmark_ = 0;
  std::array<person, maxmem> recs_{};
  int nrec_ = 0;
  std::vector<finding> found_, own_;  // of the pedigree being read
  std::vector<finding> spare_;  // of the pedigrees before: their memory is reused for found_
  std::array<int64_t, nkinds> ownunworded_{};  // findings of the reader's past the room, not in own_
  struct begun {
    int32_t pedno;
    long line;  // where a stretch of its records begins
  };
  std::vector<begun> seen_;   // each pedigree number begun, at its first stretch, kept sorted
  std::vector<begun> again_;  // the stretches after the first, in file order
  int overs_ = 0;  // markers with an Alleles finding, of the pedigrees before
  bool pedindone_ = false, answersdone_ = false;
  // The line of the order, where it could not be told whether a number
  // follows it there until the first fraction is read; else 0.
  long orderline_ = 0;
  int orderloci_ = 0;
  studycounts counts_;
  alleleuse alleles_;
};

}  // namespace sibexpand
