// The pedigree file reader: asks for the number of markers, then reads
// pedin.dat in one pass into the pedigree table.
#pragma once

#include <cstdint>

#include "pedigree/pedtable.h"
#include "run/stream/textstream.h"

namespace sibexpand {

// Told what the reader reads, as it reads it: for checks that watch the
// answers and pedin.dat go by. Nothing it does changes what the reader
// does or writes.
class pedwatch {
 public:
  virtual ~pedwatch() = default;
  // The number of markers has been read from `input`, which stands right
  // after it; the rest of that line is discarded next. The watch may read
  // on in the line, but not its line end.
  virtual void markers(instream& input) = 0;
  // The record in peds.tmp (columns 1 to 2*nmark+10, their lines in
  // peds.tmpline) has been read whole and stored; `begins` says that it
  // began a new pedigree, and so that the one before it is complete.
  // `pedfile` stands right after the record's last integer, and the rest
  // of its line is discarded next: the watch may read on in the line, but
  // not its line end.
  virtual void record(const pedinput& peds, bool begins, instream& pedfile) = 0;
  // No record follows for the pedigree begun last, which is complete:
  // pedin.dat has been read to its end, or the reader refuses what
  // follows it (blanks at the end of the file, a pedigree beyond the
  // limit). Not told where the reading ends inside a pedigree.
  virtual void end(const pedinput& peds) = 0;
};

// Writes the number-of-markers prompt to `output`, reads nmark from
// `input` and discards the rest of that line, then reads `pedfile` to its
// end with readrecords. Fills every part of `peds`: nmark, markall, ped,
// oldped, tmp and data. A watch, if given, is told of each answer and
// record.
//
// Refuses, by ending the run with a message located in the answers, a
// number of markers outside 0 to 5.
void readpedigrees(instream& input, outstream& output, instream& pedfile, pedinput& peds,
                   pedwatch* watch = nullptr);

// Reads `pedfile` to its end with peds.nmark markers a record (0 to
// maxmark, so that a record fits a member row), in the layout that
// peds.prelink says: consecutive
// records with the same column 1 form one pedigree, and each pedigree
// begun prints "Reading in pedigree number " and its number on `output`,
// if given. Fills markall, ped, oldped, tmp and data.
//
// Refuses, by ending the run with a message located in the input, a
// 10001st pedigree (before its progress line), a 21st record in a
// pedigree, an 11th affected non-founder in a pedigree, and an allele
// number above 127. The first record always begins a pedigree, whatever
// its column 1 holds. The file ending inside a record is reported at the
// record's first line with the count of integers it holds and the count
// due; blanks or empty lines after the last record, at the line where
// they begin.
void readrecords(instream& pedfile, outstream* output, pedinput& peds, pedwatch* watch);

}  // namespace sibexpand
