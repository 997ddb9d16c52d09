#include "pedigree/readpedigrees.h"

#include <string>

namespace sibexpand {

void readpedigrees(runstate& rs) {
  writetext(rs.output, "Enter number of markers to be read in : ");
  int32_t typed = readint(rs.input);
  if (typed < 0 || typed > maxmark)
    rs.input.fail(rs.input.tokenline, "expected a number of markers from 0 to " +
                                          std::to_string(maxmark) + ", found " +
                                          std::to_string(typed));
  rs.nmark = static_cast<int8_t>(typed);
  skipline(rs.input);

  const int nmark = rs.nmark;
  const int ncol = 2 * nmark + 10;
  for (int m = 1; m <= nmark; ++m) rs.markall[m] = 0;
  rs.oldped = 0;
  rs.ped = 0;

  instream& in = rs.pedfile;
  auto& tmp = rs.tmp;
  auto& at = rs.tmpline;
  do {
    for (int c = 1; c <= ncol; ++c) {
      // The file ending where a number is due is told apart from a bad
      // number: it means a short record, or blanks after the last one.
      const long from = in.line;
      skipblanks(in);
      if (atend(in)) {
        if (c > 1) {
          std::string want = std::to_string(ncol) + " integers in this record";
          if (nmark > 0)
            want += " (10, and 2 for each of " + std::to_string(nmark) + " markers)";
          in.fail(at[1], "expected " + want + ", found " + std::to_string(c - 1) +
                             " before the end of the file");
        }
        in.fail(from, rs.ped == 0 ? "expected a record, found the end of the file"
                                  : "expected a record, found blanks or empty lines at the end "
                                    "of the file");
      }
      tmp[c] = readint(in);
      at[c] = in.tokenline;
    }

    if (tmp[1] != rs.oldped || rs.ped == 0) {
      if (rs.ped == maxped)
        in.fail(at[1], "pedigree " + std::to_string(tmp[1]) + " is one too many: at most " +
                           std::to_string(maxped) + " pedigrees are held");
      rs.oldped = tmp[1];
      ++rs.ped;
      writetext(rs.output, "Reading in pedigree number ");
      writeint(rs.output, tmp[1], 8);
      endline(rs.output);
      pedrec& fresh = rs.data[rs.ped];
      fresh.pedno = tmp[1];
      fresh.nmem = 0;
      fresh.naff = 0;
    }

    pedrec& rec = rs.data[rs.ped];
    if (rec.nmem == maxmem)
      in.fail(at[1], "pedigree " + std::to_string(rec.pedno) + " has more than " +
                         std::to_string(maxmem) + " records");
    ++rec.nmem;

    if (tmp[10] == 2 && tmp[3] != 0) {
      if (rec.naff == maxaff)
        in.fail(at[1], "pedigree " + std::to_string(rec.pedno) + " has more than " +
                           std::to_string(maxaff) + " affected non-founders");
      ++rec.naff;
      rec.affid[rec.naff] = tmp[2];
    }

    for (int c = 2; c <= ncol; ++c) rec.member(rec.nmem, c) = tmp[c];

    for (int m = 1; m <= nmark; ++m) {
      for (int c = 2 * m + 9; c <= 2 * m + 10; ++c) {
        if (tmp[c] > maxallele)
          in.fail(at[c], "allele number " + std::to_string(tmp[c]) + " of marker " +
                             std::to_string(m) + " is above " + std::to_string(maxallele));
        if (tmp[c] > rs.markall[m]) rs.markall[m] = static_cast<int8_t>(tmp[c]);
      }
    }

    if (!atend(in)) skipline(in);
  } while (!atend(in));
}

}  // namespace sibexpand
