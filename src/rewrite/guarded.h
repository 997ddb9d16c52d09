// How the modes that rewrite pedin.dat end on a failure: a fault of the
// stream layer (a read, a write, the data) or memory that runs out.
#pragma once

#include <new>
#include <string>

#include "run/stream/textstream.h"

namespace sibexpand {

// Returns what body() returns; where it throws runfailure or runs out of
// memory, 1 with *message the line for standard error (the message's
// memory too may run out: then it says so).
template <class F>
int guarded(std::string* message, F body) {
  try {
    try {
      return body();
    } catch (const runfailure& f) {
      *message = f.what();
    }
  } catch (const std::bad_alloc&) {
    *message = "sibexpand: cannot allocate memory";
  }
  return 1;
}

}  // namespace sibexpand
