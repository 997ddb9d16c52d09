// What a run asks of the checks that watch it: they are told of pedin.dat
// and the answers as the phases read them, of the end of the answers and
// of a run that ends early, and give the closing line of a complete run.
// The command line wires them in; a run without them (--quiet) has none.
#pragma once

#include "locus/locusmap.h"
#include "pedigree/readpedigrees.h"

namespace sibexpand {

class runchecks : public pedwatch, public answerwatch {
 public:
  // Every answer has been read.
  virtual void answersdone() = 0;
  // The run has ended early: what was read is checked and counted.
  virtual void stop() = 0;
  // The run has completed: the warnings' closing line, where some were
  // drawn (saying with `strict` that the exit status is 3). Returns
  // whether one was.
  virtual bool finish(bool strict) = 0;
};

}  // namespace sibexpand
