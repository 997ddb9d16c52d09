// Whether a child's genotype can come from its parents' alleles: one
// allele from the father, the other from the mother, each parent given as
// the set of alleles it can pass on (bit x for allele x). The checks run
// the test once per record and marker, so it comes in two forms.
#pragma once

#include <bit>
#include <cstdint>

namespace sibexpand {

// The plain form, for alleles a and b from 0 to 63 and sets f and m of
// the father and the mother.
inline bool fromparents(uint64_t f, uint64_t m, uint32_t a, uint32_t b) {
  return ((f >> a & m >> b) | (f >> b & m >> a)) & 1;
}

// The two sets' alleles below 32 in one word: the father's in bits 0 to
// 31, the mother's in 32 to 63.
inline uint64_t packsets(uint64_t f, uint64_t m) { return (f & 0xffffffffu) | m << 32; }

// fromparents for a and b below 32, as most alleles are, on packsets(f,
// m): one shift per allele brings down what both parents hold of it
// (the father's bit to 0, the mother's to 32), and a rotation crosses
// the two, where the plain form shifts four times.
inline bool fromparentspacked(uint64_t fm, uint32_t a, uint32_t b) {
  const uint64_t x = fm >> a, y = fm >> b;
  return (x & std::rotr(y, 32) & (uint64_t{1} | uint64_t{1} << 32)) != 0;
}

}  // namespace sibexpand
