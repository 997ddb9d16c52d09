// The one reader of decimal integers: free functions over a range of
// bytes, which the stream layer runs over its buffer. scanint reads one
// number, in pieces where its digits run past the range's end; scanints
// reads the numbers of a record in a row, the common case, in one pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include <emmintrin.h>
#define SIBEXPAND_SCANBLOCKS 1
#else
#define SIBEXPAND_SCANBLOCKS 0
#endif

namespace sibexpand {

// An integer being scanned: an optional sign, then digits.
struct intscan {
  bool begun = false;      // its sign, if any, and its first digit are taken
  bool minus = false;      // the sign is '-'
  uint64_t magnitude = 0;  // the digits' value; once above 2^31, only known to be above

  // Whether the value lies within 32 bits, and the value where it does.
  bool fits() const { return magnitude <= (minus ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1); }
  int32_t value() const {
    return static_cast<int32_t>(minus ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
  }
};

// Scans the bytes from p on, reading nothing at or after end. Where `scan`
// has not begun, takes an optional sign ('+' or '-') where a digit follows
// it, and that digit; then every digit that follows. Returns the byte
// after the last one taken: end where the digits run up to it (the number
// may go on after end, and a scan that carries on there takes only
// digits), and p where nothing is taken (no digit at p after a sign, or
// the range ends before one: the number may yet begin past end).
const char* scanint(const char* p, const char* end, intscan& scan);

// The blanks between numbers: space, tab, CR and LF.
inline bool isblankbyte(char c) {
  constexpr uint64_t blanks = 1ull << ' ' | 1ull << '\t' | 1ull << '\r' | 1ull << '\n';
  const auto u = static_cast<unsigned char>(c);
  return u <= ' ' && (blanks >> u & 1);
}

// Where scanints has got to: the byte it reads next, the line that byte
// stands in, and the line of the last number taken.
struct intrun {
  const char* p;
  long line;
  long last = 0;
};

#if SIBEXPAND_SCANBLOCKS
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

// scanblocks in three forms, which do the same: built for any x86-64; for
// one that has AVX2, BMI1, BMI2 and POPCNT, where it runs a fifth faster
// (a bit cleared in one instruction rather than two, at every number;
// bits counted in one; three operands to each vector instruction); and for
// one that has AVX-512 (its F, BW, VL and VBMI2 parts) as well, which takes
// a record that fills its line in 64-byte vectors, packing its numbers
// into a row in one instruction, in half the time again, and leaves the
// rest to the second form. blockscanner is the best form this machine
// runs, chosen on its first call; runsavx2 and runsavx512 tell whether it
// runs the second and third.
using blockscan = std::size_t (*)(const char*& p, const char*& q, long& now, const char* end, int32_t* v,
                                  long* at, std::size_t n);
std::size_t scanblocks_base(const char*& p, const char*& q, long& now, const char* end, int32_t* v, long* at,
                            std::size_t n);
std::size_t scanblocks_avx2(const char*& p, const char*& q, long& now, const char* end, int32_t* v, long* at,
                            std::size_t n);
std::size_t scanblocks_avx512(const char*& p, const char*& q, long& now, const char* end, int32_t* v, long* at,
                              std::size_t n);
bool runsavx2();
bool runsavx512();
extern blockscan blockscanner;
#endif

// Takes up to n numbers from run.p on, reading nothing after end and
// nothing at end but its byte, which must be neither a digit nor a blank
// (a NUL, say, as std::string puts there): for each, passes over blanks
// and line ends, then scans a number that lies whole before end (a byte
// that is not a digit follows its digits there) and fits 32 bits, and
// stores it in v[k] and the line where it begins in at[k]. Stops before
// the blanks of the first number it cannot take so (no number, one beyond
// 32 bits, or one whose digits run up to end), and returns how many it
// took; run then stands after the last. Nothing at v[n] or at[n] or
// after them is written.
//
// Nearly every number of a pedigree file is a few digits after a blank or
// a line end. The byte at end stops the loops over blanks and over digits
// as any other byte that is neither would, so that neither tests for the
// end at each byte: a number is a handful of instructions a digit, and
// the end is looked at once a number; where a block of 64 bytes and more
// lies before end, scanblocks (above) takes the numbers first. Anything else (a sign, a byte that
// is neither a digit nor a blank, ten digits or more, the end of the range
// inside a number) stops the pass, and scanints_plain, a plain loop of
// scanint, goes on from the blanks before that number (the k-th) under
// the same contract, reading nothing at or after end.
std::size_t scanints_plain(intrun& run, const char* end, int32_t* v, long* at, std::size_t k, std::size_t n);
#if SIBEXPAND_SCANBLOCKS
// With blocks, the form of scanblocks to run (the tests run each).
inline std::size_t scanints(intrun& run, const char* const end, int32_t* v, long* at, std::size_t n,
                            const blockscan blocks = blockscanner) {
#else
inline std::size_t scanints(intrun& run, const char* const end, int32_t* v, long* at, std::size_t n) {
#endif
  if (n == 0) return 0;
  const auto byte = [](const char* b) { return static_cast<unsigned>(static_cast<unsigned char>(*b)); };
  const char* p = run.p;  // after the last number taken
  const char* q = p;
  long now = run.line;  // the line of the byte at q
  std::size_t k = 0;
#if SIBEXPAND_SCANBLOCKS
  k = blocks(p, q, now, end, v, at, n);
  if (k == n) {
    run.line = run.last = now;  // the line of the last, which at[k - 1] holds
    run.p = p;
    return k;
  }
#endif
  for (;;) {
    const unsigned c = byte(q);
    if (c == ' ') {
      ++q;
      continue;
    }
    unsigned number = c - '0';
    if (number > 9) {
      if (c == '\n')
        ++now;
      else if (c != '\t' && c != '\r')
        break;  // the byte at end, a sign or any other byte
      ++q;
      continue;
    }
    // A digit is never the last byte before end, so the one after it can
    // be read.
    if (unsigned d = byte(q + 1) - '0'; d > 9) {
      ++q;  // one digit, as most columns have
    } else {
      const char* const first = q;
      q += 2;
      number = number * 10 + d;
      while ((d = byte(q) - '0') <= 9) {
        number = number * 10 + d;
        ++q;
      }
      if (q - first > 9) break;  // ten digits may lie beyond 32 bits, and wrap above
    }
    if (q == end) break;
    v[k] = static_cast<int32_t>(number);
    at[k] = now;
    p = q;
    if (++k == n) break;
    q += byte(q) == ' ';  // the blank after it, most often one space
  }
  // A number lies in one line: the line at p is that of the last one.
  if (k > 0) run.line = run.last = at[k - 1];
  run.p = p;
  return k == n ? k : scanints_plain(run, end, v, at, k, n);
}

}  // namespace sibexpand
