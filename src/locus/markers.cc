/*
 * Shows how the loci are numbered and reads the order in which the user places them. listmarkers()
 * only writes; readorder() prompts, fills the order from entry 1 on and hands it to the watch
 * before it ends the prompt line.
 */
#include "locus/markers.h"

namespace sibexpand {

void listmarkers(int8_t nmark, const markalltable& markall, outstream& out) {
  endline(out);
  writeint(out, nmark, 1);
  writetext(out, " markers have been read in from pedin.dat which will be referred to as loci 1 - ");
  writeint(out, nmark, 1);
  endline(out);
  writetext(out,
            "   and the new dummy markers for the two susceptibility genes will be referred to "
            "as loci ");
  writeint(out, nmark + 1, 1);
  writetext(out, " and ");
  writeint(out, nmark + 2, 1);
  endline(out);
  endline(out);
  for (int i = 1; i <= nmark; ++i) {
    writetext(out, "marker ");
    writeint(out, i, 2);
    writetext(out, " has ");
    writeint(out, markall[i], 2);
    writetext(out, " alleles");
    endline(out);
  }
  endline(out);
}

void readorder(int8_t nmark, instream& input, outstream& output, ordertable& order,
               answerwatch* watch) {
  writetext(output, "Enter the order of the markers and susceptibility genes : ");
  const int nloci = nmark + 2;
  long first = 0;
  for (int k = 1; k <= nloci; ++k) {
    order[k] = readint(input);
    // An order may span several lines, so the line of its first number is taken before the next
    // read moves tokenline on.
    if (k == 1) first = input.tokenline;
  }
  if (watch) watch->order(order, nloci, first, input);
  endline(output);
}

}  // namespace sibexpand
