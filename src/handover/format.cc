#include "handover/format.h"

#include <charconv>
#include <cstdint>

#include "expand/pedformat.h"
#include "run/stream/numberfield.h"

namespace sibexpand::handover {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The next blank-separated field of [*p, end), or empty at the end.
std::string_view field(const char** p, const char* end) {
  const char* q = *p;
  while (q < end && blank(*q)) ++q;
  const char* const first = q;
  while (q < end && !blank(*q)) ++q;
  *p = q;
  return {first, static_cast<std::size_t>(q - first)};
}

// How the fields of a line are laid out. `places`: each in its width,
// blanks then an optional minus and the digits up to its end. `apart`, as
// the tool writes them now: each field after the first begins with a
// blank, and one whose number fills its width or more has one blank more
// in front of it, the number taking what places it needs. `greedy`, as
// the tool wrote them before: a field without a blank in front that
// digits follow takes them too, a value wider than its field that touches
// the field before it.
enum class layout { places, apart, greedy };

// Reads the field of `width` places at *pos of s, laid out by its places
// or, where `greedy`, as an older build wrote it. Moves *pos past the
// field; false where it is not such a field or its value is beyond 32
// bits.
// Inlined into readpedline, which calls it some 24 times a line: the
// calls cost as much as the fields' reading.
[[gnu::always_inline]] inline bool posfield(std::string_view s, std::size_t* pos, int width,
                                            bool greedy, int32_t* v) {
  std::size_t i = *pos;
  const std::size_t end = i + static_cast<std::size_t>(width);
  if (end > s.size()) return false;
  while (i < end && s[i] == ' ') ++i;
  const bool minus = i < end && s[i] == '-';
  const bool full = i == *pos;
  i += minus;
  const std::size_t first = i;
  int64_t n = 0;
  const auto digit = [&](std::size_t j) { return j < s.size() && s[j] >= '0' && s[j] <= '9'; };
  const int64_t most = int64_t{INT32_MAX} + minus;  // -2147483648 too
  for (; i < end || (greedy && full && digit(i)); ++i) {
    if (!digit(i)) return false;
    n = n * 10 + (s[i] - '0');
    if (n > most) return false;
  }
  if (i == first) return false;
  *v = static_cast<int32_t>(minus ? -n : n);
  *pos = i;
  return true;
}

// The same for the layout `apart`: a blank, then a number of `width`
// places or more, to its last digit, or else the field in its places,
// which then begins with a blank of its own.
[[gnu::always_inline]] inline bool apartfield(std::string_view s, std::size_t* pos, int width,
                                              int32_t* v) {
  const std::size_t at = *pos;
  if (at >= s.size() || s[at] != ' ') return false;
  const std::size_t from = at + 1;
  const bool minus = from < s.size() && s[from] == '-';
  const std::size_t first = from + minus;
  std::size_t i = first;
  int64_t n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    n = n * 10 + (s[i] - '0');
    if (n > int64_t{INT32_MAX} + minus) return false;
  }
  if (i == first || i - from < static_cast<std::size_t>(width)) return posfield(s, pos, width, false, v);
  *v = static_cast<int32_t>(minus ? -n : n);
  *pos = i;
  return true;
}

// A field in the given layout.
[[gnu::always_inline]] inline bool readfield(std::string_view s, std::size_t* pos, int width,
                                             layout how, int32_t* v) {
  return how == layout::apart ? apartfield(s, pos, width, v) : posfield(s, pos, width, how == layout::greedy, v);
}

}  // namespace

std::size_t findlabel(std::string_view line) {
  // The label begins with blanks, as most of the line does, so a search
  // for it whole stops at nearly every place. Its rest, from its first
  // letter, is sought instead (that letter stands only there on a line
  // the tool writes), and each place where it stands is taken where the
  // blanks come before it.
  constexpr std::string_view label = pedformat::label;
  constexpr std::size_t lead = label.find_first_not_of(' ');
  static_assert(lead != std::string_view::npos && lead > 0);
  for (std::size_t from = lead;;) {
    const std::size_t k = line.find(label.substr(lead), from);
    if (k == std::string_view::npos) return k;
    if (line.substr(k - lead, lead) == label.substr(0, lead)) return k - lead;
    from = k + 1;
  }
}

bool leadingcopy(std::string_view line, int32_t* copy) {
  // A run writes at most 7.2 million copies (10000 pedigrees of 45 pairs):
  // the number always fits its 8 places.
  std::size_t pos = 0;
  return posfield(line, &pos, pedformat::pnwidth, false, copy) && *copy > 0;
}

bool readpedline(std::string_view line, int nmark, pedline* out, std::string* why) {
  namespace pf = pedformat;
  constexpr std::string_view label = pf::label;
  const std::size_t at = findlabel(line);
  if (at == std::string_view::npos) return *why = "no \"Original ped no.\" on the line", false;
  const std::string_view head = line.substr(0, at);
  // Each field right-justified in its width, where no number is wider
  // than its field: the same bytes in every layout. Then a wider number
  // kept apart from the one before it, as the tool writes it; last, for a
  // file of an older build, one that pushes the fields after it along,
  // touching the field before it (as a value that fills its field exactly
  // does there too). pn never widens.
  for (const layout how : {layout::places, layout::apart, layout::greedy}) {
    std::size_t pos = 0;
    int32_t v;
    bool ok = posfield(head, &pos, pf::pnwidth, how == layout::greedy, &out->copy) &&
              readfield(head, &pos, pf::colwidth, how, &out->individual);
    for (int c = column::father; ok && c <= column::proband; ++c) {
      ok = readfield(head, &pos, pf::colwidth, how, &v);
      if (c == column::father) out->father = v;
      if (c == column::mother) out->mother = v;
    }
    for (int m = 0; ok && m < nmark; ++m)
      ok = readfield(head, &pos, pf::allelewidth[0], how, &v) &&
           readfield(head, &pos, pf::allelewidth[1], how, &v);
    int dummies = 0;
    while (ok && pos < head.size()) {
      ok = readfield(head, &pos, pf::setwidths[dummies % 4], how, &v);
      if (ok && dummies < 4) out->set[dummies] = v;
      ++dummies;
    }
    if (!ok || dummies % 4 != 0) continue;
    for (int k = dummies; k < 4; ++k) out->set[k] = 0;
    out->dummies = dummies;
    const char* p = line.data() + at + label.size();
    const char* const last = line.data() + line.size();
    const std::string_view number = field(&p, last);
    if (!wholeinteger(number, &out->pedigree) || !field(&p, last).empty())
      return *why = "expected one pedigree number after \"Original ped no.\"", false;
    return true;
  }
  return *why = "expected the fields of a line of an expanded pedigree: the copy in 8 places, "
                "columns 2 to 9 in 3, " + std::to_string(nmark) +
                (nmark == 1 ? " marker" : " markers") + " in 4 and 3, dummy genotypes in 4, 3, 4, 3",
         false;
}

bool readpedcount(std::string_view text, long* pairs) {
  constexpr std::string_view head = pedformat::countlabel;
  if (text.substr(0, head.size()) != head) return false;
  text.remove_prefix(head.size());
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), *pairs);
  return err == std::errc() && end == text.data() + text.size() && !text.empty() && *pairs >= 0;
}

}  // namespace sibexpand::handover
