/*
 * Turns the text of linkmap's outfile.dat into rows of likelihoods, grouped by evaluation, without
 * copying the numbers. readoutfile walks the lines, finds each table's head and hands each row to
 * quickrow; a row that quickrow declines is split by rowfields and its values judged by readvalue.
 * Both paths must come to the same result for a row, so a change to what one accepts or marks
 * needs its match in the other. The rows hold views into the caller's text, which has to outlive
 * them.
 */
#include "handover/outfile.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "run/stream/quote.h"

namespace sibexpand::handover {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A carriage return is dropped at the back only, so lines ended by CR LF compare like the others.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool rule(std::string_view s) { return trim(s).starts_with("---"); }

bool number(std::string_view f, double* v) {
  // from_chars takes no leading plus, so it is stepped over here.
  const char* b = f.data() + (!f.empty() && f[0] == '+');
  const auto [end, err] = std::from_chars(b, f.data() + f.size(), *v);
  // A value beyond a double is still a number: it reads as infinite, and
  // one too near 0 for a double (-1e-400) as 0 with its sign.
  if (err == std::errc::result_out_of_range && end == f.data() + f.size()) {
    // strtod needs a terminated string, which a view into the text is not; hence the copy. It
    // gives -inf for -1e9999.
    const std::string text(f);
    *v = std::strtod(text.c_str(), nullptr);
    return true;
  }
  return !f.empty() && err == std::errc() && end == f.data() + f.size();
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// -?[0-9]+(.[0-9]+)?, with the count of integer digits after any leading
// zeros.
bool plaindecimal(std::string_view f, bool* negative, std::size_t* intdigits) {
  std::size_t i = 0;
  *negative = !f.empty() && f[0] == '-';
  i += *negative;
  const std::size_t start = i;
  while (i < f.size() && f[i] == '0') ++i;
  // Leading zeros say nothing of magnitude: -00012.5 counts 2 integer digits, not 5.
  const std::size_t nonzero = i;
  while (i < f.size() && digit(f[i])) ++i;
  if (i == start) return false;
  *intdigits = i - nonzero;
  if (i == f.size()) return true;
  if (f[i] != '.') return false;
  const std::size_t point = ++i;
  while (i < f.size() && digit(f[i])) ++i;
  return i == f.size() && i > point;
}

// Splits a row into at most 4 fields separated by blanks, a byte at a
// time; returns how many there were (4: more than 3).
std::size_t rowfields(std::string_view l, std::string_view f[4]) {
  const char* p = l.data();
  const char* const end = p + l.size();
  std::size_t n = 0;
  for (;;) {
    while (p < end && blank(*p)) ++p;
    // A fourth field is enough to tell that a row is too long, so the rest of the line is left
    // unread and f is never overrun.
    if (p == end || n == 4) return n;
    const char* const b = p;
    while (p < end && !blank(*p)) ++p;
    f[n++] = std::string_view(b, static_cast<std::size_t>(p - b));
  }
}

// A plain decimal as readvalue() takes it from its digits, from p on,
// ending at a space or the end; its end, or null where it is not one.
const char* quickvalue(const char* p, const char* end, valuekind* k) {
  const bool negative = p < end && *p == '-';
  p += negative;
  const char* const start = p;
  while (p < end && *p == '0') ++p;
  const char* const nonzero = p;
  while (p < end && digit(*p)) ++p;
  if (p == start) return nullptr;
  const std::size_t intdigits = static_cast<std::size_t>(p - nonzero);
  if (p < end && *p == '.') {
    const char* const point = ++p;
    while (p < end && digit(*p)) ++p;
    if (p == point) return nullptr;
  }
  // A tab or carriage return after the digits gives null too, which sends the row to the reading
  // by fields.
  if (p < end && *p != ' ') return nullptr;
  k->finite = true;
  // 1e20 is the smallest magnitude with 21 integer digits: -99999999999999999999 has 20 and stays
  // above the mark, -100000000000000000000 has 21 and reaches it.
  k->belowmark = negative && intdigits >= 21;
  return p;
}

// A row as linkmap prints it, spaces, a copy of at most nine digits, and
// two plain decimals after spaces, read in one pass; false for any other
// form, which the plain reading then takes.
bool quickrow(std::string_view l, likelihood* r) {
  const char* p = l.data();
  const char* const end = p + l.size();
  while (p < end && *p == ' ') ++p;
  const char* const b = p;
  uint32_t copy = 0;
  for (; p < end && digit(*p); ++p) copy = copy * 10 + static_cast<uint32_t>(*p - '0');
  // Nine digits come to 999999999 at most, which fits an int32_t. A longer number may have wrapped
  // in the loop above, but it is dropped here and from_chars then checks its range.
  if (p == b || p - b > 9 || p == end) return false;
  valuekind ln, lg;
  const char* v[2];
  const char* e[2];
  for (int k = 0; k < 2; ++k) {
    if (*p != ' ') return false;
    while (p < end && *p == ' ') ++p;
    v[k] = p;
    p = quickvalue(p, end, k == 0 ? &ln : &lg);
    if (!p) return false;
    e[k] = p;
  }
  while (p < end && *p == ' ') ++p;
  if (p != end) return false;
  r->copy = static_cast<int32_t>(copy);
  r->ln = std::string_view(v[0], static_cast<std::size_t>(e[0] - v[0]));
  r->log10 = std::string_view(v[1], static_cast<std::size_t>(e[1] - v[1]));
  r->finite = true;
  // Only ln decides: beside an ln of -100000000000000000000, the log10 of -43429448190325182765
  // has 20 digits and would not reach the mark.
  r->impossible = ln.belowmark;
  return true;
}

}  // namespace

bool readvalue(std::string_view f, valuekind* out, bool plain) {
  bool negative;
  std::size_t intdigits;
  if (!plain && plaindecimal(f, &negative, &intdigits)) {
    out->finite = true;
    out->belowmark = negative && intdigits >= 21;
    return true;
  }
  double v;
  if (!number(f, &v)) return false;
  out->finite = std::isfinite(v);
  out->belowmark = v <= -1e20;
  return true;
}

bool readoutfile(std::string_view text, tables* out, std::string* why, bool plain) {
  out->rows.clear();
  out->starts.clear();
  long line = 0;
  // Hands out the next line without its newline and counts it, from 1. A last line that lacks a
  // newline is still handed out.
  const auto next = [&](std::string_view* l) {
    if (text.empty()) return false;
    const void* nl = std::memchr(text.data(), '\n', text.size());
    const std::size_t n = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) : text.size();
    *l = text.substr(0, n);
    text.remove_prefix(nl ? n + 1 : n);
    ++line;
    return true;
  };
  const auto fail = [&](long at, const std::string& what) {
    *why = std::to_string(at) + ": " + what;
    return false;
  };
  // The table's entry is already in starts, so its size is the evaluation's number counted from 1.
  const auto cut = [&](const char* where) {
    return fail(line + 1, "the table of evaluation " + std::to_string(out->starts.size()) +
                              " ends before " + where + ": linkmap stopped while writing it");
  };
  std::string_view l;
  while (next(&l)) {
    const std::string_view t = trim(l);
    if (!(t.starts_with("PEDIGREE") && t.find("LN LIKE") != std::string_view::npos)) continue;
    out->starts.push_back(out->rows.size());
    if (!next(&l)) return cut("its first row");
    if (!rule(l)) return fail(line, "expected the rule under the table's head");
    for (;;) {
      if (!next(&l)) return cut("its last row");
      likelihood r;
      if (!plain && quickrow(l, &r)) {
        r.line = line;
        out->rows.push_back(r);
        continue;
      }
      std::string_view f[4];
      const std::size_t n = rowfields(l, f);
      // The closing rule is looked for only here, since quickrow refuses a line that does not
      // begin with a digit after its spaces.
      if (n >= 1 && f[0].starts_with("---")) break;
      valuekind ln, lg;
      const auto [end, err] = std::from_chars(f[0].data(), f[0].data() + f[0].size(), r.copy);
      // A blank line among the rows has no fields and is refused as well, as is a copy beyond 32
      // bits.
      if (n != 3 || err != std::errc() || end != f[0].data() + f[0].size() ||
          !readvalue(f[1], &ln) || !readvalue(f[2], &lg))
        return fail(line, "expected a copy, its ln-likelihood and its log10-likelihood, found " +
                              quoted(trim(l)));
      r.ln = f[1];
      r.log10 = f[2];
      r.finite = ln.finite && lg.finite;
      r.impossible = ln.finite && ln.belowmark;
      r.line = line;
      out->rows.push_back(r);
    }
    // Blank lines may stand between the closing rule and TOTALS. Where the text ends first, totals
    // is left blank and the table counts as cut short.
    std::string_view totals;
    while (next(&totals) && trim(totals).empty()) {
    }
    if (!trim(totals).starts_with("TOTALS")) return cut("its TOTALS line");
  }
  // The closing entry gives the last table its end: two tables of 3 rows leave 0, 3, 6. Text
  // without a table leaves starts empty and still succeeds, with no evaluations.
  if (!out->starts.empty()) out->starts.push_back(out->rows.size());
  return true;
}

}  // namespace sibexpand::handover
