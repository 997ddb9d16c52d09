// What the report page says of a study as a whole, worked out from what
// readstudy gathered before any markup is written: the findings by kind,
// by marker and by pedigree, what each pedigree holds, the runs of a
// linkage program, and the order of the table of pedigrees. The page's
// writer only formats these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "page/study.h"
#include "pedigree/record.h"

namespace sibexpand {

struct pedigreefacts {
  int32_t pedno = 0;
  // 1 for the first pedigree of its number in the file, 2 for the next
  // one of that number, and so on: the page's anchor is "ped" pedno, with
  // "-" occurrence after it from the second on.
  int occurrence = 1;
  long line = 0;           // where its first record begins
  int persons = 0;         // its records
  int64_t affected = 0;    // its affected non-founders
  int64_t firstcopy = 0;   // the number in pedfile.dat of its first pair's first copy
  int findings = 0;        // of pedin.dat, at its lines
  // Its findings: pagefacts::found[foundfrom .. foundto), in file order.
  std::size_t foundfrom = 0, foundto = 0;
  // The texts after its records: studyfacts::trailers[textfrom .. textto).
  std::size_t textfrom = 0, textto = 0;

  int64_t pairs() const { return affected * (affected - 1) / 2; }
};

struct markerfacts {
  int largest = 0;        // the largest allele number, as a run finds it
  int used = 0;           // the allele numbers from 1 to maxallele seen
  int64_t typed = 0;      // persons with both alleles not 0
  int64_t genotypes = 0;  // Genotypes findings about it
};

struct pagefacts {
  std::vector<pedigreefacts> pedigrees;  // in file order, as a run reads them
  // Every finding's index into studyfacts::findings, those before the
  // first record (about the file as a whole) first, then each pedigree's
  // in file order.
  std::vector<std::size_t> found;
  std::size_t studywide = 0;             // the first `studywide` of found
  std::vector<int64_t> bykind;           // findings per kind, nkinds entries
  // Findings per pedigree and kind: row p (nkinds entries) for pedigree p.
  std::vector<int> pedkinds;
  std::vector<markerfacts> markers;      // marker m at markers[m - 1]
  int64_t runs = 0;                      // of a linkage program of the default limits (defaultrunlimits)
  std::vector<std::size_t> table;        // the pedigrees, most findings first, else in file order

  std::span<const std::size_t> foundin(std::size_t p) const {
    return std::span<const std::size_t>(found).subspan(pedigrees[p].foundfrom,
                                                       pedigrees[p].foundto - pedigrees[p].foundfrom);
  }
  std::span<const int> kindsof(std::size_t p) const {
    return std::span<const int>(pedkinds).subspan(p * nkinds, nkinds);
  }
};

// Works out the facts of `study`. The finding at line L goes with the
// pedigree whose first record begins at or before L, the last such; one
// before every record goes with the file as a whole.
pagefacts gatherpage(const studyfacts& study);

}  // namespace sibexpand
