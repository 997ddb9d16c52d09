/*
 * Buffers text between sources or sinks and the parsers and formatters that work on it. On input,
 * fill reads from the source into one buffer with a NUL after its last byte; the parsers look
 * ahead there and take only the bytes they accept, passing the line ends they cross to advance, so
 * that messages can name a line. On output, text gathers in a buffer that flush hands to the sink.
 * A stream built on a filesystem alone has no source or sink until an open function binds one.
 * Failures are thrown as runfailure, except on the noexcept paths, which keep the error for later
 * or drop it.
 */
#include "run/stream/textstream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "run/stream/quote.h"

namespace sibexpand {
namespace {

constexpr std::size_t consolebufsize = 1 << 16;
constexpr std::size_t filebufsize = 1 << 18;

// A negative value, which peek gives at the end of the input, is ruled out before the cast to char
// could turn it into some byte.
bool isblank(int c) { return c >= 0 && isblankbyte(static_cast<char>(c)); }
bool isdigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

// Only looks ahead, so the stream still stands at the field afterwards. The loop gathers up to 31
// bytes, one more than the limit given to quoted, so that a cut field differs from one of exactly
// 30.
std::string quotedfield(instream& s) {
  if (s.peek() < 0)
    return s.console ? "the end of the input" : "the end of the file";
  constexpr std::size_t shown = 30;
  std::string field;
  for (int c; field.size() <= shown && (c = s.peekat(field.size())) >= 0 && !isblank(c);)
    field += static_cast<char>(c);
  return quoted(field, shown);
}

// Passes over blanks one buffer at a time. When a whole buffer was blank, peek asks for more, and
// the loop ends at the first byte that is not a blank or at the end of the input.
void skipblanks_refill(instream& s) {
  for (;;) {
    std::string_view w = s.buffered();
    std::size_t i = 0;
    long lines = 0;
    for (; i < w.size() && isblank(w[i]); ++i) lines += w[i] == '\n';
    s.advance(i, lines);
    if (i < w.size() || s.peek() < 0) return;
  }
}

// ---- instream

instream::instream(filesystem* fs) : fs_(fs) {}

instream::instream(std::unique_ptr<source> src, std::string lbl, bool isconsole)
    : console(isconsole) {
  bind(std::move(src), std::move(lbl));
}

// Sets every reading state anew, so one stream can be bound to file after file. The buffer has one
// byte beyond cap_ for the NUL, and console must be set before this call because it decides the
// size.
void instream::bind(std::unique_ptr<source> src, std::string lbl) {
  src_ = std::move(src);
  label = std::move(lbl);
  cap_ = console ? consolebufsize : filebufsize;
  buf_ = std::make_unique_for_overwrite<char[]>(cap_ + 1);
  buf_[0] = '\0';
  pos_ = end_ = 0;
  eof_ = false;
  line = 1;
}

void instream::close() {
  src_.reset();
  buf_.reset();
  cap_ = pos_ = end_ = 0;
  eof_ = true;
}

// Makes at least want unread bytes available, or returns false at the end of the input, where
// fewer may still be left to read. Unread bytes move to the front of the buffer, so a view or
// pointer into it must not be kept across a call. want must not exceed cap_, or the loop would
// come to ask the source for zero bytes.
bool instream::fill(std::size_t want) {
  if (end_ - pos_ >= want) return true;
  if (!eof_ && src_) {
    std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    while (end_ < want) {
      // Pending output goes out before each read, so that a prompt is visible while the read waits
      // for an answer.
      if (tie) tie->flush();
      std::string err;
      long got = src_->read(buf_.get() + end_, cap_ - end_, &err);
      if (got < 0) fail(line, "cannot read: " + err, true);
      if (got == 0) {
        eof_ = true;
        break;
      }
      end_ += static_cast<std::size_t>(got);
    }
    // The byte at the end must be neither a digit nor a blank, since scanints stops on it instead
    // of testing for the end at each byte.
    buf_[end_] = '\0';
    if (end_ >= want) return true;
  }
  // At the end. Once nothing is left the buffer is given back, so that the
  // run holds no memory for an input it is done with.
  if (pos_ == end_) {
    buf_.reset();
    cap_ = pos_ = end_ = 0;
  }
  return false;
}

void instream::fail(long at, const std::string& what, bool bysystem) const {
  throw runfailure("sibexpand: " + label + ":" + std::to_string(at) + ": " + what, bysystem);
}

// ---- outstream

outstream::outstream(filesystem* fs, std::size_t bufsize, bool wholeblocks)
    : fs_(fs),
      buf_(bufsize),
      cap_(bufsize),
      wholeblocks_(wholeblocks) {}

outstream::outstream(std::unique_ptr<sink> dst, std::string lbl, std::size_t bufsize,
                     bool wholeblocks)
    : buf_(bufsize),
      cap_(bufsize),
      wholeblocks_(wholeblocks) {
  bind(std::move(dst), std::move(lbl));
}

void outstream::bind(std::unique_ptr<sink> dst, std::string lbl) {
  dst_ = std::move(dst);
  label = std::move(lbl);
  len_ = 0;
  broken_ = false;
  deferred_.clear();
}

// An error that flushquietly put aside is thrown here first. len_ is cleared before the write, so
// a block whose write failed is not sent again, and last_ keeps the final byte once the buffer is
// emptied.
void outstream::flush() {
  if (!deferred_.empty()) failwrite(deferred_);
  if (len_ == 0 || !dst_) {
    len_ = 0;
    return;
  }
  std::string err;
  std::size_t n = len_;
  len_ = 0;
  last_ = buf_[n - 1];
  if (!dst_->write(buf_.get(), n, &err)) failwrite(err);
}

void outstream::flushquietly() noexcept {
  if (!deferred_.empty() || len_ == 0 || !dst_) return;
  std::string err;
  const std::size_t n = len_;
  len_ = 0;
  last_ = buf_[n - 1];
  // An empty deferred_ means no failure, so an error without text is given one.
  if (!dst_->write(buf_.get(), n, &err)) deferred_ = err.empty() ? "unknown error" : err;
}

// With wholeblocks_, fills the buffer to the brim before each flush, so this loop hands the sink
// full blocks only. With cap_ 4096, 4000 bytes held and 5000 to add, 96 complete the first block,
// 4096 make the second and 808 stay.
void outstream::putlong(const char* p, std::size_t n) {
  if (wholeblocks_) {
    for (std::size_t fits; n > (fits = cap_ - len_);) {
      std::memcpy(buf_.get() + len_, p, fits);
      len_ = cap_;
      flush();
      p += fits;
      n -= fits;
    }
    std::memcpy(buf_.get() + len_, p, n);
    len_ += n;
    return;
  }
  // The bytes already held must go first, because a text of cap_ bytes or more is written straight
  // from p.
  flush();
  if (n >= cap_) {
    std::string err;
    last_ = p[n - 1];
    if (dst_ && !dst_->write(p, n, &err)) failwrite(err);
    return;
  }
  std::memcpy(buf_.get(), p, n);
  len_ = n;
}

// The sink is released before its error is thrown, so a second close does nothing. If flush throws
// instead, the sink stays for salvage or discard to deal with.
void outstream::close() {
  if (!dst_) return;
  flush();
  std::string err;
  bool ok = dst_->close(&err);
  dst_.reset();
  if (!ok) failwrite(err);
}

// Writes what is still held, ignoring errors, but only if no write failed before, since the text
// would otherwise follow a gap. A sink that publishes on close is discarded, so that no partial
// file appears.
void outstream::salvage() noexcept {
  if (!dst_) return;
  if (dst_->publishes()) return discard();
  std::string err;
  if (!broken_ && deferred_.empty() && len_ > 0) {
    last_ = buf_[len_ - 1];
    dst_->write(buf_.get(), len_, &err);
  }
  len_ = 0;
  dst_->close(&err);
  dst_.reset();
}

void outstream::discard() noexcept {
  if (!dst_) return;
  std::string err;
  len_ = 0;
  // A sink that publishes on close() drops its text when released.
  if (!dst_->publishes()) dst_->close(&err);
  dst_.reset();
}

void outstream::failwrite(const std::string& reason) {
  broken_ = true;
  throw runfailure("sibexpand: " + label + ": cannot write: " + reason, true);
}

// ---- the layer

textlayer::textlayer(filesystem& fs, std::unique_ptr<source> console_in,
                     std::unique_ptr<sink> console_out)
    : input(std::move(console_in), "standard input", true),
      output(std::move(console_out), "standard output", 1 << 16),
      pedfile(&fs),
      newpedfile(&fs, newpedfilebuf, true),
      datafile(&fs, 1 << 16),
      pedcnt(&fs, 1 << 12) {
  input.tie = &output;
}

// The file is opened before bind is called, so a failure leaves the stream as it was.
void openread(instream& s, const std::string& file) {
  std::string err;
  auto src = s.files()->openread(file, &err);
  if (!src) throw runfailure("sibexpand: " + file + ": cannot open for reading: " + err, true);
  s.bind(std::move(src), file);
}

std::string readwhole(filesystem& fs, const std::string& file, std::size_t most,
                      std::string_view toolong) {
  instream s(&fs);
  openread(s, file);
  std::string text;
  while (s.peek() >= 0) {
    const std::string_view w = s.buffered();
    // text never grows beyond most, so the subtraction cannot wrap; exactly most bytes are
    // accepted.
    if (w.size() > most - text.size())
      throw runfailure("sibexpand: " + file + ": more than " + std::to_string(most) + " bytes: " +
                       std::string(toolong));
    text.append(w);
    s.advance(w.size(), 0);
  }
  return text;
}

void refuse(const std::string& where, const std::string& what) {
  throw runfailure("sibexpand: " + where + ": " + what);
}

// The views point into text, which must outlive them. A final line end adds no empty line:
// "a\n\nb\n" gives "a", "" and "b". A CR stays in its line.
std::vector<std::string_view> textlines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    out.push_back(text.substr(0, nl));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  }
  return out;
}

void openwrite(outstream& s, const std::string& file) {
  std::string err;
  auto dst = s.files()->openwrite(file, &err);
  if (!dst) throw runfailure("sibexpand: " + file + ": cannot create: " + err, true);
  s.bind(std::move(dst), file);
}

void openwhole(outstream& s, const std::string& file) {
  std::string err;
  auto dst = s.files()->openwhole(file, &err);
  if (!dst) throw runfailure("sibexpand: " + file + ": cannot create: " + err, true);
  s.bind(std::move(dst), file);
}

void closeall(textlayer& io) {
  io.pedfile.close();
  io.newpedfile.close();
  io.datafile.close();
  io.pedcnt.close();
}

// Reads one integer that may be spread over several buffers, with scan carrying the sign and
// digits from one to the next. It stops at the first byte that is not a digit and leaves it
// unread, so "12x" gives 12.
int32_t readint_refill(instream& s) {
  skipblanks(s);
  s.tokenline = s.line;
  // A sign and the byte after it, which tells whether a number begins.
  if (const int c = s.peek(); c == '+' || c == '-') s.peekat(1);
  intscan scan;
  std::string typed;  // the digits as typed, for the message on overflow
  for (bool first = true;; first = false) {
    const std::string_view w = s.buffered();
    const char* const from = w.data();
    const char* const end = from + w.size();
    const char* const next = scanint(from, end, scan);
    if (!scan.begun) s.fail(s.tokenline, "expected an integer, found " + quotedfield(s));
    const char* const digits = first && (*from == '+' || *from == '-') ? from + 1 : from;
    // Keeps at most 31 digits: 30 to show and one more that tells whether "..." is due.
    typed.append(digits, std::min<std::size_t>(static_cast<std::size_t>(next - digits), 31 - typed.size()));
    s.advance(static_cast<std::size_t>(next - from), 0);
    // Digits that run up to the end of the buffer may go on in the next one, so only another byte
    // or the end of the input finishes the number.
    if (next < end || s.peek() < 0) break;
  }
  if (!scan.fits()) {
    std::string shown = (scan.minus ? "-" : "") + typed.substr(0, 30);
    if (typed.size() > 30) shown += "...";
    s.fail(s.tokenline,
           "expected an integer from -2147483648 to 2147483647, found \"" + shown + "\"");
  }
  return scan.value();
}

// Gathers the text by its own rules before strtod sees it, so "inf", "nan" and hexadecimal forms
// are not read as such. "5." and ".5" are both accepted.
double readreal(instream& s) {
  skipblanks(s);
  s.tokenline = s.line;
  std::string t;
  std::size_t sign = 0;
  int c = s.peek();
  if (c == '+' || c == '-') sign = 1;
  bool number = isdigit(s.peekat(sign)) ||
                (s.peekat(sign) == '.' && isdigit(s.peekat(sign + 1)));
  if (!number) s.fail(s.tokenline, "expected a number, found " + quotedfield(s));
  if (sign) {
    t += static_cast<char>(c);
    s.take();
  }
  while (isdigit(s.peek())) {
    t += static_cast<char>(s.peek());
    s.take();
  }
  if (s.peek() == '.') {
    t += '.';
    s.take();
    while (isdigit(s.peek())) {
      t += static_cast<char>(s.peek());
      s.take();
    }
  }
  if (s.peek() == 'e' || s.peek() == 'E') {
    // An exponent is taken only where a digit follows it: "1e+5" is read whole, while "1e+" gives
    // 1 and leaves "e+" unread.
    std::size_t j = (s.peekat(1) == '+' || s.peekat(1) == '-') ? 2 : 1;
    if (isdigit(s.peekat(j))) {
      for (std::size_t i = 0; i < j; ++i) {
        t += static_cast<char>(s.peek());
        s.take();
      }
      while (isdigit(s.peek())) {
        t += static_cast<char>(s.peek());
        s.take();
      }
    }
  }
  double v = std::strtod(t.c_str(), nullptr);
  // strtod returns infinity on overflow, as for "1e999"; a value too small to represent is
  // accepted.
  if (!std::isfinite(v)) {
    if (t.size() > 30) t = t.substr(0, 30) + "...";
    s.fail(s.tokenline, "expected a number, found \"" + t + "\", which is too large");
  }
  return v;
}

// Stops at a line end, unlike skipblanks, so that numberfollows_slow answers for the current line
// only.
void skipspaces(instream& s) {
  for (int c; (c = s.peek()) == ' ' || c == '\t' || c == '\r';) s.take();
}

bool numberfollows_slow(instream& s, bool real) {
  skipspaces(s);
  const std::size_t sign = s.peek() == '+' || s.peek() == '-';
  if (isdigit(s.peekat(sign))) return true;
  return real && s.peekat(sign) == '.' && isdigit(s.peekat(sign + 1));
}

void skipline_search(instream& s) {
  do {
    std::string_view w = s.buffered();
    // An empty view may have no buffer behind it, and memchr must not be given a null pointer even
    // for zero bytes.
    const void* nl = w.empty() ? nullptr : std::memchr(w.data(), '\n', w.size());
    if (nl) {
      s.advance(static_cast<std::size_t>(static_cast<const char*>(nl) - w.data()) + 1, 1);
      return;
    }
    s.advance(w.size(), 0);
  } while (s.peek() >= 0);
}

bool skiptonextline_slow(instream& s) {
  skipline(s);
  return !atend(s);
}

void writetext(outstream& s, std::string_view text) { s.put(text); }

// Aligns to the right and writes no NUL: -7 in width 4 gives two spaces and "-7". A number longer
// than width is written whole, so out needs room for the larger of width and 20 bytes.
std::size_t formatint(char* out, int64_t value, int width) {
  char digits[24];
  auto r = std::to_chars(digits, digits + sizeof digits, value);
  std::size_t n = static_cast<std::size_t>(r.ptr - digits);
  std::size_t pad = width > 0 && static_cast<std::size_t>(width) > n ? width - n : 0;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, digits, n);
  return pad + n;
}

void writeint(outstream& s, int64_t value, int width) {
  char buf[40];
  s.put(buf, formatint(buf, value, width));
}

void writefixed(outstream& s, double value, int width) {
  // The longest finite double takes a sign, 309 digits, the point and 5
  // decimals: 316 bytes.
  char buf[320];
  // width must stay below 320, as snprintf returns the length it needed, not the length it stored.
  const int n = std::snprintf(buf, sizeof buf, "%*.5f", width, value);
  s.put(buf, static_cast<std::size_t>(n));
}

namespace {
bool digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Keeps two numbers from running together. After a "2", 15 in width 2 is put as " 15", from the
// spare blank at buf[0]; in width 4 its padding already separates it, so output starts at buf[1].
void writeintapart(outstream& s, int64_t value, int width) {
  char buf[41];
  buf[0] = ' ';
  const std::size_t n = formatint(buf + 1, value, width);
  const bool apart = buf[1] != ' ' && digit(s.lastbyte());  // no blank of its own in front
  s.put(buf + !apart, n + apart);
}

void writefixedapart(outstream& s, double value, int width) {
  char buf[321];
  buf[0] = ' ';
  const int n = std::snprintf(buf + 1, sizeof buf - 1, "%*.5f", width, value);
  const bool apart = buf[1] != ' ' && digit(s.lastbyte());
  s.put(buf + !apart, static_cast<std::size_t>(n) + apart);
}

void endline(outstream& s) { s.put('\n'); }

}  // namespace sibexpand
