/*
 * Turns a finding's kind into the fixed word a report prints for it, keeping no state.
 */
#include "check/finding.h"

namespace sibexpand {

std::string_view kindname(findingkind k) {
  // Without a default label, compilers that check enum switches can warn when a new kind has no
  // case here.
  switch (k) {
    case findingkind::layout: return "Layout";
    case findingkind::pedigrees: return "Pedigrees";
    case findingkind::individuals: return "Individuals";
    case findingkind::parents: return "Parents";
    case findingkind::sexes: return "Sexes";
    case findingkind::links: return "Links";
    case findingkind::genotypes: return "Genotypes";
    case findingkind::alleles: return "Alleles";
    case findingkind::pairs: return "Pairs";
    case findingkind::answers: return "Answers";
    case findingkind::loops: return "Loops";
  }
  // Reached only by a value that is no enumerator, such as 11 cast to findingkind.
  return "";
}

}  // namespace sibexpand
