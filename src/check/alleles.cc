/*
 * Turns the per-marker flags that see() gathers into counts, findings and a renumbering.
 * overlimit() runs while records still come in and notes one place per marker. findings() and the
 * recoding read the flags as they stand, so both belong after the last record; a recoding built
 * earlier does not follow later ones.
 */
#include "check/alleles.h"

namespace sibexpand {

int alleleuse::used(int m) const {
  int n = 0;
  // Each flag is 0 or 1, so the sum counts distinct alleles however often each was seen.
  for (int a = 1; a <= maxallele; ++a) n += seen_[m][a];
  return n;
}

int alleleuse::largest(int m) const {
  int a = maxallele;
  while (a > 0 && seen_[m][a] == 0) --a;
  return a;
}

void alleleuse::overlimit(const person& r, int nmark) {
  for (int m = 1; m <= nmark; ++m) {
    const int32_t a = r.allele(m, 1), b = r.allele(m, 2);
    if ((a > limit_ || b > limit_) && over_[m].line == 0) over_[m] = {r.line, r.pedno(), r.id(), a > b ? a : b};
  }
}

void alleleuse::findings(int nmark, std::vector<finding>* out) const {
  for (int m = 1; m <= nmark; ++m) {
    const place& at = over_[m];
    if (at.line == 0) continue;
    // Taken over all records seen, so high can exceed the allele noted at the first place.
    const int high = largest(m), n = used(m);
    const std::string limit = std::to_string(limit_);
    std::string text = "pedigree " + std::to_string(at.pedno) + ", person " + std::to_string(at.id) +
                       ": marker " + std::to_string(m) + " has allele " + std::to_string(at.allele) +
                       " here, above the " + limit +
                       " alleles per locus that the linkage programs hold; datafile.dat gives the marker " +
                       std::to_string(high) + " alleles, " +
                       "and the linkage programs will stop with errors that point elsewhere; ";
    // With limit 25, a marker using only 3 and 30 has n = 2, and renumbering is enough; 26
    // distinct alleles would still not fit.
    if (n <= limit_)
      text += "the marker uses " + std::to_string(n) + " distinct alleles, which sibexpand --recode-alleles " +
              "renumbers 1 to " + std::to_string(n);
    else
      text += "the marker uses " + std::to_string(n) + " distinct alleles, more than " + limit +
              ": pool rare alleles into fewer, or use a build of the linkage programs with larger limits";
    finding& f = out->emplace_back();
    f.line = at.line;
    f.kind = findingkind::alleles;
    f.text = std::move(text);
    f.pedigree = at.pedno;
    f.person = at.id;
    f.marker = m;
    f.persons.push_back(at.id);
  }
}

recoding::recoding(const alleleuse& use, int nmark) {
  for (int m = 1; m <= nmark; ++m) {
    int next = 0;
    // Unused numbers keep 0, which map() takes as no change; next cannot pass maxallele, so it
    // fits the byte.
    for (int a = 1; a <= maxallele; ++a)
      if (use.uses(m, a)) to_[m][a] = static_cast<uint8_t>(++next);
    count_[m] = next;
  }
}

std::string recoding::table(int m) const {
  std::string s = "marker " + std::to_string(m) + ":";
  for (int a = 1; a <= maxallele; ++a)
    if (to_[m][a] != 0) s += " " + std::to_string(a) + "=" + std::to_string(to_[m][a]);
  return s;
}

}  // namespace sibexpand
