#include "handover/outfile.h"

#include <charconv>
#include <cstdlib>

#include "run/stream/quote.h"

namespace sibexpand::handover {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool rule(std::string_view s) { return trim(s).starts_with("---"); }

bool number(std::string_view f, double* v) {
  const char* b = f.data() + (!f.empty() && f[0] == '+');
  const auto [end, err] = std::from_chars(b, f.data() + f.size(), *v);
  // A value beyond a double is still a number: it reads as infinite, and
  // one too near 0 for a double (-1e-400) as 0 with its sign.
  if (err == std::errc::result_out_of_range && end == f.data() + f.size()) {
    const std::string text(f);
    *v = std::strtod(text.c_str(), nullptr);
    return true;
  }
  return !f.empty() && err == std::errc() && end == f.data() + f.size();
}

}  // namespace

bool readoutfile(std::string_view text, std::vector<evaluation>* out, std::string* why) {
  out->clear();
  long line = 0;
  const auto next = [&](std::string_view* l) {
    if (text.empty()) return false;
    const std::size_t nl = text.find('\n');
    *l = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++line;
    return true;
  };
  const auto fail = [&](long at, const std::string& what) {
    *why = std::to_string(at) + ": " + what;
    return false;
  };
  const auto cut = [&](const char* where) {
    return fail(line + 1, "the table of evaluation " + std::to_string(out->size()) +
                              " ends before " + where + ": linkmap stopped while writing it");
  };
  std::string_view l;
  while (next(&l)) {
    const std::string_view t = trim(l);
    if (!(t.starts_with("PEDIGREE") && t.find("LN LIKE") != std::string_view::npos)) continue;
    out->emplace_back();
    evaluation& e = out->back();
    if (!next(&l)) return cut("its first row");
    if (!rule(l)) return fail(line, "expected the rule under the table's head");
    for (;;) {
      if (!next(&l)) return cut("its last row");
      if (rule(l)) break;
      std::string_view f[4];
      std::size_t n = 0;
      for (std::string_view rest = trim(l); !rest.empty() && n < 4; rest = trim(rest)) {
        const std::size_t b = rest.find_first_of(" \t");
        f[n++] = rest.substr(0, b);
        rest.remove_prefix(b == std::string_view::npos ? rest.size() : b);
      }
      likelihood r;
      const auto [end, err] = std::from_chars(f[0].data(), f[0].data() + f[0].size(), r.copy);
      if (n != 3 || err != std::errc() || end != f[0].data() + f[0].size() ||
          !number(f[1], &r.lnvalue) || !number(f[2], &r.log10value))
        return fail(line, "expected a copy, its ln-likelihood and its log10-likelihood, found " +
                              quoted(trim(l)));
      r.ln = f[1];
      r.log10 = f[2];
      r.line = line;
      e.push_back(std::move(r));
    }
    std::string_view totals;
    while (next(&totals) && trim(totals).empty()) {
    }
    if (!trim(totals).starts_with("TOTALS")) return cut("its TOTALS line");
  }
  return true;
}

}  // namespace sibexpand::handover
