/*
 * Turns a stop signal into a failed read, so that the caller can tidy up and then end by the same
 * signal. catchstops() installs note(), which stores the signal number in caught; openread() and
 * the stopin it returns consult caught when a call fails with EINTR. endbystop() comes last, after
 * any cleanup.
 */
#include "handover/stop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace sibexpand::handover {
namespace {

volatile std::sig_atomic_t caught = 0;

void note(int sig) { caught = sig; }

class stopin : public source {
 public:
  explicit stopin(int fd) : fd_(fd) {}
  ~stopin() override { ::close(fd_); }
  long read(char* buf, std::size_t n, std::string* err) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buf, n);
      if (got >= 0) return static_cast<long>(got);
      // EINTR while caught is 0 came from some other signal, so the read is tried again; with
      // caught at 15 it fails with "interrupted by signal 15".
      if (errno == EINTR && caught == 0) continue;
      *err = errno == EINTR ? "interrupted by signal " + std::to_string(caught)
                            : std::string(std::strerror(errno));
      return -1;
    }
  }

 private:
  int fd_;
};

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

std::unique_ptr<source> stopfiles::openread(const std::string& name, std::string* err) {
  int fd;
  // Opening a pipe waits for its writer; a signal then ends the wait.
  while ((fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR && caught == 0) {
  }
  if (fd < 0) {
    *err = errno == EINTR ? "interrupted by signal " + std::to_string(caught)
                          : std::string(std::strerror(errno));
    return nullptr;
  }
  struct stat st;
  // open() accepts a directory for reading, so it is refused here with EISDIR and not left to fail
  // at the first read.
  const int why = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (why != 0) {
    *err = std::strerror(why);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<stopin>(fd);
}

}  // namespace sibexpand::handover
