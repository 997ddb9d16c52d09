#include "rewrite/recode.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace sibexpand {

static_assert((maxallele & (maxallele + 1)) == 0, "an allele number of 0 to maxallele is its own index mask");

void recodescan::record(const pedinput& peds, bool, instream& pedfile) {
  const int nmark = peds.nmark;
  const int32_t* const a = peds.tmp.from(column::allele(1, 1));
  // 0 to maxallele where no allele is below 0, for the reader refuses
  // larger ones; a record with one below 0 is refused before use_ is made.
  int32_t any = 0;
  for (int m = 1; m <= nmark; ++m) {
    const int32_t a1 = a[2 * m - 2], a2 = a[2 * m - 1];
    any |= a1 | a2;
    auto& seen = seen_[static_cast<std::size_t>(m)];
    seen[static_cast<std::size_t>(a1 & maxallele)] = 1;
    seen[static_cast<std::size_t>(a2 & maxallele)] = 1;
  }
  if (any < 0) below0(peds, pedfile);
}

void recodescan::below0(const pedinput& peds, instream& pedfile) const {
  const person& r = peds.tmp;
  for (int m = 1; m <= peds.nmark; ++m)
    for (int k = 1; k <= 2; ++k)
      if (r.allele(m, k) < 0)
        pedfile.fail(peds.tmpline[static_cast<std::size_t>(column::allele(m, k))],
                     "pedigree " + std::to_string(r.pedno()) + ", person " + std::to_string(r.id()) + ": allele " +
                         std::to_string(r.allele(m, k)) + " of marker " + std::to_string(m) +
                         " is below 0; the alleles cannot be renumbered");
  std::abort();  // not reached: `any` was below 0
}

void recodescan::end(const pedinput& peds) {
  // One record for each allele number in use, that number twice at its
  // marker and 0 (no allele) elsewhere.
  for (int m = 1; m <= peds.nmark; ++m)
    for (int32_t a = 1; a <= maxallele; ++a)
      if (seen_[static_cast<std::size_t>(m)][static_cast<std::size_t>(a)] != 0) {
        person r;
        r[column::allele(m, 1)] = r[column::allele(m, 2)] = a;
        use_.see(r, peds.nmark);
      }
}

std::string recodetable(const recoding& map, int nmark, int maxalleles) {
  std::string said;
  for (int m = 1; m <= nmark; ++m) said += map.table(m) + "\n";
  for (int m = 1; m <= nmark; ++m)
    if (map.count(m) > maxalleles)
      said += "sibexpand: warning: marker " + std::to_string(m) + " uses " + std::to_string(map.count(m)) +
              " distinct alleles, more than the " + std::to_string(maxalleles) +
              " per locus that the linkage programs hold, renumbered or not: pool rare alleles into "
              "fewer, or use a build of the linkage programs with larger limits\n";
  return said;
}

void writerecoded(std::string_view text, int nmark, const recoding& map, outstream& out) {
  const int ncol = column::count(nmark);
  std::size_t at = 0;
  while (at < text.size()) {
    // Columns 1 to 10 as they stand, then the alleles, each number ended by
    // a blank or, for the last column of a record without text after it,
    // the line end.
    std::size_t p = at;
    for (int c = 1; c < column::allele(1, 1); ++c) p = text.find_first_of(" \n", p) + 1;
    out.put(text.data() + at, p - at);
    for (int c = column::allele(1, 1); c <= ncol; ++c) {
      const std::size_t end = text.find_first_of(" \n", p);
      int32_t a = 0;
      std::from_chars(text.data() + p, text.data() + end, a);
      char digits[16];
      const char* const last = std::to_chars(digits, digits + sizeof digits, map.map((c - column::allele(1, 1)) / 2 + 1, a)).ptr;
      out.put(digits, static_cast<std::size_t>(last - digits));
      out.put(text[end]);
      p = end + 1;
    }
    if (text[p - 1] != '\n') {
      const std::size_t nl = text.find('\n', p);
      out.put(text.data() + p, nl + 1 - p);
      p = nl + 1;
    }
    at = p;
  }
}

void writerawrecoded(std::string_view text, int nmark, const recoding& map, outstream& out) {
  // The new number of each allele number of each marker, its digits and a
  // blank, stored as 4 bytes of which `length` count.
  struct number {
    std::array<char, 4> text;
    uint8_t length;
  };
  std::array<std::array<number, maxallele + 1>, maxmark + 1> table{};
  for (int m = 1; m <= nmark; ++m)
    for (int32_t a = 0; a <= maxallele; ++a) {
      number& n = table[static_cast<std::size_t>(m)][static_cast<std::size_t>(a)];
      char* const end = std::to_chars(n.text.data(), n.text.data() + 3, map.map(m, a)).ptr;
      *end = ' ';
      n.length = static_cast<uint8_t>(end + 1 - n.text.data());
    }
  // The most that a record's numbers take: columns 1 to 10 and the alleles'
  // stores of 4 bytes. Where the stream's buffer cannot give it, they are
  // made here and handed on.
  constexpr std::size_t most = 127 + 4 * 2 * maxmark;
  static_assert(most >= 32);
  char spare[most];
  const auto* r = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = r + text.size();
  while (r < end) {
    const std::size_t head = *r & 0x7f;
    const bool tail = (*r & 0x80) != 0;
    ++r;
    char* const room = out.room(most);
    char* w = room ? room : spare;
    char* const start = w;
    // Columns 1 to 10 take 20 to 30 bytes in most files: copied in one
    // piece of 32 where the text holds that many, the bytes past them
    // written over by the alleles or left out of what is kept.
    if (head <= 32 && end - r >= 32)
      std::memcpy(w, r, 32);
    else
      std::memcpy(w, r, head);
    w += head;
    r += head;
    for (int m = 1; m <= nmark; ++m) {
      const auto& to = table[static_cast<std::size_t>(m)];
      for (int k = 0; k < 2; ++k) {
        const number& n = to[*r++ & 0x7f];
        std::memcpy(w, n.text.data(), 4);
        w += n.length;
      }
    }
    if (!tail) w[-1] = '\n';  // in place of the last blank
    const auto length = static_cast<std::size_t>(w - start);
    if (room)
      out.commit(length);
    else
      out.put(spare, length);
    if (tail) {
      const auto* const nl = static_cast<const unsigned char*>(std::memchr(r, '\n', static_cast<std::size_t>(end - r)));
      out.put(reinterpret_cast<const char*>(r), static_cast<std::size_t>(nl + 1 - r));
      r = nl + 1;
    }
  }
}

}  // namespace sibexpand
