/*
 * Turns a fitted study into two tab-separated tables and a text report. The three functions share
 * no state but rely on the same layout: models in a fixed order, general at index 1 and product at
 * 2, and evidence holding a weight and nine values for each kept pair. The pair table is streamed
 * row by row, while the model table is built in memory first.
 */
#include "mls/results.h"

#include <charconv>
#include <cstdio>

#include "mls/fixed.h"

namespace sibexpand::mls {
namespace {

// A class 0 share of 0.25 gives 1.0000 and 0.125 gives 2.0000; a share of 0 gives the text inf,
// with no division.
std::string lambda(double a0) { return a0 > 0 ? fixed(1 / (4 * a0), 4) : "inf"; }

}  // namespace

void writepairs(filesystem& fs, const std::string& name, const std::vector<pairrow>& pairs,
                const evidence& e, const std::vector<model>& models) {
  // pair pedigree first_sib second_sib weight evaluation lod_general
  // lod_product lod_gene1 lod_gene2; written row by row, as it is the
  // size of the study.
  outstream file(&fs, 1 << 16);
  openwhole(file, name);
  writetext(file,
            "pair\tpedigree\tfirst_sib\tsecond_sib\tweight\tevaluation\tlod_general\t"
            "lod_product\tlod_gene1\tlod_gene2\n");
  // A row's longest: four numbers of 20 bytes, five of fixedroom, their
  // tabs and the evaluation.
  constexpr std::size_t rowroom = 4 * 21 + 5 * (fixedroom + 1) + 2;
  // q counts input rows and p the kept ones, so p indexes e and advances on kept rows alone. With
  // rows 0 and 2 kept, the second line prints pair number 3 but reads e.w[1] and e.x from 9.
  for (std::size_t q = 0, p = 0; q < pairs.size(); ++q) {
    const pairrow& r = pairs[q];
    if (!r.kept) continue;
    char* at = file.room(rowroom);
    // The whole row is reserved before anything is written, as fixed6 and the tabs below are given
    // no end to stop at.
    if (at == nullptr) {
      file.flush();
      at = file.room(rowroom);
    }
    char* const start = at;
    for (const long v : {static_cast<long>(q + 1), long{r.pedigree}, long{r.first}, long{r.second}}) {
      // Twenty bytes hold the longest 64-bit value, sign included, so the error code is not
      // consulted.
      at = std::to_chars(at, at + 20, v).ptr;
      *at++ = '\t';
    }
    at = fixed6(at, e.w[p]);
    *at++ = '\t';
    *at++ = '1';
    for (std::size_t m = 1; m <= 4; ++m) {
      *at++ = '\t';
      at = fixed6(at, pairlod(&e.x[9 * p], models[m].z));
    }
    *at++ = '\n';
    file.commit(static_cast<std::size_t>(at - start));
    ++p;
  }
  file.close();
}

void writemodels(filesystem& fs, const std::string& name, const std::vector<model>& models) {
  // evaluation model parameters lod z00 .. z22 lambda_gene1 lambda_gene2
  std::string table =
      "evaluation\tmodel\tparameters\tlod\tz00\tz01\tz02\tz10\tz11\tz12\tz20\tz21\tz22\t"
      "lambda_gene1\tlambda_gene2\n";
  for (const model& m : models) {
    table += "1\t" + std::string(m.name) + "\t" + std::to_string(m.parameters) + "\t" + fixed(m.lod, 6);
    for (double z : m.z) table += "\t" + fixed(z, 6);
    table += "\t" + lambda(margin1(m.z)[0]) + "\t" + lambda(margin2(m.z)[0]) + "\n";
  }
  outstream file(&fs, 1 << 16);
  openwhole(file, name);
  writetext(file, table);
  file.close();
}

std::string report(const std::string& name, const evidence& e, const tally& t, weighting w,
                 double thm, double thf, const classtable& z0, const std::vector<model>& models) {
  std::string s = "Two-gene maximum LOD scores of " + name + "\n";
  s += "pairs: " + std::to_string(e.pairs()) + " of " + std::to_string(t.seen) + " analysed";
  if (t.notfull > 0)
    s += ", " + std::to_string(t.notfull) + " left out (not two children of the same two founders)";
  if (t.hopeless > 0)
    s += ", " + std::to_string(t.hopeless) + " left out (every copy impossible)";
  s += "; weights " + std::string(w == weighting::all ? "all (1 a pair)" : "sibship ((n-1)/e a pair)") + "\n";
  s += "recombination fraction between the genes: male " + fixed(thm, 6) + ", female " + fixed(thf, 6) + "\n\n";
  char b[256];
  std::snprintf(b, sizeof b, "%-15s %4s %10s   %-26s %-26s %9s %9s\n", "model", "free", "MLS",
                "gene 1 margin (0 1 2)", "gene 2 margin (0 1 2)", "lambda_1", "lambda_2");
  s += b;
  for (const model& m : models) {
    const auto a1 = margin1(m.z), a2 = margin2(m.z);
    const std::string g1 = fixed(a1[0], 4) + " " + fixed(a1[1], 4) + " " + fixed(a1[2], 4);
    const std::string g2 = fixed(a2[0], 4) + " " + fixed(a2[1], 4) + " " + fixed(a2[2], 4);
    // The field widths repeat those of the heading above; change both together or the columns
    // drift apart.
    std::snprintf(b, sizeof b, "%-15s %4d %10s   %-26s %-26s %9s %9s\n", std::string(m.name).c_str(),
                  m.parameters, fixed(m.lod, 6).c_str(), g1.c_str(), g2.c_str(),
                  lambda(a1[0]).c_str(), lambda(a2[0]).c_str());
    s += b;
  }
  // Four degrees of freedom need all nine classes usable: 8 free values in the general table less
  // 2 + 2 in the product. A prior of 0 takes classes away, so no count is then printed.
  bool allpositive = true;
  for (double z : z0) allpositive = allpositive && z > 0;
  s += "\ninteraction LOD (general - product): " + fixed(models[1].lod - models[2].lod, 6) +
       (allpositive ? " on 4 degrees of freedom\n"
                    : " (classes of prior 0: the genes at recombination fraction 0)\n");
  return s;
}

}  // namespace sibexpand::mls
