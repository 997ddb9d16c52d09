// How the pedigree table narrows a member row: the fewest bytes, 1, 2 or
// 4, that each of its numbers fits in, and the row written in a width.
// The table does both for every member of every pedigree with a pair; on
// SSE2 they take a few vector operations, where the plain loops beside
// them, which the vectors must agree with (rowwidth_test holds them to
// it), took a twentieth of the instructions of a study of small
// families with a pair each.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "pedigree/record.h"

#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && !defined(SIBEXPAND_PLAIN)
#include <emmintrin.h>
#define SIBEXPAND_ROWVECTORS 1
#else
#define SIBEXPAND_ROWVECTORS 0
#endif

namespace sibexpand {

// The numbers of a row: columns 2 to maxcol, and one more that means
// nothing, so that a row is a whole number of vectors of four.
constexpr int rownumbers = maxcol;
static_assert(rownumbers % 4 == 0);

// v fits in 8 bits where v + 2^7 is below 2^8, in 16 where v + 2^15 is
// below 2^16.
inline int8_t plainrowwidth(const int32_t (&v)[rownumbers]) {
  uint32_t over8 = 0, over16 = 0;
  for (int c = 0; c < rownumbers; ++c) {
    over8 |= (static_cast<uint32_t>(v[c]) + 0x80u) >> 8;
    over16 |= (static_cast<uint32_t>(v[c]) + 0x8000u) >> 16;
  }
  return over16 != 0 ? 4 : over8 != 0 ? 2 : 1;
}

template <class T>
void plainnarrow(const int32_t (&v)[rownumbers], void* at) {
  T t[rownumbers];
  for (int c = 0; c < rownumbers; ++c) t[c] = static_cast<T>(v[c]);
  std::memcpy(at, t, sizeof t);
}

// Writes v at `at` as numbers of `width` bytes (1, 2 or 4), width *
// rownumbers bytes in all; every number of v must fit in that width.
inline void plainstorerow(const int32_t (&v)[rownumbers], int width, void* at) {
  if (width == 1)
    plainnarrow<int8_t>(v, at);
  else if (width == 2)
    plainnarrow<int16_t>(v, at);
  else
    std::memcpy(at, v, sizeof v);
}

// A row to narrow, read from rownumbers numbers of 4 bytes: in vectors
// where a row is five of them, else plainly.
class plainrow {
 public:
  static plainrow at(const void* row) {
    plainrow r;
    std::memcpy(r.v_, row, sizeof r.v_);
    return r;
  }
  int8_t width() const { return plainrowwidth(v_); }
  void store(int width, void* at) const { plainstorerow(v_, width, at); }

 private:
  plainrow() = default;
  int32_t v_[rownumbers];
};

#if SIBEXPAND_ROWVECTORS
class vectorrow {
 public:
  static vectorrow at(const void* row) {
    vectorrow r;
    for (int i = 0; i < 5; ++i) r.q_[i] = _mm_loadu_si128(static_cast<const __m128i*>(row) + i);
    return r;
  }

  int8_t width() const { return fit(0x80, ~0xff) ? 1 : fit(0x8000, ~0xffff) ? 2 : 4; }

  // As plainstorerow; the packs saturate, which changes no number that
  // fits the width.
  void store(int width, void* at) const {
    auto* const out = static_cast<char*>(at);
    if (width == 4) {
      for (int i = 0; i < 5; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), q_[i]);
      return;
    }
    const __m128i a = _mm_packs_epi32(q_[0], q_[1]), b = _mm_packs_epi32(q_[2], q_[3]),
                  c = _mm_packs_epi32(q_[4], q_[4]);
    if (width == 1) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi16(a, b));
      const int32_t last = _mm_cvtsi128_si32(_mm_packs_epi16(c, c));
      std::memcpy(out + 16, &last, sizeof last);
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), b);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 32), c);
    }
  }

 private:
  vectorrow() = default;
  // Whether every number fits in the bits that `high` masks off, once
  // `bias` (half the range) is added: one test of the five vectors' OR.
  bool fit(int32_t bias, int32_t high) const {
    const __m128i b = _mm_set1_epi32(bias);
    __m128i any = _mm_add_epi32(q_[0], b);
    for (int i = 1; i < 5; ++i) any = _mm_or_si128(any, _mm_add_epi32(q_[i], b));
    any = _mm_and_si128(any, _mm_set1_epi32(high));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xffff;
  }

  __m128i q_[5];
};
using keptrow = std::conditional_t<rownumbers == 20, vectorrow, plainrow>;
#else
using keptrow = plainrow;
#endif

}  // namespace sibexpand
