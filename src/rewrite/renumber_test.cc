#include "rewrite/renumber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rewrite/modes.h"
#include "testing/memfiles.h"

namespace sibexpand {
namespace {

struct renumbered {
  int status;
  std::string out, table, message;
};

renumbered run(const std::string& pedin, const renumberasked& asked) {
  memfiles fs;
  fs.files["pedin.dat"] = pedin;
  renumbered r;
  outstream out(memsink(&r.out), "standard output", 1 << 16);
  r.status = renumber(fs, out, asked, &r.table, &r.message);
  out.flush();
  return r;
}

renumberasked with(bool fill, bool pre = false, bool recode = false, int markers = -1) {
  renumberasked a;
  a.fill = fill;
  a.pre = pre;
  a.recode = recode;
  a.markers = markers;
  return a;
}

// Persons numbered 1, 2, ... in file order, parents and links alike, 0
// kept; a child before its parents; text after a record kept; a
// pedigree already numbered so.
TEST(renumber, numbers_in_file_order) {
  const std::string pedin =
      "7 101 0 0 205 0 0 1 0 1 1 2 Ped: 7\n"
      "7 102 0 0 205 0 0 2 0 1 3 4\n"
      "7 205 101 102 0 310 310 1 0 2 1 3\n"
      "7 310 101 102 0 0 0 2 0 2 2 4\n"
      "4 30 10 20 0 0 0 1 0 2 1 1\n"
      "4 10 0 0 30 0 0 1 0 1 1 1\n"
      "4 20 0 0 30 0 0 2 0 1 1 1\n"
      "9 1 0 0 0 0 0 1 0 1 0 0\n";
  const renumbered r = run(pedin, with(false));
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.out,
            "7 1 0 0 3 0 0 1 0 1 1 2 Ped: 7\n"
            "7 2 0 0 3 0 0 2 0 1 3 4\n"
            "7 3 1 2 0 4 4 1 0 2 1 3\n"
            "7 4 1 2 0 0 0 2 0 2 2 4\n"
            "4 1 2 3 0 0 0 1 0 2 1 1\n"
            "4 2 0 0 1 0 0 1 0 1 1 1\n"
            "4 3 0 0 1 0 0 2 0 1 1 1\n"
            "9 1 0 0 0 0 0 1 0 1 0 0\n");
  EXPECT_EQ(r.table,
            "pedigree 7: 101=1 102=2 205=3 310=4\n"
            "pedigree 4: 30=1 10=2 20=3\n"
            "pedigree 9: 1=1\n");
  // A pedigree number that comes back is a pedigree of its own, as for a
  // run; the widest numbers.
  const renumbered back = run(
      "7 2147483647 0 0 0 0 0 1 0 1\n8 5 0 0 0 0 0 1 0 1\n7 1000000 0 0 0 0 0 2 0 1\n", with(false, false, false, 0));
  ASSERT_EQ(back.status, 0) << back.message;
  EXPECT_EQ(back.out, "7 1 0 0 0 0 0 1 0 1\n8 1 0 0 0 0 0 1 0 1\n7 1 0 0 0 0 0 2 0 1\n");
  EXPECT_EQ(back.table, "pedigree 7: 2147483647=1\npedigree 8: 5=1\npedigree 7: 1000000=1\n");
}

// What --fill-links refuses, refused with its words, and a link that
// names nobody where the links are not filled anew; nothing written.
TEST(renumber, refusals) {
  const std::string family =
      "7 101 0 0 205 0 0 1 0 1\n"
      "7 102 0 0 205 0 0 2 0 1\n"
      "7 205 101 102 0 0 0 1 0 2\n";
  const auto edit = [&](const std::string& from, const std::string& to) {
    std::string t = family;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const struct {
    const char* name;
    std::string pedin;
    bool fill;
    std::string message;
  } cases[] = {
      {"a father without a record", edit("7 205 101", "7 205 109"), false,
       "sibexpand: pedin.dat:3: pedigree 7, person 205: the father column names 109, who is not in the pedigree; "
       "the persons cannot be renumbered"},
      {"a mother without a record, links filled", edit("101 102 0", "101 9 0"), true,
       "sibexpand: pedin.dat:3: pedigree 7, person 205: the mother column names 9, who is not in the pedigree; "
       "the links cannot be filled"},
      {"a number repeated", edit("7 102 0", "7 101 0"), false,
       "sibexpand: pedin.dat:2: pedigree 7, person 101: the same individual number as the record at line 1; the "
       "persons cannot be renumbered"},
      {"a number below 1", edit("7 102 0 0 205", "7 0 0 0 205"), false,
       "sibexpand: pedin.dat:2: pedigree 7, person 0: an individual number must be above 0; the persons cannot be "
       "renumbered"},
      {"a person of its own parents", edit("7 101 0 0", "7 101 205 102"), false,
       "sibexpand: pedin.dat:1: pedigree 7, person 101: the person is among their own ancestors, on a cycle of "
       "parentage with person 205; the persons cannot be renumbered"},
      {"a link that names nobody", edit("7 205 101 102 0 0 0", "7 205 101 102 0 0 999"), false,
       "sibexpand: pedin.dat:3: pedigree 7, person 205: column 7 names 999, who is not in the pedigree; the persons "
       "cannot be renumbered (with --fill-links the links are filled anew)"},
      {"two records on one line", edit("1\n7 205", "1 7 205"), false, ""},
  };
  for (const auto& c : cases) {
    const renumbered r = run(c.pedin, with(c.fill, false, false, 0));
    EXPECT_EQ(r.status, 1) << c.name;
    if (!c.message.empty()) {
      EXPECT_EQ(r.message, c.message) << c.name;
    }
    EXPECT_NE(r.message, "") << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.table, "") << c.name;
  }
  // The link filled anew names nobody no more.
  EXPECT_EQ(run(edit("7 205 101 102 0 0 0", "7 205 101 102 0 0 999"), with(true, false, false, 0)).status, 0);
  // Markers that the first line does not tell; an allele below 0 where the
  // alleles are renumbered.
  EXPECT_EQ(run("7 1 0 0 0 0 0 1 0 1 5\n", with(false)).status, 2);
  const renumbered below = run("7 1 0 0 0 0 0 1 0 1 -1 2\n", with(false, false, true));
  EXPECT_EQ(below.status, 1);
  EXPECT_EQ(below.message,
            "sibexpand: pedin.dat:1: pedigree 7, person 1: allele -1 of marker 1 is below 0; the alleles cannot be "
            "renumbered");
}

// The modes one after another, each reading what the last one wrote.
struct steps {
  std::string text, table;
  int status = 0;
};
void then(steps& s, const std::string& what, int markers, bool pre = false) {
  if (s.status != 0) return;
  memfiles fs;
  fs.files["pedin.dat"] = s.text;
  std::string out, table, message;
  outstream o(memsink(&out), "standard output", 1 << 16);
  if (what == "renumber") {
    s.status = renumber(fs, o, with(false, false, false, markers), &table, &message);
  } else if (what == "fill") {
    s.status = pre ? fillprelink(fs, o, markers, &message) : filllinks(fs, o, markers, &message);
  } else {
    s.status = recodealleles(fs, o, markers, false, false, 2, &table, &message);
  }
  o.flush();
  EXPECT_EQ(s.status, 0) << what << ": " << message;
  s.text = out;
  s.table += table;
}

// --renumber with --fill-links (and --pre) and --recode-alleles in one
// pass writes what they write one after another: the links filled, then
// the persons renumbered, then the alleles; the tables in that order.
TEST(renumber, one_pass_as_the_modes_in_turn) {
  const std::string study =
      "12 40 0 0 0 0 0 1 0 1 12 33 Ped: 12\n"
      "12 41 0 0 0 0 0 2 0 1 40 7\n"
      "12 60 40 41 0 0 0 1 0 2 12 40 x\n"
      "12 61 40 41 9 9 9 2 0 2 33 7\n"
      "13 3 0 0 0 0 0 1 0 1 9 9\n"
      "13 1 0 0 0 0 0 2 0 1 12 9\n"
      "13 2 3 1 0 0 0 1 0 2 9 12\n";
  const std::string linked =  // the same with its links as --fill-links fills them
      "12 40 0 0 60 0 0 1 0 1 12 33 Ped: 12\n"
      "12 41 0 0 60 0 0 2 0 1 40 7\n"
      "12 60 40 41 0 61 61 1 0 2 12 40 x\n"
      "12 61 40 41 0 0 0 2 0 2 33 7\n"
      "13 3 0 0 2 0 0 1 0 1 9 9\n"
      "13 1 0 0 2 0 0 2 0 1 12 9\n"
      "13 2 3 1 0 0 0 1 0 2 9 12\n";
  const std::string prelink =
      "12 40 0 0 1 1 12 33\n12 41 0 0 2 1 40 7 tail\n12 60 40 41 1 2 12 40\n12 61 40 41 2 2 33 7\n";
  struct combination {
    const char* name;
    const std::string& pedin;
    bool fill, pre, recode;
    std::vector<const char*> order;
  };
  const combination cases[] = {
      {"filled", study, true, false, false, {"fill", "renumber"}},
      {"filled, pre-link", prelink, true, true, false, {"fill", "renumber"}},
      {"recoded", linked, false, false, true, {"renumber", "recode"}},
      {"filled and recoded", study, true, false, true, {"fill", "renumber", "recode"}},
  };
  for (const auto& c : cases) {
    steps s{c.pedin, ""};
    for (const char* what : c.order) then(s, what, 1, c.pre && what == std::string("fill"));
    renumberasked a = with(c.fill, c.pre, c.recode, 1);
    a.maxalleles = 2;
    const renumbered r = run(c.pedin, a);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.message;
    EXPECT_EQ(r.out, s.text) << c.name;
    EXPECT_EQ(r.table, s.table) << c.name;
  }
  // Filled, renumbered and recoded, by hand: marker 1 uses 7 9 12 33 40,
  // renumbered 1 to 5, more than the 2 alleles given.
  renumberasked all = with(true, false, true, 1);
  all.maxalleles = 2;
  const renumbered r = run(study, all);
  EXPECT_EQ(r.out,
            "12 1 0 0 3 0 0 1 0 1 3 4 Ped: 12\n"
            "12 2 0 0 3 0 0 2 0 1 5 1\n"
            "12 3 1 2 0 4 4 1 0 2 3 5 x\n"
            "12 4 1 2 0 0 0 2 0 2 4 1\n"
            "13 1 0 0 3 0 0 1 0 1 2 2\n"
            "13 2 0 0 3 0 0 2 0 1 3 2\n"
            "13 3 1 2 0 0 0 1 0 2 2 3\n");
  EXPECT_EQ(r.table,
            "pedigree 12: 40=1 41=2 60=3 61=4\n"
            "pedigree 13: 3=1 1=2 2=3\n"
            "marker 1: 7=1 9=2 12=3 33=4 40=5\n"
            "sibexpand: warning: marker 1 uses 5 distinct alleles, more than the 2 per locus that the linkage "
            "programs hold, renumbered or not: pool rare alleles into fewer, or use a build of the linkage "
            "programs with larger limits\n");
}

}  // namespace
}  // namespace sibexpand
