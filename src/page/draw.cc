/*
 * Writes the symbols, connecting lines and labels of a drawing as markup appended to a growing
 * buffer. Each draw function puts out complete elements in integer coordinates and keeps no state
 * of its own, so elements appear in the order of the calls.
 */
#include "page/draw.h"

#include <algorithm>

namespace sibexpand {

// Takes the larger of double the capacity and the need plus 4096, so that appends rarely copy.
// end_ and cap_ are set anew because the move frees the old block.
void markup::grow(std::size_t n) {
  const std::size_t used = size(), cap = std::max<std::size_t>(2 * static_cast<std::size_t>(cap_ - buf_.get()), used + n + 4096);
  auto bigger = std::make_unique<char[]>(cap);
  if (used > 0) std::memcpy(bigger.get(), buf_.get(), used);
  buf_ = std::move(bigger);
  end_ = buf_.get() + used;
  cap_ = buf_.get() + cap;
}

namespace {

constexpr int half = symbolsize / 2;

void attr(markup* out, std::string_view name, int64_t v) {
  out->put(' ');
  out->put(name);
  out->put('=');
  out->putint(v);
}

}  // namespace

void drawsymbol(markup* out, const placedsymbol& at, const symbolmark& m) {
  const bool affected = m.affection == 2, unknown = m.affection != 1 && m.affection != 2;
  // The size of a square and a circle comes from the page's style.
  out->put(m.sex == 1 ? "<rect" : m.sex == 2 ? "<circle" : "<path");
  // Its classes, a letter each.
  char classes[4];  // r and x never together
  int n = 0;
  if (m.sex != 1 && m.sex != 2) classes[n++] = 'u';
  if (affected && m.kind != symbolmark::absent) classes[n++] = 'a';
  if (m.kind == symbolmark::repeat) classes[n++] = 'r';
  if (m.kind == symbolmark::absent) classes[n++] = 'x';
  if (!m.finding.empty()) classes[n++] = 'f';
  // A single class can go unquoted; several need quotes, as a blank would end the value: an
  // affected repeat gets class="a r".
  if (n == 1) {
    out->put(" class=");
    out->put(classes[0]);
  } else if (n > 1) {
    out->put(" class=\"");
    for (int i = 0; i < n; ++i) {
      if (i > 0) out->put(' ');
      out->put(classes[i]);
    }
    out->put('"');
  }
  // at is the middle of the symbol's top edge: a square starts half a width to its left, a circle
  // has its centre half a height below, and the diamond starts at its top corner.
  if (m.sex == 1) {
    attr(out, "x", at.x - half);
    attr(out, "y", at.y);
  } else if (m.sex == 2) {
    attr(out, "cx", at.x);
    attr(out, "cy", at.y + half);
  } else {
    out->put(" d=\"M");
    out->putint(at.x);
    out->put(',');
    out->putint(at.y);
    out->put("l12,12 -12,12 -12,-12z\"");
  }
  attr(out, "data-pedigree", m.pedigree);
  attr(out, "data-person", m.person);
  if (m.kind == symbolmark::solid) attr(out, "data-line", m.line);
  if (m.kind == symbolmark::repeat) out->put(" data-repeat");
  if (!m.finding.empty()) {
    out->put(" data-finding=\"");
    out->put(m.finding);  // line numbers the page formatted
    out->put('"');
  }
  // A blank before the slash: after an unquoted value it would belong to the value.
  out->put(" />");
  if (unknown && m.kind != symbolmark::absent) {
    out->put("<text class=q");
    attr(out, "x", at.x);
    attr(out, "y", at.y + half + 4);
    out->put(">?</text>");
  }
}

void drawlines(markup* out, std::span<const segment> lines) {
  if (lines.empty()) return;
  out->put("<path class=l d=\"");
  for (const segment& s : lines) {
    out->put('M');
    out->putint(s.x1);
    out->put(',');
    out->putint(s.y1);
    // Segments must be horizontal or vertical, as only one coordinate of the end is written:
    // (5,10) to (40,10) becomes M5,10H40.
    if (s.y1 == s.y2) {
      out->put('H');
      out->putint(s.x2);
    } else {
      out->put('V');
      out->putint(s.y2);
    }
  }
  out->put("\"/>");
}

// The style value can stay unquoted because it holds no blank.
void drawlabel(markup* out, int x, int y, std::string_view text) {
  out->put("<p style=left:");
  out->putint(x);
  out->put("px;top:");
  out->putint(y);
  out->put("px>");
  out->put(text);
  out->put("</p>");
}

}  // namespace sibexpand
