#include "run/stream/scanint.h"

#include <cstring>

#if SIBEXPAND_SCANBLOCKS
#include <emmintrin.h>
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
namespace {

// The number of bits set in m, without the instruction that counts them,
// which the machines this is built for may lack.
inline unsigned countbits(uint64_t m) {
  m -= m >> 1 & 0x5555555555555555;
  m = (m & 0x3333333333333333) + (m >> 2 & 0x3333333333333333);
  m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<unsigned>(m * 0x0101010101010101 >> 56);
}

// The value of the len digits (1 to 8) at p, whose word of 8 bytes is
// read: the digits at the top of the word, zeros below them, summed in
// pairs, fours and eights.
inline int32_t valueof(const char* p, unsigned len) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  w = (w << (8 * (8 - len)) & 0x0F0F0F0F0F0F0F0F) * 2561 >> 8;
  w = (w & 0x00FF00FF00FF00FF) * 6553601 >> 16;
  w = (w & 0x0000FFFF0000FFFF) * 42949672960001 >> 32;
  return static_cast<int32_t>(w);
}

// The first part of scanints where 72 bytes or more lie before end: the
// numbers of 64 bytes at a time, told from bit masks of the bytes that are
// digits, blanks and line ends, and numbers of one or two digits valued
// for every byte at once, so that the loop has no branch on how many digits
// a number has or how many blanks come between (which a file's numbers mix
// at random, and which cost the byte loop most of its time). A number that
// the block's end cuts begins the next block. Takes numbers from q on into
// v[k], from k = 0, as scanints does, and stops at the first that it
// leaves to the byte loop: one of more than 8 digits, one after a byte
// that is neither a digit nor a blank, or one less than 72 bytes from end
// (a block reads 65 bytes, and a word of 8 from any number in it). Leaves
// p after the last number taken, q and now (the line of the byte at q)
// where the byte loop goes on, and returns how many it took.
[[gnu::always_inline]] inline std::size_t scanblocks(const char*& pref, const char*& qref, long& nowref,
                                                     const char* const end, int32_t* const v, long* const at,
                                                     const std::size_t n) {
  const auto ctz = [](uint64_t m) { return m == 0 ? 64u : static_cast<unsigned>(__builtin_ctzll(m)); };
  // Locals, written back once: through the references every store to v
  // or at would have to be taken as one that may change them.
  const char* p = pref;
  const char* q = qref;
  long now = nowref;
  std::size_t k = 0;
  while (end - q >= 72) {
    // For each byte: whether it is a digit, a blank, a line end; and the
    // value of a number of one or two digits that began there.
    uint64_t digits = 0, blanks = 0, ends = 0;
    alignas(16) unsigned char small[64];
    for (int i = 0; i < 4; ++i) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * i));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * i + 1));
      const __m128i nine = _mm_set1_epi8(9);
      const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8('0'));
      const __m128i isdigit = _mm_cmpeq_epi8(_mm_min_epu8(d, nine), d);
      const __m128i e = _mm_sub_epi8(next, _mm_set1_epi8('0'));
      const __m128i nextdigit = _mm_cmpeq_epi8(_mm_min_epu8(e, nine), e);
      const __m128i twice = _mm_add_epi8(d, d);
      const __m128i eight = _mm_add_epi8(_mm_add_epi8(twice, twice), _mm_add_epi8(twice, twice));
      const __m128i two = _mm_add_epi8(_mm_add_epi8(eight, twice), e);
      _mm_store_si128(reinterpret_cast<__m128i*>(small + 16 * i),
                      _mm_or_si128(_mm_and_si128(nextdigit, two), _mm_andnot_si128(nextdigit, d)));
      const __m128i isend = _mm_cmpeq_epi8(x, _mm_set1_epi8('\n'));
      const __m128i isblank =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')), isend),
                       _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\r'))));
      digits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(isdigit))} << 16 * i;
      blanks |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(isblank))} << 16 * i;
      ends |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(isend))} << 16 * i;
    }
    // A number begins at a digit after a byte that is not one; q stands
    // after a number or among blanks, so a digit at q begins one too.
    uint64_t starts = digits & ~(digits << 1);
    // Those of three digits or more, which the table does not hold.
    const uint64_t longer = starts & digits >> 1 & digits >> 2;
    // The numbers taken here lie before the first byte that is neither a
    // digit nor a blank, and before one that the block's end cuts, which
    // the next block begins with.
    const unsigned stop = ctz(~(digits | blanks));
    if (stop < 64) starts &= (uint64_t{1} << stop) - 1;
    unsigned cut = 64;
    if (stop == 64 && digits >> 63) {
      cut = 63 - static_cast<unsigned>(__builtin_clzll(starts));
      starts &= ~(uint64_t{1} << cut);
    }
    const char* const from = q;
    const std::size_t first = k;
    // The common case: the numbers still wanted are all those of the
    // first line that has one, up to its end, each of 8 digits or fewer,
    // as in a file of one record a line. They lie in one line, so no line
    // end is sought between them, and their count is known before the
    // first is taken, so the loop tests neither; the few longer than the
    // table holds are valued after.
    const uint64_t before = (starts & (0 - starts)) - 1;  // the bytes before the first number
    if (const uint64_t after = ends & ~before; after != 0 && stop > ctz(after)) {
      const uint64_t below = (after & (0 - after)) - 1;
      const uint64_t taken = starts & below;
      const uint64_t two = digits & digits >> 1, four = two & two >> 2, eight = four & four >> 4;
      if (countbits(taken) == n - k && (taken & eight & digits >> 8) == 0) {
        for (uint64_t m = taken; m != 0; m &= m - 1) v[k++] = small[__builtin_ctzll(m)];
        for (uint64_t m = taken & longer; m != 0; m &= m - 1) {
          const auto s = static_cast<unsigned>(__builtin_ctzll(m));
          v[first + countbits(taken & ((uint64_t{1} << s) - 1))] = valueof(from + s, ctz(~(digits >> s)));
        }
        for (uint64_t m = ends & before; m != 0; m &= m - 1) ++now;
        for (std::size_t j = first; j < n; ++j) at[j] = now;
        p = q = from + 64 - __builtin_clzll(digits & below);
        break;
      }
    }
    uint64_t uncounted = ends;  // the line ends not yet counted into now
    unsigned nextend = ctz(uncounted);
    unsigned last = 64;  // where the last number taken here begins
    bool more = cut > 0;  // the next block follows: every number here was taken
    for (; starts != 0; starts &= starts - 1) {
      const auto s = static_cast<unsigned>(__builtin_ctzll(starts));
      if (longer >> s & 1) {
        const auto len = ctz(~(digits >> s));
        if (len > 8) {
          more = false;
          break;
        }
        v[k] = valueof(from + s, len);
      } else {
        v[k] = small[s];
      }
      while (s > nextend) {
        ++now;
        uncounted &= uncounted - 1;
        nextend = ctz(uncounted);
      }
      at[k] = now;
      last = s;
      if (++k == n) break;
    }
    if (k > first) p = from + last + ctz(~(digits >> last));
    if (k == n || stop < 64 || !more) {
      // The byte loop goes on after the last number taken, or at the
      // block's start when it took none.
      if (k > first) {
        q = p;
        now = at[k - 1];  // a number lies in one line
      }
      break;
    }
    // The next block: at the number cut, or after this one.
    for (; uncounted & ((cut == 64 ? 0 : uint64_t{1} << cut) - 1); uncounted &= uncounted - 1) ++now;
    q = from + cut;
  }
  pref = p;
  qref = q;
  nowref = now;
  return k;
}

}  // namespace

std::size_t scanblocks_base(const char*& p, const char*& q, long& now, const char* end, int32_t* v, long* at,
                            std::size_t n) {
  return scanblocks(p, q, now, end, v, at, n);
}

// A bit cleared in one instruction rather than two, at every number; bits
// counted in one; three operands to each vector instruction.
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
