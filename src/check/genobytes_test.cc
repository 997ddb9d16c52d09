#include "check/genobytes.h"

#include <gtest/gtest.h>

#include <random>
#include <span>

namespace sibexpand {
namespace {

TEST(markerlanes, bit_2m_for_marker_m) {
  EXPECT_EQ(markerlanes(0), 0u);
  EXPECT_EQ(markerlanes(1), 0x4u);
  EXPECT_EQ(markerlanes(2), 0x14u);
  EXPECT_EQ(markerlanes(5), 0x554u);
}

#if SIBEXPAND_GENOBYTES

// The test marker by marker, as the checks word it: a child's genotype a/b
// is fine where it is untyped (0/0), or where a and b are above 0 and one
// can come from the father's f1/f2 and the other from the mother's m1/m2,
// a parent with an allele 0 or below holding every allele.
bool fine(int a, int b, int f1, int f2, int m1, int m2) {
  if (a == 0 && b == 0) return true;
  if (a <= 0 || b <= 0) return false;
  const bool fany = f1 <= 0 || f2 <= 0, many = m1 <= 0 || m2 <= 0;
  const bool fa = fany || f1 == a || f2 == a, fb = fany || f1 == b || f2 == b;
  const bool ma = many || m1 == a || m2 == a, mb = many || m1 == b || m2 == b;
  return (fa && mb) || (fb && ma);
}

// A record with the genotype g[m - 1] at each marker m.
person typed(std::initializer_list<std::pair<int, int>> g) {
  person r;
  int m = 1;
  for (const auto& [a, b] : g) {
    r[column::allele(m, 1)] = a;
    r[column::allele(m, 2)] = b;
    ++m;
  }
  return r;
}

// Bit 2m of genotypesfine for the child, father and mother records.
bool bytesfine(const person& c, const person* f, const person* m, int marker) {
  const genobytes fb = f ? packgeno(*f) : nobodygeno(), mb = m ? packgeno(*m) : nobodygeno();
  return genotypesfine(packgeno(c), fb, mb) >> (2 * marker) & 1;
}

TEST(genobytes, cases) {
  if (!genobytesfit) GTEST_SKIP() << "records of this shape are tested marker by marker";
  struct {
    int a, b, f1, f2, m1, m2;
    bool ok;
  } cases[] = {
      {1, 3, 1, 2, 3, 4, true},       // one from each
      {4, 2, 1, 2, 3, 4, true},       // in the other order
      {1, 2, 1, 2, 3, 4, false},      // both from the father
      {3, 4, 1, 2, 3, 4, false},      // both from the mother
      {2, 2, 1, 2, 2, 9, true},       // the same allele from both
      {2, 2, 1, 2, 3, 4, false},      // twice what only the father holds
      {0, 0, 1, 2, 3, 4, true},       // untyped
      {0, 3, 0, 0, 0, 0, false},      // one allele 0, even where the parents are untyped
      {3, 0, 1, 3, 3, 4, false},      // and where the other comes from both
      {-1, 3, 0, 0, 0, 0, false},     // below 0
      {9, 8, 0, 0, 1, 2, false},      // an untyped father gives one, the mother has neither
      {9, 1, 0, 0, 1, 2, true},       // an untyped father gives 9
      {9, 1, 5, 0, 1, 2, true},       // half typed is untyped
      {9, 1, 5, -2, 1, 2, true},      // and so is an allele below 0
      {127, 126, 127, 1, 126, 2, true},  // the largest byte
      {7, 5, -128, 7, 5, 5, true},    // the father untyped, his other allele low
  };
  for (const auto& c : cases) {
    ASSERT_EQ(fine(c.a, c.b, c.f1, c.f2, c.m1, c.m2), c.ok) << c.a << "/" << c.b;
    // At each marker, the other markers holding other genotypes.
    for (int m = 1; m <= maxmark; ++m) {
      person child = typed({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}), f = typed({}), mo = typed({});
      child[column::allele(m, 1)] = c.a;
      child[column::allele(m, 2)] = c.b;
      f[column::allele(m, 1)] = c.f1;
      f[column::allele(m, 2)] = c.f2;
      mo[column::allele(m, 1)] = c.m1;
      mo[column::allele(m, 2)] = c.m2;
      EXPECT_EQ(bytesfine(child, &f, &mo, m), c.ok) << c.a << "/" << c.b << " at marker " << m;
    }
  }
  // A parent who is nobody holds every allele.
  const person child = typed({{4, 6}}), f = typed({{4, 1}});
  EXPECT_TRUE(bytesfine(child, &f, nullptr, 1));
  EXPECT_TRUE(bytesfine(child, nullptr, nullptr, 1));
  EXPECT_FALSE(bytesfine(typed({{0, 6}}), nullptr, nullptr, 1));
}

// The bytes agree with the test marker by marker on random genotypes of
// alleles from -130 to 127, small ones most often, so that parents and
// children share many; numbers below -128 become -128 in the bytes, which
// is still below 0.
TEST(genobytes, agrees_with_the_plain_test) {
  if (!genobytesfit) GTEST_SKIP() << "records of this shape are tested marker by marker";
  std::mt19937 rng(26);
  const auto allele = [&rng]() {
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
      case 0: return std::uniform_int_distribution<int>(-130, 127)(rng);
      case 1: return 0;
      default: return std::uniform_int_distribution<int>(1, 4)(rng);
    }
  };
  for (int round = 0; round < 20000; ++round) {
    person r[3];
    for (person& x : r)
      for (int c = column::allele(1, 1); c <= maxcol; ++c) x[c] = allele();
    const bool nobody = round % 10 == 0;  // a mother who is nobody
    for (int m = 1; m <= maxmark; ++m) {
      const int a = r[0].allele(m, 1), b = r[0].allele(m, 2);
      const bool want = nobody ? fine(a, b, r[1].allele(m, 1), r[1].allele(m, 2), 0, 0)
                               : fine(a, b, r[1].allele(m, 1), r[1].allele(m, 2), r[2].allele(m, 1), r[2].allele(m, 2));
      ASSERT_EQ(bytesfine(r[0], &r[1], nobody ? nullptr : &r[2], m), want) << "round " << round << " marker " << m;
    }
  }
}

TEST(genobytes, held_exactly_unless_above_127) {
  if (!genobytesfit) GTEST_SKIP() << "records of this shape are tested marker by marker";
  const auto at127 = [](std::span<const person> recs) {
    __m128i x = _mm_setzero_si128();
    for (const person& r : recs) x = _mm_or_si128(x, _mm_cmpeq_epi8(packgeno(r).alleles, _mm_set1_epi8(127)));
    return x;
  };
  const person recs[] = {typed({{1, 2}, {3, 4}, {5, 6}}), typed({{127, 1}, {1, 0}, {4, 2}})};
  EXPECT_TRUE(heldexactly(recs, 3, at127(recs)));
  for (const int big : {128, 255, 1000, 2147483647}) {
    person wide[] = {recs[0], recs[1]};
    wide[1][column::allele(2, 2)] = big;
    EXPECT_FALSE(heldexactly(wide, 3, at127(wide))) << big;
    EXPECT_FALSE(heldexactly(wide, 2, at127(wide))) << big;
    EXPECT_TRUE(heldexactly(wide, 1, at127(wide))) << big;  // at a marker not read
  }
}

#endif

}  // namespace
}  // namespace sibexpand
