#include "check/finding.h"

namespace sibexpand {

std::string_view kindname(findingkind k) {
  switch (k) {
    case findingkind::layout: return "Layout";
    case findingkind::pedigrees: return "Pedigrees";
    case findingkind::individuals: return "Individuals";
    case findingkind::parents: return "Parents";
    case findingkind::sexes: return "Sexes";
    case findingkind::links: return "Links";
    case findingkind::genotypes: return "Genotypes";
    case findingkind::pairs: return "Pairs";
    case findingkind::answers: return "Answers";
  }
  return "";
}

std::size_t kindcount() {
  std::size_t n = 0;
  while (!kindname(static_cast<findingkind>(n)).empty()) ++n;
  return n;
}

}  // namespace sibexpand
