/*
 * Gathers the figures of a study in passes that build on one another. The first pass, over the
 * pedigrees, sets their starting lines, which the findings are then matched against. The findings,
 * grouped by pedigree, give each one its range and count, and those counts order the table at the
 * end. Records are read separately for the alleles, and the affected counts from the first pass
 * feed the runs.
 */
#include "page/facts.h"

#include <algorithm>
#include <bitset>
#include <unordered_map>

#include "locus/linkagerun.h"

namespace sibexpand {

pagefacts gatherpage(const studyfacts& s) {
  pagefacts f;
  const std::size_t npeds = s.first.size();
  f.pedigrees.resize(npeds);
  std::unordered_map<int32_t, int> seen;
  int64_t copy = 1;
  std::size_t text = 0;
  for (std::size_t p = 0; p < npeds; ++p) {
    pedigreefacts& ped = f.pedigrees[p];
    const person& head = s.recs[s.first[p]];
    ped.pedno = pednoof(head);
    ped.occurrence = ++seen[ped.pedno];
    ped.line = head.line;
    ped.persons = static_cast<int>(s.end(p) - s.first[p]);
    for (std::size_t i = s.first[p]; i < s.end(p); ++i) ped.affected += affectednonfounder(s.recs[i]);
    ped.firstcopy = copy;
    // Sixteen copies a pair: with 3 affected there are 3 pairs, so a pedigree starting at copy 1
    // puts the next at 49. One without pairs shares its number with the next.
    copy += 16 * ped.pairs();
    ped.textfrom = text;
    while (text < s.trailers.size() && s.trailers[text].first < s.end(p)) ++text;
    ped.textto = text;
  }

  // Each finding with its pedigree: -1 for the file as a whole. The
  // findings come in the order --check lists them, which is not always
  // that of their lines.
  std::vector<long> pedof(s.findings.size());
  for (std::size_t k = 0; k < s.findings.size(); ++k) {
    const auto after = std::upper_bound(f.pedigrees.begin(), f.pedigrees.end(), s.findings[k].line,
                                        [](long line, const pedigreefacts& p) { return line < p.line; });
    pedof[k] = static_cast<long>(after - f.pedigrees.begin()) - 1;
  }
  f.found.resize(s.findings.size());
  for (std::size_t k = 0; k < f.found.size(); ++k) f.found[k] = k;
  // Stable, so that findings of one pedigree keep their order; the -1 group comes first, and each
  // pedigree's findings become one unbroken range.
  std::stable_sort(f.found.begin(), f.found.end(), [&](std::size_t a, std::size_t b) { return pedof[a] < pedof[b]; });
  while (f.studywide < f.found.size() && pedof[f.found[f.studywide]] < 0) ++f.studywide;
  std::size_t at = f.studywide;
  for (std::size_t p = 0; p < npeds; ++p) {
    f.pedigrees[p].foundfrom = at;
    while (at < f.found.size() && pedof[f.found[at]] == static_cast<long>(p)) ++at;
    f.pedigrees[p].foundto = at;
    f.pedigrees[p].findings = static_cast<int>(at - f.pedigrees[p].foundfrom);
  }

  f.bykind.assign(nkinds, 0);
  f.pedkinds.assign(npeds * nkinds, 0);
  f.markers.resize(static_cast<std::size_t>(s.nmark));
  for (std::size_t k = 0; k < s.findings.size(); ++k) {
    const finding& x = s.findings[k];
    const auto kind = static_cast<std::size_t>(x.kind);
    // A kind outside the table would count in another pedigree's row or past the end.
    if (kind >= static_cast<std::size_t>(nkinds)) continue;
    ++f.bykind[kind];
    // Findings about the whole file have no row here, so they count in bykind alone.
    if (pedof[k] >= 0) ++f.pedkinds[static_cast<std::size_t>(pedof[k]) * nkinds + kind];
    if (x.kind == findingkind::genotypes && x.marker >= 1 && x.marker <= s.nmark)
      ++f.markers[static_cast<std::size_t>(x.marker - 1)].genotypes;
  }

  std::array<std::bitset<maxallele + 1>, maxmark> used{};
  for (std::size_t i = 0; i < s.recs.size(); ++i) {
    const person& r = s.recs[i];
    for (int m = 1; m <= s.nmark; ++m) {
      const int32_t a = alleleof(r, m, 1), b = alleleof(r, m, 2);
      auto& u = used[static_cast<std::size_t>(m - 1)];
      if (a >= 1 && a <= maxallele) u.set(static_cast<std::size_t>(a));
      if (b >= 1 && b <= maxallele) u.set(static_cast<std::size_t>(b));
      // A half-typed genotype such as 0/4 is not counted here, though its 4 is marked as used
      // above.
      f.markers[static_cast<std::size_t>(m - 1)].typed += a != 0 && b != 0;
    }
  }
  for (int m = 1; m <= s.nmark; ++m) {
    markerfacts& mk = f.markers[static_cast<std::size_t>(m - 1)];
    mk.largest = s.markall[static_cast<std::size_t>(m)];
    mk.used = static_cast<int>(used[static_cast<std::size_t>(m - 1)].count());
  }

  // The runs of a linkage program of the default limits, each taking
  // whole pairs in file order.
  runpacker runs;
  for (const pedigreefacts& ped : f.pedigrees)
    for (int64_t pair = 0; pair < ped.pairs(); ++pair) runs.add(ped.persons);
  f.runs = runs.runs();

  f.table.resize(npeds);
  for (std::size_t p = 0; p < npeds; ++p) f.table[p] = p;
  // Sorts indices, so f.pedigrees itself stays in file order, which pedkinds rows rely on.
  std::stable_sort(f.table.begin(), f.table.end(), [&](std::size_t a, std::size_t b) {
    return f.pedigrees[a].findings > f.pedigrees[b].findings;
  });
  return f;
}

}  // namespace sibexpand
