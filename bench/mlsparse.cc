// The plain parse of a likelihoods.tsv, which --mls is measured against:
// read the file in 256 KiB blocks with read(2), and of each row take the
// ln_like column (the 11th, tab-separated) as a double with
// std::from_chars. Nothing else is checked.
//
//   mlsparse FILE
//
// Prints "ROWS SUM" (the rows read and the sum of their ln_like), so that
// the parse cannot be optimised away. Exit status 0, or 1 with the reason
// on standard error.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mlsparse FILE\n");
    return 1;
  }
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::fprintf(stderr, "mlsparse: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  constexpr std::size_t block = 256 << 10;
  std::vector<char> buf(2 * block);
  std::size_t held = 0;
  long rows = 0;
  double sum = 0;
  bool head = true;
  for (;;) {
    const ssize_t n = read(fd, buf.data() + held, block);
    if (n < 0) {
      std::fprintf(stderr, "mlsparse: %s: %s\n", argv[1], std::strerror(errno));
      return 1;
    }
    const char* p = buf.data();
    const char* const end = p + held + static_cast<std::size_t>(n);
    for (const char* nl; (nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))); p = nl + 1) {
      if (head) {
        head = false;
        continue;
      }
      const char* f = p;
      for (int tabs = 0; tabs < 10 && f < nl; ++f)
        if (*f == '\t') ++tabs;
      double v = 0;
      std::from_chars(f, nl, v);
      sum += v;
      ++rows;
    }
    held = static_cast<std::size_t>(end - p);
    std::memmove(buf.data(), p, held);
    if (n == 0) break;
  }
  std::printf("%ld %.6f\n", rows, sum);
  return 0;
}
