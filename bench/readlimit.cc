// The read limits of the benchmark: the least a program can spend to turn
// a pedin.dat into numbers, and to read the tables of a study's runs.
//
//   readlimit FILE            parse FILE
//   readlimit FILE OUT N      parse FILE, then write N bytes to OUT
//   readlimit --bytes FILE... read the FILEs, nothing more
//   readlimit --bytes-write OUT N FILE...
//                             read the FILEs, then write N bytes to OUT: the
//                             limit of a mode that reads tables and writes
//                             one (--collect)
//   readlimit --bytes-publish OUT N FILE...
//                             the same, writing the N bytes under a
//                             temporary name beside OUT, then fsync and
//                             rename to OUT: the publishing step that
//                             --collect takes for likelihoods.tsv, so
//                             that its table is whole or absent
//
// The parse reads FILE in 256 KiB blocks with read(2) and turns every
// integer (an optional sign, then decimal digits; integers are separated
// by blanks and line ends) into an int32 in an array, with the plain
// scalar loop over the bytes that any reader of such numbers runs: a digit
// is added in, anything else ends the number. It checks nothing, neither a
// bad byte nor a number beyond 32 bits. The array is allocated in one piece
// large enough for any file of this size and written only as the numbers
// are parsed, so its pages are faulted in as they are filled, as the tool's
// table is. With OUT and N it then writes N bytes to OUT (created or
// truncated) as bench/writelimit.cc does: the limit of a mode that reads a
// pedigree file and writes another.
//
// Prints "COUNT SUM": the number of integers and their sum modulo 2^32,
// read back from the array, so that the parse and the stores cannot be
// optimised away; with --bytes, the number of bytes and line ends read.
// Exit status 0, or 1 (with the reason on standard error) when a file
// cannot be read or written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t block = size_t{256} << 10;
constexpr size_t writeblock = size_t{1} << 20;

int fail(const char* what, const char* name) {
  std::fprintf(stderr, "readlimit: %s: %s: %s\n", what, name, std::strerror(errno));
  return 1;
}

// Reads block after block of the open file fd into buf, handing each to
// take(bytes, n); false on a read error.
template <class F>
bool readall(int fd, char* buf, F take) {
  for (;;) {
    ssize_t got = read(fd, buf, block);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    take(buf, static_cast<size_t>(got));
  }
}

int bytesonly(int argc, char** argv, int first) {
  static char buf[block];
  unsigned long long bytes = 0, lines = 0;
  for (int i = first; i < argc; ++i) {
    int fd = open(argv[i], O_RDONLY);
    if (fd < 0) return fail("open", argv[i]);
    if (!readall(fd, buf, [&](const char* b, size_t n) {
          bytes += n;
          for (size_t k = 0; k < n; ++k) lines += b[k] == '\n';
        }))
      return fail("read", argv[i]);
    close(fd);
  }
  std::printf("%llu %llu\n", bytes, lines);
  return 0;
}

int writebytes(const char* name, const char* count, bool publish = false);

int bytesonly(int argc, char** argv) { return bytesonly(argc, argv, 2); }

int writebytes(const char* name, const char* count, bool publish) {
  char* end = nullptr;
  unsigned long long total = std::strtoull(count, &end, 10);
  if (end == count || *end != '\0') {
    std::fprintf(stderr, "readlimit: not a number of bytes: %s\n", count);
    return 2;
  }
  static char buf[writeblock];
  std::memset(buf, '1', sizeof buf);
  const std::string temp = std::string(name) + ".tmp";
  const char* at = publish ? temp.c_str() : name;
  int fd = open(at, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return fail("open", at);
  for (unsigned long long left = total; left > 0;) {
    size_t want = left < writeblock ? static_cast<size_t>(left) : writeblock;
    ssize_t n = write(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write", name);
    }
    left -= static_cast<unsigned long long>(n);
  }
  if (publish && fsync(fd) != 0) return fail("fsync", at);
  if (close(fd) != 0) return fail("close", at);
  if (publish && rename(at, name) != 0) return fail("rename", at);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--bytes") == 0) return bytesonly(argc, argv);
  if (argc >= 5 && std::strcmp(argv[1], "--bytes-write") == 0) {
    const int status = bytesonly(argc, argv, 4);
    return status != 0 ? status : writebytes(argv[2], argv[3]);
  }
  if (argc >= 5 && std::strcmp(argv[1], "--bytes-publish") == 0) {
    const int status = bytesonly(argc, argv, 4);
    return status != 0 ? status : writebytes(argv[2], argv[3], true);
  }
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr,
                 "usage: readlimit FILE [OUT N] | readlimit --bytes FILE... | readlimit --bytes-write OUT "
                 "N FILE... | readlimit --bytes-publish OUT N FILE...\n");
    return 2;
  }
  const char* name = argv[1];
  int fd = open(name, O_RDONLY);
  if (fd < 0) return fail("open", name);
  struct stat st;
  if (fstat(fd, &st) != 0) return fail("stat", name);

  // Every integer takes at least one digit and one separator, bar the last.
  size_t cap = static_cast<size_t>(st.st_size) / 2 + 1;
  auto* nums = static_cast<int32_t*>(std::malloc(cap * sizeof(int32_t)));
  if (!nums) return fail("malloc", name);
  static char buf[block];

  size_t count = 0;
  uint32_t value = 0;     // magnitude of the integer being read
  bool negative = false;  // it has a leading '-'
  bool digits = false;    // it has a digit
  if (!readall(fd, buf, [&](const char* b, size_t n) {
        for (size_t i = 0; i < n; ++i) {
          const unsigned d = static_cast<unsigned char>(b[i]) - unsigned{'0'};
          if (d <= 9) {
            value = value * 10 + d;
            digits = true;
          } else {
            if (digits) nums[count++] = static_cast<int32_t>(negative ? 0u - value : value);
            negative = b[i] == '-';
            value = 0;
            digits = false;
          }
        }
      }))
    return fail("read", name);
  if (digits) nums[count++] = static_cast<int32_t>(negative ? 0u - value : value);
  close(fd);

  uint32_t sum = 0;
  for (size_t k = 0; k < count; ++k) sum += static_cast<uint32_t>(nums[k]);
  std::printf("%zu %u\n", count, sum);
  std::free(nums);
  return argc == 4 ? writebytes(argv[2], argv[3]) : 0;
}
