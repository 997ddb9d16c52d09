#include "mls/knownrow.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "mls/numbers.h"

namespace sibexpand::mls {
namespace {

// configuration, ibd_gene1, ibd_gene2 and evaluation of each copy of a
// pair, each with its tab: with k - 1 = 8a + 4b + 2c + d, the sharing is
// a + b at gene 1 and c + d at gene 2. Sixteen bytes each, so that one is
// copied in two words.
struct configuration {
  char text[16];
  std::size_t size;
};
constexpr configuration configurations[17] = {
    {"", 0},
    {"1\t0\t0\t1\t", 8},   {"2\t0\t1\t1\t", 8},   {"3\t0\t1\t1\t", 8},   {"4\t0\t2\t1\t", 8},
    {"5\t1\t0\t1\t", 8},   {"6\t1\t1\t1\t", 8},   {"7\t1\t1\t1\t", 8},   {"8\t1\t2\t1\t", 8},
    {"9\t1\t0\t1\t", 8},   {"10\t1\t1\t1\t", 9},  {"11\t1\t1\t1\t", 9},  {"12\t1\t2\t1\t", 9},
    {"13\t2\t0\t1\t", 9},  {"14\t2\t1\t1\t", 9},  {"15\t2\t1\t1\t", 9},  {"16\t2\t2\t1\t", 9},
};

uint64_t word(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

}  // namespace

bool samebytes(const char* p, const char* q, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8)
    if (word(p + i) != word(q + i)) return false;
  if (i == n) return true;
  // The bytes of the last word that lie within n.
  const unsigned bits = 8 * static_cast<unsigned>(n - i);
  const uint64_t mask = std::endian::native == std::endian::little ? ~uint64_t{0} >> (64 - bits)
                                                                   : ~uint64_t{0} << (64 - bits);
  return ((word(p + i) ^ word(q + i)) & mask) == 0;
}

namespace {

// The number of the field at p that ends at the byte `after`, before end,
// into *v: the plain form read in one pass, any other by readnumber.
// Returns where `after` stands, or nullptr.
const char* likelihood(const char* p, const char* end, char after, double* v) {
  const char* stop = readplain(p, end, v);
  if (stop != nullptr && stop < end && *stop == after) return stop;
  stop = static_cast<const char*>(std::memchr(p, after, static_cast<std::size_t>(end - p)));
  return stop != nullptr && readnumber({p, static_cast<std::size_t>(stop - p)}, v) ? stop : nullptr;
}

}  // namespace

void knownrow::nextcopy() {
  // Counted up in decimal where it stands: cheaper than writing the
  // number afresh for every row.
  std::size_t i = copylen_ - 1;
  while (i > 0 && copy_[i - 1] == '9') copy_[--i] = '0';
  if (i > 0) {
    ++copy_[i - 1];
    return;
  }
  std::memmove(copy_ + 1, copy_, copylen_);
  copy_[0] = '1';
  ++copylen_;
}

void knownrow::setpair(int32_t pair, int32_t pedigree, int32_t first, int32_t second) {
  char* p = pair_;
  for (int32_t v : {pair, pedigree, first, second}) {
    p = std::to_chars(p, pair_ + sizeof pair_, v).ptr;
    *p++ = '\t';
  }
  pairlen_ = static_cast<std::size_t>(p - pair_);
}

const char* knownrow::take(const char* p, const char* end, int k, double* ln) const {
  // The row's known fields, compared a word at a time, need a word beyond
  // them: a row that ends so near the end is left to the full checks.
  constexpr std::size_t slack = 8;
  if (pairlen_ == 0 || static_cast<std::size_t>(end - p) < copylen_ + slack || !samebytes(p, copy_, copylen_))
    return nullptr;
  p += copylen_;
  while (p < end && *p != '\t') ++p;  // the run
  const configuration& c = configurations[k];
  if (static_cast<std::size_t>(end - p) < 1 + pairlen_ + c.size + slack || !samebytes(p + 1, pair_, pairlen_) ||
      !samebytes(p + 1 + pairlen_, c.text, c.size))
    return nullptr;
  p += 1 + pairlen_ + c.size;
  double l, l10;
  p = likelihood(p, end, '\t', &l);
  if (p == nullptr || std::isnan(l) || l == HUGE_VAL) return nullptr;
  p = likelihood(p + 1, end, '\n', &l10);
  if (p == nullptr) return nullptr;
  *ln = l;
  return p + 1;
}

}  // namespace sibexpand::mls
