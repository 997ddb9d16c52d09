// The expansion in its plain form: every line of every copy written field
// by field with the stream layer's writers, straight from the format, each
// field after the first kept apart from the number before it. It
// is what expandpairs must write, byte for byte, on the console and in
// pedfile.dat; expandpairs lays out each pair once and copies it, and its
// tests hold it to this.
#pragma once

#include <cstdint>

#include "expand/initgeno.h"
#include "expand/pedformat.h"
#include "pedigree/pedtable.h"
#include "run/stream/textstream.h"

namespace sibexpand {

// The console's line for a pedigree whose pairs are expanded.
inline void writeprocessing(const pedrec& rec, outstream& output) {
  writetext(output, "Processing pedigree number ");
  writeint(output, rec.pedno, 8);
  writetext(output, " with ");
  writeint(output, rec.naff, 2);
  writetext(output, " affected sibs");
  endline(output);
}

inline void plainexpand(const pedinput& peds, const genotable& geno, outstream& output,
                        outstream& newpedfile, int32_t& pn) {
  namespace pf = pedformat;
  const auto set = [&newpedfile](const pf::dummyset& s) {
    writeintapart(newpedfile, s.a1, pf::setwidths[0]);
    writeintapart(newpedfile, s.a2, pf::setwidths[1]);
    writeintapart(newpedfile, s.b1, pf::setwidths[2]);
    writeintapart(newpedfile, s.b2, pf::setwidths[3]);
  };
  pn = 0;
  for (int p = 1; p <= peds.ped; ++p) {
    const pedrec& rec = peds.data[p];
    writeprocessing(rec, output);
    for (int n1 = 1; n1 < rec.naff; ++n1) {
      for (int n2 = n1 + 1; n2 <= rec.naff; ++n2) {
        for (int k = 1; k <= pf::copies; ++k) {
          ++pn;
          for (int n = 1; n <= rec.nmem; ++n) {
            const person r = rec.member(n);
            writeint(newpedfile, pn, pf::pnwidth);
            for (int c = column::id; c <= column::proband; ++c)
              writeintapart(newpedfile, r[c], pf::colwidth);
            for (int m = 1; m <= peds.nmark; ++m) {
              writeintapart(newpedfile, r.allele(m, 1), pf::allelewidth[0]);
              writeintapart(newpedfile, r.allele(m, 2), pf::allelewidth[1]);
            }
            const unsigned tests = pf::tests(r, rec.affid[n1], rec.affid[n2]);
            if (tests & pf::fatherfounder) set(pf::fatherset);
            if (tests & pf::motherfounder) set(pf::motherset);
            if (tests & pf::firstsib) set(pf::firstsibset);
            if (tests & pf::secondsib) set({geno[k][1], geno[k][2], geno[k][3], geno[k][4]});
            if (tests & pf::othermember) set(pf::otherset);
            writetext(newpedfile, pf::label);
            writeintapart(newpedfile, rec.pedno, pf::pednowidth);
            endline(newpedfile);
          }
        }
      }
    }
  }
}

}  // namespace sibexpand
