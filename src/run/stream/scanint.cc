#include "run/stream/scanint.h"

namespace sibexpand {
namespace {

unsigned digit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c) - '0'); }

}  // namespace

const char* scanint(const char* p, const char* end, intscan& scan) {
  if (!scan.begun) {
    const char* q = p;
    if (q < end && (*q == '-' || *q == '+')) ++q;
    if (q == end || digit(*q) > 9) return p;
    scan.begun = true;
    scan.minus = *p == '-';
    p = q;
  }
  // Past 2^31 the value is out of range whatever digits follow: it is not
  // grown further, so that it cannot wrap.
  for (unsigned d; p < end && (d = digit(*p)) <= 9; ++p)
    if (scan.magnitude <= uint64_t{1} << 31) scan.magnitude = scan.magnitude * 10 + d;
  return p;
}

#if SIBEXPAND_SCANBLOCKS
std::size_t scanblocks_base(const char*& p, const char*& q, long& now, const char* end, int32_t* v, long* at,
                            std::size_t n) {
  return scanblocks(p, q, now, end, v, at, n);
}

[[gnu::target("avx2,bmi,bmi2,popcnt")]] std::size_t scanblocks_avx2(const char*& p, const char*& q, long& now,
                                                                    const char* end, int32_t* v, long* at,
                                                                    std::size_t n) {
  return scanblocks(p, q, now, end, v, at, n);
}

bool runsavx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
         __builtin_cpu_supports("popcnt");
}

namespace {

// The first call: chooses, then hands over.
std::size_t choose(const char*& p, const char*& q, long& now, const char* end, int32_t* v, long* at,
                   std::size_t n) {
  blockscanner = runsavx2() ? scanblocks_avx2 : scanblocks_base;
  return blockscanner(p, q, now, end, v, at, n);
}

}  // namespace

blockscan blockscanner = choose;
#endif

std::size_t scanints_plain(intrun& run, const char* const end, int32_t* v, long* at, std::size_t k,
                           std::size_t n) {
  const char* p = run.p;
  long line = run.line;
  const std::size_t first = k;
  for (; k < n; ++k) {
    const char* q = p;
    long lines = 0;
    for (; q < end && isblankbyte(*q); ++q) lines += *q == '\n';
    intscan scan;
    const char* const after = scanint(q, end, scan);
    if (after == q || after == end || !scan.fits()) break;
    line += lines;
    v[k] = scan.value();
    at[k] = line;
    p = after;
  }
  run.p = p;
  run.line = line;
  if (k > first) run.last = line;
  return k;
}

}  // namespace sibexpand
