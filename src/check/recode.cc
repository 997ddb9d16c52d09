#include "check/recode.h"

#include <cstring>
#include <span>
#include <string>

#include "check/filllinks.h"

namespace sibexpand {

void recodescan::record(const pedinput& peds, bool begins, instream&) {
  if (begins) finishpedigree();
  nmark_ = peds.nmark;
  checkrec& r = recs_[static_cast<std::size_t>(nrec_++)];  // the reader refuses a 21st record first
  std::memcpy(&r.col[1], &peds.tmp[1], checkcols * sizeof(int32_t));
  r.line = peds.tmpline[1];
  use_.see(r.col.data(), nmark_, r.line);
}

void recodescan::end(const pedinput&) { finishpedigree(); }

void recodescan::finishpedigree() {
  if (nrec_ == 0) return;
  std::array<checkrec, checkmaxrecs> copy = recs_;  // filllinks() fills what it checks
  long line = 0;
  std::string why;
  const bool fills = filllinks(std::span(copy.data(), static_cast<std::size_t>(nrec_)), &line, &why);
  for (int i = 0; i < nrec_; ++i) {
    const checkrec& r = recs_[static_cast<std::size_t>(i)];
    if (!fills && line <= r.line) break;
    for (int m = 1; m <= nmark_; ++m) {
      const int32_t a = r.col[2 * m + 9], b = r.col[2 * m + 10];
      if (a < 0 || b < 0)
        throw runfailure("sibexpand: pedin.dat:" + std::to_string(r.line) + ": pedigree " +
                         std::to_string(r.col[1]) + ", person " + std::to_string(r.col[2]) + ": allele " +
                         std::to_string(a < 0 ? a : b) + " of marker " + std::to_string(m) +
                         " is below 0; the alleles cannot be renumbered");
    }
  }
  if (!fills) throw runfailure("sibexpand: pedin.dat:" + std::to_string(line) + ": " + why);
  nrec_ = 0;
}

}  // namespace sibexpand
