// Mendel consistency of a pedigree at one marker, whatever is typed of the
// parents: each nuclear family on its own, then the pedigree as a whole by
// genotype elimination.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pedigree/record.h"

namespace sibexpand {

// A person as the elimination sees it: the records of its parents (-1 for
// a parent column that is 0 or names nobody) and its two alleles at the
// marker. An allele above 0 is typed; a genotype with one allele above 0
// and the other 0 holds that allele and any other; anything else is
// untyped.
struct mendelperson {
  int father = -1, mother = -1;
  int32_t a1 = 0, a2 = 0;
};

// A nuclear family: a father and a mother, two different records, and the
// records that name both of them as their parents (bit i for record i).
// families() gives those of a pedigree in the order of their first child
// in the file; a child whose parent columns name the same record, or
// nobody, is in none.
struct nuclearfamily {
  int father, mother;
  uint32_t kids;
};
std::vector<nuclearfamily> families(std::span<const mendelperson> people);

// Whether some genotype of the father and some of the mother, each
// agreeing with what is typed of that parent, give every child of the
// family a genotype that agrees with what is typed of it. Alleles are at
// most maxallele. A family whose children show more than four alleles is
// answered without a search, for two parents hold four at most; the rest
// as familyconsistentplain() answers them.
bool familyconsistent(std::span<const mendelperson> people, const nuclearfamily& f);
// The same by the search alone: the plain form of familyconsistent(), for
// the tests that the two agree.
bool familyconsistentplain(std::span<const mendelperson> people, const nuclearfamily& f);

// Genotype elimination over every family of the pedigree, from the
// genotypes that agree with what is typed of each person: a genotype is
// removed where no genotypes of the rest of one of its families go with
// it. Returns the index (into fams) of the family at which some person's
// genotypes run out, or -1 where none do; for a pedigree without loops,
// -1 says that genotypes for everyone, agreeing with what is typed, give
// every child one allele of each parent. The alleles that the persons do
// not carry count as one, so that the work grows with the alleles shown
// (at most 40 for 20 persons), not with the allele numbers. Persons past
// maxmem are not looked at.
int eliminate(std::span<const mendelperson> people, std::span<const nuclearfamily> fams);

// A Genotypes finding about a nuclear family or the pedigree as a whole,
// found but not yet worded: its marker, its family and the record it
// stands at, the family's first typed child (its first child where none
// is typed).
struct mendelfault {
  int marker;
  nuclearfamily family;
  int first;
  bool whole;  // each family fits on its own, the pedigree does not
};
// At most one a family and marker, and a family has a child of its own.
constexpr int maxmendelfaults = maxmark * maxmem;

// The Genotypes findings of one pedigree about its nuclear families and
// the pedigree as a whole, for markers 1 to nmark, into out (room for
// maxmendelfaults), marker by marker; returns how many. A family that no
// genotypes of its parents can give its children's (unless a child of it
// is already one that its typed parents cannot have given, which the
// checks of each child report), at its first typed child; where every
// family is consistent but the pedigree is not, the family where
// elimination runs out, at its first typed child. fa and mo give the
// record of each record's father and mother, -1 for none. Costs next to
// nothing where every parent is typed, which the checks of each child
// then decide alone. A marker with an allele above 127 (maxallele), which
// the reader refuses, is passed over. Allocates nothing.
int mendelfaults(std::span<const person> recs, const int8_t* fa, const int8_t* mo, int nmark, mendelfault* out);

// The text of fault f of the pedigree recs, and every person it names (the
// child it stands at, the father, the mother, then the family's other
// children), written over *text and *persons.
void mendeltext(std::span<const person> recs, const mendelfault& f, std::string* text,
                std::vector<int32_t>* persons);

}  // namespace sibexpand
