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

// The record read into tmp in the pre-link layout, moved to the columns
// it has in a record: the sex, the affection status and the alleles to
// their columns; the links and the proband, which the layout lacks, 0 at
// the line of the column before them. Each column goes to one after it,
// so the last goes first.
[[gnu::noinline]] void widen(pedinput& peds) {
  person& r = peds.tmp;
  auto& at = peds.tmpline;
  const auto move = [&](int to, int from) {
    r[to] = r[from];
    at[to] = at[from];
  };
  for (int m = peds.nmark; m >= 1; --m) {
    move(column::allele(m, 2), prelink::allele(m, 2));
    move(column::allele(m, 1), prelink::allele(m, 1));
  }
  move(column::affection, prelink::affection);
  move(column::sex, prelink::sex);
  for (const int c : {column::firstoffspring, column::nextpaternal, column::nextmaternal, column::proband}) {
    r[c] = 0;
    at[c] = at[c - 1];
  }
}

// readrecords for one layout: the pre-link layout's in a copy of its own,
// so that the common one is compiled as it is without it (a choice of the
// record's length in one loop made g++ lay that loop out a tenth to a
// fifth slower).
template <bool prelink>
void readlayout(instream& pedfile, outstream* output, pedinput& peds, pedwatch* watch) {
  const int nmark = peds.nmark;
  const int ncol = prelink ? prelink::count(nmark) : column::count(nmark);
  for (int m = 1; m <= nmark; ++m) peds.markall[m] = 0;
  peds.oldped = 0;
  peds.ped = 0;

  auto& tmp = peds.tmp;
  auto& at = peds.tmpline;
  do {
    // The record's numbers as far as the buffer holds them whole, in one
    // go; one that it does not, by readint.
    for (int c = column::pedno;;) {
      c += static_cast<int>(pedfile.quickints(&tmp[c], &at[c], ncol + 1 - c));
      if (c > ncol) break;
      // The file ending where a number is due is told apart from a bad
      // number: it means a short record, or blanks after the last one.
      const long from = pedfile.line;
      skipblanks(pedfile);
      if (atend(pedfile)) {
        if (c > column::pedno) {
          std::string want = std::to_string(ncol) + " integers in this record";
          const std::string head = " (" + std::to_string(ncol - 2 * nmark) + ", and 2 for ";
          if (nmark == 1) want += head + "1 marker)";
          if (nmark > 1) want += head + "each of " + std::to_string(nmark) + " markers)";
          pedfile.fail(at[column::pedno], "expected " + want + ", found " + std::to_string(c - 1) +
                                  " before the end of the file");
        }
        if (peds.ped == 0) pedfile.fail(from, "expected a record, found the end of the file");
        if (watch) watch->end(peds);  // no record follows
        pedfile.fail(from, "expected a record, found blanks or empty lines at the end of the file");
      }
      tmp[c] = readint(pedfile);
      at[c] = pedfile.tokenline;
      ++c;
    }
    if constexpr (prelink) widen(peds);

    tmp.line = at[column::pedno];
    const bool begins = tmp.pedno() != peds.oldped || peds.ped == 0;
    if (begins) {
      if (peds.ped == maxped) {
        if (watch) watch->end(peds);  // no record of it follows
        pedfile.fail(tmp.line, "pedigree " + std::to_string(tmp.pedno()) + " is one too many: at most " +
                                   std::to_string(maxped) + " pedigrees are held");
      }
      peds.oldped = tmp.pedno();
      ++peds.ped;
      if (output) {
        writetext(*output, "Reading in pedigree number ");
        writeint(*output, tmp.pedno(), 8);
        endline(*output);
      }
      pedrec& fresh = peds.data[peds.ped];
      fresh.pedno = tmp.pedno();
      fresh.nmem = 0;
      fresh.naff = 0;
      peds.data.placerows(peds.ped);
    }

    pedrec& rec = peds.data[peds.ped];
    if (rec.nmem == maxmem)
      pedfile.fail(tmp.line, "pedigree " + std::to_string(rec.pedno) + " has more than " +
                                 std::to_string(maxmem) + " records");
    ++rec.nmem;

    if (tmp.affectednonfounder()) {
      if (rec.naff == maxaff)
        pedfile.fail(tmp.line, "pedigree " + std::to_string(rec.pedno) + " has more than " +
                                   std::to_string(maxaff) + " affected non-founders");
      ++rec.naff;
      rec.affid[rec.naff] = tmp.id();
    }

    // The record, kept as a member row of the table; the columns after
    // column ncol are not read. A reading that expands nothing needs none.
    if (peds.data.keeppairs) [[likely]]
      peds.data.keep(peds.ped, tmp);

    for (int m = 1; m <= nmark; ++m) {
      const int32_t high = std::max(tmp.allele(m, 1), tmp.allele(m, 2));
      if (high > maxallele) {
        const int c = column::allele(m, tmp.allele(m, 1) > maxallele ? 1 : 2);
        pedfile.fail(at[c], "allele number " + std::to_string(tmp[c]) + " of marker " +
                                std::to_string(m) + " is above " + std::to_string(maxallele));
      }
      if (high > peds.markall[m]) peds.markall[m] = static_cast<int8_t>(high);
    }

    if (watch) watch->record(peds, begins, pedfile);
  } while (skiptonextline(pedfile));
  if (watch) watch->end(peds);
}

}  // namespace

void readrecords(instream& pedfile, outstream* output, pedinput& peds, pedwatch* watch) {
  if (peds.prelink)
    readlayout<true>(pedfile, output, peds, watch);
  else
    readlayout<false>(pedfile, output, peds, watch);
}

}  // namespace sibexpand
