// The short way through the rows of likelihoods.tsv. Of the twelve fields
// --collect writes, all but the run and the two likelihoods are known
// before a row is read: the copy is one more than the last, the pair,
// pedigree and sibs are those of pairs.tsv, the configuration's sharing
// follows from the copy, and the evaluation is 1. A row whose known fields
// are those bytes exactly needs only its likelihoods read; every other
// row, well formed or not, is left to the reader's full checks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sibexpand::mls {

// Whether the n bytes at p are those at q, as memcmp tells, compared a
// word of eight bytes at a time: both must have n bytes and a word more
// readable. Quicker than memcmp for the few bytes of a row's fields.
bool samebytes(const char* p, const char* q, std::size_t n);

class knownrow {
 public:
  // Moves on to the next copy (the first call to copy 1).
  void nextcopy();
  // The pair of the copies from here on.
  void setpair(int32_t pair, int32_t pedigree, int32_t first, int32_t second);
  // No pair is known from here on (a pair number beyond pairs.tsv):
  // no row is taken until setpair.
  void clearpair() { pairlen_ = 0; }

  // Where the bytes from p on, before end, begin with the row of the
  // current copy, configuration k (1 to 16), of the pair set, under any run
  // name, with an ln_like and a log10_like that readnumber reads, an
  // ln_like neither NaN nor +inf, and its line end: returns the byte after
  // that line end, *ln its ln_like. nullptr, *ln untouched, otherwise (a
  // row that ends at `end` among them).
  const char* take(const char* p, const char* end, int k, double* ln) const;

 private:
  // The copy's number and its tab; "0\t" before the first copy. Room for
  // a word beyond the longest: the bytes are compared a word at a time.
  char copy_[24] = {'0', '\t'};
  std::size_t copylen_ = 2;
  // pair, pedigree, first_sib and second_sib, each with its tab, and a
  // word beyond.
  char pair_[56] = {};
  std::size_t pairlen_ = 0;
};

}  // namespace sibexpand::mls
