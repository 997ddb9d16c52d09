// The write limit of the benchmark: the least a program can spend to put
// N bytes into a file on this disk. It writes them with write(2) from one
// 1 MiB buffer that it fills first (so its pages are resident and hot),
// the way the tool writes its output blocks, and does nothing else.
//
//   writelimit FILE N
//
// FILE is created or truncated. Exit status 0 when all N bytes were
// written and the file closed cleanly, 1 otherwise (with the reason on
// standard error), 2 for bad arguments.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t block = size_t{1} << 20;

int fail(const char* what, const char* name) {
  std::fprintf(stderr, "writelimit: %s: %s: %s\n", what, name, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  unsigned long long total = argc == 3 ? std::strtoull(argv[2], &end, 10) : 0;
  if (argc != 3 || end == argv[2] || *end != '\0') {
    std::fprintf(stderr, "usage: writelimit FILE N\n");
    return 2;
  }
  static char buf[block];
  std::memset(buf, '1', sizeof buf);

  int fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return fail("open", argv[1]);
  for (unsigned long long left = total; left > 0;) {
    size_t want = left < block ? static_cast<size_t>(left) : block;
    ssize_t n = write(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write", argv[1]);
    }
    left -= static_cast<unsigned long long>(n);
  }
  if (close(fd) != 0) return fail("close", argv[1]);
  return 0;
}
