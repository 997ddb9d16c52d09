#include "check/fillwriter.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "check/filllinks.h"
#include "check/trailer.h"

namespace sibexpand {

growingtext::~growingtext() { std::free(p_); }

char* growingtext::extend(std::size_t n) {
  if (capacity_ - size_ < n) {
    const std::size_t want = std::max(size_ + n, 2 * capacity_ + 4096);
    void* p = std::realloc(p_, want);
    if (!p) throw std::bad_alloc();
    p_ = static_cast<char*>(p);
    capacity_ = want;
  }
  char* const at = p_ + size_;
  size_ += n;
  return at;
}

namespace {

bool isspace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

void fillwriter::record(const pedinput& peds, bool begins, instream& pedfile) {
  if (begins) finishpedigree();
  ncol_ = 2 * peds.nmark + 10;
  const auto n = static_cast<std::size_t>(nrec_++);
  checkrec& r = recs_[n];
  std::memcpy(&r.col[1], &peds.tmp[1], checkcols * sizeof(int32_t));  // those after ncol unread
  r.line = peds.tmpline[1];

  // Room for the integers, which are known once the pedigree is complete;
  // then the rest of the line, taken into the text as it is read, so that
  // a long one is held once.
  at_[n] = text_.size();
  text_.extend(room);
  skipspaces(pedfile);
  tail_[n] = text_.size();
  for (;;) {
    const std::string_view w = pedfile.buffered();
    if (w.empty() && pedfile.peek() < 0) break;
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
    pedfile.fail(r.line, "pedigree " + std::to_string(r.col[1]) + ", person " + std::to_string(r.col[2]) +
                             ": a number (" + shown + ") follows the record's " +
                             std::to_string(peds.prelink ? ncol_ - 4 : ncol_) +
                             " integers on this line and would be dropped; a long record or a wrong "
                             "number of markers misreads the records after it");
  }
  std::size_t end = text_.size();
  while (end > tail_[n] && isspace(text_.data()[end - 1])) --end;
  text_.shrink(end);
  *text_.extend(1) = '\n';
  tailend_[n] = text_.size();
}

void fillwriter::end(const pedinput&) { finishpedigree(); }

// Fills the links of the pedigree read, then writes each record's
// integers and moves its text after them: what is written never runs past
// the next record's room, for it is at most the room and the text itself.
void fillwriter::finishpedigree() {
  if (nrec_ == 0) return;
  const std::span<checkrec> recs(recs_.data(), static_cast<std::size_t>(nrec_));
  long where = 0;
  std::string why;
  if (!filllinks(recs, &where, &why)) throw runfailure("sibexpand: pedin.dat:" + std::to_string(where) + ": " + why);
  char* const text = text_.data();
  std::size_t out = at_[0];
  for (std::size_t n = 0; n < recs.size(); ++n) {
    char* p = text + out;
    for (int c = 1; c <= ncol_; ++c) {
      p = std::to_chars(p, p + 11, recs[n].col[static_cast<std::size_t>(c)]).ptr;
      *p++ = ' ';
    }
    const std::size_t tail = tailend_[n] - tail_[n];  // with its line end
    if (tail == 1) {
      p[-1] = '\n';
    } else {
      std::memmove(p, text + tail_[n], tail);
      p += tail;
    }
    out = static_cast<std::size_t>(p - text);
  }
  text_.shrink(out);
  nrec_ = 0;
}

}  // namespace sibexpand
