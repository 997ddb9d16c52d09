// Whether the genotypes written at one dummy locus of an expanded pedigree
// can be inherited: some choice of one allele from each parent for every
// non-founder gives them all. Alleles are 1 to 4, genotypes unordered.
#pragma once

#include <span>

#include "pedigree/record.h"

namespace sibexpand {

struct inheritperson {
  bool founder = true;  // a founder inherits nothing: only its written genotype binds it
  int father = -1;      // index of the father in the same span; -1: unconstrained
  int mother = -1;      // likewise the mother
  int a1 = 0, a2 = 0;   // the written genotype: both 1 to 4, or anything else for unknown
};

// True when every non-founder can take one allele from its father and one
// from its mother (an unconstrained parent gives any of 1 to 4) such that
// every person with a known genotype has it; unknown genotypes are free.
// Exact also where parents loop back (a person its own ancestor, or
// several paths between two persons). Persons past maxmem are not
// looked at, and a parent index outside the span counts as unconstrained.
// Works on the stack: it allocates nothing.
bool inheritable(std::span<const inheritperson> people);

}  // namespace sibexpand
