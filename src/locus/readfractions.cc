/*
 * Asks for one recombination fraction per interval between neighbouring loci, redrawing the order
 * each time with the current interval marked, and stores the answers from entry 1 on.
 */
#include "locus/readfractions.h"

namespace sibexpand {

void readfractions(int8_t nmark, const ordertable& order, instream& input, outstream& out,
                   sex who, fractiontable& table, answerwatch* watch) {
  const int nint = nmark + 1;
  writetext(out, "Enter ");
  writeint(out, nint, 1);
  writetext(out, who == sex::male
                     ? " male recombination fractions for each interval shown by a = "
                     : " female recombination fractions for each interval shown by a = ");
  endline(out);
  for (int i = 1; i <= nint; ++i) {
    for (int j = 1; j <= nint; ++j) {
      writeint(out, order[j], 1);
      // With order 1 3 2 4 and i = 2 the loop writes "1 - 3 = 2 - "; the last locus follows
      // outside it, having no separator after it.
      writetext(out, j == i ? " = " : " - ");
    }
    writeint(out, order[nint + 1], 1);
    writetext(out, "   ");
    table[i] = readreal(input);
    if (watch) watch->fraction(who, i, table[i], input);
    skipline(input);
  }
}

}  // namespace sibexpand
