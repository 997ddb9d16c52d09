// The text that `sibexpand --fill-links` writes: pedin.dat again, each
// record on a line of its own with its pedigree links filled in. It is
// made as the reader goes and held whole, for a refusal writes nothing.
#pragma once

#include <array>
#include <cstddef>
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

// Told of each record by the reader: every record's integers one blank
// apart, columns 5 to 7 as filllinks computes them, and the text after
// its last column on its line, if any, one blank after them without the
// blanks that end it. A pedigree goes into the text once it is complete.
//
// Ends the reading with runfailure, at the record's line, where an
// integer follows a record's last column on its line (it would be
// dropped), and where filllinks refuses a pedigree.
class fillwriter : public pedwatch {
 public:
  // fill: columns 5 to 7 filled, else kept as read (what filllinks refuses
  // is still refused).
  explicit fillwriter(bool fill = true) : fill_(fill) {}
  void markers(instream&) override {}
  void record(const pedinput& peds, bool begins, instream& pedfile) override;
  void end(const pedinput& peds) override;

  // The text of every complete pedigree, which after end() is all of it.
  std::string_view text() const { return {text_.data(), text_.size()}; }

 private:
  void finishpedigree();

  // The room that a record's integers, their blanks and its line end can
  // take: up to maxcol numbers of up to 11 bytes, each with a blank, and one
  // more byte for the line end after a text.
  static constexpr std::size_t room = maxcol * 12 + 1;

  bool fill_;
  growingtext text_;
  // The records of the pedigree being read, and where each one's room and
  // its text after the last column (without the blanks around it) stand
  // in text_.
  std::array<person, maxmem> recs_{};
  std::array<std::size_t, maxmem> at_{}, tail_{}, tailend_{};
  int nrec_ = 0, ncol_ = 10;
};

}  // namespace sibexpand
