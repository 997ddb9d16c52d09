// A finding of the pedigree checks: one fault of the input, located at a
// line of pedin.dat (or of the answers), that a run reports as a warning
// and `--check` lists. Findings never change what a run writes.
#pragma once

#include <string>
#include <string_view>

namespace sibexpand {

// The kinds of finding, in the order in which a report counts them.
enum class findingkind { layout, pedigrees, individuals, parents, sexes, links, genotypes, alleles, pairs, answers };
constexpr int nkinds = 10;

struct finding {
  long line;            // the line of pedin.dat where it stands
  findingkind kind;
  std::string text;     // what follows "sibexpand: pedin.dat:LINE: warning: "
};

// The name of a kind as a report says it: "Layout", "Pedigrees",
// "Individuals", "Parents", "Sexes", "Links", "Genotypes", "Alleles",
// "Pairs", "Answers". The view is of a constant; an out-of-range kind gives "".
std::string_view kindname(findingkind k);

}  // namespace sibexpand
