#include "pedigree/readpedigrees.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace sibexpand {

void readpedigrees(instream& input, outstream& output, instream& pedfile, pedinput& peds,
                   pedwatch* watch) {
  writetext(output, "Enter number of markers to be read in : ");
  int32_t typed = readint(input);
  if (typed < 0 || typed > maxmark)
    input.fail(input.tokenline, "expected a number of markers from 0 to " +
                                    std::to_string(maxmark) + ", found " + std::to_string(typed));
  peds.nmark = static_cast<int8_t>(typed);
  if (watch) watch->markers(input);
  skipline(input);
  readrecords(pedfile, &output, peds, watch);
}

namespace {

// The record read into entries 1 to 2*nmark+6 of tmp in the pre-link
// layout, moved to the columns it has in a record: the sex to 8, the
// affection status to 10, the alleles to 11 on; columns 5 to 7 and 9 are
// 0, at the line of the column before them.
[[gnu::noinline]] void widen(pedinput& peds) {
  auto& tmp = peds.tmp;
  auto& at = peds.tmpline;
  for (int c = 2 * peds.nmark + 10; c >= 10; --c) {
    tmp[c] = tmp[c - 4];
    at[c] = at[c - 4];
  }
  tmp[8] = tmp[5];
  at[8] = at[5];
  tmp[9] = 0;
  at[9] = at[8];
  for (int c = 5; c <= 7; ++c) {
    tmp[c] = 0;
    at[c] = at[4];
  }
}

// The message for a record of ncol integers, 2*nmark of them alleles,
// that the end of the file cuts short after `found` of them.
[[gnu::cold, gnu::noinline]] std::string shortrecord(int ncol, int nmark, int found) {
  std::string want = std::to_string(ncol) + " integers in this record";
  const std::string head = " (" + std::to_string(ncol - 2 * nmark) + ", and 2 for ";
  if (nmark == 1) want += head + "1 marker)";
  if (nmark > 1) want += head + "each of " + std::to_string(nmark) + " markers)";
  return "expected " + want + ", found " + std::to_string(found) + " before the end of the file";
}

}  // namespace

void readrecords(instream& pedfile, outstream* output, pedinput& peds, pedwatch* watch) {
  const int nmark = peds.nmark;
  // 2*nmark+10 integers, or 2*nmark+6 in the pre-link layout: written as
  // a sum, for with a choice between the two constants g++ made the loop
  // below a fifth slower.
  const int ncol = 2 * nmark + 10 - 4 * peds.prelink;
  for (int m = 1; m <= nmark; ++m) peds.markall[m] = 0;
  peds.oldped = 0;
  peds.ped = 0;

  auto& tmp = peds.tmp;
  auto& at = peds.tmpline;
  do {
    // The record's numbers as far as the buffer holds them whole, in one
    // go; one that it does not, by readint.
    for (int c = 1;;) {
      c += static_cast<int>(pedfile.quickints(&tmp[c], &at[c], ncol + 1 - c));
      if (c > ncol) break;
      // The file ending where a number is due is told apart from a bad
      // number: it means a short record, or blanks after the last one.
      const long from = pedfile.line;
      skipblanks(pedfile);
      if (atend(pedfile)) {
        if (c > 1) pedfile.fail(at[1], shortrecord(ncol, nmark, c - 1));
        if (peds.ped == 0) pedfile.fail(from, "expected a record, found the end of the file");
        if (watch) watch->end(peds);  // no record follows
        pedfile.fail(from, "expected a record, found blanks or empty lines at the end of the file");
      }
      tmp[c] = readint(pedfile);
      at[c] = pedfile.tokenline;
      ++c;
    }
    if (ncol != 2 * nmark + 10) widen(peds);

    const bool begins = tmp[1] != peds.oldped || peds.ped == 0;
    if (begins) {
      if (peds.ped == maxped) {
        if (watch) watch->end(peds);  // no record of it follows
        pedfile.fail(at[1], "pedigree " + std::to_string(tmp[1]) + " is one too many: at most " +
                                std::to_string(maxped) + " pedigrees are held");
      }
      peds.oldped = tmp[1];
      ++peds.ped;
      if (output) {
        writetext(*output, "Reading in pedigree number ");
        writeint(*output, tmp[1], 8);
        endline(*output);
      }
      pedrec& fresh = peds.data[peds.ped];
      fresh.pedno = tmp[1];
      fresh.nmem = 0;
      fresh.naff = 0;
      peds.data.placerows(peds.ped);
    }

    pedrec& rec = peds.data[peds.ped];
    if (rec.nmem == maxmem)
      pedfile.fail(at[1], "pedigree " + std::to_string(rec.pedno) + " has more than " +
                              std::to_string(maxmem) + " records");
    ++rec.nmem;

    if (tmp[10] == 2 && tmp[3] != 0) {
      if (rec.naff == maxaff)
        pedfile.fail(at[1], "pedigree " + std::to_string(rec.pedno) + " has more than " +
                                std::to_string(maxaff) + " affected non-founders");
      ++rec.naff;
      rec.affid[rec.naff] = tmp[2];
    }

    // Columns 2 to rowcol, in one copy of a size known here; those after
    // column ncol are not read. A reading that expands nothing needs none.
    if (peds.data.keeppairs) std::memcpy(&rec.member(rec.nmem, 2), &tmp[2], sizeof(pedrec::row));

    for (int m = 1; m <= nmark; ++m) {
      const int32_t high = std::max(tmp[2 * m + 9], tmp[2 * m + 10]);
      if (high > maxallele) {
        const int c = tmp[2 * m + 9] > maxallele ? 2 * m + 9 : 2 * m + 10;
        pedfile.fail(at[c], "allele number " + std::to_string(tmp[c]) + " of marker " +
                                std::to_string(m) + " is above " + std::to_string(maxallele));
      }
      if (high > peds.markall[m]) peds.markall[m] = static_cast<int8_t>(high);
    }

    if (watch) watch->record(peds, begins, pedfile);
    if (!atend(pedfile)) skipline(pedfile);
  } while (!atend(pedfile));
  if (watch) watch->end(peds);
}

}  // namespace sibexpand
