#include "handover/split.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "testing/testfolders.h"
#include "testing/memfiles.h"

namespace sibexpand::handover {
namespace {

// datafile.dat of a run with one marker of 4 alleles: 3 loci, 17 lines.
const std::string datafile =
    "3 0  0  4\n"
    "0 0.0 0.0 0\n"
    "  1  2  3\n"
    "\n"
    "3  4 # marker no: 1\n"
    " 0.25000 0.25000 0.25000 0.25000\n"
    "\n"
    "3 4 # first susceptibility gene\n"
    "0.25 0.25 0.25 0.25\n"
    "\n"
    "3 4 # second susceptibility gene\n"
    "0.25 0.25 0.25 0.25\n"
    "\n"
    "2 0\n"
    "  0.10000  0.20000\n"
    "  0.15000  0.25000\n"
    "1   0.10000 1\n";

std::string countfile(int pairs) {
  char b[32];
  std::snprintf(b, sizeof b, "pedcount = %10d\n", pairs);
  return b;
}

// One line of pedfile.dat with one marker: pn in 8, columns 2 to 9 in 3,
// the alleles in 4 and 3, a dummy set in 4 3 4 3, the label and the
// pedigree number in 6. Where `apart`, as the tool writes it, a number
// that fills its field or more has a blank in front of it; else, as an
// older build wrote it, it touches the number before it.
std::string line(int pn, int ind, int fa, int mo, int sex, int allele2, const int set[4],
                 int pedno, bool apart = false) {
  std::string text;
  const auto put = [&](int v, int width) {
    const std::string n = std::to_string(v);
    if (apart && n.size() >= static_cast<std::size_t>(width) && !text.empty()) text += ' ';
    if (n.size() < static_cast<std::size_t>(width)) text.append(static_cast<std::size_t>(width) - n.size(), ' ');
    text += n;
  };
  put(pn, 8);
  for (const int v : {ind, fa, mo, 0, 0, 0, sex, 0}) put(v, 3);
  put(1, 4);
  put(allele2, 3);
  for (int k = 0; k < 4; ++k) put(set[k], k % 2 ? 3 : 4);
  text += "  Original ped no. ";
  put(pedno, 6);
  return text + "\n";
}

// The 16 copies of the pair (s1, s2) of a family of founders 1 and 2 and
// children 3 to 2+children, the first copy numbered `first`. Copy k gives
// the second sib row k of the sharing table: with k-1 = 8a+4b+2c+d, the
// alleles (2-b, 4-a, 2-d, 4-c).
// The founders are numbered `base` and base+1, the children from base+2;
// every second allele of the marker is allele2; the lines as `line` lays
// them out.
std::string pair(int first, int pedno, int children, int s1, int s2, int base = 1,
                 int allele2 = 2, bool apart = false) {
  static const int father[4] = {1, 2, 1, 2}, mother[4] = {3, 4, 3, 4}, sib1[4] = {1, 3, 1, 3},
                   none[4] = {0, 0, 0, 0};
  std::string text;
  for (int k = 1; k <= 16; ++k) {
    const int v = k - 1, a = v >> 3 & 1, b = v >> 2 & 1, c = v >> 1 & 1, d = v & 1;
    const int sib2[4] = {2 - b, 4 - a, 2 - d, 4 - c};
    const int pn = first + k - 1;
    text += line(pn, base, 0, 0, 1, allele2, father, pedno, apart);
    text += line(pn, base + 1, 0, 0, 2, allele2, mother, pedno, apart);
    for (int i = base + 2; i < base + 2 + children; ++i)
      text += line(pn, i, base, base + 1, 1, allele2, i == s1 ? sib1 : i == s2 ? sib2 : none, pedno, apart);
  }
  return text;
}

// Three pairs: 101 (sibs 3 and 4 of 2 children: 4 persons a copy), 102
// (3 and 5 of 3: 5 persons) and 103 (4 and 3 of 2, the second sib first).
const std::string study = pair(1, 101, 2, 3, 4) + pair(17, 102, 3, 3, 5) + pair(33, 103, 2, 4, 3);

struct disk {
  memfiles fs;
  memfolders dirs{fs};
  std::string message;

  explicit disk(const std::string& ped = study, int pairs = 3) {
    fs.files["pedfile.dat"] = ped;
    fs.files["datafile.dat"] = datafile;
    fs.files["pedcount.dat"] = countfile(pairs);
  }
  std::string summary;
  int run(const limits& lim = {}) { return split(fs, dirs, "out", lim, &message, &summary); }
  // The files under out/, by name below it.
  std::vector<std::string> made() const {
    std::vector<std::string> out;
    for (const auto& [name, text] : fs.files)
      if (name.starts_with("out/")) out.push_back(name.substr(4));
    return out;
  }
};

limits lim(long pedigrees, long persons) {
  limits l;
  l.pedigrees = pedigrees;
  l.persons = persons;
  return l;
}

TEST(split, runs_of_whole_pairs_as_many_as_fit) {
  disk d;
  ASSERT_EQ(d.run(lim(32, 1000)), 0) << d.message;
  EXPECT_EQ(d.made(), (std::vector<std::string>{"Makefile", "copies.tsv", "pairs.tsv", "run001/datafile.dat",
                                                "run001/pedfile.dat", "run002/datafile.dat",
                                                "run002/pedfile.dat", "runs.tsv", "slurm.sh"}));
  EXPECT_TRUE(d.dirs.dirs.count("out/tasks"));
  // 32 pedigrees hold two pairs: 16 copies of 4 and 16 of 5 persons.
  EXPECT_EQ(d.fs.files["out/runs.tsv"],
            "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\ttask\n"
            "run001\t1\t32\t2\t32\t144\t1\n"
            "run002\t33\t48\t1\t16\t64\t1\n");
  EXPECT_EQ(d.fs.files["out/run001/pedfile.dat"] + d.fs.files["out/run002/pedfile.dat"], study);
  EXPECT_EQ(d.fs.files["out/run001/pedfile.dat"], pair(1, 101, 2, 3, 4) + pair(17, 102, 3, 3, 5));
  EXPECT_EQ(d.fs.files["out/run002/datafile.dat"], datafile);
  EXPECT_EQ(d.fs.files["pedfile.dat"], study);
}

TEST(split, copies_table_names_pair_sibs_and_sharing) {
  disk d;
  ASSERT_EQ(d.run(lim(32, 1000)), 0) << d.message;
  const std::string& t = d.fs.files["out/copies.tsv"];
  std::vector<std::string> rows;
  for (std::size_t at = 0, nl; (nl = t.find('\n', at)) != std::string::npos; at = nl + 1)
    rows.push_back(t.substr(at, nl - at));
  ASSERT_EQ(rows.size(), 49u);
  EXPECT_EQ(rows[0],
            "copy\trun\tpair\tpedigree\tfirst_sib\tsecond_sib\tconfiguration\tibd_gene1\tibd_gene2");
  // Rows 1 to 16 of the sharing table: shared at the first gene, at the
  // second.
  const int shared[17][2] = {{},     {0, 0}, {0, 1}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 1}, {1, 2},
                             {1, 0}, {1, 1}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 1}, {2, 2}};
  for (int k = 1; k <= 16; ++k)
    EXPECT_EQ(rows[static_cast<std::size_t>(k)],
              std::to_string(k) + "\trun001\t1\t101\t3\t4\t" + std::to_string(k) + "\t" +
                  std::to_string(shared[k][0]) + "\t" + std::to_string(shared[k][1]));
  EXPECT_EQ(rows[17], "17\trun001\t2\t102\t3\t5\t1\t0\t0");
  EXPECT_EQ(rows[48], "48\trun002\t3\t103\t4\t3\t16\t2\t2");
}

// The 16 copies of the pair (s1, s2) of a pedigree given as its members
// {individual, father, mother, sex}, each line with the sets that the
// expansion's tests choose.
std::string family(int first, int pedno, const std::vector<std::array<int, 4>>& members, int s1,
                   int s2) {
  static const int father[4] = {1, 2, 1, 2}, mother[4] = {3, 4, 3, 4}, sib1[4] = {1, 3, 1, 3},
                   none[4] = {0, 0, 0, 0};
  std::string text;
  for (int k = 1; k <= 16; ++k) {
    const int v = k - 1, a = v >> 3 & 1, b = v >> 2 & 1, c = v >> 1 & 1, d = v & 1;
    const int sib2[4] = {2 - b, 4 - a, 2 - d, 4 - c};
    for (const auto& [id, fa, mo, sex] : members) {
      const int* set = fa == 0 ? (sex == 1 ? father : mother) : id == s1 ? sib1 : id == s2 ? sib2 : none;
      text += line(first + k - 1, id, fa, mo, sex, 2, set, pedno);
    }
  }
  return text;
}

// pairs.tsv: one row per pair, the father and mother those of the first
// sib; parents_founders 1 only for two children of one father and one
// mother who are founders of sex 1 and 2.
TEST(split, pairs_table_tells_full_sibs_of_founders) {
  const std::string ped =
      // 101: sibs 3 and 4 of founders 1 and 2.
      family(1, 101, {{1, 0, 0, 1}, {2, 0, 0, 2}, {3, 1, 2, 1}, {4, 1, 2, 2}}, 3, 4) +
      // 102: half-sibs, 3 of 1 and 2, 4 of 1 and 5.
      family(17, 102, {{1, 0, 0, 1}, {2, 0, 0, 2}, {5, 0, 0, 2}, {3, 1, 2, 1}, {4, 1, 5, 2}}, 3, 4) +
      // 103: cousins 5 and 6, children of the sibs 3 and 4 and their
      // founder spouses 7 and 8.
      family(33, 103,
             {{1, 0, 0, 1}, {2, 0, 0, 2}, {3, 1, 2, 1}, {4, 1, 2, 2}, {7, 0, 0, 2}, {8, 0, 0, 1},
              {5, 3, 7, 1}, {6, 8, 4, 2}},
             5, 6) +
      // 104: sibs 5 and 6 of 3 and 4, who are not founders.
      family(49, 104,
             {{1, 0, 0, 1}, {2, 0, 0, 2}, {3, 1, 0, 1}, {4, 0, 2, 2}, {5, 3, 4, 1}, {6, 3, 4, 2}},
             5, 6) +
      // 105: sibs 3 and 4 whose founder "father" 1 has sex 2: both parents
      // carry 3 4 3 4, and the sharing on the father's side cannot be told.
      family(65, 105, {{1, 0, 0, 2}, {2, 0, 0, 2}, {3, 1, 2, 1}, {4, 1, 2, 2}}, 3, 4);
  disk d(ped, 5);
  ASSERT_EQ(d.run(), 0) << d.message;
  EXPECT_EQ(d.fs.files["out/pairs.tsv"],
            "pair\tpedigree\tfirst_sib\tsecond_sib\tfather\tmother\tparents_founders\n"
            "1\t101\t3\t4\t1\t2\t1\n"
            "2\t102\t3\t4\t1\t2\t0\n"
            "3\t103\t5\t6\t3\t7\t0\n"
            "4\t104\t5\t6\t3\t4\t0\n"
            "5\t105\t3\t4\t1\t2\t0\n");
  disk e;
  ASSERT_EQ(e.run(), 0) << e.message;
  EXPECT_EQ(e.fs.files["out/pairs.tsv"],
            "pair\tpedigree\tfirst_sib\tsecond_sib\tfather\tmother\tparents_founders\n"
            "1\t101\t3\t4\t1\t2\t1\n"
            "2\t102\t3\t5\t1\t2\t1\n"
            "3\t103\t4\t3\t1\t2\t1\n");
}

// Numbers that fill their fields leave no blank before them: individuals
// from 100 in 3 places, a second allele of 120. The fields are read by
// their places.
TEST(split, fields_that_touch) {
  std::string ped = pair(1, 101, 2, 102, 103, 100, 120);
  const int set1[4] = {1, 3, 1, 3};
  EXPECT_EQ(line(1, 102, 100, 101, 1, 120, set1, 101),
            "       1102100101  0  0  0  1  0   1120   1  3   1  3  Original ped no.    101\n");
  disk d(ped, 1);
  ASSERT_EQ(d.run(), 0) << d.message;
  const std::string& t = d.fs.files["out/copies.tsv"];
  EXPECT_NE(t.find("\n1\trun001\t1\t101\t102\t103\t1\t0\t0\n"), std::string::npos) << t;
  EXPECT_EQ(d.fs.files["out/run001/pedfile.dat"], ped);
}

// The same, as the tool writes them now: a blank before each number that
// fills its field. Both layouts in one file read alike.
TEST(split, fields_apart) {
  const std::string ped = pair(1, 101, 2, 102, 103, 100, 120, true) + pair(17, 102, 2, 102, 103, 100, 120);
  const int set1[4] = {1, 3, 1, 3};
  EXPECT_EQ(line(1, 102, 100, 101, 1, 120, set1, 101, true),
            "       1 102 100 101  0  0  0  1  0   1 120   1  3   1  3  Original ped no.    101\n");
  disk d(ped, 2);
  ASSERT_EQ(d.run(), 0) << d.message;
  const std::string& t = d.fs.files["out/copies.tsv"];
  EXPECT_NE(t.find("\n1\trun001\t1\t101\t102\t103\t1\t0\t0\n"), std::string::npos) << t;
  EXPECT_NE(t.find("\n32\trun001\t2\t102\t102\t103\t16\t2\t2\n"), std::string::npos) << t;
  EXPECT_EQ(d.fs.files["out/run001/pedfile.dat"], ped);
}

TEST(split, persons_limit_and_defaults) {
  disk a;
  // 64 + 80 persons do not fit 100; 80 + 64 neither. Two runs a task:
  // runs 1 and 2 are task 1, run 3 task 2.
  limits two = lim(150, 100);
  two.runspertask = 2;
  ASSERT_EQ(a.run(two), 0) << a.message;
  EXPECT_EQ(a.fs.files["out/runs.tsv"],
            "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\ttask\n"
            "run001\t1\t16\t1\t16\t64\t1\n"
            "run002\t17\t32\t1\t16\t80\t1\n"
            "run003\t33\t48\t1\t16\t64\t2\n");
  const std::string& tasks = a.fs.files["out/slurm.sh"];
  EXPECT_NE(tasks.find("\n#SBATCH --array=1-2\n"), std::string::npos) << tasks;
  EXPECT_NE(tasks.find("\nruns=3\nper=2\n"), std::string::npos) << tasks;
  // The map of datafile.dat: marker 1, then the two genes side by side.
  EXPECT_TRUE(a.summary.starts_with("3 runs in out: 3 pairs, 48 copies (at most 1 pair a run)\n"
                                    "the two genes (loci 2 and 3): male 0.20000, female 0.25000\n"
                                    "gene 1 (locus 2) and marker 1: male 0.10000, female 0.15000\n"
                                    "a run at 3 loci needs about 100 MB; here "))
      << a.summary;
  EXPECT_NE(a.summary.find("(2 tasks of up to 2 runs)"), std::string::npos) << a.summary;
  disk b;
  ASSERT_EQ(b.run(), 0) << b.message;
  EXPECT_EQ(b.fs.files["out/runs.tsv"],
            "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\ttask\n"
            "run001\t1\t48\t3\t48\t208\t1\n");
  const std::string& slurm = b.fs.files["out/slurm.sh"];
  EXPECT_NE(slurm.find("\n#SBATCH --array=1\n"), std::string::npos) << slurm;
  EXPECT_NE(slurm.find("\n#SBATCH --mem=100M\n"), std::string::npos) << slurm;
  EXPECT_NE(b.fs.files["out/Makefile"].find("RUNS = \\\n  run001\n"), std::string::npos);
}

TEST(split, takes_an_empty_directory_and_leaves_it_empty_on_failure) {
  disk d;
  d.dirs.dirs.insert("out");
  ASSERT_EQ(d.run(), 0) << d.message;
  disk e(study, 4);
  e.dirs.dirs.insert("out");
  EXPECT_EQ(e.run(), 1);
  EXPECT_TRUE(e.made().empty());
  EXPECT_EQ(e.dirs.dirs, std::set<std::string>{"out"});
}

// Each refusal: its message, and nothing left of DIR.
TEST(split, refusals) {
  std::string swapped = study;
  // The first sib of pair 2 given the second sib's genotypes in its first
  // copy: two lines with 2 4 2 4, none with 1 3 1 3.
  const std::string sib1 = "   1  3   1  3  Original ped no.    102";
  swapped.replace(swapped.find(sib1, swapped.find("      17  3")), sib1.size(),
                  "   2  4   2  4  Original ped no.    102");
  struct refusal {
    const char* name;
    std::string ped;
    int pairs;
    const char* datafile;  // null: the good one; "": none
    limits lim;
    std::string message;
  };
  const refusal cases[] = {
      {"misnumbered", pair(1, 101, 2, 3, 4) + pair(18, 102, 3, 3, 5), 2, nullptr, {},
       "sibexpand: pedfile.dat:65: expected copy 17, the first of pair 2, found copy 18: the "
       "copies are not numbered 1, 2, ... in whole pairs of 16"},
      {"half a pair", study.substr(0, study.find("      21  1")), 3, nullptr, {},
       "sibexpand: pedfile.dat:85: the file ends inside pair 2 (copies 17 to 32, pedigree 102): "
       "copy 21 is missing"},
      {"count of another run", study, 2, nullptr, {},
       "sibexpand: pedcount.dat:1: counts 2 pairs, but pedfile.dat holds 3 pairs: the two files "
       "are not of the same run (run sibexpand again)"},
      {"no datafile", study, 3, "", {},
       "sibexpand: datafile.dat: cannot open for reading: No such file or directory"},
      {"datafile cut at the fractions", study, 3,
       "3 0  0  4\n0 0.0 0.0 0\n  1  2  3\n\n3  4 # marker no: 1\n 0.25000 0.25000 0.25000 "
       "0.25000\n\n3 4 # first susceptibility gene\n0.25 0.25 0.25 0.25\n\n3 4 # second "
       "susceptibility gene\n0.25 0.25 0.25 0.25\n\n2 0\n",
       {},
       "sibexpand: datafile.dat:15: expected 17 lines for 3 loci, found the end of the file after "
       "14: the run that wrote it stopped before its closing line"},
      {"pair over the persons", study, 3, nullptr, lim(150, 70),
       "sibexpand: pedfile.dat:65: pair 2 (copies 17 to 32, pedigree 102) needs 80 persons in one "
       "run (16 copies of 5), more than --max-persons 70"},
      {"pair over the pedigrees", study, 3, nullptr, lim(15, 1000),
       "sibexpand: pedfile.dat:1: pair 1 (copies 1 to 16, pedigree 101) needs 16 pedigrees in one "
       "run, more than --max-pedigrees 15"},
      {"sibs not told", swapped, 3, nullptr, {},
       "sibexpand: pedfile.dat:65: pair 2 (copies 17 to 32, pedigree 102): its first copy has 0 "
       "lines with the dummy genotypes 1 3 1 3 and 2 with 2 4 2 4, not one each: its two sibs "
       "cannot be told"},
  };
  for (const refusal& c : cases) {
    disk d(c.ped, c.pairs);
    if (c.datafile) {
      if (*c.datafile)
        d.fs.files["datafile.dat"] = c.datafile;
      else
        d.fs.files.erase("datafile.dat");
    }
    const auto before = d.fs.files;
    EXPECT_EQ(d.run(c.lim), 1) << c.name;
    EXPECT_EQ(d.message, c.message) << c.name;
    EXPECT_TRUE(d.made().empty()) << c.name;
    EXPECT_TRUE(d.dirs.dirs.empty()) << c.name;
    EXPECT_EQ(d.fs.files, before) << c.name;
  }
}

TEST(split, loci_and_alleles_beyond_the_program) {
  limits alleles;
  alleles.alleles = 3;
  limits loci;
  loci.loci = 2;
  disk a, b;
  EXPECT_EQ(a.run(alleles), 1);
  EXPECT_EQ(a.message,
            "sibexpand: datafile.dat:5: marker 1 has 4 alleles, more than the linkage program "
            "holds at a locus (--max-alleles 3): recode them with sibexpand --recode-alleles, or "
            "use a build of the linkage programs with larger limits");
  EXPECT_EQ(b.run(loci), 1);
  EXPECT_EQ(b.message,
            "sibexpand: datafile.dat:1: 3 loci (1 marker and the two genes), more than the linkage "
            "program holds (--max-loci 2): use fewer markers, or a build of the linkage programs "
            "with larger limits");
  EXPECT_TRUE(a.dirs.dirs.empty() && b.dirs.dirs.empty());
}

TEST(split, directory_not_empty_is_left_alone) {
  disk d;
  d.dirs.dirs.insert("out");
  d.fs.files["out/notes"] = "mine";
  EXPECT_EQ(d.run(), 1);
  EXPECT_EQ(d.message, "sibexpand: out: cannot make the directory: exists and is not empty");
  EXPECT_EQ(d.made(), std::vector<std::string>{"notes"});
}

// A write that fails part-way removes what was made; runs.tsv, written
// last, is never there.
TEST(split, write_failure_removes_the_directory) {
  for (const char* full : {"out/run002/pedfile.dat", "out/copies.tsv", "out/pairs.tsv", "out/slurm.sh",
                           "out/.runs.tsv.part"}) {
    disk d;
    d.fs.room[full] = 10;
    EXPECT_EQ(d.run(lim(32, 1000)), 1) << full;
    EXPECT_EQ(d.message, std::string("sibexpand: ") + full + ": cannot write: No space left on device");
    EXPECT_TRUE(d.made().empty()) << full;
    EXPECT_TRUE(d.dirs.dirs.empty()) << full;
  }
}

}  // namespace
}  // namespace sibexpand::handover

namespace sibexpand::handover {
namespace {

// A second split into DIR while the first writes there is refused and
// removes nothing; the first goes on to a whole DIR, its claim gone.
TEST(split, a_second_split_while_the_first_writes_is_refused) {
  for (bool existing : {false, true}) {
    disk d;
    if (existing) d.dirs.dirs.insert("out");
    int second = -1;
    std::string said;
    d.dirs.onclaim = [&] {
      d.fs.files["out/copies.tsv"] = "the first split's";
      second = split(d.fs, d.dirs, "out", {}, &said);
    };
    ASSERT_EQ(d.run(), 0) << d.message;
    EXPECT_EQ(second, 1);
    EXPECT_EQ(said, "sibexpand: out: cannot make the directory: another --split is writing into it");
    disk alone;
    ASSERT_EQ(alone.run(), 0);
    EXPECT_EQ(d.made(), alone.made());
    EXPECT_EQ(d.fs.files, alone.fs.files);
    // Once it has finished, DIR is not empty: a third split is refused.
    EXPECT_EQ(d.run(), 1);
    EXPECT_EQ(d.message, "sibexpand: out: cannot make the directory: exists and is not empty");
    EXPECT_EQ(d.fs.files, alone.fs.files);
  }
}

}  // namespace
}  // namespace sibexpand::handover

namespace sibexpand::handover {
namespace {

// A file far larger than it can sensibly be is refused once it has shown
// that much, before it costs more memory (a link to /dev/zero, say).
TEST(split, files_beyond_what_they_can_hold) {
  const std::string zeros(std::size_t{2} << 20, '\0');
  const struct {
    const char* file;
    std::string text;
    std::string message;
  } cases[] = {
      {"pedcount.dat", countfile(3) + zeros,
       "sibexpand: pedcount.dat: more than 4096 bytes: not a pedcount.dat that sibexpand wrote"},
      {"datafile.dat", datafile + zeros,
       "sibexpand: datafile.dat: more than 1048576 bytes: not a datafile.dat that sibexpand wrote"},
      // 21 persons in the first copy of pair 1, more than a pedigree holds.
      {"pedfile.dat", pair(1, 101, 19, 3, 4),
       "sibexpand: pedfile.dat:21: copy 1 has more than 20 lines, more than a pedigree of pedin.dat "
       "holds: not a pedfile.dat that sibexpand wrote"},
  };
  for (const auto& c : cases) {
    disk d;
    d.fs.files[c.file] = c.text;
    EXPECT_EQ(d.run(), 1) << c.file;
    EXPECT_EQ(d.message, c.message);
    EXPECT_TRUE(d.made().empty()) << c.file;
  }
}

}  // namespace
}  // namespace sibexpand::handover
