// The format of pedfile.dat, for the expansion that writes it and the
// checks that foresee what a run writes: the fields of a member line and
// their widths, the dummy genotype sets that the five tests choose, and
// the sharing row that the second sib carries in copy k.
//
// A member line, each field right-justified in at least its width:
//   pn                                   pnwidth
//   columns id to proband, in order      colwidth each
//   per marker: allele 1, allele 2       allelewidth[0], allelewidth[1]
//   the dummy sets the tests choose      setwidth each (4, 3, 4, 3)
//   label, then the input's pedno        pednowidth
//   line end
// A number that takes its field's whole width or more, right after the
// digit that ends the field before it (every field from the individual
// number to the last dummy set), has one blank more in front of it, so
// that no two numbers of a line touch: the linkage programs read the
// fields apart by blanks, and took "1100" for one number.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

#include "pedigree/record.h"

namespace sibexpand {
namespace pedformat {

constexpr int copies = 16;  // expanded pedigrees per pair, one per sharing row

constexpr int pnwidth = 8;
constexpr int colwidth = 3;
constexpr int allelewidth[2] = {4, 3};
constexpr std::string_view label = "  Original ped no. ";
constexpr int pednowidth = 6;

// The bytes of a field of `width` whose number's text is `length` bytes,
// after a number: the width, or the number and the blank in front of it.
constexpr int64_t apartsize(int64_t length, int width) { return length >= width ? length + 1 : width; }

// A dummy genotype set: the two alleles at the first dummy locus, then the
// two at the second, written in the widths 4, 3, 4, 3.
struct dummyset {
  int32_t a1, a2, b1, b2;
};
constexpr int setwidths[4] = {4, 3, 4, 3};
constexpr int setwidth = setwidths[0] + setwidths[1] + setwidths[2] + setwidths[3];

constexpr dummyset fatherset{1, 2, 1, 2};  // a founder of sex 1
constexpr dummyset motherset{3, 4, 3, 4};  // a founder of sex 2
constexpr dummyset firstsibset{1, 3, 1, 3};
constexpr dummyset otherset{0, 0, 0, 0};  // a non-founder outside the pair

// The second sib's set in copy k (1 to copies), row k of geno. Writing k-1
// as the bits a b c d (k-1 = 8a + 4b + 2c + d), row k is (2-b, 4-a, 2-d,
// 4-c): at each dummy locus the second sib takes the first sib's allele
// (1 from the sex-1 founder side, 3 from the sex-2 side) or the other one
// (2, 4), the sex-2 side of the first locus changing slowest.
constexpr dummyset sharing(int k) {
  const int bits = k - 1, a = bits >> 3 & 1, b = bits >> 2 & 1, c = bits >> 1 & 1, d = bits & 1;
  return {2 - b, 4 - a, 2 - d, 4 - c};
}

// The five tests that choose the dummy sets of a member line, a bit each,
// in the order in which the sets are written; every test that holds adds
// its set.
enum test : unsigned {
  fatherfounder = 1,  // a founder of sex 1: fatherset
  motherfounder = 2,  // a founder of sex 2: motherset
  firstsib = 4,       // the first sib's number: firstsibset
  secondsib = 8,      // the second sib's number: sharing(k)
  othermember = 16,   // a non-founder with neither number: otherset
};

// The tests that hold for r where it has (isfirst) or has not the first
// sib's individual number, and likewise the second sib's.
inline unsigned tests(bool founder, int32_t sex, bool isfirst, bool issecond) {
  return (founder && sex == 1 ? fatherfounder : 0u) | (founder && sex == 2 ? motherfounder : 0u) |
         (isfirst ? firstsib : 0u) | (issecond ? secondsib : 0u) |
         (!founder && !isfirst && !issecond ? othermember : 0u);
}
inline unsigned tests(const person& r, bool isfirst, bool issecond) {
  return tests(r.founder(), r.sex(), isfirst, issecond);
}
// The tests that hold for r in the copies of the pair whose sibs have the
// individual numbers first and second.
inline unsigned tests(const person& r, int32_t first, int32_t second) {
  return tests(r, r.id() == first, r.id() == second);
}
// How many sets those tests add to the line: the five bits summed one by
// one, since std::popcount, the plain form, is a call into the compiler's
// library on the baseline x86-64 target, once per member and pair.
constexpr int sets(unsigned t) {
  return static_cast<int>((t & 1) + (t >> 1 & 1) + (t >> 2 & 1) + (t >> 3 & 1) + (t >> 4 & 1));
}
constexpr bool setsagree() {
  for (unsigned t = 0; t < 32; ++t)
    if (sets(t) != std::popcount(t)) return false;
  return true;
}
static_assert(othermember < 32 && setsagree(), "sets() counts the tests as std::popcount does");

// pedcount.dat: this, then the number of pairs in countwidth places, and
// a line end.
constexpr std::string_view countlabel = "pedcount = ";
constexpr int countwidth = 10;

}  // namespace pedformat
}  // namespace sibexpand
