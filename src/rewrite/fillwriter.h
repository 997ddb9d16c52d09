// The text that `sibexpand --fill-links` writes: pedin.dat again, each
// record on a line of its own with its pedigree links filled in. It is
// made as the reader goes and held whole, for a refusal writes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "check/pedcheck.h"
#include "pedigree/readpedigrees.h"

namespace sibexpand {

// Text that grows at its end. It holds no more than its size and a page
// or so: it is grown with realloc, which gives a large block more pages
// in place of copying it.
class growingtext {
 public:
  growingtext() = default;
  growingtext(const growingtext&) = delete;
  growingtext& operator=(const growingtext&) = delete;
  ~growingtext();

  // Makes the text n bytes longer and returns the first of them, which
  // hold anything; a failed allocation throws std::bad_alloc.
  char* extend(std::size_t n) {
    if (capacity_ - size_ < n) grow(n);
    char* const at = p_ + size_;
    size_ += n;
    return at;
  }
  void shrink(std::size_t size) { size_ = size; }
  char* data() const { return p_; }
  std::size_t size() const { return size_; }

 private:
  void grow(std::size_t n);

  char* p_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

// Writes v in decimal and a blank at p, and returns the byte after them:
// at most 12 bytes. The plain form of putnumberfast.
char* putnumber(char* p, int32_t v);

// putnumber, for the numbers 0 to 99 that nearly every column holds from
// a table of their digits and blank: one store of 4 bytes, of which the
// bytes past the blank are left as they fall (the caller writes over them
// or cuts them off). So p needs room for 12 bytes whatever v is. Agrees
// with putnumber byte for byte on what it returns (fillwriter_test).
struct smallnumber {
  char text[3];         // the digits and the blank, then anything
  std::uint8_t length;  // 2 or 3; stored too, past the blank
};
extern const std::array<smallnumber, 100> smallnumbers;
inline char* putnumberfast(char* p, int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  if (u >= 100) [[unlikely]]
    return putnumber(p, v);
  const smallnumber& s = smallnumbers[u];
  std::memcpy(p, &s, sizeof s);
  return p + s.length;
}

// Hands `text` to `out` in pieces of 1 MiB: the system takes a file's
// text faster so than in one write of all of it.
void putheld(std::string_view text, outstream& out);

class renumbering;

// Told of each record by the reader: every record's integers one blank
// apart, columns 5 to 7 as filllinks computes them, and the text after
// its last column on its line, if any, one blank after them without the
// blanks that end it. A pedigree goes into the text once it is complete.
//
// Ends the reading with runfailure, at the record's line, where an
// integer follows a record's last column on its line (it would be
// dropped), and where filllinks refuses a pedigree.
//
// With raw alleles, for --recode-alleles (whose numbers are known only at
// the end), each record's alleles are held as they are to be renumbered:
// a byte that tells the length of columns 1 to 10 (their text with the
// blank after each, below 128) and, in its top bit, that a text follows
// the record; that text of columns 1 to 10; one byte for each allele, its
// number (0 to 127: the reader refuses larger ones, and the alleles must
// not be below 0); then, where the top bit says so, the text after the
// record and a line end. writerawrecoded writes it out.
//
// With a renumbering, each pedigree is told to it once filllinks has
// passed it (and filled its links), before it goes into the text.
class fillwriter : public pedwatch {
 public:
  // fill: columns 5 to 7 filled, else kept as read (what filllinks refuses
  // is still refused). rawalleles: the layout above.
  explicit fillwriter(bool fill = true, bool rawalleles = false, renumbering* renumber = nullptr)
      : fill_(fill), raw_(rawalleles), renumber_(renumber) {}
  void markers(instream&) override {}
  void record(const pedinput& peds, bool begins, instream& pedfile) override;
  void end(const pedinput& peds) override;

  // The text of every complete pedigree, which after end() is all of it;
  // with raw alleles, in the layout above.
  std::string_view text() const { return {text_.data(), text_.size()}; }

 private:
  [[gnu::noinline]] void taketail(const pedinput& peds, instream& pedfile, std::size_t n);
  [[gnu::noinline]] void finishpedigree();

  // The room that a record's integers, their blanks and its line end can
  // take: up to maxcol numbers of up to 11 bytes, each with a blank, and one
  // more byte for the line end after a text.
  static constexpr std::size_t room = maxcol * 12 + 1;

  bool fill_, raw_;
  renumbering* renumber_;
  growingtext text_;
  // The records of the pedigree being read, and where each one's room and
  // its text after the last column (without the blanks around it) stand
  // in text_.
  std::array<person, maxmem> recs_{};
  std::array<person, maxmem> filled_{};  // without fill_, the records whose links are filled and dropped
  std::array<std::size_t, maxmem> at_{}, tail_{}, tailend_{};
  int nrec_ = 0, ncol_ = 10;
};

}  // namespace sibexpand
