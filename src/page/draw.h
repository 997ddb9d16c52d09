// The pieces of a pedigree drawing as inline SVG: a symbol, the lines of a
// layout, a label. Each appends its markup to a string; none takes text
// from the input (labels are numbers the page formats itself).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "page/layout.h"

namespace sibexpand {

struct symbolmark {
  int32_t sex;         // 1 a square, 2 a circle, anything else a diamond
  int32_t affection;   // 2 filled, 1 open, anything else open with a "?"
  enum kind { solid, repeat, absent } kind;
  int32_t pedigree, person;
  long line;                 // where its record begins; for a solid symbol
  std::string_view finding;  // the lines of the findings that name it, blank apart; empty for none
};

// The symbol at `at`, with its data- attributes: data-pedigree and
// data-person always, data-line and data-finding on a solid symbol,
// data-repeat on a repeat. A repeat is dashed, an absent person grey and
// dotted, and a person a finding names outlined in red.
void drawsymbol(std::string* out, const placedsymbol& at, const symbolmark& m);

// Every line of a layout, as one path.
void drawlines(std::string* out, std::span<const segment> lines);

// One line of text centred at x, its baseline at y.
void drawlabel(std::string* out, int x, int y, std::string_view text);

// Appends v in decimal.
void appendint(std::string* out, int64_t v);

}  // namespace sibexpand
