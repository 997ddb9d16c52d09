#include "check/modes.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "check/checker.h"
#include "check/filllinks.h"
#include "check/report.h"
#include "pedigree/readpedigrees.h"

namespace sibexpand {
namespace {

constexpr const char* pedinname = "pedin.dat";

// A byte that peek() gave, or -1 at the end, is a blank.
bool isblank(int c) { return c >= 0 && isblankbyte(static_cast<char>(c)); }

// Passes over the field at the read position; true when all of it is an
// integer: an optional sign and digits.
bool takeinteger(instream& s) {
  bool digits = false, whole = true;
  for (int i = 0, c; (c = s.peek()) >= 0 && !isblank(c); ++i, s.take()) {
    if (c >= '0' && c <= '9')
      digits = true;
    else if (!(i == 0 && (c == '+' || c == '-')))
      whole = false;
  }
  return digits && whole;
}

// True when the field at the read position is all an integer, of no more
// digits than a number of the file can have; takes nothing.
bool integerfield(instream& s) {
  std::size_t i = s.peek() == '+' || s.peek() == '-';
  const std::size_t first = i;
  while (i < 40 && s.peekat(i) >= '0' && s.peekat(i) <= '9') ++i;
  const int c = s.peekat(i);
  return i > first && (c < 0 || isblank(c));
}

// How many markers the first line of pedin.dat that is not blank tells:
// the integers it begins with, 10 and two for each marker. Empty where it
// cannot, with *why the message.
std::optional<int> workoutmarkers(filesystem& fs, std::string* why) {
  instream s(&fs);
  openread(s, pedinname);
  skipblanks(s);
  const long line = s.line;
  int n = 0;
  while (s.peek() >= 0 && s.peek() != '\n' && takeinteger(s)) {
    ++n;
    skipspaces(s);
  }
  if (n % 2 == 0 && n >= 10 && n <= 2 * maxmark + 10) return (n - 10) / 2;
  *why = "sibexpand: pedin.dat:" + std::to_string(line) +
         ": cannot tell the number of markers: the first line begins with " + std::to_string(n) +
         (n == 1 ? " integer" : " integers") +
         ", not an even number from 10 to 20; give it with --markers N";
  return std::nullopt;
}

void line(outstream& out, const std::string& text) {
  writetext(out, text);
  endline(out);
}

std::string plural(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The numbers below 100, each with the blank that follows it in a record,
// in four bytes: most numbers of a pedigree file have one or two digits.
struct smallfields {
  std::array<std::array<char, 4>, 100> text{};
  constexpr smallfields() {
    for (int v = 0; v < 100; ++v)
      text[static_cast<std::size_t>(v)] =
          v < 10 ? std::array<char, 4>{static_cast<char>('0' + v), ' ', ' ', ' '}
                 : std::array<char, 4>{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10), ' ', ' '};
  }
};
constexpr smallfields smallfield;

// Writes v in decimal and a blank at `at` and returns the byte after them.
// at must have room for 12 bytes.
char* field(char* at, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  if (u < 100) {
    std::memcpy(at, smallfield.text[u].data(), 4);
    return at + 2 + (u >= 10);
  }
  at = std::to_chars(at, at + 11, v).ptr;
  *at = ' ';
  return at + 1;
}

// Writes the four numbers at v in decimal, each with its blank, and
// returns the byte after them. Most numbers of a pedigree file have one
// digit: four of them take one store of eight bytes. at must have room for
// 48 bytes.
char* fourfields(char* at, const int32_t* v) {
  const auto a = static_cast<uint32_t>(v[0]), b = static_cast<uint32_t>(v[1]),
             c = static_cast<uint32_t>(v[2]), d = static_cast<uint32_t>(v[3]);
  if constexpr (std::endian::native == std::endian::little) {
    if (std::max({a, b, c, d}) < 10) {
      const uint64_t text = 0x2030203020302030 + a + (uint64_t{b} << 16) + (uint64_t{c} << 32) +
                            (uint64_t{d} << 48);  // "a b c d "
      std::memcpy(at, &text, 8);
      return at + 8;
    }
  }
  for (int i = 0; i < 4; ++i) at = field(at, v[i]);
  return at;
}

// Text held in blocks of 1 MiB until it may be written: it grows without
// copying what it holds, so that it takes little more memory than itself.
// Each block is mapped with its pages in place: the text is written into
// it once, front to back, and for the whole of a large pedin.dat taking
// the pages one fault at a time cost more than writing the text.
class textblocks {
 public:
  void append(const char* p, std::size_t n) {
    while (n > 0) {
      if (used_ == blocksize) {
        void* block = mmap(nullptr, blocksize, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (block == MAP_FAILED) throw std::bad_alloc();
        blocks_.emplace_back(static_cast<char*>(block));
        used_ = 0;
      }
      const std::size_t k = std::min(n, blocksize - used_);
      std::memcpy(blocks_.back().get() + used_, p, k);
      used_ += k;
      p += k;
      n -= k;
    }
  }
  void append(std::string_view s) { append(s.data(), s.size()); }
  void writeto(outstream& out) const {
    for (std::size_t b = 0; b < blocks_.size(); ++b)
      out.put(blocks_[b].get(), b + 1 == blocks_.size() ? used_ : blocksize);
  }

 private:
  static constexpr std::size_t blocksize = std::size_t{1} << 20;
  struct unmap {
    void operator()(char* block) const { munmap(block, blocksize); }
  };
  std::vector<std::unique_ptr<char, unmap>> blocks_;
  std::size_t used_ = blocksize;
};

// The pedigree links of each pedigree filled in as it is read, and the
// records written again into `text`.
class linkfiller : public pedwatch {
 public:
  explicit linkfiller(textblocks& text) : text_(text) {}
  void markers(instream&) override {}
  void record(const pedinput& peds, bool begins, instream& pedfile) override {
    if (begins) flushpedigree();
    const int ncol = 2 * peds.nmark + 10;
    ncol_ = ncol;
    checkrec& r = recs_[static_cast<std::size_t>(nrec_)];
    std::memcpy(&r.col[1], &peds.tmp[1], checkcols * sizeof(int32_t));  // those after ncol unread
    r.line = peds.tmpline[1];
    std::string& tail = trailer_[static_cast<std::size_t>(nrec_)];
    tail.clear();
    const std::string_view rest = pedfile.buffered();
    if (rest.empty() || rest[0] != '\n') readtrailer(pedfile, tail);  // nearly always the line ends there
    ++nrec_;
  }
  void end(const pedinput&) override {
    flushpedigree();
    unstage();
  }

 private:
  // Integers after the last column are dropped; the text after them, to
  // the end of the line, is kept in tail, without the blanks that end it.
  static void readtrailer(instream& pedfile, std::string& tail) {
    for (;;) {
      skipspaces(pedfile);
      if (pedfile.peek() < 0 || pedfile.peek() == '\n') break;
      if (!integerfield(pedfile)) {
        while (pedfile.peek() >= 0 && pedfile.peek() != '\n') {
          tail += static_cast<char>(pedfile.peek());
          pedfile.take();
        }
        break;
      }
      takeinteger(pedfile);
    }
    while (!tail.empty() && (tail.back() == ' ' || tail.back() == '\t' || tail.back() == '\r'))
      tail.pop_back();
  }

  void flushpedigree() {
    if (nrec_ == 0) return;
    const std::span<checkrec> recs(recs_.data(), static_cast<std::size_t>(nrec_));
    long where = 0;
    std::string why;
    if (!sibexpand::filllinks(recs, &where, &why))
      throw runfailure("sibexpand: pedin.dat:" + std::to_string(where) + ": " + why);
    // Column 1 is the same in every record of the pedigree.
    char pedno[16] = {};
    const std::size_t pednolength = static_cast<std::size_t>(field(pedno, recs[0].col[1]) - pedno);
    const int ncol = ncol_;  // read once: a store of text could change it for all the compiler knows
    for (int n = 0; n < nrec_; ++n) {
      const checkrec& r = recs[static_cast<std::size_t>(n)];
      if (stage_.size() - staged_ < linelength) unstage();
      char* const start = stage_.data() + staged_;
      std::memcpy(start, pedno, sizeof pedno);
      char* at = start + pednolength;
      int c = 2;
      for (; c + 3 <= ncol; c += 4) at = fourfields(at, &r.col[c]);
      for (; c <= ncol; ++c) at = field(at, r.col[c]);
      const std::string& tail = trailer_[static_cast<std::size_t>(n)];
      if (tail.empty()) at[-1] = '\n';  // in place of the blank after the last column
      staged_ += static_cast<std::size_t>(at - start);
      if (!tail.empty()) {
        unstage();
        text_.append(tail);
        text_.append("\n");
      }
    }
    nrec_ = 0;
  }

  // The lines are written into a small buffer that stays in the cache and
  // moved to the held text in large pieces: the held text is fresh memory,
  // and the formatting's many small stores waited there on every line.
  void unstage() {
    text_.append(stage_.data(), staged_);
    staged_ = 0;
  }

  // A record's integers and their blanks, with room for the last field's
  // four bytes.
  static constexpr std::size_t linelength = checkcols * 12 + 16;

  textblocks& text_;
  std::array<char, 16384> stage_;
  std::size_t staged_ = 0;
  std::array<checkrec, checkmaxrecs> recs_{};
  std::array<std::string, checkmaxrecs> trailer_;
  int nrec_ = 0, ncol_ = 10;
};

}  // namespace

bool readpedin(filesystem& fs, int markers, pedinput& peds, pedwatch& watch,
               std::string* message) {
  if (markers < 0) {
    std::optional<int> n = workoutmarkers(fs, message);
    if (!n) return false;
    markers = *n;
  }
  instream pedfile(&fs);
  openread(pedfile, pedinname);
  peds.nmark = static_cast<int8_t>(markers);
  peds.data.keeppairs = false;
  readrecords(pedfile, nullptr, peds, &watch);
  return true;
}


int checkstudy(filesystem& fs, outstream& out, int markers, std::string* message) {
  listing found(out);
  checker checks(found, pedinname, "standard input");
  try {
    const bool given = markers >= 0;
    pedinput peds;
    if (!readpedin(fs, markers, peds, checks, message)) return 2;
    markers = peds.nmark;

    const studycounts& n = checks.counts();
    line(out, "pedin.dat: " + plural(n.pedigrees, "pedigree", "pedigrees") + ", " +
                  plural(n.records, "record", "records") + ", " +
                  plural(n.affected, "affected non-founder", "affected non-founders") + ", " +
                  plural(n.pairs, "sib pair", "sib pairs"));
    line(out, "a run writes " + plural(16 * n.pairs, "expanded pedigree", "expanded pedigrees") +
                  " to pedfile.dat: " + plural(n.lines, "line", "lines") + ", " +
                  plural(n.bytes, "byte", "bytes"));
    line(out, plural(markers, "marker", "markers") +
                  (given ? ", as --markers gives" : ", worked out from the first line"));
    for (int m = 1; m <= markers; ++m) {
      writetext(out, "marker ");
      writeint(out, m, 2);
      writetext(out, " has ");
      writeint(out, peds.markall[static_cast<std::size_t>(m)], 2);
      writetext(out, " alleles");
      endline(out);
    }
    line(out, found.count == 0 ? "no findings" : plural(found.count, "finding", "findings"));
    out.flush();
    return found.count == 0 ? 0 : 1;
  } catch (const runfailure& f) {
    *message = f.what();
    if (f.system) return 2;
  }
  // A fault of the data ends the reading: what was read before it is
  // reported first.
  try {
    checks.stop();
    out.flush();
  } catch (const runfailure& f) {
    *message = f.what();
    return 2;
  }
  return 1;
}

int filllinks(filesystem& fs, outstream& out, int markers, std::string* message) {
  try {
    pedinput peds;
    textblocks text;
    linkfiller filler(text);
    if (!readpedin(fs, markers, peds, filler, message)) return 2;
    text.writeto(out);
    out.flush();
    return 0;
  } catch (const runfailure& f) {
    *message = f.what();
    return 1;
  }
}

}  // namespace sibexpand
