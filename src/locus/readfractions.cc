#include "locus/readfractions.h"

namespace sibexpand {

void readfractions(runstate& rs, sex who, std::array<double, maxmark + 2>& table) {
  outstream& out = rs.output;
  const int nint = rs.nmark + 1;
  writetext(out, "Enter ");
  writeint(out, nint, 1);
  writetext(out, who == sex::male
                     ? " male recombination fractions for each interval shown by a = "
                     : " female recombination fractions for each interval shown by a = ");
  endline(out);
  for (int i = 1; i <= nint; ++i) {
    for (int j = 1; j <= nint; ++j) {
      writeint(out, rs.order[j], 1);
      writetext(out, j == i ? " = " : " - ");
    }
    writeint(out, rs.order[nint + 1], 1);
    writetext(out, "   ");
    table[i] = readreal(rs.input);
    skipline(rs.input);
  }
}

}  // namespace sibexpand
