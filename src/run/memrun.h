// The whole run in memory, as the tool does it on disk: for the driver's
// tests, the fault tests and the fuzzer.
#pragma once

#include <string>

#include "run/driver.h"
#include "run/stream/memstreams.h"
#include "run/runstate.h"

namespace sibexpand {

struct memrun : inmemory<runstate> {
  using inmemory::inmemory;
  std::string errors;  // the warnings, as standard error shows them

  // Checks the run, as the tool does without --quiet.
  void warn() { io.warnto(memsink(&errors)); }
  // The whole run; the failure message, if any, goes to *message.
  int run(std::string* message) { return execute(io, message); }
};

}  // namespace sibexpand
