#include "handover/stop.h"

#include <csignal>

namespace sibexpand::handover {
namespace {

volatile std::sig_atomic_t caught = 0;

void note(int sig) { caught = sig; }

}  // namespace

void catchstops() {
  struct sigaction sa {};
  sa.sa_handler = note;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored on entry (a job started in the background, or
    // under nohup) stays ignored.
    struct sigaction was {};
    if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

int stopsignal() { return caught; }

void endbystop() {
  const int sig = caught;
  if (sig == 0) return;
  // The default action goes back first: with note() still installed, raise() would only store the
  // number again and return.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace sibexpand::handover
