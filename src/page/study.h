// What a report page shows of a study, read from pedin.dat as
// `sibexpand --check` reads it: every record, the text after each, the
// findings, and what a run would hold and write.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "check/alleles.h"
#include "check/checker.h"
#include "check/finding.h"
#include "check/pedcheck.h"
#include "pedigree/pedtable.h"
#include "pedigree/record.h"
#include "run/stream/files.h"

namespace sibexpand {

// A record's columns by name, for the page.
inline int32_t pednoof(const person& r) { return r.pedno(); }
inline int32_t idof(const person& r) { return r.id(); }
inline int32_t fatherof(const person& r) { return r.father(); }
inline int32_t motherof(const person& r) { return r.mother(); }
inline int32_t sexof(const person& r) { return r.sex(); }
inline int32_t affectionof(const person& r) { return r.affection(); }
// Allele k (1 or 2) of marker m (from 1).
inline int32_t alleleof(const person& r, int m, int k) { return r.allele(m, k); }
// A member of the pairs that a run expands.
inline bool affectednonfounder(const person& r) { return r.affectednonfounder(); }

// Records held in blocks of 4096 that never move: a study of 200000
// records takes 49 allocations and no copy.
class recordstore {
 public:
  person& operator[](std::size_t i) { return blocks_[i >> shift][i & mask]; }
  const person& operator[](std::size_t i) const { return blocks_[i >> shift][i & mask]; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  person& emplace_back() {
    if ((size_ & mask) == 0) blocks_.push_back(std::make_unique<person[]>(mask + 1));
    return (*this)[size_++];
  }

 private:
  static constexpr std::size_t shift = 12, mask = (std::size_t{1} << shift) - 1;
  std::vector<std::unique_ptr<person[]>> blocks_;
  std::size_t size_ = 0;
};

struct studyfacts {
  int nmark = 0;
  bool given = false;              // the markers came from --markers
  recordstore recs;                // every record read whole, in file order
  std::vector<std::size_t> first;  // the first record of each pedigree, as a run reads them
  // The text on a record's line after its last column, without the blanks
  // around it, for the records that have one: (record, text).
  std::vector<std::pair<std::size_t, std::string>> trailers;
  std::vector<finding> findings;   // about pedin.dat, in the order --check lists them
  studycounts counts;
  markalltable markall{};
  std::string failure;             // the message where a fault of the data ended the reading

  // Records first[p] .. end(p)-1 make pedigree p (from 0).
  std::size_t end(std::size_t p) const { return p + 1 < first.size() ? first[p + 1] : recs.size(); }
};

// Reads pedin.dat of fs into *study, with `markers` markers a record, or
// as many as its first line tells if markers is -1. Returns --check's
// status: 0 for no finding, 1 for findings or a fault of the data that
// ends the reading (study->failure then says it; what was read before is
// in *study), 2 where pedin.dat cannot be opened or read or the markers
// cannot be worked out, with *message the line for standard error.
// maxalleles: as for checkstudylimited.
int readstudy(filesystem& fs, int markers, studyfacts* study, std::string* message,
              int maxalleles = defaultmaxalleles);

}  // namespace sibexpand
