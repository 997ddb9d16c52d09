// The whole run in memory, as the tool does it on disk: for the driver's
// tests, the fault tests and the fuzzer.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "check/runwarnings.h"
#include "run/driver.h"
#include "run/runstate.h"
#include "testing/memstreams.h"

namespace sibexpand {

struct memrun : inmemory<runstate> {
  using inmemory::inmemory;
  std::string errors;  // the warnings, as standard error shows them

  // Checks the run, as the tool does without --quiet.
  void warn() { warnto(io, memsink(&errors)); }
  // The whole run; the failure message, if any, goes to *message.
  int run(std::string* message) { return execute(io, message); }
};

// What a whole run in memory showed and left.
struct runoutcome {
  int status = 0;
  std::string message;  // the message that ended it, if any
  std::string errors;   // the warnings
  std::string console;  // standard output
  std::map<std::string, std::string> files;
};

// The whole run on the files of m; the console takes what m allows.
inline runoutcome run(memrun& m) {
  runoutcome o;
  o.status = m.run(&o.message);
  o.errors = m.errors;
  o.console = m.console;
  o.files = m.files.files;
  return o;
}

// The whole run on pedin.dat holding `pedin`, the answers `typed` coming
// `chunk` bytes a read, with the warnings on where warn.
inline runoutcome run(const std::string& pedin, const std::string& typed, bool warn,
                   std::size_t chunk = 1 << 16) {
  memrun m(typed, chunk);
  m.files.files["pedin.dat"] = pedin;
  if (warn) m.warn();
  return run(m);
}

}  // namespace sibexpand
