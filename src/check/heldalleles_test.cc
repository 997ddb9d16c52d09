#include "check/heldalleles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace sibexpand {
namespace {

uint64_t set(std::initializer_list<int> alleles) {
  uint64_t s = 0;
  for (const int x : alleles) s |= uint64_t{1} << x;
  return s;
}

TEST(heldalleles, cases) {
  const uint64_t every = ~uint64_t{1};
  struct {
    uint64_t f, m;
    uint32_t a, b;
    bool ok;
  } cases[] = {
      {set({1, 2}), set({3, 4}), 1, 3, true},    // one from each
      {set({1, 2}), set({3, 4}), 4, 2, true},    // in the other order
      {set({1, 2}), set({3, 4}), 1, 2, false},   // both from the father
      {set({1, 2}), set({3, 4}), 3, 4, false},   // both from the mother
      {set({1, 2}), set({1, 2}), 2, 2, true},    // the same allele from both
      {set({1, 2}), set({3, 4}), 2, 2, false},   // twice what only the father holds
      {set({5, 31}), set({31}), 31, 31, true},   // the highest allele of the packed form
      {every, set({7}), 0, 7, false},            // 0 is no allele
      {every, every, 0, 0, false},               // untyped: decided apart
      {every, every, 30, 1, true},               // untyped parents hold every allele
      {set({1, 2}), every, 9, 1, true},
      {set({1, 2}), every, 9, 8, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fromparents(c.f, c.m, c.a, c.b), c.ok) << c.a << "/" << c.b;
    EXPECT_EQ(fromparentspacked(packsets(c.f, c.m), c.a, c.b), c.ok) << c.a << "/" << c.b;
  }
}

// The packed form agrees with the plain one on every genotype below 32,
// for random sets such as parents hold: two alleles, or every allele.
TEST(heldalleles, packed_agrees_with_plain) {
  std::mt19937_64 rng(26);
  for (int round = 0; round < 2000; ++round) {
    uint64_t sets[2];
    for (uint64_t& s : sets)
      s = rng() % 4 == 0 ? ~uint64_t{1} : (uint64_t{1} << (1 + rng() % 63)) | (uint64_t{1} << (1 + rng() % 63));
    for (uint32_t a = 0; a < 32; ++a)
      for (uint32_t b = 0; b < 32; ++b)
        ASSERT_EQ(fromparentspacked(packsets(sets[0], sets[1]), a, b), fromparents(sets[0], sets[1], a, b))
            << a << "/" << b;
  }
}

}  // namespace
}  // namespace sibexpand
