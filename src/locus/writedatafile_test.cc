/*
 * Runs writedatafile on scripted answers and compares the whole of datafile.dat with text written
 * by hand; one test holds the line numbers of datalayout against the same texts. The answers are
 * used up in the order of the dialogues, nmark + 1 male fractions and then nmark + 1 female ones,
 * so a complete script has 2 * (nmark + 1) lines. The tables are indexed from 1, which is why each
 * markall and order given here opens with an unused 0.
 */
#include "locus/writedatafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "locus/datalayout.h"

#include "testing/locusrun.h"

namespace sibexpand {
namespace {

// The block between the markers and the fraction lines, the same for any number of markers. It
// opens with the blank line that parts it from what stands before, and the male fractions follow
// its last line directly.
const std::string genes =
    "\n"
    "3 4 # first susceptibility gene\n"
    "0.25 0.25 0.25 0.25\n"
    "\n"
    "3 4 # second susceptibility gene\n"
    "0.25 0.25 0.25 0.25\n"
    "\n"
    "2 0\n";

TEST(writedatafile, two_markers) {
  // Three intervals between four loci: the first three answers are male, the last three female.
  locusrun m("0.1\n0.2\n0.05\n0.15\n0.25\n0.1\n");
  m.outputs();
  m.nmark = 2;
  // Four alleles give frequencies of 1/4, six give 1/6, printed as 0.16667.
  m.markall = {0, 4, 6};
  m.loci.order = {0, 1, 3, 2, 4};
  writedatafile(m.nmark, m.markall, m.loci.order, m.io.input, m.io.output, m.io.datafile,
                m.loci.male, m.loci.female);
  EXPECT_EQ(m.file("datafile.dat"),
            "4 0  0  4\n"
            "0 0.0 0.0 0\n"
            "  1  3  2  4\n"
            "\n"
            "3  4 # marker no: 1\n"
            " 0.25000 0.25000 0.25000 0.25000\n"
            "\n"
            "3  6 # marker no: 2\n"
            " 0.16667 0.16667 0.16667 0.16667 0.16667 0.16667\n" +
                genes +
                "  0.10000  0.20000  0.05000\n"
                "  0.15000  0.25000  0.10000\n"
                "1   0.10000 1\n");
}

// The parts of datafile.dat stand where the layout says, for no marker
// and for two: the lines of the files written by hand above.
TEST(datalayout, the_lines_of_a_file) {
  // Line n, counted from 1, without its line end: n - 1 line ends are skipped, then the text up to
  // the next one is taken. n must not exceed the number of lines.
  const auto line = [](const std::string& text, int n) {
    std::size_t at = 0;
    for (int i = 1; i < n; ++i) at = text.find('\n', at) + 1;
    return text.substr(at, text.find('\n', at) - at);
  };
  const std::string two = "4 0  0  4\n0 0.0 0.0 0\n  1  3  2  4\n\n3  4 # marker no: 1\n 0.25000 0.25000 0.25000 "
                          "0.25000\n\n3  6 # marker no: 2\n 0.16667 0.16667 0.16667 0.16667 0.16667 0.16667\n" +
                          genes + "  0.10000  0.20000  0.05000\n  0.15000  0.25000  0.10000\n1   0.10000 1\n";
  // Without markers the gene block follows the order line at once, which makes 14 lines; each
  // marker adds three (a blank line, its head and its frequencies), hence 20 for two.
  const std::string none = "2 0  0  4\n0 0.0 0.0 0\n  2  1\n" + genes + "1000.00000\n -0.50000\n1 1000.00000 1\n";
  const struct {
    const std::string& text;
    int m;
    const char* order;
    const char* male;
    const char* female;
    const char* closing;
  } files[] = {{two, 2, "  1  3  2  4", "  0.10000  0.20000  0.05000", "  0.15000  0.25000  0.10000", "1   0.10000 1"},
               {none, 0, "  2  1", "1000.00000", " -0.50000", "1 1000.00000 1"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.m);
    // Each line, the last included, closes with a line end, so their count is the number of lines.
    EXPECT_EQ(std::count(f.text.begin(), f.text.end(), '\n'), datalayout::lines(f.m));
    EXPECT_EQ(line(f.text, datalayout::countline), f.m == 2 ? "4 0  0  4" : "2 0  0  4");
    EXPECT_EQ(line(f.text, datalayout::orderline), f.order);
    for (int k = 1; k <= f.m; ++k)
      EXPECT_EQ(line(f.text, datalayout::markerline(k)),
                std::string(k == 1 ? "3  4" : "3  6").append(" # marker no: ").append(std::to_string(k)));
    EXPECT_EQ(line(f.text, datalayout::firstgeneline(f.m)), "3 4 # first susceptibility gene");
    EXPECT_EQ(line(f.text, datalayout::twozeroline(f.m)), "2 0");
    EXPECT_EQ(line(f.text, datalayout::maleline(f.m)), f.male);
    EXPECT_EQ(line(f.text, datalayout::femaleline(f.m)), f.female);
    EXPECT_EQ(line(f.text, datalayout::lines(f.m)), f.closing);
  }
}

TEST(writedatafile, no_markers_and_wide_fractions) {
  // The dialogue accepts fractions outside 0 to 0.5, and the writer prints them as they are.
  // 1000.00000 has ten characters, one more than its field, and the line simply grows.
  locusrun m("1000\n-0.5\n");
  m.outputs();
  m.loci.order = {0, 2, 1};
  writedatafile(m.nmark, m.markall, m.loci.order, m.io.input, m.io.output, m.io.datafile,
                m.loci.male, m.loci.female);
  EXPECT_EQ(m.file("datafile.dat"),
            "2 0  0  4\n"
            "0 0.0 0.0 0\n"
            "  2  1\n" +
                genes +
                "1000.00000\n"
                " -0.50000\n"
                "1 1000.00000 1\n");
}

TEST(writedatafile, allele_counts) {
  locusrun m("0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n");
  m.outputs();
  m.nmark = 4;
  // No allele leaves an empty frequency line and avoids the division by zero; one allele gives
  // 1.00000; 100 alleles overrun the two places kept for the count.
  m.markall = {0, 0, 1, 64, 100};
  m.loci.order = {0, 1, 2, 3, 4, 5, 6};
  writedatafile(m.nmark, m.markall, m.loci.order, m.io.input, m.io.output, m.io.datafile,
                m.loci.male, m.loci.female);
  std::string f64, f100;
  // 1/64 = 0.015625 is exact in binary, so the fifth decimal is a true tie and goes to the even
  // digit: 0.01562, not 0.01563.
  for (int i = 0; i < 64; ++i) f64 += " 0.01562";
  for (int i = 0; i < 100; ++i) f100 += " 0.01000";
  EXPECT_EQ(m.file("datafile.dat"),
            "6 0  0  4\n"
            "0 0.0 0.0 0\n"
            "  1  2  3  4  5  6\n"
            "\n3  0 # marker no: 1\n\n"
            "\n3  1 # marker no: 2\n 1.00000\n"
            "\n3 64 # marker no: 3\n" +
                f64 +
                "\n"
                "\n3 100 # marker no: 4\n" +
                f100 + "\n" + genes +
                "  0.00000  0.00000  0.00000  0.00000  0.00000\n"
                "  0.00000  0.00000  0.00000  0.00000  0.00000\n"
                "1   0.00000 1\n");
}

// An order entry or a fraction that fills its field or more has a blank
// in front of it where a number comes before it on the line, and only
// there: the first field of a line and the closing line's fraction after
// "1 " stay as they were.
TEST(writedatafile, wide_values_kept_apart) {
  // 99.999999 is below 100 but prints as 100.00000, which fills the field: the blank depends on
  // the printed text and not on the value. -9.99999 takes eight places and gets its blank from the
  // padding.
  locusrun m("0.05\n100\n-10\n0.1\n1000\n150\n-9.99999\n99.999999\n0\n-0.00001\n");
  m.outputs();
  m.nmark = 4;
  m.markall = {0, 1, 1, 1, 1};
  // -128 and 127 are the ends of int8_t; the writer prints the entries without asking whether they
  // name loci.
  m.loci.order = {0, 1, 100, -10, -128, 5, 127};
  writedatafile(m.nmark, m.markall, m.loci.order, m.io.input, m.io.output, m.io.datafile,
                m.loci.male, m.loci.female);
  std::string markers;
  for (int i = 1; i <= 4; ++i) markers += "\n3  1 # marker no: " + std::to_string(i) + "\n 1.00000\n";
  EXPECT_EQ(m.file("datafile.dat"),
            "6 0  0  4\n"
            "0 0.0 0.0 0\n"
            "  1 100 -10 -128  5 127\n" +
                markers + genes +
                "  0.05000 100.00000 -10.00000  0.10000 1000.00000\n"
                "150.00000 -9.99999 100.00000  0.00000 -0.00001\n"
                "1   0.05000 1\n");
  locusrun first("100\n-10\n");
  first.outputs();
  first.loci.order = {0, 100, 2};
  writedatafile(first.nmark, first.markall, first.loci.order, first.io.input, first.io.output,
                first.io.datafile, first.loci.male, first.loci.female);
  EXPECT_EQ(first.file("datafile.dat"),
            "2 0  0  4\n0 0.0 0.0 0\n100  2\n" + genes + "100.00000\n-10.00000\n1 100.00000 1\n");
}

TEST(writedatafile, input_ends_in_the_dialogue) {
  locusrun m("0.1\n0.2\n");  // two male answers, no female one
  m.outputs();
  m.nmark = 1;
  m.markall = {0, 2};
  m.loci.order = {0, 1, 2, 3};
  // Both dialogues run before either fraction line is written, so the two male answers do not
  // reach the file and it ends at the line "2 0".
  EXPECT_THROW(writedatafile(m.nmark, m.markall, m.loci.order, m.io.input, m.io.output,
                             m.io.datafile, m.loci.male, m.loci.female),
               runfailure);
  EXPECT_EQ(m.file("datafile.dat"),
            "3 0  0  4\n0 0.0 0.0 0\n  1  2  3\n"
            "\n3  2 # marker no: 1\n 0.50000 0.50000\n" +
                genes);
}

}  // namespace
}  // namespace sibexpand
