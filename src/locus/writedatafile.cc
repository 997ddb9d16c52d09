#include "locus/writedatafile.h"

#include "locus/readfractions.h"

namespace sibexpand {
namespace {

// The fractions in fields of 9, a value of 100 or more, or -10 or less,
// kept apart from the one before it.
void fractionline(outstream& out, const fractiontable& table, int nint) {
  for (int i = 1; i <= nint; ++i) writefixedapart(out, table[i], 9);
  endline(out);
}

}  // namespace

void writedatafile(int8_t nmark, const markalltable& markall, const ordertable& order,
                   instream& input, outstream& output, outstream& out, fractiontable& male,
                   fractiontable& female, answerwatch* watch) {

  // Number of loci, then the fixed program-type fields.
  writeint(out, nmark + 2, 1);
  writetext(out, " 0  0  4");
  endline(out);
  writetext(out, "0 0.0 0.0 0");
  endline(out);
  for (int k = 1; k <= nmark + 2; ++k) writeintapart(out, order[k], 3);
  endline(out);

  // One block per marker: "3", its allele count, a label, then equal
  // frequencies, each " 0.ddddd" (width 8).
  for (int i = 1; i <= nmark; ++i) {
    const int alleles = markall[i];
    endline(out);
    writetext(out, "3 ");
    writeint(out, alleles, 2);
    writetext(out, " # marker no: ");
    writeint(out, i, 1);
    endline(out);
    if (alleles > 0) {
      const double freq = 1.0 / static_cast<double>(alleles);
      for (int a = 1; a <= alleles; ++a) writefixed(out, freq, 8);
    }
    endline(out);
  }

  writetext(out,
            "\n"
            "3 4 # first susceptibility gene\n"
            "0.25 0.25 0.25 0.25\n"
            "\n"
            "3 4 # second susceptibility gene\n"
            "0.25 0.25 0.25 0.25\n"
            "\n"
            "2 0\n");

  readfractions(nmark, order, input, output, sex::male, male, watch);
  readfractions(nmark, order, input, output, sex::female, female, watch);

  fractionline(out, male, nmark + 1);
  fractionline(out, female, nmark + 1);
  writetext(out, "1 ");
  writefixed(out, male[1], 9);
  writetext(out, " 1");
  endline(out);
}

}  // namespace sibexpand
