// Test helpers for the pedigree checks: records written as text, one
// record a line.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "check/pedcheck.h"

namespace sibexpand {

// One record per line of text, its integers as columns 1, 2, ...; the n-th
// line (from 1) is line firstline + n - 1 of pedin.dat. Blank lines are
// skipped but counted.
inline std::vector<person> parserecs(std::string_view text, long firstline = 1) {
  std::vector<person> recs;
  std::istringstream in{std::string(text)};
  std::string l;
  for (long line = firstline; std::getline(in, l); ++line) {
    std::istringstream fields(l);
    person r;
    r.line = line;
    int c = 0;
    for (long v; c < maxcol && fields >> v;) r[++c] = static_cast<int32_t>(v);
    if (c > 0) recs.push_back(r);
  }
  return recs;
}

// The text with its n-th line (from 1) replaced, for each (n, line) given.
inline std::string editlines(std::string_view text, std::vector<std::pair<int, std::string>> edits) {
  std::istringstream in{std::string(text)};
  std::string out, l;
  for (int n = 1; std::getline(in, l); ++n) {
    for (const auto& [at, with] : edits)
      if (at == n) l = with;
    out += l + "\n";
  }
  return out;
}

// pedin.dat of pedigree `ped`: two founders and their two affected
// children, typed at one marker, with links, proband and genotypes all as
// they should be.
inline std::string family(int ped) {
  const std::string p = std::to_string(ped);
  return p + " 1 0 0 3 0 0 1 0 1  1 2\n" +  //
         p + " 2 0 0 3 0 0 2 0 1  3 4\n" +  //
         p + " 3 1 2 0 4 4 1 1 2  1 3\n" +  //
         p + " 4 1 2 0 0 0 2 0 2  2 4\n";
}

}  // namespace sibexpand
