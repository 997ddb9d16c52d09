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

#include "check/checktesting.h"
#include "check/modes.h"
#include "run/stream/memfiles.h"
#include "run/memrun.h"

namespace sibexpand {
namespace {

const std::string answers = "1\n1 3 2\n0.1\n0.2\n0.1\n0.2\n";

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
    std::string pedin, answers, place, words;
  };
  const std::string f1 = family(1);
  const faultcase cases[] = {
      {"record over two lines", "1 1 0 0 3 0 0 1 0 1\n 1 2\n" + family(1).substr(family(1).find('\n') + 1),
       answers, "pedin.dat:1:", "runs over lines 1 to 2"},
      {"number after the last column", "1 1 0 0 3 0 0 1 0 1  1 2 7\n" + f1.substr(f1.find('\n') + 1),
       answers, "pedin.dat:1:", "a number (7) follows"},
      {"text after the last column is normal", "1 1 0 0 3 0 0 1 0 1  1 2  Ped: 1 Per: 1\n" +
       f1.substr(f1.find('\n') + 1), answers, "", ""},
      // An integer there is a sign and digits, ended by a blank or the
      // line end; anything else is text.
      {"signed number after the last column", "1 1 0 0 3 0 0 1 0 1  1 2\t+5 x\r\n" + f1.substr(f1.find('\n') + 1),
       answers, "pedin.dat:1:", "a number (+5) follows the record's 12 integers"},
      {"long number after the last column",
       "1 1 0 0 3 0 0 1 0 1  1 2 " + std::string(40, '9') + "\n" + f1.substr(f1.find('\n') + 1), answers,
       "pedin.dat:1:", "a number (" + std::string(30, '9') + "...) follows"},
      {"number with a fraction after the last column is text",
       "1 1 0 0 3 0 0 1 0 1  1 2 0.5\n" + f1.substr(f1.find('\n') + 1), answers, "", ""},
      {"number and letter after the last column is text",
       "1 1 0 0 3 0 0 1 0 1  1 2 7x 8\n" + f1.substr(f1.find('\n') + 1), answers, "", ""},
      {"number with an exponent after the last column is text",
       "1 1 0 0 3 0 0 1 0 1  1 2 1e5\n" + f1.substr(f1.find('\n') + 1), answers, "", ""},
      {"sign alone after the last column is text",
       "1 1 0 0 3 0 0 1 0 1  1 2 - 5\n" + f1.substr(f1.find('\n') + 1), answers, "", ""},
      {"pedigree that comes back", family(1) + family(2) + family(1), answers, "pedin.dat:9:",
       "pedigree 1 comes back"},
      {"number after the number of markers", family(1), "1 2\n1 3 2\n0.1\n0.2\n0.1\n0.2\n",
       "standard input:1:", "a number (2) follows the number of markers"},
      {"order not a permutation", family(1), "1\n1 3 3\n0.1\n0.2\n0.1\n0.2\n", "standard input:2:",
       "does not name the loci 1 to 3 once each; missing: 2; twice: 3"},
      {"order naming no locus", family(1), "1\n1 2\n4\n0.1\n0.2\n0.1\n0.2\n", "standard input:2:",
       "no such locus: 4"},
      {"number after the order", family(1), "1\n1 3 2 0.05\n0.2\n0.1\n0.2\n", "standard input:2:",
       "a number (0.05) follows the 3 loci of the order"},
      {"fraction above 0.5", family(1), "1\n1 3 2\n0.1\n0.7\n0.1\n0.2\n", "standard input:4:",
       "male recombination fraction of interval 2 is 0.7, outside 0 to 0.5"},
      {"fraction below 0", family(1), "1\n1 3 2\n0.1\n0.2\n-0.1\n0.2\n", "standard input:5:",
       "female recombination fraction of interval 1 is -0.1"},
      {"number after a fraction", family(1), "1\n1 3 2\n0.1 .2\n0.2\n0.1\n0.2\n",
       "standard input:3:", "a number (.2) follows the male recombination fraction of interval 1"},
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
    ASSERT_EQ(got.size(), 1u) << c.what << ": " << o.errors;
    EXPECT_EQ(got[0].rfind("sibexpand: " + c.place + " warning: ", 0), 0u) << c.what << ": " << got[0];
    EXPECT_NE(got[0].find(c.words), std::string::npos) << c.what << ": " << got[0];
  }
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
      if (chunk == 1) {
        EXPECT_EQ(o.errors, c.warning) << c.typed;  // told by the first fraction
      } else if (chunk == 1 << 16) {
        // Told at once, the number as typed.
        std::string want = c.warning;
        if (const std::size_t at = want.find("(0.25)"); at != std::string::npos) want.replace(at, 6, "(.25)");
        EXPECT_EQ(o.errors, want) << c.typed;
      }
      EXPECT_EQ(o.console, run(family(1), c.typed, false, chunk).console) << c.typed;
    }
  }
}

// Ten lines of a kind at most; the rest counted once the file is read,
// before anything of the answers.
TEST(checks, ten_of_a_kind_then_a_count) {
  std::string pedin;
  for (int p = 1; p <= 13; ++p) {
    std::string f = family(p);
    pedin += f.substr(0, f.find('\n')) + " 9\n" + f.substr(f.find('\n') + 1);
  }
  runoutcome o = run(pedin, "1 5\n1 3 2\n0.1\n0.2\n0.1\n0.2\n", true);
  ASSERT_EQ(o.status, 0) << o.message;
  const std::vector<std::string> got = lines(o.errors);
  ASSERT_EQ(got.size(), 12u) << o.errors;
  EXPECT_EQ(got[0].rfind("sibexpand: standard input:1: warning: ", 0), 0u) << got[0];
  for (int i = 1; i <= 10; ++i)
    EXPECT_EQ(got[i].rfind("sibexpand: pedin.dat:" + std::to_string(4 * i - 3) + ": warning: ", 0), 0u)
        << got[i];
  EXPECT_EQ(got[11],
            "sibexpand: pedin.dat: warning: 3 more Layout warnings not shown (sibexpand --check "
            "lists them all)");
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
            "sibexpand: pedin.dat:13: expected 12 integers in this record (10, and 2 for each of 1 "
            "markers), found 4 before the end of the file");
  const std::vector<std::string> got = lines(o.errors);
  ASSERT_EQ(got.size(), 1u) << o.errors;
  EXPECT_EQ(got[0].rfind("sibexpand: pedin.dat:9: warning: pedigree 1 comes back", 0), 0u) << got[0];
}

// The console text written before a warning is out before the warning.
TEST(checks, console_first) {
  struct snapshot : sink {
    const std::string* console;
    std::string seen;  // what the console had when the warning came
    bool write(const char*, std::size_t, std::string*) override {
      seen = *console;
      return true;
    }
    bool close(std::string*) override { return true; }
  };
  memrun m(answers);
  m.files.files["pedin.dat"] = family(1) + family(2) + family(1);
  auto err = std::make_unique<snapshot>();
  err->console = &m.console;
  snapshot& shot = *err;
  m.io.warnto(std::move(err));
  std::string message;
  ASSERT_EQ(m.run(&message), 0) << message;
  EXPECT_EQ(shot.seen,
            "Enter number of markers to be read in : "
            "Reading in pedigree number        1\n"
            "Reading in pedigree number        2\n"
            "Reading in pedigree number        1\n");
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
