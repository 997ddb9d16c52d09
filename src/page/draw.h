// The pieces of a pedigree drawing: a symbol and the lines of a layout as
// inline SVG, a label as HTML laid over the drawing (a paragraph of
// several lines costs the browser far less than as many SVG texts). Each
// appends its markup to a string; none takes text from the input (labels
// are numbers the page formats itself).
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "page/layout.h"

namespace sibexpand {

// Markup put together in memory: a buffer that only grows, for the many
// small pieces of a page.
class markup {
 public:
  void put(std::string_view s) {
    reserve(s.size());
    std::memcpy(end_, s.data(), s.size());
    end_ += s.size();
  }
  void put(char c) {
    reserve(1);
    *end_++ = c;
  }
  void putint(int64_t v) {
    reserve(20);
    // Most numbers of a drawing have one to three digits.
    if (v >= 0 && v < 1000) {
      const int n = static_cast<int>(v);
      if (n >= 100) *end_++ = static_cast<char>('0' + n / 100);
      if (n >= 10) *end_++ = static_cast<char>('0' + n / 10 % 10);
      *end_++ = static_cast<char>('0' + n % 10);
      return;
    }
    end_ = std::to_chars(end_, end_ + 20, v).ptr;
  }
  std::string_view text() const { return {buf_.get(), static_cast<std::size_t>(end_ - buf_.get())}; }
  std::size_t size() const { return static_cast<std::size_t>(end_ - buf_.get()); }
  void clear() { end_ = buf_.get(); }

 private:
  void reserve(std::size_t n) {
    if (static_cast<std::size_t>(cap_ - end_) < n) grow(n);
  }
  void grow(std::size_t n);
  std::unique_ptr<char[]> buf_;
  char* end_ = nullptr;
  char* cap_ = nullptr;
};

struct symbolmark {
  int32_t sex;         // 1 a square, 2 a circle, anything else a diamond
  int32_t affection;   // 2 filled, 1 open, anything else open with a "?"
  enum kind { solid, repeat, absent } kind;
  int32_t pedigree, person;
  long line;                 // where its record begins; for a solid symbol
  std::string_view finding;  // the lines of the findings that name it, blank apart; empty for none
};

// The symbol at `at` (a rect, a circle, or a path of class u for another
// sex), with its data- attributes: data-pedigree and data-person always,
// data-line and data-finding on a solid symbol, data-repeat on a repeat;
// of class a where affected, r for a repeat (dashed), x for an absent
// person (grey and dotted), f for a person a finding names (outlined in
// red).
void drawsymbol(markup* out, const placedsymbol& at, const symbolmark& m);

// Every line of a layout, as one path.
void drawlines(markup* out, std::span<const segment> lines);

// Lines of text ("\n" apart) centred at x, their top at y: a paragraph
// that the page's style sets over the drawing, in a box of its own.
void drawlabel(markup* out, int x, int y, std::string_view text);

}  // namespace sibexpand
