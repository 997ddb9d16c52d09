// The test of heldalleles.h for every marker of a record at once: a
// record's alleles as bytes in one SSE2 word, and whether each genotype
// can come from the parents' in a few instructions for the whole record,
// without a branch per marker. The checks run it for every record; a
// record for which it does not say every genotype is fine goes marker by
// marker through the plain test, which words the findings.
#pragma once

#include <cstdint>
#include <span>

#include "pedigree/record.h"

#if defined(__SSE2__) && !defined(SIBEXPAND_PLAIN)
#include <emmintrin.h>
#define SIBEXPAND_GENOBYTES 1
#else
#define SIBEXPAND_GENOBYTES 0
#endif

namespace sibexpand {

// The lanes of markers 1 to nmark in the masks below: byte 2m holds the
// first allele of marker m, byte 2m+1 the second, and each mask has bit
// 2m for marker m.
constexpr unsigned markerlanes(int nmark) {
  unsigned lanes = 0;
  for (int m = 1; m <= nmark && m <= maxmark; ++m) lanes |= 1u << (2 * m);
  return lanes;
}

// Whether the checks take the test of every marker at once: with SSE2, for
// a record whose columns 9 to 20 (the last) fill three words of four
// numbers; a record of another shape goes marker by marker.
inline constexpr bool genobytesfit = SIBEXPAND_GENOBYTES && column::allele(1, 1) == 11 && maxcol == 20;

#if SIBEXPAND_GENOBYTES

// The alleles of a record as signed bytes: bytes 0 and 1 hold columns 9
// and 10, bytes 2 to 11 the alleles of markers 1 to 5, 12 to 15 those of
// markers 4 and 5 again. A number above 127 becomes 127, one below -128
// becomes -128: only numbers from -128 to 127 are held as they are, and
// so a byte of 127 may stand for a larger number (see heldexactly).
struct genobytes {
  __m128i alleles;
  __m128i swapped;  // the two alleles of each marker the other way round
  __m128i untyped;  // all ones in both bytes of a marker where an allele is 0 or below
};

inline __m128i swappairs(__m128i x) { return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8)); }
inline unsigned bytemask(__m128i x) { return static_cast<unsigned>(_mm_movemask_epi8(x)); }

// Only where genobytesfit.
inline genobytes packgeno(const person& r) {
  const auto* c = reinterpret_cast<const __m128i*>(r.from(9));
  const __m128i v0 = _mm_loadu_si128(c), v1 = _mm_loadu_si128(c + 1), v2 = _mm_loadu_si128(c + 2);
  genobytes g;
  g.alleles = _mm_packs_epi16(_mm_packs_epi32(v0, v1), _mm_packs_epi32(v2, v2));
  g.swapped = swappairs(g.alleles);
  const __m128i none = _mm_cmpgt_epi8(_mm_set1_epi8(1), g.alleles);  // 0 or below
  g.untyped = _mm_or_si128(none, swappairs(none));
  return g;
}

// Whether the bytes of recs, some bytes of whose alleles at markers 1 to
// nmark are 127 where `at127` (bytes all ones) says so, hold those alleles
// as they are: whether none is above 127.
inline bool heldexactly(std::span<const person> recs, int nmark, __m128i at127) {
  if ((bytemask(at127) & (markerlanes(nmark) * 3)) == 0) return true;  // nearly always
  for (const person& r : recs)
    for (int m = 1; m <= nmark; ++m)
      if (r.allele(m, 1) > 127 || r.allele(m, 2) > 127) return false;
  return true;
}

// A parent that is nobody: untyped at every marker.
inline genobytes nobodygeno() { return {_mm_setzero_si128(), _mm_setzero_si128(), _mm_set1_epi8(-1)}; }

// The bits of markerlanes(5) whose genotype in child is fine: untyped
// (0/0), or two alleles above 0 of which one is among the father's and
// the other among the mother's, a parent untyped at the marker holding
// every allele. For alleles from -128 to 127 this is the plain test:
// fromparents on the parents' sets, and genotype() in the checks.
inline unsigned genotypesfine(const genobytes& child, const genobytes& f, const genobytes& m) {
  // Byte j: child's byte j is among the father's two (or he is untyped);
  // child's other byte of the marker is among the mother's.
  const __m128i inf = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(child.alleles, f.alleles), _mm_cmpeq_epi8(child.alleles, f.swapped)), f.untyped);
  const __m128i otherinm = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(child.swapped, m.alleles), _mm_cmpeq_epi8(child.swapped, m.swapped)), m.untyped);
  const unsigned from = bytemask(_mm_and_si128(inf, otherinm));  // bit 2m: a from the father; 2m+1: b from him
  const unsigned typed = bytemask(_mm_cmpgt_epi8(child.alleles, _mm_setzero_si128()));
  const unsigned zero = bytemask(_mm_cmpeq_epi8(child.alleles, _mm_setzero_si128()));
  return (((from | from >> 1) & typed & typed >> 1) | (zero & zero >> 1)) & markerlanes(maxmark);
}

#endif

}  // namespace sibexpand
