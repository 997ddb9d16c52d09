#include <csignal>

#include "run/driver.h"

int main(int argc, char** argv) {
  // A file size limit then fails the write, which is reported, instead of
  // killing the process.
  std::signal(SIGXFSZ, SIG_IGN);
  return sibexpand::real_main(argc, argv);
}
