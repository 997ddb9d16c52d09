#include "rewrite/fillwriter.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "check/trailer.h"
#include "rewrite/filllinks.h"
#include "rewrite/renumber.h"

namespace sibexpand {

growingtext::~growingtext() { std::free(p_); }

void growingtext::grow(std::size_t n) {
  const std::size_t want = std::max(size_ + n, 2 * capacity_ + 4096);
  void* p = std::realloc(p_, want);
  if (!p) throw std::bad_alloc();
  p_ = static_cast<char*>(p);
  capacity_ = want;
}

namespace {

bool isspace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

constexpr std::array<smallnumber, 100> tabulate() {
  std::array<smallnumber, 100> t{};
  for (int v = 0; v < 100; ++v) {
    smallnumber& s = t[static_cast<std::size_t>(v)];
    if (v < 10) {
      s.text[0] = static_cast<char>('0' + v);
      s.text[1] = ' ';
      s.length = 2;
    } else {
      s.text[0] = static_cast<char>('0' + v / 10);
      s.text[1] = static_cast<char>('0' + v % 10);
      s.text[2] = ' ';
      s.length = 3;
    }
  }
  return t;
}

}  // namespace

const std::array<smallnumber, 100> smallnumbers = tabulate();

// Most numbers of a pedigree file have one or two digits, which are
// written here by hand.
char* putnumber(char* p, int32_t v) {
  if (v >= 0 && v <= 9) {
    p[0] = static_cast<char>('0' + v);
    p[1] = ' ';
    return p + 2;
  }
  if (v >= 10 && v <= 99) {
    p[0] = static_cast<char>('0' + v / 10);
    p[1] = static_cast<char>('0' + v % 10);
    p[2] = ' ';
    return p + 3;
  }
  p = std::to_chars(p, p + 11, v).ptr;
  *p = ' ';
  return p + 1;
}

void fillwriter::record(const pedinput& peds, bool begins, instream& pedfile) {
  if (begins) finishpedigree();
  ncol_ = column::count(peds.nmark);
  const auto n = static_cast<std::size_t>(nrec_++);
  recs_[n] = peds.tmp;

  // Room for the integers, which are known once the pedigree is complete;
  // then the rest of the line, taken into the text as it is read, so that
  // a long one is held once.
  at_[n] = text_.size();
  tail_[n] = tailend_[n] = at_[n] + room;
  text_.extend(room);
  // Nearly always the line ends there.
  if (const std::string_view next = pedfile.buffered(); next.empty() || next[0] != '\n') taketail(peds, pedfile, n);
}

// The text after record n, up to its line end, into text_: apart, so that
// record() stays short for the records that have none.
void fillwriter::taketail(const pedinput& peds, instream& pedfile, std::size_t n) {
  const person& r = recs_[n];
  skipspaces(pedfile);
  for (;;) {
    const std::string_view w = pedfile.buffered();
    if (w.empty()) {
      if (pedfile.peek() < 0) break;
      continue;
    }
    const void* nl = std::memchr(w.data(), '\n', w.size());
    const std::size_t k = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - w.data()) : w.size();
    std::memcpy(text_.extend(k), w.data(), k);
    pedfile.advance(k, 0);
    if (nl) break;
  }
  const std::string_view tail(text_.data() + tail_[n], text_.size() - tail_[n]);
  integertoken first;
  first.add(tail.substr(0, std::min(tail.find_first_of(" \t\r"), tail.size())));
  if (first.integer()) {
    const std::string shown = first.length() > 30 ? std::string(tail.substr(0, 30)) + "..."
                                                  : std::string(tail.substr(0, first.length()));
    const long last = peds.tmpline[static_cast<std::size_t>(ncol_)];
    pedfile.fail(r.line, "pedigree " + std::to_string(r.pedno()) + ", person " + std::to_string(r.id()) +
                             ": a number (" + shown + ") follows the record's " +
                             std::to_string(peds.prelink ? ncol_ - 4 : ncol_) +
                             " integers on " + (last == r.line ? "this line" : "line " + std::to_string(last)) +
                             " and would be dropped; a long record or a wrong number of markers misreads "
                             "the records after it");
  }
  std::size_t end = text_.size();
  while (end > tail_[n] && isspace(text_.data()[end - 1])) --end;
  text_.shrink(end);
  tailend_[n] = end;
}

void fillwriter::end(const pedinput&) { finishpedigree(); }

void putheld(std::string_view text, outstream& out) {
  constexpr std::size_t piece = std::size_t{1} << 20;
  for (; !text.empty(); text.remove_prefix(std::min(piece, text.size()))) out.put(text.substr(0, piece));
}

// Fills the links of the pedigree read, then writes each record's
// integers and moves its text after them: what is written never runs past
// the next record's room, for it is at most the room and the text itself
// (the room holds the integers, their blanks and the line end).
void fillwriter::finishpedigree() {
  if (nrec_ == 0) return;
  const std::span<person> recs(recs_.data(), static_cast<std::size_t>(nrec_));
  long where = 0;
  std::string why;
  const std::span<person> into = fill_ ? recs : std::span(filled_.data(), recs.size());
  if (!fill_) std::copy(recs.begin(), recs.end(), filled_.begin());
  if (!filllinks(into, &where, &why, renumber_ && !fill_ ? "the persons cannot be renumbered" : "the links cannot be filled"))
    throw runfailure("sibexpand: pedin.dat:" + std::to_string(where) + ": " + why);
  if (renumber_) renumber_->pedigree(recs, fill_);
  char* const text = text_.data();
  // Column 1 is the same in every record of the pedigree; it is copied in
  // a piece of its buffer's size, which the room takes.
  char pedno[12];
  const std::size_t pednolength = static_cast<std::size_t>(putnumber(pedno, recs[0].pedno()) - pedno);
  const int ncol = ncol_, lastnumber = raw_ ? column::affection : ncol;
  std::size_t out = at_[0];
  for (std::size_t n = 0; n < recs.size(); ++n) {
    char* p = text + out;
    char* const head = p;  // with raw alleles, the byte of the length
    p += raw_;
    std::memcpy(p, pedno, sizeof pedno);
    p += pednolength;
    const int32_t* const v = recs[n].from(1);
    // Two numbers a turn: the loop's own instructions are a third of the
    // work otherwise.
    int c = column::id;
    for (; c < lastnumber; c += 2) {
      p = putnumberfast(p, v[c - 1]);
      p = putnumberfast(p, v[c]);
    }
    if (c == lastnumber) p = putnumberfast(p, v[c - 1]);
    const std::size_t tail = tailend_[n] - tail_[n];
    if (raw_) {
      *head = static_cast<char>(static_cast<std::size_t>(p - head - 1) | (tail > 0 ? 0x80 : 0));
      for (int a = column::allele(1, 1); a <= ncol; ++a) *p++ = static_cast<char>(v[a - 1]);
      if (tail > 0) {
        std::memmove(p, text + tail_[n], tail);
        p += tail;
        *p++ = '\n';
      }
    } else {
      if (tail > 0) {
        std::memmove(p, text + tail_[n], tail);
        p += tail + 1;
      }
      p[-1] = '\n';  // in place of the blank after the last number or the text
    }
    out = static_cast<std::size_t>(p - text);
  }
  text_.shrink(out);
  nrec_ = 0;
}

}  // namespace sibexpand
