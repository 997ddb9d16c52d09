/*
 * Turns figures already gathered by the caller into the closing text of a split or a collect. It
 * opens no file and keeps no state, so the same input gives the same text. The split text goes
 * from the run counts to the map's fractions, then to memory and processors, from which it derives
 * the -j that its last line puts into the command to type.
 */
#include "handover/summary.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace sibexpand::handover {
namespace {

std::string fraction(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.5f", v);
  return b;
}

std::string plural(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// An empty string is quoted too, as '' is the only way to pass an empty argument.
std::string shellword(const std::string& s) {
  bool plain = !s.empty();
  for (char c : s)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("-_./+,:@%").find(c) != std::string_view::npos);
  if (plain) return s;
  std::string q = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds \' and opens them
  // again: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

long memavailable(std::string_view meminfo) {
  constexpr std::string_view key = "MemAvailable:";
  for (std::size_t at = 0; at < meminfo.size();) {
    std::size_t nl = meminfo.find('\n', at);
    if (nl == std::string_view::npos) nl = meminfo.size();
    std::string_view line = meminfo.substr(at, nl - at);
    at = nl + 1;
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    long kib = 0;
    const auto [end, err] = std::from_chars(line.data(), line.data() + line.size(), kib);
    // The number must be followed by exactly " kB"; any other ending counts as not known.
    if (err != std::errc() || kib < 0 || std::string_view(end, line.data() + line.size() - end) != " kB")
      return -1;
    // The kB of meminfo are 1024 bytes: 21000000 kB give 21504 MB.
    return static_cast<long>(static_cast<long long>(kib) * 1024 / 1000000);
  }
  return -1;
}

std::string splittext(const splitfacts& f) {
  const std::string d = shellword(f.dir);
  std::string t = plural(f.runs, "run", "runs") + " in " + f.dir + ": " +
                  plural(f.pairs, "pair", "pairs") + ", " + std::to_string(16 * f.pairs) +
                  " copies (at most " + plural(f.mostpairs, "pair", "pairs") + " a run)\n";
  const studymap& m = f.map;
  const int markers = f.loci - 2;
  if (m.order.empty()) {
    t += "the map of datafile.dat does not read" + (f.why.empty() ? "" : " (line " + f.why + ")") +
         ": no recombination fractions to show\n";
  } else {
    const auto at = [&](int locus) {
      return static_cast<std::size_t>(std::find(m.order.begin(), m.order.end(), locus) - m.order.begin());
    };
    // Places in map order, not locus numbers: with order 1 3 2 4 the genes 3 and 4 stand at places
    // 1 and 3.
    const std::size_t g1 = at(markers + 1), g2 = at(markers + 2);
    t += "the two genes (loci " + std::to_string(markers + 1) + " and " + std::to_string(markers + 2) +
         "): male " + fraction(genefraction(m, m.male)) + ", female " +
         fraction(genefraction(m, m.female)) + "\n";
    for (int g = 1; g <= 2; ++g) {
      const std::size_t p = g == 1 ? g1 : g2;
      for (const std::size_t q : {p - 1, p + 1}) {
        // At place 0, p - 1 wraps round to the largest size_t, so there is no left neighbour.
        if (p == 0 && q == p - 1) continue;
        // Skips a place past the end and the other gene, whose fraction is given above.
        if (q >= m.order.size() || m.order[q] > markers) continue;
        // Fraction i belongs to the interval between places i and i + 1, hence the lower of the
        // two.
        const std::size_t i = std::min(p, q);
        t += "gene " + std::to_string(g) + " (locus " + std::to_string(markers + g) + ") and marker " +
             std::to_string(m.order[q]) + ": male " + fraction(m.male[i]) + ", female " +
             fraction(m.female[i]) + "\n";
      }
    }
  }
  const long processors = std::max(1L, f.processors);
  long jobs = processors;
  t += "a run at " + std::to_string(f.loci) + " loci needs about " + std::to_string(f.megabytes) +
       " MB; here ";
  if (f.available >= 0) {
    // 950 MB at 100 MB a run give 9 jobs; 40 MB give 0, raised to 1. Clamp needs processors to be
    // at least 1.
    jobs = std::clamp(f.available / std::max(1L, f.megabytes), 1L, processors);
    t += std::to_string(f.available) + " MB are available and ";
  }
  t += plural(processors, "processor", "processors") + ": make -j " + std::to_string(jobs) + "\n";
  t += "next: make -C " + d + " -j " + std::to_string(jobs) + ", or on a cluster: cd " + d +
       " && sbatch slurm.sh (" + plural(f.tasks, "task", "tasks") + " of up to " +
       plural(f.pertask, "run", "runs") + "); then sibexpand --collect " + d + "\n";
  return t;
}

std::string collecttext(long rows, long pairs, long evaluations, long impossible) {
  return "likelihoods.tsv: " + plural(rows, "row", "rows") + ", " + plural(pairs, "pair", "pairs") +
         ", " + plural(evaluations, "evaluation", "evaluations") + ", " +
         plural(impossible, "impossible copy", "impossible copies") + "\n";
}

}  // namespace sibexpand::handover
