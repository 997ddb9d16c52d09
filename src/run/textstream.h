// The text stream layer: every byte the run reads or writes passes through
// the streams here. An operation either does its work or ends the run by
// throwing runfailure, whose message names the file (or standard input) and
// the line; no caller tests a result.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "run/files.h"

namespace sibexpand {

// The run cannot go on. what() is the whole message for standard error,
// "sibexpand: pedin.dat:3: expected an integer, found \"x1\"".
class runfailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class outstream;

// A buffered text input stream over a source. Lines are counted from 1 so
// that messages can say where a read failed.
class instream {
 public:
  // A file stream that openread binds to a file of fs.
  explicit instream(filesystem* fs);
  // A stream already open on src, called `label` in messages.
  instream(std::unique_ptr<source> src, std::string label);

  std::string name;           // the stream name, given by setname
  std::string label;          // the file name, or "standard input"
  outstream* tie = nullptr;   // flushed before this stream waits for bytes
  long line = 1;              // the line the next unread byte stands in
  long tokenline = 0;         // the line where the last number read began

  // The next byte without taking it, or -1 at the end of the stream.
  int peek() { return pos_ < end_ || fill(1) ? static_cast<unsigned char>(buf_[pos_]) : -1; }
  // The byte `ahead` places after the next one, or -1 past the end.
  int peekat(std::size_t ahead) {
    return pos_ + ahead < end_ || fill(ahead + 1) ? static_cast<unsigned char>(buf_[pos_ + ahead])
                                                  : -1;
  }
  void take() {
    if (buf_[pos_++] == '\n') ++line;
  }
  // readint's way for nearly every number: passes over blanks and line
  // ends in the buffer, then reads an optionally signed number of at most
  // nine digits if it and the byte after it are already buffered, and
  // stores it in *v. False when the number is not there in full, longer,
  // or not a number: the blanks are then passed but nothing else is taken.
  // Reads nothing from the source.
  bool quickint(int32_t* v) {
    const char* const b = buf_.get();
    std::size_t i = pos_;
    long lines = 0;
    for (; i < end_; ++i) {
      const char c = b[i];
      if (c == '\n')
        ++lines;
      else if (c != ' ' && c != '\t' && c != '\r')
        break;
    }
    pos_ = i;
    line += lines;
    tokenline = line;
    const bool minus = i < end_ && b[i] == '-';
    if (minus || (i < end_ && b[i] == '+')) ++i;
    if constexpr (std::endian::native == std::endian::little) {
      if (end_ - i >= 8) {
        // Eight bytes at once: the digits are the bytes before the first
        // that is not one, and their value is found without a branch per
        // digit. Eight digits or more go the byte-wise way below.
        uint64_t x;
        std::memcpy(&x, b + i, 8);
        const uint64_t d = x ^ 0x3030303030303030u;  // digits become 0 to 9
        // Top bit of each byte above 9; a carry out of such a byte only
        // reaches later bytes, so the first one found is right.
        const uint64_t over = ((d + 0x7676767676767676u) | d) & 0x8080808080808080u;
        if (over != 0) {
          const int len = std::countr_zero(over) >> 3;
          if (len == 0) return false;
          // The digits to the top bytes, zeros in front, then pairs,
          // fours and the eight combined.
          uint64_t u = d << (64 - 8 * len);
          u = u * 10 + (u >> 8);
          u = ((u & 0x000000FF000000FFu) * (100 + (uint64_t{1000000} << 32)) +
               ((u >> 16) & 0x000000FF000000FFu) * (1 + (uint64_t{10000} << 32))) >>
              32;
          pos_ = i + static_cast<std::size_t>(len);
          *v = minus ? -static_cast<int32_t>(u) : static_cast<int32_t>(u);
          return true;
        }
      }
    }
    const std::size_t first = i, last = end_ - i > 9 ? i + 9 : end_;
    uint32_t n = 0;
    for (; i < last; ++i) {
      const unsigned d = static_cast<unsigned char>(b[i]) - unsigned{'0'};
      if (d > 9) break;
      n = n * 10 + d;
    }
    if (i == first || i == end_ || static_cast<unsigned char>(b[i]) - unsigned{'0'} <= 9)
      return false;
    pos_ = i;
    *v = minus ? -static_cast<int32_t>(n) : static_cast<int32_t>(n);
    return true;
  }

  // The bytes already buffered from the read position on; reads nothing,
  // so it never waits on the console. Scanners look here first and fall
  // back to peek() where what they seek runs past the end.
  std::string_view buffered() const { return {buf_.get() + pos_, end_ - pos_}; }
  // Takes the first n bytes of buffered(), of which `lines` are line ends.
  void advance(std::size_t n, long lines) {
    pos_ += n;
    line += lines;
  }

  void bind(std::unique_ptr<source> src, std::string lbl);
  // Releases the source; the stream then reads as ended.
  void close();
  filesystem* files() const { return fs_; }

  // Ends the run with "label:line: what".
  [[noreturn]] void fail(long at, const std::string& what) const;

 private:
  // Makes at least `want` bytes available from pos_; false at the end.
  bool fill(std::size_t want);

  filesystem* fs_ = nullptr;
  std::unique_ptr<source> src_;
  std::unique_ptr<char[]> buf_;
  std::size_t cap_ = 0, pos_ = 0, end_ = 0;
  bool eof_ = false;
};

// A buffered text output stream over a sink. Text is held until the buffer
// is full, flush() is called, or the stream is closed.
class outstream {
 public:
  // A file stream that openwrite binds to a file of fs.
  outstream(filesystem* fs, std::size_t bufsize);
  // A stream already open on dst, called `label` in messages.
  outstream(std::unique_ptr<sink> dst, std::string label, std::size_t bufsize);

  std::string name;   // the stream name, given by setname
  std::string label;  // the file name, or "standard output"

  void put(const char* p, std::size_t n) {
    if (n <= cap_ - len_) {
      std::memcpy(buf_.get() + len_, p, n);
      len_ += n;
    } else {
      putlong(p, n);
    }
  }
  void put(std::string_view s) { put(s.data(), s.size()); }
  void put(char c) {
    if (len_ == cap_) flush();
    buf_[len_++] = c;
  }
  // Room for n more bytes at the end of the buffer, flushing what it holds
  // first if they do not fit; null if n is more than the whole buffer. The
  // caller fills them in place and then hands them on with commit(n).
  char* room(std::size_t n) {
    if (n > cap_ - len_) {
      if (n > cap_) return nullptr;
      flush();
    }
    return buf_.get() + len_;
  }
  void commit(std::size_t n) { len_ += n; }

  // Hands everything held to the sink; a failing write ends the run.
  void flush();
  // Flushes and releases the sink; a failing close ends the run.
  void close();
  // Flushes what it can and releases the sink, saying nothing of errors:
  // for the way out of a run that has already failed.
  void salvage() noexcept;
  // Releases the sink without handing it what is held: for a file whose
  // text must not stand as if the run had completed.
  void discard() noexcept;
  // True when the text written so far ends inside a line.
  bool midline() const { return (len_ > 0 ? buf_[len_ - 1] : last_) != '\n'; }

  bool isopen() const { return dst_ != nullptr; }
  void bind(std::unique_ptr<sink> dst, std::string lbl);
  filesystem* files() const { return fs_; }

 private:
  void putlong(const char* p, std::size_t n);
  [[noreturn]] void failwrite(const std::string& reason);

  filesystem* fs_ = nullptr;
  std::unique_ptr<sink> dst_;
  std::unique_ptr<char[]> buf_;
  std::size_t cap_, len_ = 0;
  bool broken_ = false;
  char last_ = '\n';  // the last byte handed to the sink
};

// The six streams of the run: the console pair, open from the start, and
// the four file streams, opened by the driver.
struct textlayer {
  textlayer(filesystem& fs, std::unique_ptr<source> console_in,
            std::unique_ptr<sink> console_out);

  instream input;
  outstream output;
  instream pedfile;
  outstream newpedfile;
  outstream datafile;
  outstream pedcnt;
};

void setname(instream& s, std::string_view name);
void setname(outstream& s, std::string_view name);

// Opens the existing file `file` for reading from its start.
void openread(instream& s, const std::string& file);
// Creates `file`, or empties it, for writing.
void openwrite(outstream& s, const std::string& file);
// Closes the four file streams; all text written is then in its file.
void closeall(textlayer& io);

// Passes over blanks and line ends (space, tab, CR, LF), reading the
// source as far as they go. The common case, blanks that end inside the
// buffer, is done here; skipblanks_refill goes on where they reach its end.
void skipblanks_refill(instream& s);
inline void skipblanks(instream& s) {
  const std::string_view w = s.buffered();
  std::size_t i = 0;
  long lines = 0;
  for (; i < w.size() && (w[i] == ' ' || w[i] == '\n' || w[i] == '\t' || w[i] == '\r'); ++i)
    lines += w[i] == '\n';
  s.advance(i, lines);
  if (i == w.size()) skipblanks_refill(s);
}

// readint for what quickint leaves: a number that runs to the end of the
// buffer, a long one, or none. Reads byte by byte, the source as needed.
int32_t readint_bytewise(instream& s);

// Passes over blanks and line ends (space, tab, CR, LF), then reads an
// optionally signed decimal integer. The byte after its digits stays
// unread. No number there, the end of the stream, or a value outside 32
// bits ends the run.
inline int32_t readint(instream& s) {
  int32_t v;
  return s.quickint(&v) ? v : readint_bytewise(s);
}
// As readint, for a decimal number with optional sign, point, fraction and
// exponent, converted with correct rounding. A value that is not finite
// ends the run.
double readreal(instream& s);
// Discards the rest of the current line and its line end (or the rest of
// the stream, when no line end follows).
void skipline(instream& s);
// True when not one byte remains.
inline bool atend(instream& s) { return s.peek() < 0; }

void writetext(outstream& s, std::string_view text);
// Decimal, right-justified in `width` by blanks; a longer number is whole.
void writeint(outstream& s, int64_t value, int width);
// As printf("%*.5f", width, value).
void writefixed(outstream& s, double value, int width);
void endline(outstream& s);

// Appends value in decimal, right-justified in width, to out; returns the
// number of bytes written. out must have room for max(width, 20) bytes.
std::size_t formatint(char* out, int64_t value, int width);

}  // namespace sibexpand
