// The Alleles findings (a run's warnings, --check's listing and summary),
// --max-alleles, and `sibexpand --recode-alleles`.
#include "check/alleles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/modes.h"
#include "rewrite/modes.h"
#include "testing/memfiles.h"
#include "testing/memrun.h"

namespace sibexpand {
namespace {

// A nuclear family at one marker, genotypes as given, links filled.
std::string family(int ped, const char* fa, const char* mo, const char* k1, const char* k2) {
  const std::string p = std::to_string(ped);
  return p + " 1 0 0 3 0 0 1 0 1 " + fa + "\n" + p + " 2 0 0 3 0 0 2 0 1 " + mo + "\n" + p +
         " 3 1 2 0 4 4 1 0 2 " + k1 + "\n" + p + " 4 1 2 0 0 0 2 0 2 " + k2 + "\n";
}

const char* const answers = "1\n1 3 2\n0.1\n0.2\n0.1\n0.2\n";

struct ran {
  int status;
  std::string warnings, message, pedfile, datafile;
};

ran run(const std::string& pedin, int maxalleles = defaultmaxalleles) {
  memrun m(answers);
  m.files.files["pedin.dat"] = pedin;
  warnto(m.io, memsink(&m.errors), false, false, maxalleles);
  ran r;
  r.status = m.run(&r.message);
  r.warnings = m.errors;
  r.pedfile = m.files.files["pedfile.dat"];
  r.datafile = m.files.files["datafile.dat"];
  return r;
}

struct moded {
  int status;
  std::string out, table, message;
  bool untouched;
};

moded check(const std::string& pedin, int maxalleles = defaultmaxalleles) {
  memfiles fs;
  fs.files["pedin.dat"] = pedin;
  moded o;
  outstream out(memsink(&o.out), "standard output", 1 << 16);
  o.status = checkstudylimited(fs, out, -1, maxalleles, &o.message);
  return o;
}

moded recode(const std::string& pedin, bool fill = false, int maxalleles = defaultmaxalleles) {
  memfiles fs;
  fs.files["pedin.dat"] = pedin;
  const auto before = fs.files;
  moded o;
  outstream out(memsink(&o.out), "standard output", 1 << 16);
  o.status = recodealleles(fs, out, -1, fill, false, maxalleles, &o.table, &o.message);
  o.untouched = fs.files == before;
  return o;
}

// Which markers draw an Alleles finding, where, and what it advises.
TEST(alleles, findings_by_the_largest_allele) {
  std::string thirty;  // a marker that uses 30 alleles, 1 to 30, over 15 families
  for (int p = 1; p <= 15; ++p) {
    const std::string a = std::to_string(2 * p - 1), b = std::to_string(2 * p);
    thirty += family(p, (a + " " + b).c_str(), (a + " " + b).c_str(), (a + " " + b).c_str(), (b + " " + a).c_str());
  }
  struct allelecase {
    const char* what;
    std::string pedin;
    int limit;
    std::string want;  // the warnings, whole
    int pedigrees;     // how many pedigrees the file has
  };
  const allelecase cases[] = {
      {"25 is held", family(1, "1 25", "3 4", "1 3", "25 4"), 25, "", 1},
      {"26 is not",
       family(1, "1 2", "3 4", "1 3", "2 4") + family(2, "1 26", "3 4", "1 3", "26 4"), 25,
       "sibexpand: pedin.dat:5: warning: pedigree 2, person 1: marker 1 has allele 26 here, above the 25 "
       "alleles per locus that the linkage programs hold; datafile.dat gives the marker 26 alleles, and the "
       "linkage programs will stop with errors that point elsewhere; the marker uses 5 distinct alleles, which "
       "sibexpand --recode-alleles renumbers 1 to 5\n",
       2},
      {"the first record above the limit, whatever the largest",
       family(1, "3 7", "7 7", "3 7", "7 7") + family(2, "3 99", "3 7", "3 3", "99 7"), 5,
       "sibexpand: pedin.dat:1: warning: pedigree 1, person 1: marker 1 has allele 7 here, above the 5 "
       "alleles per locus that the linkage programs hold; datafile.dat gives the marker 99 alleles, and the "
       "linkage programs will stop with errors that point elsewhere; the marker uses 3 distinct alleles, which "
       "sibexpand --recode-alleles renumbers 1 to 3\n",
       2},
      {"more distinct alleles than the limit", thirty, 25,
       "sibexpand: pedin.dat:49: warning: pedigree 13, person 1: marker 1 has allele 26 here, above the 25 "
       "alleles per locus that the linkage programs hold; datafile.dat gives the marker 30 alleles, and the "
       "linkage programs will stop with errors that point elsewhere; the marker uses 30 distinct alleles, "
       "more than 25: pool rare alleles into fewer, or use a build of the linkage programs with larger "
       "limits\n",
       15},
      {"a larger limit", thirty, 30, "", 15},
  };
  for (const allelecase& c : cases) {
    const ran r = run(c.pedin, c.limit);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.message;
    // The closing line counts the kind.
    EXPECT_EQ(r.warnings, c.want + (c.want.empty() ? "" : "sibexpand: 1 warning: 1 Alleles; sibexpand --check lists it\n"))
        << c.what;
    // --check lists the same finding and sums it up with the others, its
    // pedigree among those with a finding.
    const moded o = check(c.pedin, c.limit);
    const std::string summed = c.want.empty() ? ""
                                              : "findings by kind: 1 Alleles\npedigrees with a finding: 1 of " +
                                                    std::to_string(c.pedigrees) + "\n";
    EXPECT_EQ(o.out.substr(0, c.want.size() + summed.size()), c.want + summed) << c.what;
    // --check --tsv gives it a row of its own, with its marker.
    memfiles fs;
    fs.files["pedin.dat"] = c.pedin;
    std::string tsv, message;
    {
      outstream out(memsink(&tsv), "standard output", 1 << 16);
      EXPECT_EQ(checktsvlimited(fs, out, -1, c.limit, &message), c.want.empty() ? 0 : 1) << c.what;
    }
    std::string rows = "line\tkind\tpedigree\tperson\tmarker\tmessage\n";
    if (!c.want.empty()) {
      // "sibexpand: pedin.dat:LINE: warning: pedigree P, person I: TEXT"
      const std::size_t colon = c.want.find(':', 21), text = c.want.find(": warning: ") + 11;
      const std::string line = c.want.substr(21, colon - 21);
      const std::size_t ped = c.want.find("pedigree ", text) + 9, comma = c.want.find(',', ped);
      const std::size_t person = comma + 9, colon2 = c.want.find(':', person);
      rows += line + "\tAlleles\t" + c.want.substr(ped, comma - ped) + "\t" +
              c.want.substr(person, colon2 - person) + "\t1\t" + c.want.substr(text);
    }
    EXPECT_EQ(tsv, rows) << c.what;
  }
}

// The summary line of each marker says how many alleles are used, and a
// line says what unused numbers do to datafile.dat.
TEST(alleles, check_counts_the_alleles_used) {
  const std::string two =
      "1 1 0 0 3 0 0 1 0 1 1 2 9 3\n1 2 0 0 3 0 0 2 0 1 3 4 3 9\n1 3 1 2 0 4 4 1 0 2 1 3 9 9\n"
      "1 4 1 2 0 0 0 2 0 2 2 4 3 3\n";
  const moded o = check(two);
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_NE(o.out.find("marker  1 has  4 alleles, 4 of them used\n"
                       "marker  2 has  9 alleles, 2 of them used\n"
                       "marker 2 leaves allele numbers unused: datafile.dat gives every number from 1 to the "
                       "largest the same frequency, so the used alleles get less than their share\n"
                       "no findings\n"),
            std::string::npos)
      << o.out;
}

// The recoded file: alleles renumbered in ascending order of the numbers
// used, 0 kept, the layout of --fill-links, the links as read unless
// --fill-links joins; the table on standard error.
TEST(recodealleles, renumbers_each_marker) {
  const std::string pedin =
      "7 1 0 0 3 0 0 1 0 1  3 99   0 0  Ped: 7\n"
      "7 2 0 0 3 0 0 2 0 1  7 7    5 12\n"
      "7 3 1 2 0 0 0 1 0 2  3 7    12 5\n"
      "7 4 1 2 0 0 0 2 0 2  99 7   0 0\n";
  moded o = recode(pedin);
  ASSERT_EQ(o.status, 0) << o.message;
  EXPECT_EQ(o.out,
            "7 1 0 0 3 0 0 1 0 1 1 3 0 0 Ped: 7\n"
            "7 2 0 0 3 0 0 2 0 1 2 2 1 2\n"
            "7 3 1 2 0 0 0 1 0 2 1 2 2 1\n"
            "7 4 1 2 0 0 0 2 0 2 3 2 0 0\n");
  EXPECT_EQ(o.table, "marker 1: 3=1 7=2 99=3\nmarker 2: 5=1 12=2\n");
  EXPECT_TRUE(o.untouched);

  o = recode(pedin, true);
  ASSERT_EQ(o.status, 0) << o.message;
  EXPECT_EQ(o.out,
            "7 1 0 0 3 0 0 1 0 1 1 3 0 0 Ped: 7\n"
            "7 2 0 0 3 0 0 2 0 1 2 2 1 2\n"
            "7 3 1 2 0 4 4 1 0 2 1 2 2 1\n"
            "7 4 1 2 0 0 0 2 0 2 3 2 0 0\n");

  // Over the limit still: said on standard error, the file written.
  o = recode(pedin, false, 2);
  ASSERT_EQ(o.status, 0) << o.message;
  EXPECT_EQ(o.table,
            "marker 1: 3=1 7=2 99=3\nmarker 2: 5=1 12=2\n"
            "sibexpand: warning: marker 1 uses 3 distinct alleles, more than the 2 per locus that the linkage "
            "programs hold, renumbered or not: pool rare alleles into fewer, or use a build of the linkage "
            "programs with larger limits\n");
}

// What --fill-links refuses and an allele below 0: refused, nothing
// written; an allele at its record, a pedigree's links once it is read.
TEST(recodealleles, refuses_writing_nothing) {
  struct refusal {
    std::string pedin, message;
  };
  const refusal cases[] = {
      {"1 1 0 0 0 0 0 1 0 1 1 2\n1 2 0 0 0 0 0 2 0 1 -1 2\n",
       "sibexpand: pedin.dat:2: pedigree 1, person 2: allele -1 of marker 1 is below 0; the alleles cannot be "
       "renumbered"},
      {"1 1 0 0 0 0 0 1 0 1 1 2\n1 2 0 0 0 0 0 2 0 1 1 2\n1 3 1 5 0 0 0 2 0 1 1 2\n",
       "sibexpand: pedin.dat:3: pedigree 1, person 3: the mother column names 5, who is not in the pedigree; "
       "the links cannot be filled"},
      {"1 1 0 0 0 0 0 1 0 1 1 -2\n1 2 0 0 0 0 0 2 0 1 1 2\n1 3 1 5 0 0 0 2 0 1 1 2\n",
       "sibexpand: pedin.dat:1: pedigree 1, person 1: allele -2 of marker 1 is below 0; the alleles cannot be "
       "renumbered"},
  };
  for (const refusal& c : cases) {
    const moded o = recode(c.pedin);
    EXPECT_EQ(o.status, 1) << c.pedin;
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.table, "");
    EXPECT_TRUE(o.untouched);
  }
}

// A run on the recoded file writes pedfile.dat line for line as on the
// original but for the alleles, mapped by the table (their fields keep
// their widths, 4 and 3, for numbers below 100 and 10 alike here), and
// datafile.dat with the new counts; the recoded file draws no Alleles
// finding.
TEST(recodealleles, a_run_on_it_differs_only_in_the_alleles) {
  const std::string pedin = family(1, "30 41", "52 30", "30 52", "41 30") + family(2, "52 52", "41 41", "52 41", "52 41");
  const moded o = recode(pedin);
  ASSERT_EQ(o.status, 0) << o.message;
  EXPECT_EQ(o.table, "marker 1: 30=1 41=2 52=3\n");
  const ran before = run(pedin), after = run(o.out);
  ASSERT_EQ(before.status, 0);
  ASSERT_EQ(after.status, 0) << after.message;
  EXPECT_NE(before.warnings.find("marker 1 has allele 41 here"), std::string::npos) << before.warnings;
  EXPECT_EQ(after.warnings, "");
  std::string mapped;
  std::size_t at = 0;
  for (std::size_t nl; (nl = before.pedfile.find('\n', at)) != std::string::npos; at = nl + 1) {
    std::string l = before.pedfile.substr(at, nl - at + 1);
    // pn 8 and columns 2 to 9 at 3 each: the alleles at 32 (width 4) and 36 (width 3).
    for (const auto& [from, to] : {std::pair{32, 4}, std::pair{36, 3}}) {
      const int a = std::stoi(l.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to)));
      const int b = a == 30 ? 1 : a == 41 ? 2 : 3;
      std::string field = std::to_string(b);
      l.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to),
                std::string(static_cast<std::size_t>(to) - field.size(), ' ') + field);
    }
    mapped += l;
  }
  EXPECT_EQ(mapped, after.pedfile);
  EXPECT_NE(after.datafile.find("\n3  3 # marker no: 1\n 0.33333 0.33333 0.33333\n"), std::string::npos)
      << after.datafile;
}

// pedin.dat is read once, so that it may be a pipe.
TEST(recodealleles, reads_pedin_once) {
  struct once : memfiles {
    int opened = 0;
    std::unique_ptr<source> openread(const std::string& name, std::string* err) override {
      ++opened;
      return memfiles::openread(name, err);
    }
  };
  for (const bool fill : {false, true}) {
    once fs;
    fs.files["pedin.dat"] = family(1, "1 2", "3 4", "1 3", "2 4");
    std::string out, table, message;
    outstream s(memsink(&out), "standard output", 1 << 16);
    EXPECT_EQ(recodealleles(fs, s, -1, fill, false, defaultmaxalleles, &table, &message), 0) << message;
    EXPECT_EQ(fs.opened, 1);
  }
}

TEST(recoding, tables) {
  alleleuse use;
  person rec;  // marker 1 typed 127/1, marker 2 untyped
  rec[column::allele(1, 1)] = 127;
  rec[column::allele(1, 2)] = 1;
  use.see(rec, 2);
  EXPECT_EQ(use.used(1), 2);
  EXPECT_EQ(use.largest(1), 127);
  EXPECT_EQ(use.used(2), 0);
  EXPECT_EQ(use.largest(2), 0);
  const recoding r(use, 2);
  EXPECT_EQ(r.table(1), "marker 1: 1=1 127=2");
  EXPECT_EQ(r.table(2), "marker 2:");
  EXPECT_EQ(r.map(1, 127), 2);
  EXPECT_EQ(r.map(1, 0), 0);
  EXPECT_EQ(r.count(2), 0);
}

}  // namespace
}  // namespace sibexpand
