#include "check/modes.h"

#include <gtest/gtest.h>

#include <string>

#include "check/checktesting.h"
#include "check/report.h"
#include "run/stream/memfiles.h"
#include "run/memrun.h"

namespace sibexpand {
namespace {

struct outcome {
  int status;
  std::string out, message;
  bool untouched;  // no file created or changed
};

template <class Mode>
outcome run(Mode mode, const std::string& pedin, int markers,
            std::size_t room = std::string::npos) {
  memfiles fs;
  fs.files["pedin.dat"] = pedin;
  const auto before = fs.files;
  outcome o;
  outstream out(memsink(&o.out, room), "standard output", 1 << 16);
  o.status = mode(fs, out, markers, &o.message);
  o.untouched = fs.files == before;
  return o;
}

outcome check(const std::string& pedin, int markers = -1, std::size_t room = std::string::npos) {
  return run([](auto&&... a) { return checkstudy(a...); }, pedin, markers, room);
}
outcome checktsv(const std::string& pedin, int markers = -1) {
  return run([](auto&&... a) { return checkstudy(a..., true); }, pedin, markers);
}
outcome fill(const std::string& pedin, int markers = -1) {
  return run([](auto&&... a) { return filllinks(a...); }, pedin, markers);
}
outcome fillpre(const std::string& pedin, int markers = -1) {
  return run([](auto&&... a) { return filllinks(a..., true); }, pedin, markers);
}

// Each copy line: pn 8, columns 2 to 9 at 3 each, one marker at 4 and 3,
// one dummy set of 14, the label of 19, the pedigree number in 6 and the
// line end: 79 bytes; 16 copies of 4 lines for each of 2 pairs.
TEST(checkstudy, clean_study) {
  outcome o = check(family(1) + family(2));
  EXPECT_EQ(o.status, 0) << o.message;
  EXPECT_EQ(o.out,
            "pedin.dat: 2 pedigrees, 8 records, 4 affected non-founders, 2 sib pairs\n"
            "a run writes 32 expanded pedigrees to pedfile.dat: 128 lines, 10112 bytes\n"
            "1 marker, worked out from the first line\n"
            "marker  1 has  4 alleles\n"
            "no findings\n");
  EXPECT_TRUE(o.untouched);
}

// Where numbers are shared a copy's lines carry other sets: two affected
// 3s make one pair whose sibs both have both sets, and founder 4 has the
// set of the second sib 4 besides its own. A line without sets is 65
// bytes; the sets of a copy are 8 for the pair of 3s, 7 for each 3 with 4.
TEST(checkstudy, counts_where_numbers_are_shared) {
  outcome o = check(
      "5 1 0 0 0 0 0 1 0 1 1 2\n5 2 0 0 0 0 0 2 0 1 1 2\n5 3 1 2 0 0 0 1 0 2 1 1\n"
      "5 3 1 2 0 0 0 2 0 2 1 2\n5 4 1 2 0 0 0 1 0 2 2 2\n5 4 0 0 0 0 0 1 0 1 1 2\n",
      1);
  EXPECT_NE(o.out.find("pedin.dat: 1 pedigree, 6 records, 3 affected non-founders, 3 sib pairs\n"
                       "a run writes 48 expanded pedigrees to pedfile.dat: 288 lines, " +
                       std::to_string(16 * ((6 * 65 + 8 * 14) + 2 * (6 * 65 + 7 * 14))) + " bytes\n"),
            std::string::npos)
      << o.out;
}

TEST(checkstudy, findings_then_summary) {
  // Person 4's mother is 5, who is not there; the pair is then not two
  // children of one couple of founders.
  std::string pedin = family(1);
  pedin.replace(pedin.find("1 4 1 2"), 7, "1 4 1 5");
  outcome o = check(pedin, 1);
  EXPECT_EQ(o.status, 1);
  ASSERT_EQ(o.out.rfind("sibexpand: pedin.dat:", 0), 0u) << o.out;
  EXPECT_NE(o.out.find("sibexpand: pedin.dat:4: warning: "), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("1 marker, as --markers gives\n"), std::string::npos) << o.out;
  EXPECT_TRUE(o.out.ends_with(" findings\n")) << o.out;
}

// Pedigree 1 with a Mendel error: person 4's 5 at marker 1 is no allele
// of the mother's 3/4.
std::string mendel() {
  std::string pedin = family(1);
  pedin.replace(pedin.find("2 4\n", pedin.find("1 4 1 2")), 4, "2 5\n");
  return pedin;
}
const std::string mendelfinding =
    "pedigree 1, person 4: marker 1 genotype 2/5 cannot come from the mother 2 (3/4); the linkage programs "
    "will reject the pedigree as incompatible";

TEST(checkstudy, summaries_after_the_findings) {
  outcome o = check(mendel() + family(2));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out,
            "sibexpand: pedin.dat:4: warning: " + mendelfinding + "\n"
            "findings by kind: 1 Genotypes\n"
            "pedigrees with a finding: 1 of 2\n"
            "Genotypes findings by marker: 1: 1\n"
            "pedin.dat: 2 pedigrees, 8 records, 4 affected non-founders, 2 sib pairs\n"
            "a run writes 32 expanded pedigrees to pedfile.dat: 128 lines, 10112 bytes\n"
            "1 marker, worked out from the first line\n"
            "marker  1 has  5 alleles\n"
            "1 finding\n");
  // No Genotypes finding: no line by marker. A pedigree number that comes
  // back counts as a pedigree of its own.
  o = check(family(1) + family(2) + family(1));
  EXPECT_NE(o.out.find("findings by kind: 1 Pedigrees\npedigrees with a finding: 1 of 3\npedin.dat: "),
            std::string::npos)
      << o.out;
}

TEST(checkstudy, values_for_scripts) {
  const std::string head = "line\tkind\tpedigree\tperson\tmarker\tmessage\n";
  outcome o = checktsv(mendel() + family(2));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, head + "4\tGenotypes\t1\t4\t1\t" + mendelfinding + "\n");
  // A pedigree number seen again names no marker.
  o = checktsv(family(1) + family(2) + family(1));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out.rfind(head + "9\tPedigrees\t1\t1\t\tpedigree 1 ", 0), 0u) << o.out;
  o = checktsv(family(1), 1);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, head);
  // A fault that ends the reading: what was read, and the message apart.
  o = checktsv(mendel() + "2 1 0 0");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, head + "4\tGenotypes\t1\t4\t1\t" + mendelfinding + "\n");
  EXPECT_EQ(o.message.rfind("sibexpand: pedin.dat:5: expected 12 integers", 0), 0u) << o.message;
  o = checktsv("", -1);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
}

TEST(tsvfield, keeps_a_row_of_six_fields) {
  EXPECT_EQ(tsvfield("a\tb\nc\\d e"), "a\\tb\\nc\\\\d e");
  EXPECT_EQ(tsvfield(""), "");
  EXPECT_EQ(tsvfield("\\t"), "\\\\t");
}

TEST(checkstudy, cannot_check) {
  struct failcase {
    std::string pedin;
    int markers;
    std::size_t room;
    std::string message;
  };
  const failcase cases[] = {
      {"\n\n1 1 0 0 0 0 0 1 0 1 5\n", -1, std::string::npos,
       "sibexpand: pedin.dat:3: cannot tell the number of markers: the first line begins with 11 "
       "integers, not an even number from 10 to 20; give it with --markers N"},
      {"", -1, std::string::npos,
       "sibexpand: pedin.dat:1: cannot tell the number of markers: the first line begins with 0 "
       "integers, not an even number from 10 to 20; give it with --markers N"},
      {family(1), 1, 10, "sibexpand: standard output: cannot write: No space left on device"},
  };
  for (const auto& c : cases) {
    outcome o = check(c.pedin, c.markers, c.room);
    EXPECT_EQ(o.status, 2) << c.message;
    EXPECT_EQ(o.message, c.message);
  }
  memfiles none;
  std::string out, message;
  outstream s(memsink(&out), "standard output", 1 << 16);
  EXPECT_EQ(checkstudy(none, s, 1, &message), 2);
  EXPECT_EQ(message, "sibexpand: pedin.dat: cannot open for reading: No such file or directory");
}

TEST(checkstudy, data_that_would_end_a_run) {
  outcome o = check(family(1) + family(2) + family(1) + "7 1 0 0");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.message,
            "sibexpand: pedin.dat:13: expected 12 integers in this record (10, and 2 for 1 marker), "
            "found 4 before the end of the file");
  // What was read before it is reported, and no summary.
  EXPECT_EQ(o.out.rfind("sibexpand: pedin.dat:9: warning: pedigree 1 comes back", 0), 0u) << o.out;
  EXPECT_EQ(o.out.find("pedigrees,"), std::string::npos) << o.out;
}

TEST(filllinks, fills_columns_5_to_7) {
  // Parents 1 and 2 with children 3 and 5, 4 a child of 1 by 6; the links
  // all 0 or wrong. A text trailer stays, integers in it too; a record
  // over two lines comes out on one.
  const std::string pedin =
      "8 1 0 0 0 0 0 1 0 1  1 2  Ped: 8 Per: 1\n"
      "8 2 0 0 9 9 9 2 0 1  3 4\n"
      "8 3 1 2 0 0 0 1 1 2  1 3 \t0.5 77 78 \r\n"
      "8 4 1 6 0 0 0 2 0 2\n  2 4 x\n"
      "8 5 1 2 0 0 0 1 0 2  1 4\r\n"
      "8 6 0 0 0 0 0 2 0 1  5 6\n";
  outcome o = fill(pedin, 1);
  ASSERT_EQ(o.status, 0) << o.message;
  EXPECT_EQ(o.out,
            "8 1 0 0 3 0 0 1 0 1 1 2 Ped: 8 Per: 1\n"
            "8 2 0 0 3 0 0 2 0 1 3 4\n"
            "8 3 1 2 0 4 5 1 1 2 1 3 0.5 77 78\n"
            "8 4 1 6 0 5 0 2 0 2 2 4 x\n"
            "8 5 1 2 0 0 0 1 0 2 1 4\n"
            "8 6 0 0 4 0 0 2 0 1 5 6\n");
  EXPECT_TRUE(o.untouched);
  // Read back, it draws no finding of its links.
  outcome again = check(o.out, 1);
  EXPECT_EQ(again.out.find("column"), std::string::npos) << again.out;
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
  outcome filled = fill(zeroed, 1);
  ASSERT_EQ(filled.status, 0) << filled.message;

  std::string pedfiles[2];
  const std::string* inputs[2] = {&zeroed, &filled.out};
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

TEST(filllinks, numbers_of_every_width) {
  outcome o = fill(
      "2147483647 1 0 0 0 0 0 -2147483648 99 100  9 10\n"
      "2147483647 2 0 0 0 0 0 2 -99 -1  127 0  a trailer\n",
      1);
  ASSERT_EQ(o.status, 0) << o.message;
  EXPECT_EQ(o.out,
            "2147483647 1 0 0 0 0 0 -2147483648 99 100 9 10\n"
            "2147483647 2 0 0 0 0 0 2 -99 -1 127 0 a trailer\n");
}

// A wider number, a negative one or a 9 in any place of a record, among
// one-digit neighbours.
TEST(filllinks, one_digit_numbers_among_wider_ones) {
  std::string pedin, want;
  int p = 0;
  for (int place = 8; place <= 20; ++place) {
    for (const int v : {9, 10, -1, 0, 123}) {
      std::string cols[21];
      for (int c = 1; c <= 20; ++c) cols[c] = std::to_string(c % 7);
      cols[1] = std::to_string(++p);
      cols[2] = "1";
      cols[3] = cols[4] = cols[5] = cols[6] = cols[7] = "0";  // one founder, nothing to link
      cols[place] = std::to_string(v);
      for (int c = 1; c <= 20; ++c) {
        pedin += cols[c] + (c < 20 ? "  " : "\n");
        want += cols[c] + (c < 20 ? " " : "\n");
      }
    }
  }
  outcome o = fill(pedin, 5);
  ASSERT_EQ(o.status, 0) << o.message;
  EXPECT_EQ(o.out, want);
}

// The filled file is held whole until pedin.dat is read: more than 1 MiB
// of it comes out as it went in.
TEST(filllinks, a_large_file) {
  std::string pedin, want;
  for (int p = 1; p <= 6000; ++p) {
    for (int i = 1; i <= 6; ++i) {
      // Founders only, so that every link is 0; widths of 1 to 4 digits.
      const std::string a = std::to_string(p % 7 * 13 + i), b = std::to_string(p * i % 1000);
      const std::string rec = std::to_string(p) + " " + std::to_string(i) + " 0 0 0 0 0 " +
                              std::to_string(i % 2 + 1) + " " + b + " 1 " + a + " " + std::to_string(i);
      pedin += rec + "   \n";
      want += rec + "\n";
    }
  }
  ASSERT_GT(want.size(), std::size_t{1} << 20);
  outcome o = fill(pedin, 1);
  ASSERT_EQ(o.status, 0) << o.message;
  EXPECT_TRUE(o.out == want) << o.out.size() << " bytes, not " << want.size();
}

TEST(filllinks, refuses_writing_nothing) {
  struct refusal {
    std::string pedin, message;
  };
  const refusal cases[] = {
      {"1 1 0 0 0 0 0 1 0 1\n1 2 1 7 0 0 0 1 0 1\n", "sibexpand: pedin.dat:2: "},
      {"1 0 0 0 0 0 0 1 0 1\n", "sibexpand: pedin.dat:1: "},
      {"1 1 0 0 0 0 0 1 0 1\n1 1 0 0 0 0 0 2 0 1\n", "sibexpand: pedin.dat:2: "},
      {"1 1 0 0 0 0 0 1 0 1\n1 2 0 0 0 0 0 2 0 1\n1 3 1 2 0 0 0 1 0 1\n1 4 2 1 0 0 0 1 0 1\n",
       "sibexpand: pedin.dat:4: "},
      {"1 1 0 0 0 0 0 1 0\n", "sibexpand: pedin.dat:1: expected 10 integers"},
  };
  for (const auto& c : cases) {
    outcome o = fill(c.pedin, 0);
    EXPECT_EQ(o.status, 1) << c.pedin;
    EXPECT_EQ(o.message.rfind(c.message, 0), 0u) << o.message;
    EXPECT_EQ(o.out, "") << c.pedin;
  }
  outcome o = fill("1 1 0 0 0 0 0 1 0 1 5\n");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
}

// The pre-link layout: pedigree, individual, father, mother, sex,
// affection, alleles. Two families of two founders and two children, one
// marker; a record over two lines and a trailer.
TEST(filllinks, pre_link_layout) {
  const std::string pre =
      "1 1 0 0 1 1  1 2\n"
      "1 2 0 0 2 1  3 4  Ped: 1 Per: 2\n"
      "1 3 1 2 1 2  1 3\n"
      "1 4 1 2 2 2\n  2 4\n"
      "2 7 0 0 2 1  5 5\n"
      "2 8 0 0 1 0  0 0\n"
      "2 9 8 7 1 2  5 6\n";
  const std::string post =
      "1 1 0 0 3 0 0 1 0 1 1 2\n"
      "1 2 0 0 3 0 0 2 0 1 3 4 Ped: 1 Per: 2\n"
      "1 3 1 2 0 4 4 1 0 2 1 3\n"
      "1 4 1 2 0 0 0 2 0 2 2 4\n"
      "2 7 0 0 9 0 0 2 0 1 5 5\n"
      "2 8 0 0 9 0 0 1 0 0 0 0\n"
      "2 9 8 7 0 0 0 1 0 2 5 6\n";
  for (const int markers : {-1, 1}) {
    outcome o = fillpre(pre, markers);
    ASSERT_EQ(o.status, 0) << o.message;
    EXPECT_EQ(o.out, post);
    EXPECT_TRUE(o.untouched);
  }
  // Used as pedin.dat, it draws no finding; and --fill-links gives it back.
  EXPECT_EQ(check(post).status, 0) << check(post).out;
  EXPECT_EQ(fill(post).out, post);

  // What --fill-links refuses, and what ends a run, are refused as they
  // are there, at the lines of the pre-link file.
  struct refusal {
    std::string pedin;
    int markers, status;
    std::string message;
  };
  const refusal cases[] = {
      {"1 1 0 0 1 1\n1 2 1 7 1 1\n", 0, 1, "sibexpand: pedin.dat:2: "},
      {"1 1 0 0 1 1  1 2  5\n", 1, 1,
       "sibexpand: pedin.dat:1: pedigree 1, person 1: a number (5) follows the record's 8 integers"},
      {"1 1 0 0 1 1  1 2\n1 2 0 0\n", 1, 1,
       "sibexpand: pedin.dat:2: expected 8 integers in this record (6, and 2 for 1 marker), found 4 before the "
       "end of the file"},
      {"1 1 0 0 1 1  1 2 3\n", -1, 2,
       "sibexpand: pedin.dat:1: cannot tell the number of markers: the first line begins with 9 integers, not "
       "an even number from 6 to 16; give it with --markers N"},
      {"1 1 0 0 1 1  1 300\n", 1, 1, "sibexpand: pedin.dat:1: allele number 300 of marker 1 is above 127"},
  };
  for (const auto& c : cases) {
    outcome o = fillpre(c.pedin, c.markers);
    EXPECT_EQ(o.status, c.status) << c.pedin;
    EXPECT_EQ(o.message.rfind(c.message, 0), 0u) << o.message;
    EXPECT_EQ(o.out, "") << c.pedin;
  }
}

}  // namespace
}  // namespace sibexpand
