#include "check/modes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "check/report.h"
#include "rewrite/modes.h"
#include "testing/checktesting.h"
#include "testing/memfiles.h"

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
  return run(checkstudy, pedin, markers, room);
}
outcome values(const std::string& pedin, int markers = -1) {
  return run(checktsv, pedin, markers);
}
outcome fill(const std::string& pedin, int markers = -1) {
  return run(filllinks, pedin, markers);
}
outcome fillpre(const std::string& pedin, int markers = -1) {
  return run(fillprelink, pedin, markers);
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
            "marker  1 has  4 alleles, 4 of them used\n"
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

// Numbers wider than their fields widen the lines, and a number that
// fills its field or more takes a blank in front: pedigree 1234567 takes
// 7 in its field of 6 after the label's blank, so the label and number are
// 27 bytes with the line end. Person 1000 (a founder of sex 1, column 5
// 12345): 8 + 5+3+3+6+3+3+3+3 + 4+3 + 14 + 27 = 85; person -7 (allele 100
// in 4): 8 + 8*3 + 4+3 + 14 + 27 = 80; child 3 (father 1000, allele 100 in
// 3): 8 + 3+5+6*3 + 4+4 + 14 + 27 = 83; child 4 (father 1000): 8 + 3+5+6*3
// + 4+3 + 14 + 27 = 82. 16 copies of 330 bytes.
TEST(checkstudy, counts_numbers_wider_than_their_fields) {
  outcome o = check(
      "1234567 1000 0 0 12345 0 0 1 0 1 5 6\n1234567 -7 0 0 0 0 0 2 0 1 100 7\n"
      "1234567 3 1000 -7 0 4 4 1 1 2 5 100\n1234567 4 1000 -7 0 0 0 2 0 2 6 7\n",
      1);
  EXPECT_NE(o.out.find("a run writes 16 expanded pedigrees to pedfile.dat: 64 lines, 5280 bytes\n"),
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
    "pedigree 1, person 4: marker 1 genotype 2/5 cannot come from the mother 2 (3/4); unknown reports an "
    "incompatibility, and linkmap gives every copy of the pedigree an ln-likelihood of -1e20";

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
            "marker  1 has  5 alleles, 5 of them used\n"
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
  outcome o = values(mendel() + family(2));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, head + "4\tGenotypes\t1\t4\t1\t" + mendelfinding + "\n");
  // A pedigree number seen again names no marker.
  o = values(family(1) + family(2) + family(1));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out.rfind(head + "9\tPedigrees\t1\t1\t\tpedigree 1 ", 0), 0u) << o.out;
  o = values(family(1), 1);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, head);
  // A fault that ends the reading: what was read, and the message apart.
  o = values(mendel() + "2 1 0 0");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, head + "4\tGenotypes\t1\t4\t1\t" + mendelfinding + "\n");
  EXPECT_EQ(o.message.rfind("sibexpand: pedin.dat:5: expected 12 integers", 0), 0u) << o.message;
  o = values("", -1);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
}

// The listing writes a line straight into the stream's buffer where it has
// room, else piece by piece: either way the line warningline() words, in
// a buffer that takes every line whole, one that takes none, and one that
// fills partway through them.
TEST(listing, lines_whole_or_in_pieces) {
  struct row {
    const char* file;
    long line;
    std::string text;
  };
  const row rows[] = {
      {"pedin.dat", 1, "pedigree 1, person 1: x"},
      {"pedin.dat", 9999999999L, std::string(300, 'a')},
      {"standard input", 3, "an answer"},
      {"pedin.dat", 42, "back to pedin.dat\tafter the answers"},
      {"pedin.dat", 1000000, std::string(5000, 'b') + "c"},
  };
  std::string expected;
  for (const row& r : rows) {
    finding f{};
    f.line = r.line;
    f.text = r.text;
    expected += warningline(r.file, f) + "\n";
  }
  for (const std::size_t bufsize : {std::size_t{1} << 16, std::size_t{8}, std::size_t{400}}) {
    std::string out;
    {
      outstream s(memsink(&out), "standard output", bufsize);
      listing l(s);
      for (const row& r : rows) {
        finding f{};
        f.line = r.line;
        f.kind = findingkind::links;
        f.text = r.text;
        l.take(r.file, f);
      }
      s.flush();
    }
    EXPECT_EQ(out, expected) << bufsize;
  }
}

TEST(tsvfield, keeps_a_row_of_six_fields) {
  EXPECT_EQ(tsvfield("a\tb\nc\\d e"), "a\\tb\\nc\\\\d e");
  EXPECT_EQ(tsvfield(""), "");
  EXPECT_EQ(tsvfield("\\t"), "\\\\t");
}

// The field written as tsvfield() words it, with each of the three bytes
// anywhere in it or not at all.
TEST(tsvfield, written_as_worded) {
  std::vector<std::string> texts = {"", "plain text", "\t", "\n", "\\", "a\tb", "end\\", "\nstart",
                                    "\t\n\\", std::string(300, 'x') + "\t", "\\" + std::string(300, 'y')};
  std::mt19937 rng(7);
  for (int n = 0; n < 200; ++n) {
    std::string t;
    for (int k = std::uniform_int_distribution<int>(0, 40)(rng); k > 0; --k)
      t += "ab\t\n\\ "[std::uniform_int_distribution<int>(0, 5)(rng)];
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    std::string out;
    {
      outstream s(memsink(&out), "standard output", 16);
      writetsvfield(s, t);
      s.flush();
    }
    EXPECT_EQ(out, tsvfield(t)) << t;
  }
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
      {"Ped Per Fa Mo\n" + family(1), -1, std::string::npos,
       "sibexpand: pedin.dat:1: cannot tell the number of markers: the first line is not a record, for it "
       "begins with \"Ped\"; if it is a header line, remove it"},
      {"\xef\xbb\xbf" + family(1), -1, std::string::npos,
       "sibexpand: pedin.dat:1: cannot tell the number of markers: the file begins with a byte-order mark; "
       "save it without the mark"},
      {"  \n" + std::string(5000, '\0'), -1, std::string::npos,
       "sibexpand: pedin.dat:2: cannot tell the number of markers: the first line is not a record, for it "
       "begins with \"" + [] { std::string x; for (int i = 0; i < 30; ++i) x += "\\x00"; return x; }() + "...\"; "
       "if it is a header line, remove it"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22\n", -1, std::string::npos,
       "sibexpand: pedin.dat:1: cannot tell the number of markers: the first line begins with more than 20 "
       "integers, not an even number from 10 to 20; give it with --markers N"},
      // A number longer than 11 bytes ends the count.
      {"1 2 3 4 5 6 7 8 9 000000000011 12\n", -1, std::string::npos,
       "sibexpand: pedin.dat:1: cannot tell the number of markers: the first line begins with 9 integers, "
       "not an even number from 10 to 20; give it with --markers N"},
      // The line's integers as the reader reads them: 1-2-3 is 1, -2 and -3.
      {"1 2 3 4 5 6 7 8 9 10 1-2-3 x\n", -1, std::string::npos,
       "sibexpand: pedin.dat:1: cannot tell the number of markers: the first line begins with 13 integers, "
       "not an even number from 10 to 20; give it with --markers N"},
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

// The markers worked out from the first line as the reader reads a
// record: "1-2" is 1 and -2, "4\f" is 4 and then text.
TEST(checkstudy, markers_as_the_reader_reads_the_first_line) {
  std::string typo = family(1);
  typo.replace(typo.find(" 1 2\n"), 5, " 1-2\n");
  outcome o = check(typo);
  EXPECT_EQ(o.status, 1) << o.message;
  EXPECT_NE(o.out.find("sibexpand: pedin.dat:1: warning: pedigree 1, person 1: marker 1 genotype 1/-2 has an allele "
                       "below 0"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("1 marker, worked out from the first line\n"), std::string::npos) << o.out;
  outcome f = fill(typo);
  ASSERT_EQ(f.status, 0) << f.message;
  EXPECT_EQ(f.out.substr(0, f.out.find('\n')), "1 1 0 0 3 0 0 1 0 1 1 -2");

  std::string feed = family(1);
  feed.replace(feed.find(" 1 2\n"), 5, " 1 2\f\n");
  o = check(feed);
  EXPECT_EQ(o.status, 0) << o.message << o.out;
  EXPECT_NE(o.out.find("1 marker, worked out from the first line\n"), std::string::npos) << o.out;
  f = fill(feed);
  ASSERT_EQ(f.status, 0) << f.message;
  EXPECT_EQ(f.out.substr(0, f.out.find('\n')), "1 1 0 0 3 0 0 1 0 1 1 2 \f");
}

// A first line that is not a record is a fault of the data, as in a run,
// once the markers are given.
TEST(checkstudy, header_line_with_markers_given) {
  for (const auto mode : {checkstudy, filllinks}) {
    outcome o = run(mode, "Ped Per Fa Mo\n" + family(1), 1);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.message, "sibexpand: pedin.dat:1: expected an integer, found \"Ped\"");
  }
}

// pedin.dat opened and read once: a pipe, a named pipe or /dev/stdin
// cannot be read twice.
TEST(checkstudy, pedin_read_once) {
  struct once : memfiles {
    int opened = 0;
    std::unique_ptr<source> openread(const std::string& name, std::string* err) override {
      ++opened;
      return memfiles::openread(name, err);
    }
  };
  for (const int markers : {-1, 1})
    for (const auto mode : {checkstudy, filllinks}) {
      once fs;
      fs.files["pedin.dat"] = family(1) + family(2);
      std::string out, message;
      outstream s(memsink(&out), "standard output", 1 << 16);
      EXPECT_EQ(mode(fs, s, markers, &message), 0) << message;
      EXPECT_EQ(fs.opened, 1);
    }
}

// Bytes that hold no record without end, as /dev/zero: the markers are not
// worked out, and the look ends.
TEST(checkstudy, endless_bytes_without_a_record) {
  struct endless : memfiles {
    std::unique_ptr<source> openread(const std::string&, std::string*) override {
      struct zeros : source {
        long read(char* buf, std::size_t n, std::string*) override {
          std::memset(buf, 0, n);
          return static_cast<long>(n);
        }
      };
      return std::make_unique<zeros>();
    }
  };
  for (const auto mode : {checkstudy, filllinks}) {
    endless fs;
    std::string out, message;
    outstream s(memsink(&out), "standard output", 1 << 16);
    EXPECT_EQ(mode(fs, s, -1, &message), 2);
    EXPECT_EQ(message.rfind("sibexpand: pedin.dat:1: cannot tell the number of markers: the first line is not a "
                            "record, for it begins with \"\\x00",
                            0),
              0u)
        << message;
    EXPECT_EQ(out, "");
  }
}

// A 21st record ends the reading; the 20 before it draw no finding that
// the records after them could change, such as a chain naming the 21st.
// Blanks after a whole pedigree do not hide its findings.
TEST(checkstudy, findings_of_a_pedigree_the_reading_ends_in) {
  std::string pedin = "1 1 0 0 3 0 0 1 0 1\n1 2 0 0 3 0 0 2 0 1\n";
  for (int id = 3; id <= 21; ++id)
    pedin += "1 " + std::to_string(id) + " 1 2 0 " + std::to_string(id + 1) + " " + std::to_string(id + 1) +
             " 1 0 1\n";
  outcome o = check(pedin);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.message, "sibexpand: pedin.dat:21: pedigree 1 has more than 20 records");
  EXPECT_EQ(o.out, "");

  std::string nobody = family(1);
  nobody.replace(nobody.find("1 4 1 2"), 7, "1 4 1 5");
  o = check(nobody + "\n \n");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.message, "sibexpand: pedin.dat:5: expected a record, found blanks or empty lines at the end of the file");
  EXPECT_NE(o.out.find("sibexpand: pedin.dat:4: warning: pedigree 1, person 4: the mother column names 5, who is not "
                       "in the pedigree"),
            std::string::npos)
      << o.out;
}

// --fill-links writes every integer of the input or refuses: an integer
// right after a record's last column on its line would be dropped.
TEST(filllinks, drops_no_integer) {
  const std::string quickstart =
      "101 1 0 0 3 0 0 1 0 1  1 2  3 4\n"
      "101 2 0 0 3 0 0 2 0 1  3 4  1 2\n"
      "101 3 1 2 0 4 4 1 1 2  1 3  3 1\n"
      "101 4 1 2 0 0 0 2 0 2  2 4  4 2\n";
  std::string joined = quickstart, crs = quickstart;
  joined[joined.find("3 1\n") + 3] = ' ';
  for (char& c : crs)
    if (c == '\n') c = '\r';
  struct refusal {
    const char* what;
    std::string pedin;
    int markers;
    std::string message;
  };
  const std::string tail = " integers on this line and would be dropped; a long record or a wrong number of "
                           "markers misreads the records after it";
  const refusal cases[] = {
      {"two records on one line", joined, -1,
       "sibexpand: pedin.dat:3: pedigree 101, person 3: a number (101) follows the record's 14" + tail},
      {"line ends of CR alone", crs, 2,
       "sibexpand: pedin.dat:1: pedigree 101, person 1: a number (101) follows the record's 14" + tail},
      {"fewer markers than the records hold", quickstart, 1,
       "sibexpand: pedin.dat:1: pedigree 101, person 1: a number (3) follows the record's 12" + tail},
      {"a signed number", editlines(quickstart, {{2, "101 2 0 0 3 0 0 2 0 1  3 4  1 2 \t+7 x"}}), -1,
       "sibexpand: pedin.dat:2: pedigree 101, person 2: a number (+7) follows the record's 14" + tail},
  };
  for (const auto& c : cases) {
    outcome o = fill(c.pedin, c.markers);
    EXPECT_EQ(o.status, 1) << c.what;
    EXPECT_EQ(o.message, c.message) << c.what;
    EXPECT_EQ(o.out, "") << c.what;
  }
  // Text that begins with a number is text: kept whole. (On the first
  // line, where the markers are worked out, "0.5" reads as 0 and text.)
  outcome o = fill(editlines(quickstart, {{1, "101 1 0 0 3 0 0 1 0 1  1 2  3 4 0.5 7"},
                                          {2, "101 2 0 0 3 0 0 2 0 1  3 4  1 2 7x"},
                                          {3, "101 3 1 2 0 4 4 1 1 2  1 3  3 1   1e5  9  "}}),
                   2);
  ASSERT_EQ(o.status, 0) << o.message;
  EXPECT_EQ(o.out,
            "101 1 0 0 3 0 0 1 0 1 1 2 3 4 0.5 7\n"
            "101 2 0 0 3 0 0 2 0 1 3 4 1 2 7x\n"
            "101 3 1 2 0 4 4 1 1 2 1 3 3 1 1e5  9\n"
            "101 4 1 2 0 0 0 2 0 2 2 4 4 2\n");
}

// A cycle of parentage is refused as a person both father and mother is.
TEST(filllinks, refuses_a_cycle_of_parentage) {
  outcome o = fill("7 1 0 0 0 0 0 1 0 1\n7 2 0 0 0 0 0 2 0 1\n7 3 4 2 0 0 0 1 0 1\n7 4 3 2 0 0 0 1 0 1\n", 0);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.message,
            "sibexpand: pedin.dat:3: pedigree 7, person 3: the person is among their own ancestors, on a cycle of "
            "parentage with person 4; the links cannot be filled");
  EXPECT_EQ(o.out, "");
}

}  // namespace
}  // namespace sibexpand
