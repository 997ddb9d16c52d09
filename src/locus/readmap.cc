/*
 * Parses the text of a datafile.dat in two independent ways and computes from the result how far
 * apart the two genes lie. readlocusfile checks the shape of the file down to its closing line and
 * keeps the allele counts; readmap looks only at the count, order and fraction lines but checks
 * their values. Both read the number of loci first, because datalayout derives the place of the
 * later lines from it. Each stops at the first error, by which time *out may be partly filled.
 * genefraction expects a map that readmap has accepted.
 */
#include "locus/readmap.h"

#include <charconv>
#include <cstdlib>

#include "locus/datalayout.h"
#include "run/stream/numberfield.h"
#include "run/stream/textstream.h"

namespace sibexpand {
namespace {

// Splits a line at blanks, tabs and carriage returns, so that a carriage return at its end joins
// no field. The fields are views into the line and hold only as long as its text does.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t first = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Blanks at the end of the line leave i at first, and add no empty field.
    if (i > first) out.push_back(line.substr(first, i - first));
  }
  return out;
}

}  // namespace

bool readlocusfile(std::string_view text, locusfile* out, std::string* why) {
  const std::vector<std::string_view> l = textlines(text);
  const auto fail = [&](std::size_t line, const std::string& what) {
    *why = std::to_string(line) + ": " + what;
    return false;
  };
  // Reads line i, counted from 0, as integers only. A line past the end counts as empty and gives
  // true with no numbers, so callers must check the size before they use an entry.
  const auto ints = [&](std::size_t i, std::vector<int32_t>* v) {
    v->clear();
    for (std::string_view f : fields(i < l.size() ? l[i] : std::string_view())) {
      int32_t n;
      if (!wholeinteger(f, &n)) return false;
      v->push_back(n);
    }
    return true;
  };
  std::vector<int32_t> v;
  if (l.empty()) return fail(datalayout::countline, "expected the number of loci, found the end of the file");
  // The count includes the two genes, so it is at least 2.
  if (!ints(0, &v) || v.size() != 4 || v[0] < 2)
    return fail(datalayout::countline, "expected the count line: the number of loci, then 0 0 4");
  const int loci = v[0];
  const int m = loci - 2;
  out->loci = loci;
  out->alleles.clear();
  const std::size_t total = static_cast<std::size_t>(datalayout::lines(m));
  for (int k = 0; k < m; ++k) {
    const std::size_t i = static_cast<std::size_t>(datalayout::markerline(k + 1) - 1);
    // A short file ends the loop without an error here; the length check after it words the
    // failure.
    if (i >= l.size()) break;
    // A line such as "3 4 # marker no: 1" fails as integers at the #, and is then judged by its
    // first two fields alone. A line of integers only is taken directly.
    if (!ints(i, &v) || v.size() < 2 || v[0] != 3) {
      // "3 NN # marker no: i": the fields after # are text.
      const std::vector<std::string_view> f = fields(l[i]);
      int32_t a;
      if (f.size() < 2 || f[0] != "3" || !wholeinteger(f[1], &a))
        return fail(i + 1, "expected the line of marker " + std::to_string(k + 1) +
                               ": 3, its number of alleles, # marker no: " + std::to_string(k + 1));
      out->alleles.push_back(a);
      continue;
    }
    out->alleles.push_back(v[1]);
  }
  if (l.size() < total)
    return fail(l.size() + 1, "expected " + std::to_string(total) + " lines for " +
                                  std::to_string(loci) + " loci, found the end of the file after " +
                                  std::to_string(l.size()) +
                                  ": the run that wrote it stopped before its closing line");
  // Finding "2 0" at its place also shows that the blocks before it took up the expected number of
  // lines.
  const std::size_t twozero = static_cast<std::size_t>(datalayout::twozeroline(m) - 1);
  if (fields(l[twozero]) != std::vector<std::string_view>{"2", "0"})
    return fail(twozero + 1, "expected the line \"2 0\"");
  const std::vector<std::string_view> closing = fields(l[total - 1]);
  if (closing.size() != 3 || closing[0] != "1")
    return fail(total, "expected the closing line: 1, the first male fraction, 1");
  // One empty line after the closing line is let through; anything more is refused.
  if (l.size() > total && !(l.size() == total + 1 && l[total].empty()))
    return fail(total + 1, "expected the end of the file after the closing line");
  return true;
}

bool readmap(std::string_view text, studymap* out, std::string* why) {
  const std::vector<std::string_view> lines = textlines(text);
  const auto fail = [&](std::size_t line, const std::string& what) {
    *why = std::to_string(line) + ": " + what;
    return false;
  };
  // Gives the fields of a line counted from 1, or none past the end, so a file that is too short
  // fails the field checks below.
  const auto at = [&](std::size_t line) {
    return line <= lines.size() ? fields(lines[line - 1]) : std::vector<std::string_view>{};
  };
  std::vector<std::string_view> f = at(datalayout::countline);
  int loci = 0;
  // At most 9 loci: the run's order holds no more.
  if (f.empty() || !wholenumber(f[0], &loci) || loci < 2 || loci > 9)
    return fail(datalayout::countline, "expected the number of loci (2 to 9) at the start of the line");
  out->loci = loci;
  f = at(datalayout::orderline);
  out->order.assign(static_cast<std::size_t>(loci), 0);
  // Indexed by locus number, so entry 0 is unused.
  std::vector<bool> seen(static_cast<std::size_t>(loci) + 1);
  for (std::size_t k = 0; k < out->order.size(); ++k) {
    if (k >= f.size() || !wholenumber(f[k], &out->order[k]))
      return fail(datalayout::orderline, "expected the order of the " + std::to_string(loci) + " loci");
    const int32_t l = out->order[k];
    // The range is tested before seen is indexed. As loci numbers in range without a repeat must
    // name each locus, nothing else needs checking: with 4 loci, "1 3 3 4" fails at the second 3.
    if (l < 1 || l > loci || seen[static_cast<std::size_t>(l)])
      return fail(datalayout::orderline, "the order does not name every locus 1 to " + std::to_string(loci) +
                         " once: " + std::string(f[k]) +
                         (l < 1 || l > loci ? " is no locus" : " stands twice"));
    seen[static_cast<std::size_t>(l)] = true;
  }
  // Too few fields were refused in the loop, so this catches extra ones.
  if (f.size() != out->order.size())
    return fail(datalayout::orderline,
                "expected the order of the " + std::to_string(loci) + " loci alone on the line");
  const std::size_t maleline = static_cast<std::size_t>(datalayout::maleline(loci - 2));
  for (int s = 0; s < 2; ++s) {
    const std::size_t line = maleline + static_cast<std::size_t>(s);
    std::vector<double>& v = s == 0 ? out->male : out->female;
    const char* who = s == 0 ? "male" : "female";
    f = at(line);
    v.assign(static_cast<std::size_t>(loci - 1), 0);
    if (f.size() != v.size())
      return fail(line, std::string("expected the ") + who + " fractions of the " +
                            std::to_string(loci - 1) + " intervals");
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (!wholenumber(f[k], &v[k]))
        return fail(line, std::string("expected the ") + who + " fraction of interval " +
                              std::to_string(k + 1) + ", found \"" + std::string(f[k]) + "\"");
      // Written as a negation so that a NaN, which fails both comparisons, would be refused too.
      if (!(v[k] >= 0 && v[k] <= 0.5))
        return fail(line, std::string("the ") + who + " fraction of interval " +
                              std::to_string(k + 1) + " (" + std::string(f[k]) +
                              ") lies outside 0 to 0.5");
    }
  }
  return true;
}

// fractions[k] belongs to the interval between order[k] and order[k + 1], so the intervals from p1
// up to, but not including, p2 separate the genes.
double genefraction(const studymap& m, const std::vector<double>& fractions) {
  std::size_t p1 = 0, p2 = 0;
  for (std::size_t k = 0; k < m.order.size(); ++k) {
    if (m.order[k] == m.loci - 1) p1 = k;
    if (m.order[k] == m.loci) p2 = k;
  }
  // Either gene may come first in the order.
  if (p1 > p2) std::swap(p1, p2);
  double t = 0;
  // For the order 1 3 2 4 the genes 3 and 4 stand at places 1 and 3. Fractions 0.1, 0.2 and 0.05
  // then give 0.2, and 0.2 + 0.05 - 2 * 0.2 * 0.05 = 0.23.
  for (std::size_t k = p1; k < p2; ++k) t = t + fractions[k] - 2 * t * fractions[k];
  return t;
}

}  // namespace sibexpand
