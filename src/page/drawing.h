// What the drawing of one pedigree shows, worked out before its markup is
// written: its persons (its records in file order, then the persons they
// name as parents who have no record), the texts under their symbols, the
// lines of the findings that name each, where each stands, and the
// affected non-founders whose pairs stand beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "page/layout.h"
#include "page/study.h"

namespace sibexpand {

struct drawing {
  int records = 0;                  // nodes 0 .. records - 1 are the records
  std::vector<int32_t> ids, sexes;  // per node; sex 0 for one named as a father and as a mother
  std::vector<layoutnode> nodes;
  // Per node: the lines of the findings that name it, blank apart, each
  // once; empty where none does.
  std::vector<std::string> marks;
  // Per node: the lines of text under its symbol, "\n" apart: its number,
  // then, for a record, its genotypes two markers a line, each after its
  // number ("1: 3/5  2: 1/1", an untyped marker "3: -").
  std::vector<std::string> labels;
  int labellines = 1;               // the most lines of text under a symbol
  pedlayout layout;
  std::vector<int32_t> affected;    // the affected non-founders, in file order

  // The node of the person numbered id, or -1.
  int nodeof(int32_t id) const;
};

// Works out the drawing of pedigree p of `study` (from 0), whose findings
// are the indices `found` into study.findings, into *out, whose storage
// it reuses.
void drawpedigree(const studyfacts& study, std::size_t p, std::span<const std::size_t> found, drawing* out);

}  // namespace sibexpand
