// The pedigree table and its companions: all that the run keeps of
// pedin.dat. Their capacities are fixed, and the whole table is reserved
// when the run starts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pedigree/record.h"

namespace sibexpand {

// A member row as the table keeps it: columns 2 (the individual number)
// to the last allele column of a record, each in as few bytes as all of
// its pedigree's numbers fit in, 1, 2 or 4, over as many rows (the
// pedigree read last keeps 4). Column 1
// is the pedigree's number, and the record's line is not kept. In nearly
// every study every number fits in a byte or two: a fifth or a quarter of
// the memory of a whole record is as many fewer pages for a study of many
// pedigrees with a pair to touch, and each first touch of a page cost more
// than the copy into it.
struct memberrow {
  static constexpr int ncols = maxcol - 1;  // columns 2 to maxcol
  static constexpr int room = ncols + 1;    // numbers a member's rows hold, the last unused
  alignas(int32_t) unsigned char bytes[room];
};

// One pedigree. Its member rows are its records in input order; they
// stand in the table's pool of rows, which `rows` points into. The rows'
// bytes are read and written by memcpy alone, as numbers of `width` bytes.
struct pedrec {
  int32_t pedno;
  int32_t naff;
  int8_t nmem;
  int8_t width;  // bytes a number, and rows a member: 1, 2 or 4
  std::array<int32_t, maxaff + 1> affid;  // entries 1 to naff
  memberrow* rows;  // member rows 1 to nmem; null once they are released

  // Member n (1 to nmem) as a record, with 0 for its line.
  person member(int n) const {
    int32_t cols[memberrow::room];
    columns(n, cols);
    person r;
    r[column::pedno] = pedno;
    std::memcpy(&r.cols[1], cols, memberrow::ncols * sizeof(int32_t));
    return r;
  }
  // Columns 2 to maxcol of member n, into to[0] on, and one number more
  // that means nothing: a whole number of vectors to widen.
  void columns(int n, int32_t (&to)[memberrow::room]) const {
    const memberrow* const at = rows + width * (n - 1);
    if (width == 1)
      widen<int8_t>(at, to);
    else if (width == 2)
      widen<int16_t>(at, to);
    else
      std::memcpy(to, at, sizeof to);
  }
  // Member n's numbers where they take a byte each (width 1): columns 2
  // on, each to be read as an int8_t.
  const unsigned char* bytes(int n) const { return rows[n - 1].bytes; }
  // Member n's individual number alone.
  int32_t memberid(int n) const {
    const memberrow* const at = rows + width * (n - 1);
    if (width == 1) return static_cast<int8_t>(at->bytes[0]);
    int16_t id16;
    int32_t id32;
    if (width == 2) return std::memcpy(&id16, at, sizeof id16), id16;
    return std::memcpy(&id32, at, sizeof id32), id32;
  }

 private:
  template <class T>
  static void widen(const memberrow* at, int32_t (&to)[memberrow::room]) {
    T v[memberrow::room];
    std::memcpy(v, at, sizeof v);
    for (int c = 0; c < memberrow::room; ++c) to[c] = v[c];
  }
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
  // rows of entry p-1, which are narrowed first where it has two affected
  // non-founders or more, and released otherwise. Entry 1 starts the pool.
  void placerows(int p);
  // Keeps r as member nmem of entry p, the one opened last (nmem counts
  // it already). The pedigree's rows take 4 bytes a number while it is
  // read, as many as a copy of the record (and 0 for the number after
  // the record's); they are narrowed once the next pedigree begins, where
  // they are kept, so that only a pedigree with a pair pays for it.
  void keep(int p, const person& r);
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
  memberrow* pool_;  // room for maxped * maxmem members of 4 bytes a number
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
