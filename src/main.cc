#include <fcntl.h>

#include <cerrno>
#include <csignal>

#include "cli/dispatch.h"

namespace {

// A standard stream that the caller closed would be taken by the first file
// the run opens, and console text would land in pedfile.dat. Each closed
// one is opened on /dev/null the wrong way round (input for writing, output
// for reading), so that using it fails and is reported.
void holdstandardstreams() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
}

}  // namespace

int main(int argc, char** argv) {
  holdstandardstreams();
  // A file size limit, and standard output a pipe whose reader has gone,
  // then fail the write, which is reported (and the files keep what was
  // written), instead of killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  return sibexpand::cli::real_main(argc, argv);
}
