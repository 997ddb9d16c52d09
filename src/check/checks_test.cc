// The checks as a run makes them: whole runs in memory with the warnings
// on, for the findings that the reader and the dialogue see (the layout of
// the records, a pedigree that comes back, the answers), the cap of ten,
// and that the warnings change nothing else; and a run on the file that
// --fill-links writes.
#include "check/checker.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "check/modes.h"
#include "rewrite/modes.h"
#include "testing/checktesting.h"
#include "testing/memfiles.h"
#include "testing/memrun.h"

namespace sibexpand {
namespace {

const std::string answers = "1\n1 3 2\n0.1\n0.2\n0.1\n0.2\n";

// The run as --strict makes it, with the warnings on.
runoutcome strictrun(const std::string& pedin, const std::string& typed) {
  memrun m(typed);
  m.files.files["pedin.dat"] = pedin;
  m.warn();
  m.io.strict = true;
  return run(m);
}

std::vector<std::string> lines(const std::string& text) {
  bool ended;
  std::vector<std::string> out = splitlines(text, &ended);
  EXPECT_TRUE(ended) << "unended last line";
  return out;
}

TEST(checks, clean_study_draws_none) {
  runoutcome o = run(family(1) + family(2), answers, true);
  ASSERT_EQ(o.status, 0) << o.message;
  EXPECT_EQ(o.errors, "");
}

// One fault each, and the one warning it draws: where, and a word of it.
TEST(checks, each_fault_at_its_place) {
  struct faultcase {
    const char* what;
    std::string pedin, answers, place, words, closing;
  };
  const std::string f1 = family(1);
  const std::string listed = "; sibexpand --check lists it";
  const faultcase cases[] = {
      {"record over two lines", "1 1 0 0 3 0 0 1 0 1\n 1 2\n" + family(1).substr(family(1).find('\n') + 1),
       answers, "pedin.dat:1:", "runs over lines 1 to 2", "1 warning: 1 Layout" + listed},
      {"number after the last column", "1 1 0 0 3 0 0 1 0 1  1 2 7\n" + f1.substr(f1.find('\n') + 1),
       answers, "pedin.dat:1:", "a number (7) follows", "1 warning: 1 Layout" + listed},
      {"text after the last column is normal", "1 1 0 0 3 0 0 1 0 1  1 2  Ped: 1 Per: 1\n" +
       f1.substr(f1.find('\n') + 1), answers, "", "", ""},
      // An integer there is a sign and digits, ended by a blank or the
      // line end; anything else is text.
      {"signed number after the last column", "1 1 0 0 3 0 0 1 0 1  1 2\t+5 x\r\n" + f1.substr(f1.find('\n') + 1),
       answers, "pedin.dat:1:", "a number (+5) follows the record's 12 integers", "1 warning: 1 Layout" + listed},
      {"long number after the last column",
       "1 1 0 0 3 0 0 1 0 1  1 2 " + std::string(40, '9') + "\n" + f1.substr(f1.find('\n') + 1), answers,
       "pedin.dat:1:", "a number (" + std::string(30, '9') + "...) follows", "1 warning: 1 Layout" + listed},
      {"number with a fraction after the last column is text",
       "1 1 0 0 3 0 0 1 0 1  1 2 0.5\n" + f1.substr(f1.find('\n') + 1), answers, "", "", ""},
      {"number and letter after the last column is text",
       "1 1 0 0 3 0 0 1 0 1  1 2 7x 8\n" + f1.substr(f1.find('\n') + 1), answers, "", "", ""},
      {"number with an exponent after the last column is text",
       "1 1 0 0 3 0 0 1 0 1  1 2 1e5\n" + f1.substr(f1.find('\n') + 1), answers, "", "", ""},
      {"sign alone after the last column is text",
       "1 1 0 0 3 0 0 1 0 1  1 2 - 5\n" + f1.substr(f1.find('\n') + 1), answers, "", "", ""},
      {"pedigree that comes back", family(1) + family(2) + family(1), answers, "pedin.dat:9:",
       "pedigree 1 comes back", "1 warning: 1 Pedigrees" + listed},
      {"number after the number of markers", family(1), "1 2\n1 3 2\n0.1\n0.2\n0.1\n0.2\n",
       "standard input:1:", "a number (2) follows the number of markers", "1 warning: 1 Answers"},
      {"order not a permutation", family(1), "1\n1 3 3\n0.1\n0.2\n0.1\n0.2\n", "standard input:2:",
       "does not name the loci 1 to 3 once each; missing: 2; twice: 3", "1 warning: 1 Answers"},
      {"order naming no locus", family(1), "1\n1 2\n4\n0.1\n0.2\n0.1\n0.2\n", "standard input:2:",
       "no such locus: 4", "1 warning: 1 Answers"},
      {"number after the order", family(1), "1\n1 3 2 0.05\n0.2\n0.1\n0.2\n", "standard input:2:",
       "a number (0.05) follows the 3 loci of the order", "1 warning: 1 Answers"},
      {"fraction above 0.5", family(1), "1\n1 3 2\n0.1\n0.7\n0.1\n0.2\n", "standard input:4:",
       "male recombination fraction of interval 2 is 0.7, outside 0 to 0.5", "1 warning: 1 Answers"},
      {"fraction below 0", family(1), "1\n1 3 2\n0.1\n0.2\n-0.1\n0.2\n", "standard input:5:",
       "female recombination fraction of interval 1 is -0.1", "1 warning: 1 Answers"},
      {"number after a fraction", family(1), "1\n1 3 2\n0.1 .2\n0.2\n0.1\n0.2\n",
       "standard input:3:", "a number (.2) follows the male recombination fraction of interval 1",
       "1 warning: 1 Answers"},
      // Any text that the run drops after a number is warned of; blanks
      // are not text.
      {"words after the number of markers", family(1), "1 marker\n1 3 2\n0.1\n0.2\n0.1\n0.2\n",
       "standard input:1:", "the rest of the line after the number of markers, \"marker\", is dropped",
       "1 warning: 1 Answers"},
      {"decimal comma", family(1), "1\n1 3 2\n0,05\n0.2\n0.1\n0.2\n", "standard input:3:",
       "the male recombination fraction of interval 1 is read as 0; the rest of the line, \",05\", is "
       "dropped; decimals take a point",
       "1 warning: 1 Answers"},
      {"text after a fraction", family(1), "1\n1 3 2\n0.1\n0.2\n0.1\n0.2 cM  \r\n", "standard input:6:",
       "the female recombination fraction of interval 2 is read as 0.2; the rest of the line, \"cM\", is "
       "dropped",
       "1 warning: 1 Answers"},
      {"blanks after the answers", family(1), "1 \t\r\n1 3 2\n0.1 \n0.2\t\n0.1\r\n0.2   \n", "", "", ""},
  };
  for (const auto& c : cases) {
    runoutcome o = run(c.pedin, c.answers, true);
    EXPECT_EQ(o.status, 0) << c.what << ": " << o.message;
    // The same when the answers come a byte at a time.
    EXPECT_EQ(run(c.pedin, c.answers, true, 1).errors, o.errors) << c.what;
    const std::vector<std::string> got = lines(o.errors);
    if (c.place.empty()) {
      EXPECT_TRUE(got.empty()) << c.what << ": " << o.errors;
      continue;
    }
    ASSERT_EQ(got.size(), 2u) << c.what << ": " << o.errors;
    EXPECT_EQ(got[0].rfind("sibexpand: " + c.place + " warning: ", 0), 0u) << c.what << ": " << got[0];
    EXPECT_NE(got[0].find(c.words), std::string::npos) << c.what << ": " << got[0];
    EXPECT_EQ(got[1], "sibexpand: " + c.closing) << c.what;
  }
}

// A pedigree number seen a third time: its finding names where each
// stretch begins and both mends.
TEST(checks, a_number_seen_again_names_each_stretch) {
  const runoutcome o = run(family(1) + family(2) + family(1) + family(3) + family(1), answers, true);
  ASSERT_EQ(o.status, 0) << o.message;
  const std::vector<std::string> got = lines(o.errors);
  ASSERT_EQ(got.size(), 3u) << o.errors;
  EXPECT_EQ(got[0].rfind("sibexpand: pedin.dat:9: warning: pedigree 1 comes back", 0), 0u) << got[0];
  EXPECT_EQ(got[1],
            "sibexpand: pedin.dat:17: warning: pedigree 1 comes back after other pedigrees: stretches of its "
            "records begin at lines 1, 9 and 17 (here), and the run and the linkage programs take each as a "
            "pedigree of its own, so that 3 pedigrees have that number; if they are one family, keep its "
            "records together; if they are different families, give each family a number of its own");
  EXPECT_EQ(got[2], "sibexpand: 2 warnings: 2 Pedigrees; sibexpand --check lists them");
}

// The reader's findings name their pedigree and the person of the record
// they stand at; those of the answers name none.
TEST(checks, what_the_readers_findings_name) {
  struct keep : findingsink {
    std::vector<finding> found;
    void take(std::string_view, const finding& f) override { found.push_back(f); }
    void done(std::string_view, bool) override {}
  } sink;
  checker checks(sink, "pedin.dat", "standard input");
  memfiles fs;
  fs.files["pedin.dat"] = "4 8 0 0 0 0 0 1 0 1 1 2 7\n" + family(5) + "4 9 0 0 0 0 0 1 0 1\n 1 2\n";
  instream pedfile(&fs);
  openread(pedfile, "pedin.dat");
  pedinput peds;
  peds.nmark = 1;
  readrecords(pedfile, nullptr, peds, &checks);
  checks.order(ordertable{0, 1, 3, 3}, 3, 1, pedfile);
  checks.stop();
  ASSERT_EQ(sink.found.size(), 4u);
  const std::pair<findingkind, long> want[] = {{findingkind::layout, 1},
                                               {findingkind::pedigrees, 6},
                                               {findingkind::layout, 6},
                                               {findingkind::answers, 1}};
  for (std::size_t k = 0; k < 4; ++k) {
    const finding& f = sink.found[k];
    SCOPED_TRACE(f.text);
    EXPECT_EQ(f.kind, want[k].first);
    EXPECT_EQ(f.line, want[k].second);
    EXPECT_EQ(f.marker, 0);
    if (f.kind == findingkind::answers) {
      EXPECT_FALSE(f.pedigree || f.person);
      EXPECT_TRUE(f.persons.empty());
    } else {
      const int32_t who = k == 0 ? 8 : 9;
      EXPECT_EQ(f.pedigree, 4);
      EXPECT_EQ(f.person, who);
      EXPECT_EQ(f.persons, std::vector<int32_t>{who});
    }
  }
}

// Whether a number follows the order on its line is told from what the
// run has read when it asks for the first fraction: the bytes after the
// order, where they are buffered, or else the line of the first fraction.
TEST(checks, number_after_the_order_as_the_answers_come) {
  struct ordercase {
    const char* typed;
    const char* warning;  // "" for none
  };
  const ordercase cases[] = {
      {"1\n1 3 2 \n0.1\n0.2\n0.1\n0.2\n", ""},
      {"1\n1 3 2\r\n0.1\n0.2\n0.1\n0.2\n", ""},
      {"1\n1 3 2  0.1\n0.2\n0.1\n0.2\n",
       "sibexpand: standard input:2: warning: a number (0.1) follows the 3 loci of the order on this line: it is "
       "read as the first male recombination fraction, and every fraction after it moves by one\n"},
      {"1\n1 3 2 \t.25\n0.2\n0.1\n0.2\n",
       "sibexpand: standard input:2: warning: a number (0.25) follows the 3 loci of the order on this line: it is "
       "read as the first male recombination fraction, and every fraction after it moves by one\n"},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 16}) {
      runoutcome o = run(family(1), c.typed, true, chunk);
      EXPECT_EQ(o.status, 0) << c.typed << o.message;
      // The closing line counts the warning.
      const std::string warned = *c.warning ? std::string(c.warning) + "sibexpand: 1 warning: 1 Answers\n" : "";
      if (chunk == 1) {
        EXPECT_EQ(o.errors, warned) << c.typed;  // told by the first fraction
      } else if (chunk == 1 << 16) {
        // Told at once, the number as typed.
        std::string want = warned;
        if (const std::size_t at = want.find("(0.25)"); at != std::string::npos) want.replace(at, 6, "(.25)");
        EXPECT_EQ(o.errors, want) << c.typed;
      }
      EXPECT_EQ(o.console, run(family(1), c.typed, false, chunk).console) << c.typed;
    }
  }
}

// Ten lines of a kind at most; the rest counted once the file is read,
// before anything of the answers; the closing line counts them all.
TEST(checks, ten_of_a_kind_then_a_count) {
  std::string pedin;
  for (int p = 1; p <= 13; ++p) {
    std::string f = family(p);
    pedin += f.substr(0, f.find('\n')) + " 9\n" + f.substr(f.find('\n') + 1);
  }
  runoutcome o = run(pedin, "1 5\n1 3 2\n0.1\n0.2\n0.1\n0.2\n", true);
  ASSERT_EQ(o.status, 0) << o.message;
  const std::vector<std::string> got = lines(o.errors);
  ASSERT_EQ(got.size(), 13u) << o.errors;
  EXPECT_EQ(got[0].rfind("sibexpand: standard input:1: warning: ", 0), 0u) << got[0];
  for (int i = 1; i <= 10; ++i)
    EXPECT_EQ(got[i].rfind("sibexpand: pedin.dat:" + std::to_string(4 * i - 3) + ": warning: ", 0), 0u)
        << got[i];
  EXPECT_EQ(got[11],
            "sibexpand: pedin.dat: warning: 3 more Layout warnings not shown (sibexpand --check "
            "lists them all)");
  EXPECT_EQ(got[12],
            "sibexpand: 14 warnings: 13 Layout, 1 Answers; sibexpand --check lists the 13 about pedin.dat");
}

// One past the cap is one warning, not shown.
TEST(checks, one_more_than_ten) {
  std::string pedin;
  for (int p = 1; p <= 11; ++p) {
    std::string f = family(p);
    pedin += f.substr(0, f.find('\n')) + " 9\n" + f.substr(f.find('\n') + 1);
  }
  runoutcome o = run(pedin, answers, true);
  ASSERT_EQ(o.status, 0) << o.message;
  const std::vector<std::string> got = lines(o.errors);
  ASSERT_EQ(got.size(), 12u) << o.errors;
  EXPECT_EQ(got[10], "sibexpand: pedin.dat: warning: 1 more Layout warning not shown (sibexpand --check lists it)");
  EXPECT_EQ(got[11], "sibexpand: 11 warnings: 11 Layout; sibexpand --check lists them");
}

// The closing line: each kind drawn, in the order of the kinds, the
// answers last; with --strict the status is 3 and the line says so. A run
// that fails, or draws nothing, has none, and its status is as without
// --strict.
TEST(checks, closing_line_and_strict) {
  // A Links finding (column 5 of person 2 left 0) and a Pedigrees one.
  const std::string links = editlines(family(1), {{2, "1 2 0 0 0 0 0 2 0 1  3 4"}});
  struct row {
    const char* what;
    std::string pedin, typed;
    bool strict;
    int status;
    std::string closing;  // the last line of standard error, or "" for none
  };
  const row rows[] = {
      {"two kinds", family(2) + links + family(2), answers, false, 0,
       "sibexpand: 2 warnings: 1 Pedigrees, 1 Links; sibexpand --check lists them"},
      {"two kinds, strict", family(2) + links + family(2), answers, true, 3,
       "sibexpand: 2 warnings: 1 Pedigrees, 1 Links; sibexpand --check lists them; exit status 3 (--strict)"},
      {"answers alone, strict", family(1), "1\n1 3 2\n0.1\n0.7\n0.1\n0.7\n", true, 3,
       "sibexpand: 2 warnings: 2 Answers; exit status 3 (--strict)"},
      {"both files", links, "1\n1 3 2\n0.1\n0.7\n0.1\n0.2\n", false, 0,
       "sibexpand: 2 warnings: 1 Links, 1 Answers; sibexpand --check lists the 1 about pedin.dat"},
      {"clean, strict", family(1), answers, true, 0, ""},
      {"failed, strict", links, "1\n1 3 2\n0.1\n", true, 1, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const runoutcome o = r.strict ? strictrun(r.pedin, r.typed) : run(r.pedin, r.typed, true);
    EXPECT_EQ(o.status, r.status) << o.message;
    const std::vector<std::string> got = lines(o.errors);
    if (r.closing.empty()) {
      for (const std::string& l : got) EXPECT_NE(l.find(": warning: "), std::string::npos) << l;
    } else {
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got.back(), r.closing);
      EXPECT_EQ(got.size(), 3u) << o.errors;
    }
    // What the run writes is that of the run without the checks.
    const runoutcome quiet = run(r.pedin, r.typed, false);
    EXPECT_EQ(o.console, quiet.console);
    EXPECT_EQ(o.files, quiet.files);
    EXPECT_EQ(o.message, quiet.message);
  }
  // At a terminal the console's last line has no line end: the closing
  // line starts a line of its own, as a failure message does.
  memrun t(answers);
  t.files.files["pedin.dat"] = family(1) + family(2) + family(1);
  std::string errors;
  warnto(t.io, memsink(&errors), true);
  std::string message;
  ASSERT_EQ(t.run(&message), 0) << message;
  ASSERT_NE(t.console.back(), '\n');
  const std::string closing = "sibexpand: 1 warning: 1 Pedigrees; sibexpand --check lists it\n";
  ASSERT_GT(errors.size(), closing.size());
  EXPECT_EQ(errors.substr(errors.size() - closing.size() - 1), "\n" + closing);
  // Typed there, the last answer ended that line on the screen.
  memrun typed(answers);
  typed.files.files["pedin.dat"] = t.files.files["pedin.dat"];
  errors.clear();
  warnto(typed.io, memsink(&errors), true, true);
  ASSERT_EQ(typed.run(&message), 0) << message;
  EXPECT_EQ(errors, "sibexpand: pedin.dat:9: warning: pedigree 1 comes back after other pedigrees: stretches "
                    "of its records begin at lines 1 and 9 (here), and the run and the linkage programs take "
                    "each as a pedigree of its own, so that 2 pedigrees have that number; if they are one "
                    "family, keep its records together; if they are different families, give each family a "
                    "number of its own\n" +
                        closing);

  // -q --strict: the warnings counted, nothing written.
  memrun m(answers);
  m.files.files["pedin.dat"] = links;
  m.io.strict = true;
  warnto(m.io, nullptr);
  EXPECT_EQ(m.run(&message), 3) << message;
}

// Past the cap the findings are counted, not worded: the ten shown are
// the first ten by line, whole, also where a pedigree's findings of one
// kind come from checks of different kinds (each child's, and its
// family's where the parents are untyped).
TEST(checks, counted_past_the_cap) {
  std::string pedin;
  for (int p = 1; p <= 30; ++p) {
    std::string f = family(p);
    if (p % 3 == 0) {  // untyped parents, and six alleles among three children
      f.replace(f.find(" 1 2\n"), 5, " 0 0\n");
      f.replace(f.find(" 3 4\n"), 5, " 0 0\n");
      f.replace(f.find(" 4 1 2 0 0 0 "), 13, " 4 1 2 0 5 5 ");
      f += std::to_string(p) + " 5 1 2 0 0 0 1 0 1  7 8\n";
    } else {
      f.replace(f.find(" 2 4\n"), 5, " 5 6\n");  // the second child's alleles from no one
    }
    pedin += f;
  }
  const runoutcome o = run(pedin, answers, true);
  ASSERT_EQ(o.status, 0) << o.message;
  const std::vector<std::string> got = lines(o.errors);
  ASSERT_EQ(got.size(), 12u) << o.errors;
  // Pedigrees 1, 2, 4, 5, 7, 8 at their fourth record; 3, 6, 9, of five
  // records, at their third.
  const long want[] = {4, 8, 11, 17, 21, 24, 30, 34, 37, 43};
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(got[i].rfind("sibexpand: pedin.dat:" + std::to_string(want[i]) + ": warning: pedigree ", 0), 0u)
        << got[i];
    EXPECT_NE(got[i].find("marker 1"), std::string::npos) << got[i];
  }
  EXPECT_NE(got[2].find("no genotypes of the father 1 (untyped)"), std::string::npos) << got[2];
  EXPECT_EQ(got[10],
            "sibexpand: pedin.dat: warning: 20 more Genotypes warnings not shown (sibexpand --check lists them "
            "all)");
  // The closing line counts those past the cap too, though they were
  // never worded; --strict goes by them as by the shown ones.
  EXPECT_EQ(got[11], "sibexpand: 30 warnings: 30 Genotypes; sibexpand --check lists them");
  EXPECT_EQ(strictrun(pedin, answers).status, 3);
}

// The console, the files and the status of a run are those of the same
// run without the checks, faults or none, complete or failed.
TEST(checks, change_nothing_of_the_run) {
  std::string faulty = family(1) + "1 5 9 9 0 0 0 3 0 2 1 7\n" + family(2);
  const std::pair<std::string, std::string> runs[] = {
      {family(1), answers},
      {faulty, "1 9\n1 3 2 4\n0.1\n0.9\n0.1\n0.2\n"},
      {faulty, "1\n1 3 2\n0.1\n"},
      {faulty + "3 1 0 0", answers},
  };
  for (const auto& [pedin, typed] : runs) {
    runoutcome quiet = run(pedin, typed, false), checked = run(pedin, typed, true);
    EXPECT_EQ(checked.status, quiet.status) << typed;
    EXPECT_EQ(checked.message, quiet.message) << typed;
    EXPECT_EQ(checked.console, quiet.console) << typed;
    EXPECT_EQ(checked.files, quiet.files) << typed;
    EXPECT_EQ(quiet.errors, "");
    for (const std::string& l : lines(checked.errors))
      EXPECT_EQ(l.rfind("sibexpand: ", 0), 0u) << l;
  }
}

// A failure of the run: what was read before it is checked and reported
// first, the pedigree that was being read included.
TEST(checks, before_a_failure) {
  runoutcome o = run(family(1) + family(2) + family(1) + "7 1 0 0", answers, true);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.message,
            "sibexpand: pedin.dat:13: expected 12 integers in this record (10, and 2 for 1 marker), "
            "found 4 before the end of the file");
  const std::vector<std::string> got = lines(o.errors);
  ASSERT_EQ(got.size(), 1u) << o.errors;
  EXPECT_EQ(got[0].rfind("sibexpand: pedin.dat:9: warning: pedigree 1 comes back", 0), 0u) << got[0];
}

// The console text written before a warning is out before the warning.
TEST(checks, console_first) {
  struct snapshot : sink {
    const std::string* console;
    std::string seen;  // what the console had when the warning came
    std::string last;  // and when the last line, the closing line, came
    bool write(const char*, std::size_t, std::string*) override {
      (seen.empty() ? seen : last) = *console;
      return true;
    }
    bool close(std::string*) override { return true; }
  };
  memrun m(answers);
  m.files.files["pedin.dat"] = family(1) + family(2) + family(1);
  auto err = std::make_unique<snapshot>();
  err->console = &m.console;
  snapshot& shot = *err;
  warnto(m.io, std::move(err));
  std::string message;
  ASSERT_EQ(m.run(&message), 0) << message;
  EXPECT_EQ(shot.seen,
            "Enter number of markers to be read in : "
            "Reading in pedigree number        1\n"
            "Reading in pedigree number        2\n"
            "Reading in pedigree number        1\n");
  EXPECT_EQ(shot.last, m.console);
}

// A run on the filled file writes the pedfile.dat of the original, line
// for line, with fields 5 to 7 (columns 5 to 7, width 3 each after the
// 8 of pn and the 9 of columns 2 to 4) those filled in.
TEST(filllinks, a_run_on_it_differs_only_in_the_links) {
  const std::string original = family(1) + family(2);
  std::string zeroed = original;
  for (std::size_t at = 0; (at = zeroed.find(" 3 0 0 ", at)) != std::string::npos; ++at)
    zeroed.replace(at, 7, " 0 0 0 ");
  for (std::size_t at = 0; (at = zeroed.find(" 0 4 4 ", at)) != std::string::npos; ++at)
    zeroed.replace(at, 7, " 0 0 0 ");
  ASSERT_NE(zeroed, original);
  memfiles fs;
  fs.files["pedin.dat"] = zeroed;
  std::string filledtext, fillmessage;
  outstream out(memsink(&filledtext), "standard output", 1 << 16);
  ASSERT_EQ(filllinks(fs, out, 1, &fillmessage), 0) << fillmessage;

  std::string pedfiles[2];
  const std::string* inputs[2] = {&zeroed, &filledtext};
  for (int i = 0; i < 2; ++i) {
    memrun m("1\n1 3 2\n0.1\n0.2\n0.1\n0.2\n");
    m.files.files["pedin.dat"] = *inputs[i];
    std::string message;
    ASSERT_EQ(m.run(&message), 0) << message;
    pedfiles[i] = m.files.files["pedfile.dat"];
  }
  ASSERT_EQ(pedfiles[0].size(), pedfiles[1].size());
  ASSERT_FALSE(pedfiles[0].empty());
  std::size_t start = 0, lines = 0;
  for (std::size_t nl; (nl = pedfiles[1].find('\n', start)) != std::string::npos; start = nl + 1) {
    std::string before = pedfiles[0].substr(start, nl - start);
    const std::string after = pedfiles[1].substr(start, nl - start);
    // The person's links as the original file should have had them.
    const int id = std::stoi(after.substr(8, 3));
    const char* want = id == 1 || id == 2 ? "  3  0  0" : id == 3 ? "  0  4  4" : "  0  0  0";
    EXPECT_EQ(after.substr(17, 9), want) << after;
    before.replace(17, 9, after.substr(17, 9));
    EXPECT_EQ(before, after);
    ++lines;
  }
  EXPECT_EQ(lines, 2u * 16 * 4);
}

}  // namespace
}  // namespace sibexpand

namespace sibexpand {
namespace {

// What --check foresees of a run is what the run writes: the lines and
// bytes of pedfile.dat, on random studies whose numbers take every width,
// within their fields and beyond them, negative ones too.
TEST(checks, count_foresees_the_run) {
  uint32_t seed = 12345;
  const auto rnd = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const auto number = [&rnd](int32_t small) -> int64_t {
    switch (rnd(12)) {
      case 0: return -static_cast<int64_t>(rnd(1000));
      case 1: return 1000 + rnd(99000);
      case 2: return 100000000 + rnd(2000000000);
      default: return rnd(static_cast<uint32_t>(small) + 1);
    }
  };
  for (int study = 0; study < 40; ++study) {
    const int nmark = 1 + static_cast<int>(rnd(5));
    std::string pedin;
    for (int p = 0, peds = 1 + static_cast<int>(rnd(12)); p < peds; ++p) {
      const int64_t pedno = p + 1 + (rnd(4) == 0 ? 1000000 : 0);
      const int n = 1 + static_cast<int>(rnd(20));
      for (int i = 1, naff = 0; i <= n; ++i) {
        const bool founder = i <= 2;
        const int64_t id = rnd(6) == 0 ? number(20) : i;
        const bool aff = !founder && naff < 10 && rnd(2) == 0;
        naff += aff;
        std::string line = std::to_string(pedno) + " " + std::to_string(id);
        line += founder ? " 0 0" : " " + std::to_string(1 + rnd(3)) + " 2";
        for (int c = 5; c <= 9; ++c) line += " " + std::to_string(number(20));
        line += aff ? " 2" : " 1";
        for (int a = 0; a < 2 * nmark; ++a) line += " " + std::to_string(rnd(3) == 0 ? rnd(128) : rnd(9));
        pedin += line + "\n";
      }
    }
    std::string typed = std::to_string(nmark) + "\n";
    for (int l = 1; l <= nmark + 2; ++l) typed += std::to_string(l) + "\n";
    for (int f = 0; f < 2 * (nmark + 1); ++f) typed += "0.1\n";

    const runoutcome o = run(pedin, typed, false);
    ASSERT_EQ(o.status, 0) << o.message;
    const std::string& pedfile = o.files.at("pedfile.dat");
    memfiles fs;
    fs.files["pedin.dat"] = pedin;
    std::string summary, message;
    outstream out(memsink(&summary), "standard output", 1 << 16);
    checkstudy(fs, out, nmark, &message);
    out.flush();
    const std::size_t copies = lines(pedfile).size();
    const std::string want = std::to_string(copies) + " lines, " + std::to_string(pedfile.size()) + " bytes\n";
    EXPECT_NE(summary.find(want), std::string::npos) << "study " << study << ": " << want << summary;
  }
}

}  // namespace
}  // namespace sibexpand
