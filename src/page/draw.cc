#include "page/draw.h"

#include <charconv>

namespace sibexpand {

void appendint(std::string* out, int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, r.ptr);
}

namespace {

constexpr int half = symbolsize / 2;

void attr(std::string* out, std::string_view name, int64_t v) {
  *out += ' ';
  *out += name;
  *out += '=';
  appendint(out, v);
}

}  // namespace

void drawsymbol(std::string* out, const placedsymbol& at, const symbolmark& m) {
  const bool affected = m.affection == 2, unknown = m.affection != 1 && m.affection != 2;
  std::string_view tag = m.sex == 1 ? "<rect" : m.sex == 2 ? "<circle" : "<path";
  *out += tag;
  *out += " class=\"p";
  if (m.kind != symbolmark::absent) {
    if (affected) *out += " a";
  }
  if (m.kind == symbolmark::repeat) *out += " r";
  if (m.kind == symbolmark::absent) *out += " x";
  if (!m.finding.empty()) *out += " f";
  *out += '"';
  if (m.sex == 1) {
    attr(out, "x", at.x - half);
    attr(out, "y", at.y);
    *out += " width=24 height=24";
  } else if (m.sex == 2) {
    attr(out, "cx", at.x);
    attr(out, "cy", at.y + half);
    *out += " r=12";
  } else {
    *out += " d=\"M";
    appendint(out, at.x);
    *out += ',';
    appendint(out, at.y);
    *out += "l12,12 -12,12 -12,-12z\"";
  }
  attr(out, "data-pedigree", m.pedigree);
  attr(out, "data-person", m.person);
  if (m.kind == symbolmark::solid) attr(out, "data-line", m.line);
  if (m.kind == symbolmark::repeat) *out += " data-repeat";
  if (!m.finding.empty()) {
    *out += " data-finding=\"";
    *out += m.finding;  // line numbers the page formatted
    *out += '"';
  }
  // A blank before the slash: after an unquoted value it would belong to the value.
  *out += " />";
  if (unknown && m.kind != symbolmark::absent) {
    *out += "<text class=q";
    attr(out, "x", at.x);
    attr(out, "y", at.y + half + 4);
    *out += ">?</text>";
  }
}

void drawlines(std::string* out, std::span<const segment> lines) {
  if (lines.empty()) return;
  *out += "<path class=l d=\"";
  for (const segment& s : lines) {
    *out += 'M';
    appendint(out, s.x1);
    *out += ',';
    appendint(out, s.y1);
    if (s.y1 == s.y2) {
      *out += 'H';
      appendint(out, s.x2);
    } else {
      *out += 'V';
      appendint(out, s.y2);
    }
  }
  *out += "\"/>";
}

void drawlabel(std::string* out, int x, int y, std::string_view text) {
  *out += "<text";
  attr(out, "x", x);
  attr(out, "y", y);
  *out += '>';
  *out += text;
  *out += "</text>";
}

}  // namespace sibexpand
