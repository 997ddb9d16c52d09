// The checks that look at one pedigree at a time: its individual numbers,
// parents, sexes, links (columns 5 to 7), genotypes, affected pairs and
// loops.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "check/finding.h"
#include "pedigree/record.h"

namespace sibexpand {

// Appends to *out the findings of the kinds individuals, parents, sexes,
// links, genotypes, pairs and loops for one pedigree. recs are its records in
// file order, all with the same pedigree number, at most maxmem of them
// (later ones are not looked at); nmark is from 0 to maxmark (clamped to
// that). firstcopy is the number (in column 1 of pedfile.dat) of the
// first copy that the run
// writes for this pedigree's first pair: 16 * (pairs of all earlier
// pedigrees) + 1. The findings come sorted by line, stably: at one line in
// the order of the kinds. Where a number names a person, it is the first
// record of the pedigree with that individual number. A pedigree without
// findings costs no allocation. whole false: records of the pedigree may
// follow these unread, as where the reading ended inside it, so nothing is
// said that they could change (a parent or link naming nobody, a chain
// of children, the pairs, the loops).
//
// room, if given, says how many findings of each kind are still shown:
// the findings past that are not worded nor appended, only counted in
// room->unworded, and room->left is counted down by those appended (to 0
// at the least). The first left[k] of kind k in the order of the findings
// are all appended; of those after them, some may be appended too (the
// checks of each record word theirs before the families' are known).
// spare, if given, holds findings handed on before: those appended are
// taken from its back where it has some, so that their text and persons
// are written into memory that they hold already. What is appended is the
// same with and without it.
//
// inherited, if given, gets bit i for record i where each genotype of the
// record is untyped (0/0) or two alleles that its parents, both before it
// in recs and typed at every marker, hold at that marker: the record then
// carries no allele number that the records before it do not. It may miss
// such records (the plain form below sets none).
struct findingroom {
  std::array<int64_t, nkinds> left{}, unworded{};
  std::vector<finding>* spare = nullptr;
};
void checkpedigree(std::span<const person> recs, int nmark, int64_t firstcopy,
                   std::vector<finding>* out, bool whole = true, findingroom* room = nullptr,
                   uint32_t* inherited = nullptr);

// checkpedigree with every genotype tested marker by marker, the plain
// form of the test of a record's markers at once (genobytes.h) that
// checkpedigree runs first: for the tests that the two agree.
void checkpedigreeplain(std::span<const person> recs, int nmark, int64_t firstcopy, std::vector<finding>* out,
                        bool whole = true, findingroom* room = nullptr);

// The first record, in file order, that is among its own ancestors (its
// parents being the first records with the individual numbers of columns
// 3 and 4, theirs, and so on), among the first maxmem of recs: its
// index, with what is wrong in *what ("the father column names the person
// itself", "the person is among their own ancestors, on a cycle of
// parentage with person 4"). -1 where there is none.
int parentcycle(std::span<const person> recs, std::string* what);

}  // namespace sibexpand
