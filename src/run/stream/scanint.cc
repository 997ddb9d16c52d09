#include "run/stream/scanint.h"

#if SIBEXPAND_SCANBLOCKS
#include <immintrin.h>
#endif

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

namespace {

// What scanblocks_avx512 is built for.
#define SIBEXPAND_AVX512 "avx512f,avx512bw,avx512vl,avx512vbmi2,avx2,bmi,bmi2,popcnt"

// scanblocks' common case, a record that fills its line, in 64-byte
// vectors: where the n numbers wanted are exactly those of the first line
// that has one from q on (q standing among blanks or at a number, 72 bytes
// or more before the range's end), each of 8 digits or fewer, with nothing
// but digits and blanks before that line's end, takes them as scanblocks
// does, leaving q after the last and now its line, and returns true; else
// takes nothing and returns false. The values of one or two digits are
// packed into a row in one instruction, where scanblocks takes them one
// by one.
[[gnu::target(SIBEXPAND_AVX512), gnu::always_inline]] inline bool takeline(const char*& q, long& now, int32_t* v,
                                                                        long* at, std::size_t n) {
  const __m512i x = _mm512_loadu_si512(q);
  const __m512i nine = _mm512_set1_epi8(9);
  const __m512i d = _mm512_sub_epi8(x, _mm512_set1_epi8('0'));
  const __m512i e = _mm512_sub_epi8(_mm512_loadu_si512(q + 1), _mm512_set1_epi8('0'));
  const uint64_t digits = _mm512_cmple_epu8_mask(d, nine);
  const uint64_t ends = _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('\n'));
  const uint64_t blanks = ends | _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(' ')) |
                          _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('\t')) |
                          _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('\r'));
  const uint64_t starts = digits & ~(digits << 1);
  const uint64_t before = (starts & (0 - starts)) - 1;  // the bytes before the first number
  const uint64_t after = ends & ~before;
  if (after == 0) return false;
  const uint64_t below = (after & (0 - after)) - 1;  // the bytes before the end of its line
  const uint64_t taken = starts & below;
  const uint64_t two = digits & digits >> 1, four = two & two >> 2, eight = four & four >> 4;
  if ((~(digits | blanks) & below) != 0 || static_cast<std::size_t>(__builtin_popcountll(taken)) != n ||
      (taken & eight & digits >> 8) != 0)
    return false;
  // Each byte's number of one or two digits; the line's in a row; 16 at
  // a time widened to 32 bits (a line of 64 bytes holds 32 at most); then
  // those of 3 to 8 digits valued one by one.
  const __m512i twice = _mm512_add_epi8(d, d);
  const __m512i eightfold = _mm512_add_epi8(_mm512_add_epi8(twice, twice), _mm512_add_epi8(twice, twice));
  const __m512i small = _mm512_mask_blend_epi8(digits >> 1, d, _mm512_add_epi8(_mm512_add_epi8(eightfold, twice), e));
  const __m512i row = _mm512_maskz_compress_epi8(taken, small);
  const auto first = static_cast<__mmask16>(n >= 16 ? 0xFFFF : (1u << n) - 1);
  // (The maskz forms: the plain ones leave g++ 12 warning of an unset
  // variable in its own header.)
  const __m512i low = _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm512_maskz_extracti32x4_epi32(0xF, row, 0));
  _mm512_mask_storeu_epi32(v, first, low);
  if (n > 16) {
    const __m512i high = _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm512_maskz_extracti32x4_epi32(0xF, row, 1));
    _mm512_mask_storeu_epi32(v + 16, static_cast<__mmask16>((1u << (n - 16)) - 1), high);
  }
  for (uint64_t m = taken & digits >> 1 & digits >> 2; m != 0; m &= m - 1) {
    const auto s = static_cast<unsigned>(__builtin_ctzll(m));
    v[__builtin_popcountll(taken & ((uint64_t{1} << s) - 1))] =
        valueof(q + s, static_cast<unsigned>(__builtin_ctzll(~(digits >> s))));
  }
  now += __builtin_popcountll(ends & before);
  const __m512i line = _mm512_set1_epi64(now);
  for (std::size_t j = 0; j < n; j += 8)
    _mm512_mask_storeu_epi64(at + j, static_cast<__mmask8>(n - j >= 8 ? 0xFF : (1u << (n - j)) - 1), line);
  q += 64 - __builtin_clzll(digits & below);
  return true;
}

}  // namespace

[[gnu::target(SIBEXPAND_AVX512)]] std::size_t scanblocks_avx512(const char*& p, const char*& q, long& now,
                                                                const char* end, int32_t* v, long* at,
                                                                std::size_t n) {
  if (end - q >= 72 && takeline(q, now, v, at, n)) {
    p = q;
    return n;
  }
  return scanblocks_avx2(p, q, now, end, v, at, n);
}

bool runsavx512() {
  __builtin_cpu_init();
  return runsavx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi2");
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
  blockscanner = runsavx512() ? scanblocks_avx512 : runsavx2() ? scanblocks_avx2 : scanblocks_base;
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
