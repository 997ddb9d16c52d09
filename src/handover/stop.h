// Stopping --split cleanly on a signal. Once catchstops() has run, SIGINT,
// SIGTERM and SIGHUP only note themselves; a read of a file opened through
// stopfiles that the signal interrupts then fails, so that a split blocked
// on a pipe or a slow disk can remove what it made before the process
// ends by the same signal.
#pragma once

#include "run/stream/files.h"

namespace sibexpand::handover {

// Installs the handlers (without SA_RESTART, so that a blocked read
// returns).
void catchstops();
// The signal caught since catchstops(), or 0.
int stopsignal();
// Ends the process by the signal caught, as its default action would, so
// that the shell sees it (status 130 for SIGINT). Returns where none was.
void endbystop();

// The files of the working directory, as diskfiles opens them; an open or
// a read interrupted by a signal that catchstops() caught fails with
// "interrupted by signal N" instead of being tried again.
class stopfiles : public diskfiles {
 public:
  stopfiles() : diskfiles(stopsignal) {}
};

}  // namespace sibexpand::handover
