// A finding of the pedigree checks: one fault of the input, located at a
// line of pedin.dat (or of the answers), that a run reports as a warning
// and `--check` lists. Findings never change what a run writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sibexpand {

// The kinds of finding, in the order in which a report counts them.
enum class findingkind { layout, pedigrees, individuals, parents, sexes, links, genotypes, alleles, pairs, answers, loops };
constexpr int nkinds = 11;

struct finding {
  long line;            // the line of pedin.dat where it stands
  findingkind kind;
  std::string text;     // what follows "sibexpand: pedin.dat:LINE: warning: "
  // What the finding names, for listings that split it into fields
  // and for the report's drawings; empty where it names none.
  std::optional<int32_t> pedigree;  // its pedigree's number (column 1)
  std::optional<int32_t> person;    // the person it stands at (column 2)
  int marker = 0;                   // the marker it is about, 1 to nmark; 0 for none
  std::vector<int32_t> persons;     // every person it names, `person` first
};

// The name of a kind as a report says it: "Layout", "Pedigrees",
// "Individuals", "Parents", "Sexes", "Links", "Genotypes", "Alleles",
// "Pairs", "Answers", "Loops". The view is of a constant; an out-of-range kind gives "".
std::string_view kindname(findingkind k);

}  // namespace sibexpand
