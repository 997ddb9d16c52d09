// The text stream layer: every byte the run reads or writes passes through
// the streams here. An operation either does its work or ends the run by
// throwing runfailure, whose message names the file (or standard input) and
// the line; no caller tests a result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "run/stream/files.h"
#include "run/stream/scanint.h"

namespace sibexpand {

// The run cannot go on. what() is the whole message for standard error,
// "sibexpand: pedin.dat:3: expected an integer, found \"x1\"".
class runfailure : public std::runtime_error {
 public:
  explicit runfailure(const std::string& what, bool bysystem = false)
      : std::runtime_error(what), system(bysystem) {}
  // The system failed to open, read, write or close a file, as against
  // input that the run cannot take.
  bool system;
};

// Ends the run on input it cannot take: "sibexpand: WHERE: WHAT".
[[noreturn]] void refuse(const std::string& where, const std::string& what);

class outstream;

// A buffered text input stream over a source. Lines are counted from 1 so
// that messages can say where a read failed.
class instream {
 public:
  // A file stream that openread binds to a file of fs.
  explicit instream(filesystem* fs);
  // A stream already open on src, called `label` in messages. The console
  // is read as it comes, in a smaller buffer, and ends as "the input"
  // rather than "the file".
  instream(std::unique_ptr<source> src, std::string label, bool console = false);

  std::string label;          // the file name, or "standard input"
  bool console = false;       // the user's answers rather than a file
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
  // readint's way for nearly every number, and for n of them in a row:
  // scanints over the buffer, from the read position, which it moves past
  // the numbers taken; tokenline is the line of the last one. Reads
  // nothing from the source.
  std::size_t quickints(int32_t* v, long* at, std::size_t n) {
    if (pos_ == end_) return 0;  // nothing buffered, or no buffer at all
    const char* const b = buf_.get();
    intrun run{b + pos_, line};
    const std::size_t k = scanints(run, b + end_, v, at, n);
    pos_ = static_cast<std::size_t>(run.p - b);
    line = run.line;
    if (k > 0) tokenline = run.last;
    return k;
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

  // Ends the run with "label:line: what"; bysystem as for runfailure.
  [[noreturn]] void fail(long at, const std::string& what, bool bysystem = false) const;

 private:
  // Makes at least `want` bytes available from pos_; false at the end.
  bool fill(std::size_t want);

  filesystem* fs_ = nullptr;
  std::unique_ptr<source> src_;
  // cap_ bytes, and one after them: a NUL stands right after the bytes
  // buffered, where it ends scanints' loops.
  std::unique_ptr<char[]> buf_;
  std::size_t cap_ = 0, pos_ = 0, end_ = 0;
  bool eof_ = false;
};

// A buffered text output stream over a sink. Text is held until the buffer
// is full, flush() is called, or the stream is closed.
// The buffer of an output stream, which starts on a page boundary: the
// system copies a block that starts on a page faster than one that does
// not.
class pagebuffer {
 public:
  static constexpr std::size_t align = 4096;

  explicit pagebuffer(std::size_t n)
      : p_(static_cast<char*>(::operator new[](n, std::align_val_t{align}))) {}
  char* get() const { return p_.get(); }
  char& operator[](std::size_t i) const { return p_.get()[i]; }

 private:
  struct release {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{align}); }
  };
  std::unique_ptr<char[], release> p_;
};

class outstream {
 public:
  // A file stream that openwrite binds to a file of fs. A stream of whole
  // blocks hands its sink only full buffers, but for the last: text is cut
  // where the buffer fills, inside a line if need be, since the system
  // takes whole blocks fastest. Any other stream hands on each piece of
  // text whole, as put() was given it, when the piece fits the buffer.
  outstream(filesystem* fs, std::size_t bufsize, bool wholeblocks = false);
  // A stream already open on dst, called `label` in messages.
  outstream(std::unique_ptr<sink> dst, std::string label, std::size_t bufsize,
            bool wholeblocks = false);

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
  // Room for n bytes after the text held, in one piece, or null where the
  // buffer has less left: the caller writes them there and keeps them with
  // commit(n), or else hands them to put().
  char* room(std::size_t n) { return n <= cap_ - len_ ? buf_.get() + len_ : nullptr; }
  void commit(std::size_t n) { len_ += n; }
  // Hands everything held to the sink; a failing write ends the run.
  void flush();
  // The same, for text that must be seen before a line on standard error:
  // a failing write is kept, and ends the run at the next flush(), where
  // the run would have met it had this not been called.
  void flushquietly() noexcept;
  // Flushes and releases the sink; a failing close ends the run.
  void close();
  // Flushes what it can and releases the sink, saying nothing of errors:
  // for the way out of a run that has already failed. A sink that
  // publishes is discarded instead: a part is never published.
  void salvage() noexcept;
  // Releases the sink without handing it what is held: for a file whose
  // text must not stand as if the run had completed.
  void discard() noexcept;
  // True when the text written so far ends inside a line.
  bool midline() const { return lastbyte() != '\n'; }
  // The last byte of the text written so far, '\n' before any.
  char lastbyte() const { return len_ > 0 ? buf_[len_ - 1] : last_; }

  void bind(std::unique_ptr<sink> dst, std::string lbl);
  filesystem* files() const { return fs_; }

 private:
  void putlong(const char* p, std::size_t n);
  [[noreturn]] void failwrite(const std::string& reason);

  filesystem* fs_ = nullptr;
  std::unique_ptr<sink> dst_;
  pagebuffer buf_;
  std::size_t cap_, len_ = 0;
  bool wholeblocks_;
  bool broken_ = false;
  std::string deferred_;  // the reason of a write that flushquietly saw fail
  char last_ = '\n';  // the last byte handed to the sink
};

// The six streams of the run: the console pair, open from the start, and
// the four file streams, opened by the driver.
struct textlayer {
  // The buffer of pedfile.dat, which takes the bulk of every run's output
  // and hands it on in whole blocks of this size.
  static constexpr std::size_t newpedfilebuf = std::size_t{1} << 20;

  textlayer(filesystem& fs, std::unique_ptr<source> console_in,
            std::unique_ptr<sink> console_out);

  instream input;
  outstream output;
  instream pedfile;
  outstream newpedfile;
  outstream datafile;
  outstream pedcnt;
};

// Gives a file stream its stream name, before it is first opened. Nothing
// reads the names (messages name the file), so they are not kept.
inline void setname(instream&, std::string_view) {}
inline void setname(outstream&, std::string_view) {}

// Opens the existing file `file` for reading from its start.
void openread(instream& s, const std::string& file);
// The whole text of the existing file `file` of fs, for files small
// enough to hold; fails as openread and reading fail, and, once more than
// `most` bytes have come, with "FILE: more than MOST bytes: " and `toolong`
// (so that a link to /dev/zero or a file far larger than it can sensibly
// be costs no more than `most`).
std::string readwhole(filesystem& fs, const std::string& file,
                      std::size_t most = std::string::npos, std::string_view toolong = "");

// The lines of a text (a file read whole), without their line ends; a
// last line without one counts, and an empty text has none.
std::vector<std::string_view> textlines(std::string_view text);
// Creates `file`, or empties it, for writing.
void openwrite(outstream& s, const std::string& file);
// Opens `file` to be published whole (filesystem::openwhole): the text
// comes into `file` when s.close() succeeds, and `file` is as it was
// where anything fails before.
void openwhole(outstream& s, const std::string& file);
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

// How a message shows what stands at the read position: the text up to the
// next blank, quoted, with unprintable bytes escaped, its first 30 bytes
// and "..." where it is longer; or "the end of the file" ("the end of the
// input" on the console). Takes nothing.
std::string quotedfield(instream& s);

// Passes over blanks and line ends (space, tab, CR, LF), then reads an
// optionally signed decimal integer with scanint. The byte after its
// digits stays unread. No number there, the end of the stream, or a value
// outside 32 bits ends the run. Nearly every number lies whole in the
// buffer and is read by quickints; readint_refill reads the others,
// refilling the buffer where the blanks or the digits run past its end.
int32_t readint_refill(instream& s);
inline int32_t readint(instream& s) {
  int32_t v;
  long at;
  return s.quickints(&v, &at, 1) == 1 ? v : readint_refill(s);
}
// As readint, for a decimal number with optional sign, point, fraction and
// exponent, converted with correct rounding. A value that is not finite
// ends the run.
double readreal(instream& s);
// Discards the rest of the current line and its line end (or the rest of
// the stream, when no line end follows). The common case, a line end next,
// is done here; skipline_search looks for it further on.
void skipline_search(instream& s);
inline void skipline(instream& s) {
  const std::string_view w = s.buffered();
  if (!w.empty() && w[0] == '\n')
    s.advance(1, 1);
  else
    skipline_search(s);
}
// The next line of s in *line, its line end (if any: *ended) not
// included, valid until the stream reads again; nothing is taken. 1 with
// a line, 0 at the end, -1 where `most` bytes stand before any line end
// (the stream's buffer holds a quarter of a MiB, so `most` stays below).
inline int peekline(instream& s, std::string_view* line, bool* ended, std::size_t most) {
  std::string_view w = s.buffered();
  for (;;) {
    if (const void* nl = std::memchr(w.data(), '\n', w.size())) {
      *line = w.substr(0, static_cast<std::size_t>(static_cast<const char*>(nl) - w.data()));
      *ended = true;
      return 1;
    }
    if (w.size() >= most) return -1;
    if (s.peekat(w.size()) < 0) {
      w = s.buffered();
      if (w.empty()) return 0;
      *line = w;
      *ended = false;
      return 1;
    }
    w = s.buffered();
  }
}
// True when not one byte remains.
inline bool atend(instream& s) { return s.peek() < 0; }
// skipline, then whether a byte remains. Nearly always the line ends
// right there and the next one is buffered, which is told here;
// skiptonextline_slow does the rest.
[[gnu::noinline]] bool skiptonextline_slow(instream& s);
[[gnu::always_inline]] inline bool skiptonextline(instream& s) {
  const std::string_view w = s.buffered();
  if (w.size() >= 2 && w[0] == '\n') {
    s.advance(1, 1);
    return true;
  }
  return skiptonextline_slow(s);
}
// Passes over the blanks before the next field of the current line, but
// not over its line end.
void skipspaces(instream& s);
// Passes over the blanks before the next field of the current line, but
// not over its line end; then tells whether that field begins a number
// that readint (or, if real, readreal) would take there.
bool numberfollows_slow(instream& s, bool real);
inline bool numberfollows(instream& s, bool real) {
  // Nearly always the line ends right there.
  const std::string_view w = s.buffered();
  if (!w.empty() && (w[0] == '\n' || (w[0] == '\r' && w.size() > 1 && w[1] == '\n'))) return false;
  return numberfollows_slow(s, real);
}

void writetext(outstream& s, std::string_view text);
// Decimal, right-justified in `width` (at most 40) by blanks; a longer
// number is whole.
void writeint(outstream& s, int64_t value, int width);
// As printf("%*.5f", width, value), width at most 300.
void writefixed(outstream& s, double value, int width);
// As writeint and writefixed, for a field that follows another number on
// its line: where the text written so far ends in a digit and the number
// takes its whole width or more, one blank goes before it, so that the
// two numbers do not run together for a program that reads them apart by
// blanks.
void writeintapart(outstream& s, int64_t value, int width);
void writefixedapart(outstream& s, double value, int width);
void endline(outstream& s);

// Appends value in decimal, right-justified in width, to out; returns the
// number of bytes written. out must have room for max(width, 20) bytes.
std::size_t formatint(char* out, int64_t value, int width);

}  // namespace sibexpand
