// One record of pedin.dat, one person, with its columns by name; and the
// capacities of everything that holds records. The reader reads into a
// record, the pedigree table keeps records, and the checks and the link
// filler read them: nothing outside this header knows a column by its
// number.
#pragma once

#include <array>
#include <cstdint>

namespace sibexpand {

constexpr int maxped = 10000;   // pedigrees
constexpr int maxmem = 20;      // records per pedigree
constexpr int maxaff = 10;      // affected non-founders per pedigree
constexpr int maxmark = 5;      // markers of a complete run (intervals: maxmark + 1)
constexpr int maxallele = 127;  // largest allele number that markall holds

// The columns of a record, by number.
namespace column {
constexpr int pedno = 1;           // pedigree number
constexpr int id = 2;              // individual number
constexpr int father = 3;          // the father's individual number, 0 for a founder
constexpr int mother = 4;          // the mother's individual number
constexpr int firstoffspring = 5;  // the person's first child, 0 for none
constexpr int nextpaternal = 6;    // the next child of the person's father
constexpr int nextmaternal = 7;    // the next child of the person's mother
constexpr int sex = 8;             // 1 male, 2 female
constexpr int proband = 9;         // 1 for the proband of the pedigree
constexpr int affection = 10;      // 2 affected, 1 unaffected, 0 unknown

// Allele k (1 or 2) of marker m (from 1).
constexpr int allele(int m, int k) { return affection + 2 * (m - 1) + k; }
// The columns of a record with nmark markers: 10, and 2 for each marker.
constexpr int count(int nmark) { return allele(nmark, 2); }
}  // namespace column

// The columns that a record of a complete run can have.
constexpr int maxcol = column::count(maxmark);

// The pre-link layout of a record (`--fill-links --pre`): the pedigree,
// the individual, the father and the mother, then the sex, the affection
// status and the alleles; the links (columns 5 to 7) and the proband are
// not there.
namespace prelink {
constexpr int sex = 5;
constexpr int affection = 6;
constexpr int allele(int m, int k) { return affection + 2 * (m - 1) + k; }
constexpr int count(int nmark) { return allele(nmark, 2); }
constexpr int missing = column::count(0) - count(0);  // columns a record has and the layout lacks
}  // namespace prelink

// The record of one person. Columns after the record's last
// (column::count(nmark)) are kept but not read.
struct person {
  std::array<int32_t, maxcol> cols{};  // column c in cols[c - 1]
  long line = 0;                       // the line of its first integer in pedin.dat

  // Column c, from 1 to maxcol.
  int32_t& operator[](int c) { return cols[c - 1]; }
  int32_t operator[](int c) const { return cols[c - 1]; }
  // Columns c, c+1, ... in order, for a loop over several of them.
  const int32_t* from(int c) const { return &cols[c - 1]; }

  int32_t pedno() const { return (*this)[column::pedno]; }
  int32_t id() const { return (*this)[column::id]; }
  int32_t father() const { return (*this)[column::father]; }
  int32_t mother() const { return (*this)[column::mother]; }
  int32_t sex() const { return (*this)[column::sex]; }
  int32_t affection() const { return (*this)[column::affection]; }
  int32_t allele(int m, int k) const { return (*this)[column::allele(m, k)]; }

  // A founder has 0 in its father column, whatever its mother column holds.
  bool founder() const { return father() == 0; }
  // A member of the pairs that the run expands.
  bool affectednonfounder() const { return affection() == 2 && !founder(); }
};

}  // namespace sibexpand
