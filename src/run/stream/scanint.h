// The one reader of decimal integers: free functions over a range of
// bytes, which the stream layer runs over its buffer. scanint reads one
// number, in pieces where its digits run past the range's end; scanints
// reads the numbers of a record in a row, the common case, in one pass.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && !defined(SIBEXPAND_PLAIN)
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
// The first part of scanints where 72 bytes or more lie before end (in
// scanint.cc): the numbers of 64 bytes at a time, from bit masks of the
// bytes that are digits, blanks and line ends. Takes numbers from q on
// into v[k], from k = 0, as scanints does, and stops at the first that it
// leaves to the byte loop: one of more than 8 digits, one after a byte
// that is neither a digit nor a blank, or one less than 72 bytes from end
// (a block reads 65 bytes, and a word of 8 from any number in it). Leaves
// p after the last number taken, q and now (the line of the byte at q)
// where the byte loop goes on, and returns how many it took.
//
// In two forms, which do the same: built for any x86-64, and for one that
// has AVX2, BMI1, BMI2 and POPCNT, where it runs a fifth faster.
// blockscanner is the form this machine runs, chosen on its first call;
// runsavx2 tells whether it runs the second.
using blockscan = std::size_t (*)(const char*& p, const char*& q, long& now, const char* end, int32_t* v,
                                  long* at, std::size_t n);
std::size_t scanblocks_base(const char*& p, const char*& q, long& now, const char* end, int32_t* v, long* at,
                            std::size_t n);
std::size_t scanblocks_avx2(const char*& p, const char*& q, long& now, const char* end, int32_t* v, long* at,
                            std::size_t n);
bool runsavx2();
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
// lies before end, the block scanner (above) takes the numbers first.
// Anything else (a sign, a byte that is neither a digit nor a blank, ten
// digits or more, the end of the range inside a number) stops the pass, and scanints_plain, a plain loop of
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
