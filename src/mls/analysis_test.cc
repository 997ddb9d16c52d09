#include "mls/analysis.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/memfiles.h"

namespace sibexpand::mls {
namespace {

// datafile.dat of one marker, order 1 2 3: the genes (loci 2 and 3) are
// neighbours, at the fractions of interval 2.
std::string datafile(const char* male, const char* female) {
  return std::string("3 0  0  4\n0 0.0 0.0 0\n  1  2  3\n\n3  4 # marker no: 1\n"
                     " 0.25000 0.25000 0.25000 0.25000\n\n3 4 # first susceptibility gene\n"
                     "0.25 0.25 0.25 0.25\n\n3 4 # second susceptibility gene\n0.25 0.25 0.25 0.25\n\n"
                     "2 0\n  0.10000  ") + male + "\n  0.10000  " + female + "\n1   0.10000 1\n";
}

std::string outfile(const char* male, const char* female) {
  return std::string("-----------------------------------\n-----------------------------------\n"
                     "MALE THETAS    0.100 ") + male + "\nFEMALE THETAS  0.100 " + female +
         "\n-----------------------------------\nPEDIGREE |  LN LIKE  | LOG 10 LIKE\n";
}

// Alleles shared at gene 1 and gene 2 by configuration 1 to 16; entry 0 is unused. Counting the
// configurations of a class gives its unlinked prior: (0,0) has one, so 1/16 = 0.0625, (0,1) has
// two, so 0.125, and (1,1) has four, so 0.25.
const int ibd1[17] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2};
const int ibd2[17] = {0, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2};

// One row of pairs.tsv and the sixteen copies behind it. A full of 0 goes into the
// parents_founders column and makes the analysis leave the pair out; ln[k - 1] belongs to
// configuration k.
struct pairdef {
  int pedigree, first, second, full;
  std::vector<double> ln;  // 16 ln-likelihoods
};

// A study in memory together with what a run of it leaves behind. The pairs must be set before
// build, which turns them into the files; a test that wants a fault changes the files after build
// and before run.
struct study {
  memfiles fs;
  std::string out, message;
  std::vector<pairdef> pairs;

  // Writes DIR "d" of the pairs under the map of fractions male, female
  // between the genes (printed to 3 decimals by the linkage program).
  void build(const char* male = "0.50000", const char* female = "0.50000", const char* pm = "0.500",
             const char* pf = "0.500") {
    // A single run that covers all copies, sixteen to a pair.
    fs.files["d/runs.tsv"] = "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\nrun001\t1\t" +
                             std::to_string(16 * pairs.size()) + "\t" + std::to_string(pairs.size()) +
                             "\t" + std::to_string(16 * pairs.size()) + "\t64\n";
    fs.files["d/run001/datafile.dat"] = datafile(male, female);
    fs.files["d/run001/outfile.dat"] = outfile(pm, pf);
    std::string p = "pair\tpedigree\tfirst_sib\tsecond_sib\tfather\tmother\tparents_founders\n";
    std::string t =
        "copy\trun\tpair\tpedigree\tfirst_sib\tsecond_sib\tconfiguration\tibd_gene1\tibd_gene2\t"
        "evaluation\tln_like\tlog10_like\n";
    for (std::size_t q = 0; q < pairs.size(); ++q) {
      const pairdef& d = pairs[q];
      const std::string who = std::to_string(d.pedigree) + "\t" + std::to_string(d.first) + "\t" +
                              std::to_string(d.second);
      // Pairs are numbered from 1 in the order of the vector, and the parents are persons 1 and 2
      // throughout.
      p += std::to_string(q + 1) + "\t" + who + "\t1\t2\t" + std::to_string(d.full) + "\n";
      for (int k = 1; k <= 16; ++k) {
        char l[64];
        // Six decimals, with log10_like derived from ln_like by dividing by ln 10: -10 becomes
        // -4.342945.
        std::snprintf(l, sizeof l, "%.6f\t%.6f", d.ln[k - 1], d.ln[k - 1] / std::log(10.0));
        t += std::to_string(16 * q + k) + "\trun001\t" + std::to_string(q + 1) + "\t" + who + "\t" +
             std::to_string(k) + "\t" + std::to_string(ibd1[k]) + "\t" + std::to_string(ibd2[k]) +
             "\t1\t" + l + "\n";
      }
    }
    fs.files["d/pairs.tsv"] = p;
    fs.files["d/likelihoods.tsv"] = t;
  }
  int run(weighting w = weighting::all, bool plain = false) {
    outstream o(memsink(&out), "standard output", 1 << 12);
    return analyse(fs, "d", w, o, &message, plain);
  }
};

// ln-likelihoods of a pair whose likelihood lies in class (i, j) alone.
std::vector<double> inclass(int i, int j) {
  // Configurations outside the class get -1e20, which counts as impossible. For (2,2)
  // configuration 16 alone keeps -10, and for (1,1) the four configurations 6, 7, 10 and 11 do.
  std::vector<double> ln;
  for (int k = 1; k <= 16; ++k) ln.push_back(ibd1[k] == i && ibd2[k] == j ? -10 : -1e20);
  return ln;
}
const std::vector<double> flat(16, -12.5);  // unlinked genes: the priors, 1/16 each

// Unlinked genes; one pair of all its likelihood in (2,2), one without
// information, one of half-sibs and one whose copies are all impossible:
// the last two left out, the files written of the first two. By hand:
// general and product put z_22 = 1, LOD log10(16 * 1) + log10(1) =
// 1.204120; a one-gene model a = (0, 0, 1) gives z_22 = 1/4, LOD
// log10(4) = 0.602060, z_2j = z0_2j / q_2 = 1/4 1/2 1/4 and the other
// gene's margin that of the null (lambda 1); the triangles reach that
// corner too.
TEST(analysis, files_of_a_small_study) {
  study s;
  s.pairs = {{7, 3, 4, 1, inclass(2, 2)},
             {8, 3, 4, 1, flat},
             {9, 3, 5, 0, inclass(2, 2)},
             {10, 3, 4, 1, std::vector<double>(16, -1e20)}};
  s.build();
  EXPECT_EQ(s.run(), 1);
  EXPECT_EQ(s.message,
            "sibexpand: d/likelihoods.tsv:50: pair 4 (pedigree 10, sibs 3 and 4): every copy is "
            "impossible under the map; left out");
  // A lambda reads inf where the model gives no weight to sharing 0 alleles at that gene. For
  // gene1 the row z00 to z02 is zero, hence inf, while z00 + z10 + z20 = 0.25 equals the unlinked
  // prior, hence 1 for the other gene.
  EXPECT_EQ(s.fs.files["d/mls.tsv"],
            "evaluation\tmodel\tparameters\tlod\tz00\tz01\tz02\tz10\tz11\tz12\tz20\tz21\tz22\t"
            "lambda_gene1\tlambda_gene2\n"
            "1\tnull\t0\t0.000000\t0.062500\t0.125000\t0.062500\t0.125000\t0.250000\t0.125000\t"
            "0.062500\t0.125000\t0.062500\t1.0000\t1.0000\n"
            "1\tgeneral\t8\t1.204120\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t"
            "0.000000\t0.000000\t1.000000\tinf\tinf\n"
            "1\tproduct\t4\t1.204120\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t"
            "0.000000\t0.000000\t1.000000\tinf\tinf\n"
            "1\tgene1\t2\t0.602060\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t"
            "0.250000\t0.500000\t0.250000\tinf\t1.0000\n"
            "1\tgene2\t2\t0.602060\t0.000000\t0.000000\t0.250000\t0.000000\t0.000000\t0.500000\t"
            "0.000000\t0.000000\t0.250000\t1.0000\tinf\n"
            "1\tgene1_triangle\t2\t0.602060\t0.000000\t0.000000\t0.000000\t0.000000\t0.000000\t"
            "0.000000\t0.250000\t0.500000\t0.250000\tinf\t1.0000\n"
            "1\tgene2_triangle\t2\t0.602060\t0.000000\t0.000000\t0.250000\t0.000000\t0.000000\t"
            "0.500000\t0.000000\t0.000000\t0.250000\t1.0000\tinf\n");
  // The pairs kept retain their numbers from pairs.tsv. Pair 2 has the same likelihood in every
  // copy, so no model can raise it above the null and its LODs are 0.
  EXPECT_EQ(s.fs.files["d/mls-pairs.tsv"],
            "pair\tpedigree\tfirst_sib\tsecond_sib\tweight\tevaluation\tlod_general\tlod_product\t"
            "lod_gene1\tlod_gene2\n"
            "1\t7\t3\t4\t1.000000\t1\t1.204120\t1.204120\t0.602060\t0.602060\n"
            "2\t8\t3\t4\t1.000000\t1\t0.000000\t0.000000\t0.000000\t0.000000\n");
  EXPECT_NE(s.out.find("\ngeneral            8   1.204120 "), std::string::npos) << s.out;
  // General has 8 parameters and product 4, hence 4 degrees of freedom; both reach 1.204120, so
  // the difference is 0.
  EXPECT_NE(s.out.find("interaction LOD (general - product): 0.000000 on 4 degrees of freedom\n"),
            std::string::npos) << s.out;
  // The two reasons for leaving a pair out are counted apart, here one pair each.
  EXPECT_NE(s.out.find("pairs: 2 of 4 analysed, 1 left out (not two children of the same two "
                       "founders), 1 left out (every copy impossible)"),
            std::string::npos) << s.out;
}

// Linked genes at 0.1 (male) and 0.2 (female): z0_00 = psi_m psi_f / 4 =
// 0.82 * 0.68 / 4 = 0.1394, and all of a pair's likelihood in (0,0) gives
// general log10(1 / 0.1394) = 0.855737. A sibship of three sibs, its
// three pairs weighing 2/3 each by sibship.
TEST(analysis, linked_genes_and_sibship_weights) {
  study s;
  s.pairs = {{5, 3, 4, 1, inclass(0, 0)}, {5, 3, 6, 1, inclass(0, 0)}, {5, 4, 6, 1, inclass(0, 0)}};
  // The thetas repeat the same fractions in three decimals, as the check against outfile.dat
  // demands.
  s.build("0.10000", "0.20000", "0.100", "0.200");
  ASSERT_EQ(s.run(weighting::sibship), 0) << s.message;
  const std::string& m = s.fs.files["d/mls.tsv"];
  EXPECT_NE(m.find("\n1\tnull\t0\t0.000000\t0.139400\t"), std::string::npos) << m;
  // 3 * 2/3 * 0.855737... = 2 * log10(1 / 0.1394)
  char want[64];
  // Three pairs of weight 2/3 count as two, so the total is about 2 * 0.855737 = 1.711474. It is
  // computed here rather than typed, because the rounded factor could miss the sixth decimal.
  std::snprintf(want, sizeof want, "\n1\tgeneral\t8\t%.6f\t1.000000\t", 2 * std::log10(1 / 0.1394));
  EXPECT_NE(m.find(want), std::string::npos) << m;
  // The LOD of a pair is printed without its weight: 0.855737 stands beside 0.666667, and only the
  // total in mls.tsv is weighted.
  EXPECT_NE(s.fs.files["d/mls-pairs.tsv"].find("\n2\t5\t3\t6\t0.666667\t1\t0.855737\t"), std::string::npos)
      << s.fs.files["d/mls-pairs.tsv"];
  EXPECT_NE(s.out.find("male 0.100000, female 0.200000"), std::string::npos) << s.out;
}

// A study whose every pair is left out: the models stand at the null, and
// mls-pairs.tsv holds its head alone.
TEST(analysis, no_pair_left) {
  study s;
  s.pairs = {{9, 3, 5, 0, inclass(2, 2)}};
  s.build();
  // Leaving out half-sibs is no reason for status 1, even when no pair remains.
  ASSERT_EQ(s.run(), 0) << s.message;
  EXPECT_EQ(s.fs.files["d/mls-pairs.tsv"],
            "pair\tpedigree\tfirst_sib\tsecond_sib\tweight\tevaluation\tlod_general\tlod_product\t"
            "lod_gene1\tlod_gene2\n");
  // Every row: LOD 0 at the unlinked prior, lambda 1.
  const std::string& m = s.fs.files["d/mls.tsv"];
  // The end of a row from its LOD on, the same for each model here; the name and the number of
  // parameters in front of it differ and are not compared.
  const std::string null =
      "\t0.000000\t0.062500\t0.125000\t0.062500\t0.125000\t0.250000\t0.125000\t0.062500\t"
      "0.125000\t0.062500\t1.0000\t1.0000\n";
  int rows = 0;
  for (std::size_t at = m.find(null); at != std::string::npos; at = m.find(null, at + 1)) ++rows;
  // The null, general, product, the two one-gene models and their two triangle forms.
  EXPECT_EQ(rows, 7) << m;
  EXPECT_NE(s.out.find("pairs: 0 of 1 analysed, 1 left out"), std::string::npos) << s.out;
}

// What --mls refuses, each with exit status 2, its message, and no file
// written.
TEST(analysis, refusals) {
  struct refusal {
    const char* name;
    // Damages the files of a sound study. It is a plain function pointer, so the lambdas below may
    // not capture anything and reach the files through their argument alone.
    void (*mend)(memfiles&);
    std::string message;
  };
  const std::vector<refusal> cases = {
      {"no likelihoods", [](memfiles& f) { f.files.erase("d/likelihoods.tsv"); },
       "sibexpand: d/likelihoods.tsv: cannot open for reading: No such file or directory"},
      {"no pairs", [](memfiles& f) { f.files.erase("d/pairs.tsv"); },
       "sibexpand: d/pairs.tsv: cannot open for reading: No such file or directory"},
      {"no runs", [](memfiles& f) { f.files.erase("d/runs.tsv"); },
       "sibexpand: d/runs.tsv: cannot open for reading: No such file or directory"},
      {"no datafile", [](memfiles& f) { f.files.erase("d/run001/datafile.dat"); },
       "sibexpand: d/run001/datafile.dat: cannot open for reading: No such file or directory"},
      {"head", [](memfiles& f) { f.files["d/likelihoods.tsv"][0] = 'C'; },
       "sibexpand: d/likelihoods.tsv:1: expected the head of the table that --collect writes: "
       "copy\trun\tpair\tpedigree\tfirst_sib\tsecond_sib\tconfiguration\tibd_gene1\tibd_gene2\t"
       "evaluation\tln_like\tlog10_like"},
      {"short pair",
       [](memfiles& f) {
         std::string& t = f.files["d/likelihoods.tsv"];
         const std::size_t a = t.find("\n16\trun001"), b = t.find('\n', a + 1);
         t.erase(a, b - a);
       },
       "sibexpand: d/likelihoods.tsv:17: pair 1 has 15 of its 16 copies: a pair without its 16 "
       "copies, or the table not in the order --collect writes"},
      {"end inside a pair",
       [](memfiles& f) {
         std::string& t = f.files["d/likelihoods.tsv"];
         t.erase(t.find("\n32\trun001") + 1);
       },
       "sibexpand: d/likelihoods.tsv:33: the file ends inside pair 2, after 15 of its 16 copies"},
      {"ibd",
       [](memfiles& f) {
         std::string& t = f.files["d/likelihoods.tsv"];
         // Copy 4 of the first pair, configuration 4: its second sharing count becomes 1 where the
         // configuration implies 2.
         t.replace(t.find("\t4\t0\t2\t1\t"), 9, "\t4\t0\t1\t1\t");
       },
       "sibexpand: d/likelihoods.tsv:5: copy 4: configuration 4 shares 0 and 2 alleles at the two "
       "genes, but its ibd_gene1 and ibd_gene2 are 0 and 1"},
      {"not a number",
       [](memfiles& f) {
         std::string& t = f.files["d/likelihoods.tsv"];
         t.replace(t.find("\t-12.500000\t", t.find("\n19\t")), 12, "\t-12,5\t");
       },
       "sibexpand: d/likelihoods.tsv:20: the ln_like column is not a number: \"-12,5\""},
      {"nan",
       [](memfiles& f) {
         std::string& t = f.files["d/likelihoods.tsv"];
         // Unlike the comma, nan does read as a number, and it is the check of the value that
         // refuses it, with another message.
         t.replace(t.find("\t-12.500000\t", t.find("\n19\t")), 12, "\tnan\t");
       },
       "sibexpand: d/likelihoods.tsv:20: copy 19: the ln_like \"nan\" is not a likelihood"},
      {"+inf",
       [](memfiles& f) {
         std::string& t = f.files["d/likelihoods.tsv"];
         // Positive infinity is refused; the opposite sign is among the forms the full checks
         // accept in a later test.
         t.replace(t.find("\t-12.500000\t", t.find("\n19\t")), 12, "\tinf\t");
       },
       "sibexpand: d/likelihoods.tsv:20: copy 19: the ln_like \"inf\" is not a likelihood"},
      {"two evaluations",
       [](memfiles& f) {
         std::string& t = f.files["d/likelihoods.tsv"];
         const std::size_t a = t.find("\n2\trun001");
         t.insert(a, "\n1\trun001\t1\t7\t3\t4\t1\t0\t0\t2\t-10.000000\t-4.342945");
       },
       "sibexpand: d/likelihoods.tsv:3: evaluation 2: the table holds more than one evaluation (a "
       "datafile.dat edited to vary a locus); --mls takes one map: split and collect the runs of "
       "each map in a directory of its own"},
      {"columns",
       [](memfiles& f) {
         std::string& t = f.files["d/likelihoods.tsv"];
         // Nine characters are replaced, which stops short of the tab after run001. One of the
         // eleven tabs is lost, so the row has 11 columns and not 10.
         t.replace(t.find("\n3\trun001\t"), 9, "\n3 run001 ");
       },
       "sibexpand: d/likelihoods.tsv:4: expected the 12 tab-separated columns that --collect "
       "writes, found 11"},
      {"pairs differ",
       [](memfiles& f) {
         std::string& p = f.files["d/pairs.tsv"];
         p.replace(p.find("\n2\t8\t3\t4"), 8, "\n2\t8\t3\t5");
       },
       "sibexpand: d/likelihoods.tsv:18: pair 2 is pedigree 8, sibs 3 and 4, but d/pairs.tsv:3 "
       "says pedigree 8, sibs 3 and 5: the two tables are not of one split"},
      {"order",
       [](memfiles& f) {
         std::string& d = f.files["d/run001/datafile.dat"];
         d.replace(d.find("  1  2  3"), 9, "  1  2  2");
       },
       "sibexpand: d/run001/datafile.dat:3: the order does not name every locus 1 to 3 once: 2 "
       "stands twice"},
      {"fraction",
       [](memfiles& f) {
         std::string& d = f.files["d/run001/datafile.dat"];
         // The search text runs on into the next line, while the 18 characters replaced are the
         // male line alone. The message quotes the fraction as it is written, 0.60000.
         d.replace(d.find("  0.10000  0.50000\n  0.10000"), 18, "  0.10000  0.60000");
       },
       "sibexpand: d/run001/datafile.dat:15: the male fraction of interval 2 (0.60000) lies "
       "outside 0 to 0.5"},
      {"thetas",
       [](memfiles& f) {
         std::string& o = f.files["d/run001/outfile.dat"];
         // The word FEMALE after the line end ties the search to the male line. 0.450 cannot be
         // 0.50000 in three decimals.
         o.replace(o.find("0.100 0.500\nFEMALE"), 11, "0.100 0.450");
       },
       "sibexpand: d/run001/outfile.dat:3: the male thetas 0.100 0.450 are not the fractions "
       "0.10000 0.50000 of d/run001/datafile.dat: the runs were not made from this datafile.dat"},
      {"maps differ",
       [](memfiles& f) {
         std::string& r = f.files["d/runs.tsv"];
         r += "run002\t33\t48\t1\t16\t64\n";
         // A map that is valid in itself and is refused because it is not the map of run001.
         f.files["d/run002/datafile.dat"] = datafile("0.40000", "0.50000");
       },
       "sibexpand: d/run002/datafile.dat: differs from d/run001/datafile.dat: --mls takes one map, "
       "and every run must read it"},
      {"a second map longer by its end",
       [](memfiles& f) {
         f.files["d/runs.tsv"] += "run002\t33\t48\t1\t16\t64\n";
         // The maps are compared byte by byte: a line end more, which alters no number, is enough
         // to refuse the study.
         f.files["d/run002/datafile.dat"] = f.files["d/run001/datafile.dat"] + "\n";
       },
       "sibexpand: d/run002/datafile.dat: differs from d/run001/datafile.dat: --mls takes one map, "
       "and every run must read it"},
      {"a second map cut short",
       [](memfiles& f) {
         f.files["d/runs.tsv"] += "run002\t33\t48\t1\t16\t64\n";
         const std::string& d = f.files["d/run001/datafile.dat"];
         // The reverse case, where the second file is a true beginning of the first, so a
         // comparison that stopped at the shorter end would miss it.
         f.files["d/run002/datafile.dat"] = d.substr(0, d.size() - 1);
       },
       "sibexpand: d/run002/datafile.dat: differs from d/run001/datafile.dat: --mls takes one map, "
       "and every run must read it"},
      {"a second map of the same size, its last byte another",
       [](memfiles& f) {
         f.files["d/runs.tsv"] += "run002\t33\t48\t1\t16\t64\n";
         std::string d = f.files["d/run001/datafile.dat"];
         // Equal sizes, so neither the length nor anything before the last byte tells the two
         // files apart.
         d.back() = ' ';
         f.files["d/run002/datafile.dat"] = d;
       },
       "sibexpand: d/run002/datafile.dat: differs from d/run001/datafile.dat: --mls takes one map, "
       "and every run must read it"},
      {"a second run without its map",
       [](memfiles& f) { f.files["d/runs.tsv"] += "run002\t33\t48\t1\t16\t64\n"; },
       "sibexpand: d/run002/datafile.dat: cannot open for reading: No such file or directory"},
      {"the first map unreadable", [](memfiles& f) { f.readable["d/run001/datafile.dat"] = 10; },
       "sibexpand: d/run001/datafile.dat:1: cannot read: Input/output error"},
      {"a second map unreadable",
       [](memfiles& f) {
         f.files["d/runs.tsv"] += "run002\t33\t48\t1\t16\t64\n";
         f.files["d/run002/datafile.dat"] = f.files["d/run001/datafile.dat"];
         // The contents agree, but reading breaks off after 10 bytes; the message is about the
         // reading and not about a difference.
         f.readable["d/run002/datafile.dat"] = 10;
       },
       "sibexpand: d/run002/datafile.dat:1: cannot read: Input/output error"},
  };
  for (const refusal& r : cases) {
    study s;
    // Both pairs are sound and would give status 0, so the status 2 below is due to the damage
    // alone.
    s.pairs = {{7, 3, 4, 1, inclass(2, 2)}, {8, 3, 4, 1, flat}};
    s.build();
    r.mend(s.fs);
    EXPECT_EQ(s.run(), 2) << r.name;
    EXPECT_EQ(s.message, r.message) << r.name;
    // Asked with count, since looking the names up with [] would itself create the entries.
    EXPECT_EQ(s.fs.files.count("d/mls.tsv") + s.fs.files.count("d/mls-pairs.tsv"), 0u) << r.name;
    EXPECT_EQ(s.out, "") << r.name;
  }
}

// The table cut at every byte: either what is left is still a table of
// whole pairs (a cut inside the last number, or of the last line end), or
// it is refused with the line where it goes wrong, and nothing is written.
TEST(analysis, table_cut_anywhere) {
  study whole;
  whole.pairs = {{7, 3, 4, 1, inclass(2, 2)}, {8, 3, 4, 1, flat}};
  whole.build();
  const std::string table = whole.fs.files["d/likelihoods.tsv"];
  // The whole table is not among the cuts: the longest one lacks just the last line end.
  for (std::size_t cut = 0; cut < table.size(); ++cut) {
    study s;
    s.pairs = whole.pairs;
    s.build();
    s.fs.files["d/likelihoods.tsv"] = table.substr(0, cut);
    const int status = s.run();
    if (status == 0) {
      // A cut is accepted at the earliest when one character of the last column is left. With the
      // last tab at index t, a cut of t + 1 ends on the tab and t + 2 keeps the first character
      // after it.
      EXPECT_GE(cut, table.rfind('\t') + 2) << cut;
      continue;
    }
    EXPECT_EQ(status, 2) << cut;
    // rfind from position 0 asks whether the message begins with this text; the line number after
    // it varies with the cut.
    EXPECT_EQ(s.message.rfind("sibexpand: d/likelihoods.tsv:", 0), 0u) << cut << ": " << s.message;
    EXPECT_EQ(s.fs.files.count("d/mls.tsv") + s.fs.files.count("d/mls-pairs.tsv"), 0u) << cut;
  }
}

// A write that fails leaves the older files as they were.
TEST(analysis, write_failure_keeps_the_older_files) {
  // The pairs file is written first. When mls.tsv is the one that fails, mls-pairs.tsv has already
  // been replaced, so its old text is expected only in the first round.
  for (const char* full : {"d/mls-pairs.tsv", "d/mls.tsv"}) {
    study s;
    s.pairs = {{7, 3, 4, 1, inclass(2, 2)}};
    s.build();
    s.fs.files["d/mls.tsv"] = "old";
    s.fs.files["d/mls-pairs.tsv"] = "old pairs";
    // Room for 10 bytes, less than the head line of either table.
    s.fs.room[full] = 10;
    EXPECT_EQ(s.run(), 2) << full;
    EXPECT_EQ(s.message.rfind(std::string("sibexpand: ") + full + ": ", 0), 0u) << s.message;
    EXPECT_EQ(s.fs.files["d/mls.tsv"], "old") << full;
    if (std::string(full) == "d/mls-pairs.tsv") {
      EXPECT_EQ(s.fs.files["d/mls-pairs.tsv"], "old pairs");
    }
  }
}

// The table's rows, line by line (the head first), and their fields.
std::vector<std::string> rowsof(const std::string& table) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < table.size();) {
    const std::size_t nl = table.find('\n', at);
    // Without a last line end nl is npos, and the length passed to substr then reaches to the end
    // of the text, so an unfinished row is returned too.
    rows.push_back(table.substr(at, nl - at));
    at = nl == std::string::npos ? table.size() : nl + 1;
  }
  return rows;
}
std::string joined(const std::vector<std::string>& rows) {
  // Each row gets a line end, the last one included, even if the table it came from had none
  // there.
  std::string t;
  for (const std::string& r : rows) t += r + "\n";
  return t;
}
// Field f (from 0) of row r set to `text`.
void setfield(std::vector<std::string>& rows, std::size_t r, int f, const std::string& text) {
  // Skips f tabs, so the row must have at least f of them. For the last field no tab follows, and
  // the length computed from npos makes replace run to the end of the row.
  std::size_t from = 0;
  for (int i = 0; i < f; ++i) from = rows[r].find('\t', from) + 1;
  rows[r].replace(from, rows[r].find('\t', from) - from, text);
}

// What --mls makes of a study, all of it: status, message, both files and
// the console.
struct outcome {
  int status;
  std::string message, mls, pairs, out;
  // Compares all five members, so a difference in either file fails a test even where status and
  // message agree.
  bool operator==(const outcome&) const = default;
};
// Used by the test library to print a failed comparison; the two files are compared but not
// printed.
std::ostream& operator<<(std::ostream& o, const outcome& c) {
  return o << c.status << " " << c.message << "\n" << c.out;
}

// Runs a copy of the files of a study, so that the same study can be analysed again and again.
// chunk is the size of the pieces in which files are read, and readable, if given, is the number
// of bytes of likelihoods.tsv after which reading fails.
outcome analysed(const study& from, bool plain, weighting w, std::size_t chunk,
                 std::size_t readable = std::string::npos) {
  study s;
  s.fs.files = from.fs.files;
  s.fs.chunk = chunk;
  if (readable != std::string::npos) s.fs.readable["d/likelihoods.tsv"] = readable;
  const int status = s.run(w, plain);
  // A file that was not written is taken as the empty string.
  return {status, s.message, s.fs.files["d/mls.tsv"], s.fs.files["d/mls-pairs.tsv"], s.out};
}

// The rows the short way takes and the plain form, which cuts and checks
// every field of every row, come to the same outcome: on tables as
// --collect writes them, with numbers in other forms, and with every kind
// of fault the reader refuses; read in pieces of any size, so that rows
// stand across the ends of what is buffered, and with the reading failing
// part way.
TEST(analysis, short_way_and_plain_form_agree) {
  // Likelihoods that --collect writes in the plain form, as nearly all
  // are (-1e20 it writes in twenty-one digits, which the full checks
  // read).
  const auto spread = [](double top) {
    std::vector<double> ln;
    // Steps of 1/8 print exactly in six decimals. For top = -20 and configuration 16 the value is
    // -20 - 0.25 * 1 - 0.125 * 2 = -20.5.
    for (int k = 1; k <= 16; ++k) ln.push_back(top - 0.25 * (k % 5) - 0.125 * ibd1[k]);
    return ln;
  };
  study base;
  // Eight pairs (the copies reach three digits); one of half-sibs, one
  // whose copies are all impossible.
  base.pairs = {{7, 3, 4, 1, inclass(2, 2)}, {8, 3, 4, 1, flat},       {9, 3, 5, 0, spread(-20)},
                {-4, 1, 2, 1, spread(-30)},  {10, 3, 4, 1, std::vector<double>(16, -1e20)},
                {11, 12, 13, 1, spread(-15)}, {12, 3, 4, 1, flat},     {2147483647, 3, 4, 1, spread(-40)}};
  base.build();
  using rows = std::vector<std::string>;
  struct variant {
    const char* name;
    void (*mend)(rows&);
  };
  // Row 0 is the head, so row n is copy n: rows 1 to 16 are pair 1, rows 33 to 48 the half-sibs of
  // pair 3 and rows 113 to 128 pair 8. Much of the damage falls in pair 3, which shows that the
  // rows of a pair left out are read with the same care.
  const std::vector<variant> variants = {
      {"as written", [](rows&) {}},
      // Accepted by the full checks, not by the short way.
      {"copy 0026", [](rows& r) { setfield(r, 26, 0, "0026"); }},
      {"pair 02", [](rows& r) { setfield(r, 18, 2, "02"); }},
      {"pedigree 08", [](rows& r) { setfield(r, 19, 3, "08"); }},
      {"ibd 00", [](rows& r) { setfield(r, 17, 7, "00"); }},
      {"evaluation 01", [](rows& r) { setfield(r, 100, 9, "01"); }},
      {"ln_like -inf", [](rows& r) { setfield(r, 20, 10, "-inf"); }},
      {"ln_like with an exponent", [](rows& r) { setfield(r, 21, 10, "-1.25e1"); }},
      {"ln_like of sixteen digits", [](rows& r) { setfield(r, 22, 10, "-12.5000000000000"); }},
      {"log10_like of an exponent", [](rows& r) { setfield(r, 23, 11, "-5e0"); }},
      {"empty run", [](rows& r) { setfield(r, 24, 1, ""); }},
      {"long run", [](rows& r) { setfield(r, 25, 1, std::string(5000, 'r')); }},
      {"no last line end", [](rows&) {}},
      // Refused.
      {"11 columns", [](rows& r) { r[30].erase(r[30].rfind('\t')); }},
      {"13 columns", [](rows& r) { r[30] += "\t1"; }},
      {"a tab at the end", [](rows& r) { r[30] += "\t"; }},
      {"carriage returns", [](rows& r) {
         for (std::string& l : r) l += "\r";
       }},
      {"an empty line", [](rows& r) { r.insert(r.begin() + 40, ""); }},
      {"copy not a number", [](rows& r) { setfield(r, 33, 0, "3x"); }},
      {"pair not a number", [](rows& r) { setfield(r, 33, 2, ""); }},
      {"pedigree not a number", [](rows& r) { setfield(r, 33, 3, "1.0"); }},
      {"first sib not a number", [](rows& r) { setfield(r, 33, 4, "+3"); }},
      {"second sib not a number", [](rows& r) { setfield(r, 33, 5, "99999999999"); }},
      {"configuration not a number", [](rows& r) { setfield(r, 33, 6, " 1"); }},
      {"ibd_gene1 not a number", [](rows& r) { setfield(r, 33, 7, "a"); }},
      {"ibd_gene2 not a number", [](rows& r) { setfield(r, 33, 8, "-"); }},
      {"evaluation not a number", [](rows& r) { setfield(r, 33, 9, "one"); }},
      {"ln_like not a number", [](rows& r) { setfield(r, 33, 10, "-12,5"); }},
      {"ln_like empty", [](rows& r) { setfield(r, 33, 10, ""); }},
      {"log10_like not a number", [](rows& r) { setfield(r, 33, 11, "-5.4x"); }},
      {"ln_like nan", [](rows& r) { setfield(r, 34, 10, "nan"); }},
      {"ln_like inf", [](rows& r) { setfield(r, 34, 10, "inf"); }},
      {"evaluation 2", [](rows& r) { setfield(r, 35, 9, "2"); }},
      {"copy", [](rows& r) { setfield(r, 36, 0, "37"); }},
      {"pair", [](rows& r) { setfield(r, 36, 2, "2"); }},
      {"configuration", [](rows& r) { setfield(r, 36, 6, "5"); }},
      {"ibd_gene1", [](rows& r) { setfield(r, 36, 7, "2"); }},
      {"ibd_gene2", [](rows& r) { setfield(r, 36, 8, "0"); }},
      {"pedigree", [](rows& r) { setfield(r, 37, 3, "-4"); }},
      {"first sib", [](rows& r) { setfield(r, 37, 4, "4"); }},
      {"second sib", [](rows& r) { setfield(r, 49, 5, "3"); }},
      {"a copy missing", [](rows& r) { r.erase(r.begin() + 60); }},
      {"a copy twice", [](rows& r) { r.insert(r.begin() + 60, r[60]); }},
      {"cut inside a pair", [](rows& r) { r.resize(120); }},
      {"a pair fewer", [](rows& r) { r.resize(113); }},
      {"a pair more", [](rows& r) {
         // Repeats the rows of pair 8 as a ninth pair with copies 129 to 144. The numbering is
         // right, so the fault is that pairs.tsv has no such pair.
         for (int k = 1; k <= 16; ++k) {
           r.push_back(r[112 + k]);
           setfield(r, r.size() - 1, 0, std::to_string(128 + k));
           setfield(r, r.size() - 1, 2, "9");
         }
       }},
      {"no copy", [](rows& r) { r.resize(1); }},
      {"head", [](rows& r) { r[0] += "\tmore"; }},
      {"a line beyond the limit", [](rows& r) { setfield(r, 70, 1, std::string(1 << 17, 'r')); }},
  };
  for (const variant& v : variants) {
    study s = base;
    rows r = rowsof(s.fs.files["d/likelihoods.tsv"]);
    v.mend(r);
    std::string t = joined(r);
    // joined has put a line end after the last row, and this variant takes it away again, which
    // cannot be done on the rows.
    if (std::string(v.name) == "no last line end") t.pop_back();
    s.fs.files["d/likelihoods.tsv"] = t;
    // Pieces of one byte part the input between any two characters; 29 and 4093 bytes do not fit
    // the length of the rows, so the ends fall at changing places within them.
    for (std::size_t chunk : {std::size_t{1} << 16, std::size_t{1}, std::size_t{29}, std::size_t{4093}}) {
      // Agreement is what is asked, not a certain status: for a refused table the message must
      // match too, down to the line number.
      const outcome fast = analysed(s, false, weighting::all, chunk), plain = analysed(s, true, weighting::all, chunk);
      EXPECT_EQ(fast, plain) << v.name << ", pieces of " << chunk;
    }
    EXPECT_EQ(analysed(s, false, weighting::sibship, 1 << 16), analysed(s, true, weighting::sibship, 1 << 16))
        << v.name;
  }
  // Read in pieces of any size and failing after any number of bytes.
  const std::size_t size = base.fs.files["d/likelihoods.tsv"].size();
  // Steps of 97 bytes keep the number of runs down while the failure still moves through head,
  // rows and fields.
  for (std::size_t readable = 0; readable < size; readable += 97)
    for (std::size_t chunk : {std::size_t{1} << 16, std::size_t{61}})
      EXPECT_EQ(analysed(base, false, weighting::all, chunk, readable),
                analysed(base, true, weighting::all, chunk, readable))
          << readable;
}

// The table cut at every byte, read both ways: the same outcome.
TEST(analysis, table_cut_anywhere_both_ways) {
  study whole;
  whole.pairs = {{7, 3, 4, 1, inclass(2, 2)}, {8, 3, 4, 1, flat}};
  whole.build();
  const std::string table = whole.fs.files["d/likelihoods.tsv"];
  for (std::size_t cut = 0; cut < table.size(); ++cut) {
    // The copy keeps both pairs in pairs.tsv, so a cut exactly between the two pairs still leaves
    // a table that lacks one.
    study s = whole;
    s.fs.files["d/likelihoods.tsv"] = table.substr(0, cut);
    EXPECT_EQ(analysed(s, false, weighting::all, 1 << 16), analysed(s, true, weighting::all, 1 << 16)) << cut;
  }
}

// The order line of run's datafile.dat names locus 2 twice.
void breakorder(memfiles& f, const char* run) {
  // The file must already be there and hold the order 1 2 3; otherwise find returns npos and
  // replace throws.
  std::string& d = f.files[std::string("d/") + run + "/datafile.dat"];
  d.replace(d.find("  1  2  3"), 9, "  1  2  2");
}

// Files in memory of which one is slow to open: the maps compared beside
// the tables then end after them or before them.
class slowfiles : public memfiles {
 public:
  std::string slow;
  std::unique_ptr<source> openread(const std::string& name, std::string* err) override {
    // The wait comes before the file is opened and holds up only the thread that asks for it. With
    // slow empty no file is delayed.
    if (name == slow) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return memfiles::openread(name, err);
  }
};

// The maps compared beside the tables and in turn before them come to the
// same outcome, whichever ends first: a map that differs or cannot be
// read is told before a fault of the first map, of outfile.dat or of the
// tables, as the plain form, which compares them first, tells it.
TEST(analysis, maps_beside_and_in_turn_agree) {
  struct variant {
    const char* name;
    void (*mend)(memfiles&);
    int status;
    std::string message;
  };
  const std::string differs = ": differs from d/run001/datafile.dat: --mls takes one map, and every run must read it";
  const std::vector<variant> variants = {
      {"all alike", [](memfiles&) {}, 0, ""},
      {"run 3 differs", [](memfiles& f) { f.files["d/run003/datafile.dat"] += " "; }, 2,
       "sibexpand: d/run003/datafile.dat" + differs},
      {"run 3 differs, the table faulty",
       [](memfiles& f) {
         // Two faults at once, so that the expected message shows which of them is told first.
         f.files["d/run003/datafile.dat"] += " ";
         f.files["d/likelihoods.tsv"][0] = 'C';
       },
       2, "sibexpand: d/run003/datafile.dat" + differs},
      {"run 4 without its map, no pairs.tsv",
       [](memfiles& f) {
         f.files.erase("d/run004/datafile.dat");
         f.files.erase("d/pairs.tsv");
       },
       2, "sibexpand: d/run004/datafile.dat: cannot open for reading: No such file or directory"},
      {"run 2 unreadable, the table unreadable",
       [](memfiles& f) {
         f.readable["d/run002/datafile.dat"] = 10;
         f.readable["d/likelihoods.tsv"] = 10;
       },
       2, "sibexpand: d/run002/datafile.dat:1: cannot read: Input/output error"},
      {"every map of a bad order, the table faulty",
       [](memfiles& f) {
         // All four maps carry the same bad order, so comparing them finds nothing. The fault of
         // the first map is then told, still ahead of the damaged head of the table.
         for (const char* r : {"run001", "run002", "run003", "run004"}) breakorder(f, r);
         f.files["d/likelihoods.tsv"][0] = 'C';
       },
       2, "sibexpand: d/run001/datafile.dat:3: the order does not name every locus 1 to 3 once: 2 stands twice"},
      {"every map of a bad order, run 4's another",
       [](memfiles& f) {
         // Run 4 keeps the good order and thus differs from the first map; that is told before the
         // bad order itself.
         for (const char* r : {"run001", "run002", "run003"}) breakorder(f, r);
       },
       2, "sibexpand: d/run004/datafile.dat" + differs},
      {"the thetas not the map's, run 2 differs",
       [](memfiles& f) {
         std::string& o = f.files["d/run001/outfile.dat"];
         o.replace(o.find("0.100 0.500\nFEMALE"), 11, "0.100 0.450");
         f.files["d/run002/datafile.dat"] = datafile("0.40000", "0.50000");
       },
       2, "sibexpand: d/run002/datafile.dat" + differs},
  };
  for (const variant& v : variants) {
    study s;
    s.pairs = {{7, 3, 4, 1, inclass(2, 2)}, {8, 3, 4, 1, flat}};
    s.build();
    // Four runs of one map.
    s.fs.files["d/runs.tsv"] =
        "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\nrun001\t1\t16\t1\t16\t64\n"
        "run002\t17\t32\t1\t16\t64\nrun003\t33\t48\t1\t16\t64\nrun004\t49\t64\t1\t16\t64\n";
    // Done before mend, so each variant starts from four identical maps and changes the ones it
    // needs.
    for (const char* r : {"run002", "run003", "run004"})
      s.fs.files[std::string("d/") + r + "/datafile.dat"] = s.fs.files["d/run001/datafile.dat"];
    v.mend(s.fs);
    outcome first;
    // No delay, a delay in comparing the maps, and a delay in reading the tables: the comparison
    // can end after the tables or before them, and the outcome may not depend on it.
    for (const char* slow : {"", "d/run002/datafile.dat", "d/pairs.tsv"})
      for (bool plain : {true, false}) {
        slowfiles fs;
        fs.files = s.fs.files;
        fs.readable = s.fs.readable;
        fs.slow = slow;
        std::string out, message;
        outstream o(memsink(&out), "standard output", 1 << 12);
        const int status = analyse(fs, "d", weighting::all, o, &message, plain);
        const outcome got{status, message, fs.files["d/mls.tsv"], fs.files["d/mls-pairs.tsv"], out};
        EXPECT_EQ(status, v.status) << v.name << ", slow " << slow << (plain ? ", plain" : "");
        if (v.status == 2) {
          EXPECT_EQ(message, v.message) << v.name << ", slow " << slow << (plain ? ", plain" : "");
          // The joined text is empty only if both files and the console are.
          EXPECT_EQ(got.mls + got.pairs + got.out, "") << v.name;
        }
        // The plain run without a delay sets the standard for the other five. It must come first
        // in both loops, as the comparison below already uses it in the same round.
        if (plain && *slow == '\0') first = got;
        EXPECT_EQ(got, first) << v.name << ", slow " << slow << (plain ? ", plain" : "");
      }
  }
}

// On the disk, where the maps are compared on a thread of their own, as
// in turn: the same files and console of a study of many runs, and a map
// that differs told before a faulty table.
TEST(analysis, maps_beside_on_the_disk) {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the six X in place, so it is given a string it can write to. An empty TMPDIR
  // counts as unset.
  std::string top = std::string(tmp && *tmp ? tmp : "/tmp") + "/mls.XXXXXX";
  ASSERT_NE(::mkdtemp(top.data()), nullptr);
  study s;
  s.pairs = {{7, 3, 4, 1, inclass(2, 2)}, {8, 3, 4, 1, flat}};
  s.build();
  std::string runs = "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\n";
  // Sixty runs of one map give the comparing thread some work; run r claims copies 16r - 15 to
  // 16r, so run 60 has 945 to 960.
  for (int r = 1; r <= 60; ++r) {
    char name[16];
    std::snprintf(name, sizeof name, "run%03d", r);
    runs += std::string(name) + "\t" + std::to_string(16 * r - 15) + "\t" + std::to_string(16 * r) + "\t1\t16\t64\n";
    s.fs.files["d/" + std::string(name) + "/datafile.dat"] = s.fs.files["d/run001/datafile.dat"];
  }
  s.fs.files["d/runs.tsv"] = runs;
  const auto put = [&](const std::map<std::string, std::string>& files) {
    // Removes the whole directory first, results of an earlier analysis included, so a later check
    // for missing results is not misled by old ones.
    std::filesystem::remove_all(top + "/d");
    for (const auto& [name, text] : files) {
      std::filesystem::create_directories(std::filesystem::path(top + "/" + name).parent_path());
      // The stream is a temporary and closes at the end of the statement, so the text is on the
      // disk before analyse opens the file.
      std::ofstream(top + "/" + name, std::ios::binary) << text;
    }
  };
  const auto analysed = [&](bool plain) {
    diskfiles fs;
    std::string out, message;
    outstream o(memsink(&out), "standard output", 1 << 12);
    const int status = analyse(fs, top + "/d", weighting::all, o, &message, plain);
    // Where a file was not written the stream does not open, nothing is copied, and the outcome
    // holds an empty string.
    std::ifstream m(top + "/d/mls.tsv"), p(top + "/d/mls-pairs.tsv");
    std::stringstream mls, pairs;
    mls << m.rdbuf();
    pairs << p.rdbuf();
    return outcome{status, message, mls.str(), pairs.str(), out};
  };
  put(s.fs.files);
  const outcome inturn = analysed(true), beside = analysed(false);
  EXPECT_EQ(inturn.status, 0) << inturn.message;
  EXPECT_EQ(inturn, beside);
  study inmemory = s;
  EXPECT_EQ(inmemory.run(), 0);
  // The disk and the memory files must give the same tables. The message and console are not
  // compared here, as they carry the path of the directory.
  EXPECT_EQ(inturn.mls, inmemory.fs.files["d/mls.tsv"]);
  EXPECT_EQ(inturn.pairs, inmemory.fs.files["d/mls-pairs.tsv"]);
  // Run 59 of 60 is compared late, while the head of the table is refused at its first line: the
  // failure of the tables is likely to come up first, and the map must still be the one told.
  s.fs.files["d/run059/datafile.dat"] += "\n";
  s.fs.files["d/likelihoods.tsv"][0] = 'C';
  put(s.fs.files);
  for (bool plain : {true, false}) {
    const outcome o = analysed(plain);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.message, "sibexpand: " + top + "/d/run059/datafile.dat: differs from " + top +
                             "/d/run001/datafile.dat: --mls takes one map, and every run must read it");
    EXPECT_EQ(o.mls + o.pairs + o.out, "");
  }
  std::filesystem::remove_all(top);
}

}  // namespace
}  // namespace sibexpand::mls
