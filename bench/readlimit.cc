// The read limit of the benchmark: the least a program can spend to turn
// a pedin.dat into numbers. It reads the file in 256 KiB blocks with
// read(2) and parses every integer (an optional sign, then decimal digits;
// integers are separated by blanks and line ends) into an int32 array,
// with one plain scalar loop over the bytes. The array is allocated in one
// piece large enough for any file of this size and written only as the
// numbers are parsed, so its pages are faulted in as they are filled, as
// the tool's table is. Nothing else is checked or kept.
//
//   readlimit FILE
//
// Prints "COUNT SUM": the number of integers and their sum modulo 2^32,
// read back from the array, so that the parse and the stores cannot be optimised
// away. Exit status 0, or 1 (with the reason on standard error) when the
// file cannot be read or holds something that is not an integer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t block = size_t{256} << 10;

int fail(const char* what, const char* name) {
  std::fprintf(stderr, "readlimit: %s: %s: %s\n", what, name, std::strerror(errno));
  return 1;
}

int bad(const char* name, long long offset) {
  std::fprintf(stderr, "readlimit: %s: byte %lld: not an integer\n", name, offset);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: readlimit FILE\n");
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
  long long offset = 0;   // of buf[0] in the file
  uint64_t value = 0;     // magnitude of the integer being read
  bool negative = false;  // it has a leading '-'
  bool signed_ = false;   // it has a leading sign
  bool digits = false;    // it has a digit
  for (;;) {
    ssize_t got = read(fd, buf, block);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail("read", name);
    }
    for (ssize_t i = 0; i < got; ++i) {
      unsigned char c = static_cast<unsigned char>(buf[i]);
      if (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        if (value > uint64_t{INT32_MAX} + negative) return bad(name, offset + i);
        digits = true;
      } else if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
        if (digits) {
          nums[count++] = static_cast<int32_t>(negative ? -static_cast<int64_t>(value)
                                                        : static_cast<int64_t>(value));
        } else if (signed_) {
          return bad(name, offset + i);
        }
        value = 0;
        negative = signed_ = digits = false;
      } else if ((c == '-' || c == '+') && !signed_ && !digits) {
        negative = c == '-';
        signed_ = true;
      } else {
        return bad(name, offset + i);
      }
    }
    if (got == 0) break;
    offset += got;
  }
  if (digits) {
    nums[count++] = static_cast<int32_t>(negative ? -static_cast<int64_t>(value)
                                                  : static_cast<int64_t>(value));
  } else if (signed_) {
    return bad(name, offset);
  }
  close(fd);

  uint32_t sum = 0;
  for (size_t k = 0; k < count; ++k) sum += static_cast<uint32_t>(nums[k]);
  std::printf("%zu %u\n", count, sum);
  std::free(nums);
  return 0;
}
