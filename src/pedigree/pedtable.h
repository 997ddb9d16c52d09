// The pedigree table and its companions: all that the run keeps of
// pedin.dat. Their capacities are fixed, and the whole table is reserved
// when the run starts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pedigree/record.h"

namespace sibexpand {

// One pedigree. Its member rows are its records in input order; they
// stand in the table's pool of rows, which `rows` points into.
struct pedrec {
  int32_t pedno;
  int32_t naff;
  int8_t nmem;
  std::array<int32_t, maxaff + 1> affid;  // entries 1 to naff
  person* rows;  // member rows 1 to nmem; null once they are released

  // Member row n (1 to nmem).
  person& member(int n) { return rows[n - 1]; }
  const person& member(int n) const { return rows[n - 1]; }
};
static_assert(maxmem <= INT8_MAX, "nmem counts the records of a pedigree in 8 bits");

// Table `data`, entries 1 to 10000, and a pool of member rows for all of
// them. Only a pedigree with two affected non-founders or more is ever
// expanded, so only such a pedigree keeps its rows once another one has
// begun: the rows of one with fewer are released, and the next pedigree's
// rows take their place. The pool thus holds the rows of the pedigrees
// that have a pair and of the one begun last.
//
// Entries and pool live in one private anonymous mapping, which comes
// zeroed and takes memory only where it is touched: a run holds the
// entries that it fills and the rows that it keeps, not the capacity.
class pedtable {
 public:
  pedtable();
  ~pedtable();
  pedtable(const pedtable&) = delete;
  pedtable& operator=(const pedtable&) = delete;

  pedrec& operator[](int p) { return entries_[p - 1]; }
  const pedrec& operator[](int p) const { return entries_[p - 1]; }

  // Gives entry p, the one opened last, its place in the pool: after the
  // rows of entry p-1, whose rows are released first when it has fewer
  // than two affected non-founders. Entry 1 starts the pool.
  void placerows(int p);
  // Releases the rows of entries 1 to n, all of the pool, and gives its
  // memory back to the system: for when no phase is left to read them.
  // The entries keep everything else.
  void releaserows(int n);

  // False for a reading that expands nothing (a check, or the links
  // filled in): then the reader writes no rows, and no pedigree keeps its
  // rows once another has begun.
  bool keeppairs = true;

 private:
  void* map_;
  std::size_t mapsize_;
  pedrec* entries_;
  person* pool_;  // maxped * maxmem rows
};

using markalltable = std::array<int8_t, 8>;  // entries 1 to 7
static_assert(maxmark < 8, "markall holds an entry for each marker");

// What the pedigree file reader fills and every later phase only reads.
struct pedinput {
  pedtable data;
  int32_t ped = 0;                          // entries of data in use
  int32_t oldped = 0;                       // column 1 of the record read last
  person tmp;                               // the record being read: columns 1 to 2*nmark+10
  std::array<long, maxcol + 1> tmpline{};   // the line each column of tmp was read in, by number
  int8_t nmark = 0;                         // markers per person
  markalltable markall{};                   // largest allele number of markers 1 to nmark
  // The records are in the pre-link layout: columns 1 to 4, the sex, the
  // affection status and the alleles, 2*nmark+6 integers. The reader puts
  // them in tmp as columns 1 to 4, 8, 10 and 11 on, with 0 in 5 to 7 and 9.
  bool prelink = false;
};

}  // namespace sibexpand
