#include "locus/readmap.h"

#include <charconv>
#include <cstdlib>

namespace sibexpand {
namespace {

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t first = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > first) out.push_back(line.substr(first, i - first));
  }
  return out;
}

template <class T>
bool number(std::string_view f, T* v) {
  const auto [end, err] = std::from_chars(f.data(), f.data() + f.size(), *v);
  return !f.empty() && err == std::errc() && end == f.data() + f.size();
}

}  // namespace

bool readmap(std::string_view text, studymap* out, std::string* why) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t nl = text.find('\n', at);
    lines.push_back(text.substr(at, nl == std::string_view::npos ? text.size() - at : nl - at));
    at = nl == std::string_view::npos ? text.size() : nl + 1;
  }
  const auto fail = [&](std::size_t line, const std::string& what) {
    *why = std::to_string(line) + ": " + what;
    return false;
  };
  const auto at = [&](std::size_t line) {
    return line <= lines.size() ? fields(lines[line - 1]) : std::vector<std::string_view>{};
  };
  std::vector<std::string_view> f = at(1);
  int loci = 0;
  // At most 9 loci: the run's order holds no more.
  if (f.empty() || !number(f[0], &loci) || loci < 2 || loci > 9)
    return fail(1, "expected the number of loci (2 to 9) at the start of the line");
  out->loci = loci;
  f = at(3);
  out->order.assign(static_cast<std::size_t>(loci), 0);
  std::vector<bool> seen(static_cast<std::size_t>(loci) + 1);
  for (std::size_t k = 0; k < out->order.size(); ++k) {
    if (k >= f.size() || !number(f[k], &out->order[k]))
      return fail(3, "expected the order of the " + std::to_string(loci) + " loci");
    const int32_t l = out->order[k];
    if (l < 1 || l > loci || seen[static_cast<std::size_t>(l)])
      return fail(3, "the order does not name every locus 1 to " + std::to_string(loci) +
                         " once: " + std::string(f[k]) +
                         (l < 1 || l > loci ? " is no locus" : " stands twice"));
    seen[static_cast<std::size_t>(l)] = true;
  }
  if (f.size() != out->order.size())
    return fail(3, "expected the order of the " + std::to_string(loci) + " loci alone on the line");
  const std::size_t maleline = 3 * static_cast<std::size_t>(loci - 2) + 12;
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
      if (!number(f[k], &v[k]))
        return fail(line, std::string("expected the ") + who + " fraction of interval " +
                              std::to_string(k + 1) + ", found \"" + std::string(f[k]) + "\"");
      if (!(v[k] >= 0 && v[k] <= 0.5))
        return fail(line, std::string("the ") + who + " fraction of interval " +
                              std::to_string(k + 1) + " (" + std::string(f[k]) +
                              ") lies outside 0 to 0.5");
    }
  }
  return true;
}

double genefraction(const studymap& m, const std::vector<double>& fractions) {
  std::size_t p1 = 0, p2 = 0;
  for (std::size_t k = 0; k < m.order.size(); ++k) {
    if (m.order[k] == m.loci - 1) p1 = k;
    if (m.order[k] == m.loci) p2 = k;
  }
  if (p1 > p2) std::swap(p1, p2);
  double t = 0;
  for (std::size_t k = p1; k < p2; ++k) t = t + fractions[k] - 2 * t * fractions[k];
  return t;
}

}  // namespace sibexpand
