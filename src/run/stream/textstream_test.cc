#include "run/stream/textstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "testing/memstreams.h"

namespace sibexpand {
namespace {

instream over(const std::string& text, const char* label = "pedin.dat", std::size_t chunk = 1 << 16) {
  return instream(memsource(text, chunk), label, std::string_view(label) == "standard input");
}

// What is left unread, so a test sees where a read stopped.
std::string rest(instream& s) {
  std::string left;
  for (int c; (c = s.peek()) >= 0; s.take()) left += static_cast<char>(c);
  return left;
}

struct intcase {
  const char* text;
  int32_t value;
  const char* left;
};

TEST(readint, accepts) {
  const intcase cases[] = {
      {"42", 42, ""},
      {"  \t-17 8", -17, " 8"},
      {"+5\n", 5, "\n"},
      {"\r\n\r\n7\r\n", 7, "\r\n"},  // CRLF line ends read like LF
      {"0007", 7, ""},
      {"2147483647", 2147483647, ""},
      {"-2147483648", -2147483647 - 1, ""},
      {"12abc", 12, "abc"},  // glued text stays for the next read
      {"3-4", 3, "-4"},
      {"1.5", 1, ".5"},
  };
  for (const auto& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{1} << 16}) {
      instream s = over(c.text, "pedin.dat", chunk);
      EXPECT_EQ(readint(s), c.value) << c.text;
      EXPECT_EQ(rest(s), c.left) << c.text;
    }
  }
}

TEST(readint, every_length_wherever_the_buffer_ends) {
  // Numbers of every length up to the widest, signs, and blanks of every
  // kind, read with every size of piece that the source yields: a number
  // may then end inside the buffer, at its end, or be cut by it.
  const std::string text =
      "1 12 123 1234 12345 123456 1234567 12345678 123456789 1234567890\n"
      "-2147483648 +2147483647 -7 +8 0 -0 00000000000000000042\r\n"
      "\t9\n\n  87654321 5";
  const int32_t values[] = {1, 12, 123, 1234, 12345, 123456, 1234567, 12345678, 123456789,
                            1234567890, -2147483647 - 1, 2147483647, -7, 8, 0, 0, 42, 9,
                            87654321, 5};
  const long lines[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 5, 5};
  for (std::size_t chunk = 1; chunk <= text.size() + 1; ++chunk) {
    instream s = over(text, "pedin.dat", chunk);
    for (std::size_t k = 0; k < std::size(values); ++k) {
      ASSERT_EQ(readint(s), values[k]) << "number " << k + 1 << ", pieces of " << chunk;
      ASSERT_EQ(s.tokenline, lines[k]) << "number " << k + 1 << ", pieces of " << chunk;
    }
    EXPECT_TRUE(atend(s));
    EXPECT_EQ(s.line, 5);
  }
}

// A number longer than the stream's buffer is read in pieces: leading
// zeros of any length, and digits beyond 32 bits shown as typed, cut at 30.
TEST(readint, numbers_longer_than_the_buffer) {
  const std::string zeros(600000, '0');
  instream small = over("-" + zeros + "2147483648 7", "pedin.dat", 4096);
  EXPECT_EQ(readint(small), -2147483647 - 1);
  EXPECT_EQ(readint(small), 7);
  instream big = over("+" + zeros + "2147483648 7");
  EXPECT_EQ(failure([&] { readint(big); }),
            "sibexpand: pedin.dat:1: expected an integer from -2147483648 to 2147483647, found \"" +
                std::string(30, '0') + "...\"");
}

// quickints reads a run of numbers that the buffer holds whole, up to the
// count asked for, and stops before the blanks of the first one it cannot
// read: one that is no number, one beyond 32 bits, or one that runs up to
// the buffer's end.
TEST(quickints, stops_before_what_it_cannot_read) {
  struct runcase {
    const char* text;
    std::size_t chunk, want;
    std::vector<int32_t> values;
    std::vector<long> lines;
    long line;
    const char* left;
  };
  const runcase cases[] = {
      {"3 -4\n\n+5 x 6", 1 << 16, 4, {3, -4, 5}, {1, 1, 3}, 3, " x 6"},
      {"3 -4\n\n+5\r\n x 6", 1 << 16, 4, {3, -4, 5}, {1, 1, 3}, 3, "\r\n x 6"},
      {"1 2 3", 1 << 16, 2, {1, 2}, {1, 1}, 1, " 3"},
      {"12\n 345 6", 5, 4, {12}, {1}, 1, "\n 345 6"},  // the buffer holds "12\n 3"
      {"\n\n7", 1 << 16, 1, {}, {}, 1, "\n\n7"},      // 7 runs to the end: more may follow
      {"", 1 << 16, 3, {}, {}, 1, ""},
      {"12x 5", 1 << 16, 2, {12}, {1}, 1, "x 5"},          // a number ends at any byte but a digit
      {"1 2-3 4", 1 << 16, 4, {1, 2, -3}, {1, 1, 1}, 1, " 4"},
      {"1234567890 1", 1 << 16, 2, {1234567890}, {1}, 1, " 1"},  // ten digits
      {"01234567890 1", 1 << 16, 2, {1234567890}, {1}, 1, " 1"},  // eleven, one a leading 0
      {"7 2147483648 1", 1 << 16, 3, {7}, {1}, 1, " 2147483648 1"},  // beyond 32 bits
      {"123456789 0", 1 << 16, 1, {123456789}, {1}, 1, " 0"},
      {"5\t6\r\n7\n\n8 9", 1 << 16, 4, {5, 6, 7, 8}, {1, 1, 2, 4}, 4, " 9"},
  };
  for (const auto& c : cases) {
    instream s = over(c.text, "pedin.dat", c.chunk);
    s.peek();  // fills the buffer
    int32_t v[8];
    long at[8];
    const std::size_t got = s.quickints(v, at, c.want);
    ASSERT_EQ(got, c.values.size()) << c.text;
    for (std::size_t k = 0; k < got; ++k) {
      EXPECT_EQ(v[k], c.values[k]) << c.text << ", number " << k + 1;
      EXPECT_EQ(at[k], c.lines[k]) << c.text << ", number " << k + 1;
    }
    if (got > 0) {
      EXPECT_EQ(s.tokenline, c.lines[got - 1]) << c.text;
    }
    EXPECT_EQ(s.line, c.line) << c.text;
    EXPECT_EQ(rest(s), c.left) << c.text;
  }
}

TEST(readint, refuses) {
  const std::pair<const char*, const char*> cases[] = {
      {"x1", "sibexpand: pedin.dat:1: expected an integer, found \"x1\""},
      {"", "sibexpand: pedin.dat:1: expected an integer, found the end of the file"},
      {" \n \n", "sibexpand: pedin.dat:3: expected an integer, found the end of the file"},
      {"-", "sibexpand: pedin.dat:1: expected an integer, found \"-\""},
      {"- 5", "sibexpand: pedin.dat:1: expected an integer, found \"-\""},
      {"+x", "sibexpand: pedin.dat:1: expected an integer, found \"+x\""},
      {"\f5", "sibexpand: pedin.dat:1: expected an integer, found \"\\x0c5\""},  // no blank
      {"2147483648",
       "sibexpand: pedin.dat:1: expected an integer from -2147483648 to 2147483647, found "
       "\"2147483648\""},
      {"-99999999999",
       "sibexpand: pedin.dat:1: expected an integer from -2147483648 to 2147483647, found "
       "\"-99999999999\""},
  };
  for (const auto& [text, message] : cases) {
    instream s = over(text);
    EXPECT_EQ(failure([&] { readint(s); }), message) << text;
  }

  instream lines = over("1\n2\nx1 5");
  readint(lines);
  readint(lines);
  EXPECT_EQ(failure([&] { readint(lines); }),
            "sibexpand: pedin.dat:3: expected an integer, found \"x1\"");

  instream console = over("", "standard input");
  EXPECT_EQ(failure([&] { readint(console); }),
            "sibexpand: standard input:1: expected an integer, found the end of the input");

  // A long token is cut short, and a byte that is no text is shown escaped.
  instream longword = over(std::string(40, 'z') + " 1");
  EXPECT_EQ(failure([&] { readint(longword); }),
            "sibexpand: pedin.dat:1: expected an integer, found \"" + std::string(30, 'z') +
                "...\"");
  instream binary = over(std::string("\0\x80", 2));
  EXPECT_EQ(failure([&] { readint(binary); }),
            "sibexpand: pedin.dat:1: expected an integer, found \"\\x00\\x80\"");
}

struct realcase {
  const char* text;
  double value;
  const char* left;
};

TEST(readreal, accepts) {
  const realcase cases[] = {
      {"0.05", 0.05, ""},
      {"5", 5.0, ""},
      {"5.", 5.0, ""},
      {".5", 0.5, ""},
      {"-.25 x", -0.25, " x"},
      {"+1.5e2", 150.0, ""},
      {"1E-3\n", 0.001, "\n"},
      {"2e", 2.0, "e"},     // an exponent needs a digit
      {"2e+x", 2.0, "e+x"},
      {"0x10", 0.0, "x10"},  // no hex
      {"\r\n 0.1\r\n", 0.1, "\r\n"},
      {"1e-400", 0.0, ""},   // underflow to zero is a value
      {"0.1000000000000000055511151231257827", 0.1, ""},
  };
  for (const auto& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{1} << 16}) {
      instream s = over(c.text, "standard input", chunk);
      EXPECT_EQ(readreal(s), c.value) << c.text;
      EXPECT_EQ(rest(s), c.left) << c.text;
    }
  }
}

TEST(readreal, refuses) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "sibexpand: standard input:1: expected a number, found \"abc\""},
      {"\n\n.", "sibexpand: standard input:3: expected a number, found \".\""},
      {"-.", "sibexpand: standard input:1: expected a number, found \"-.\""},
      {"inf", "sibexpand: standard input:1: expected a number, found \"inf\""},
      {"nan", "sibexpand: standard input:1: expected a number, found \"nan\""},
      {"", "sibexpand: standard input:1: expected a number, found the end of the input"},
      {"1e999", "sibexpand: standard input:1: expected a number, found \"1e999\", which is too large"},
  };
  for (const auto& [text, message] : cases) {
    instream s = over(text, "standard input");
    EXPECT_EQ(failure([&] { readreal(s); }), message) << text;
  }
}

TEST(skipline, and_atend) {
  instream s = over("1 2\n3\n");
  EXPECT_EQ(readint(s), 1);
  skipline(s);
  EXPECT_EQ(s.line, 2);
  EXPECT_EQ(readint(s), 3);
  EXPECT_FALSE(atend(s));  // the final line end is still there
  skipline(s);
  EXPECT_TRUE(atend(s));

  instream unended = over("7");
  EXPECT_EQ(readint(unended), 7);
  EXPECT_TRUE(atend(unended));
  skipline(unended);  // nothing to discard, no harm
  EXPECT_TRUE(atend(unended));

  instream blank = over("7 \n");
  readint(blank);
  skipline(blank);
  EXPECT_TRUE(atend(blank));
  instream trailing = over("7\n ");
  readint(trailing);
  skipline(trailing);
  EXPECT_FALSE(atend(trailing));  // an unread blank is not the end
}

TEST(peekline, lines_their_ends_and_the_bound) {
  // Read three bytes at a time, so that a line is seen across refills.
  instream s = over("ab\n\ncd", "copies.tsv", 3);
  std::string_view line;
  bool ended = false;
  ASSERT_EQ(peekline(s, &line, &ended, 8), 1);
  EXPECT_EQ(line, "ab");
  EXPECT_TRUE(ended);
  s.advance(3, 1);
  ASSERT_EQ(peekline(s, &line, &ended, 8), 1);
  EXPECT_EQ(line, "");
  EXPECT_TRUE(ended);
  s.advance(1, 1);
  ASSERT_EQ(peekline(s, &line, &ended, 8), 1);
  EXPECT_EQ(line, "cd");
  EXPECT_FALSE(ended);
  s.advance(2, 0);
  EXPECT_EQ(peekline(s, &line, &ended, 8), 0);

  instream below = over(std::string(7, 'x'), "copies.tsv", 3);
  ASSERT_EQ(peekline(below, &line, &ended, 8), 1);
  EXPECT_EQ(line, "xxxxxxx");
  EXPECT_FALSE(ended);
  // Four bytes a read: the ninth, the line end, is not yet buffered.
  instream at = over(std::string(8, 'x') + "\n", "copies.tsv", 4);
  EXPECT_EQ(peekline(at, &line, &ended, 8), -1);
}

std::string written(auto write) {
  std::string text;
  outstream s(memsink(&text), "out", 16);
  write(s);
  s.flush();
  return text;
}

TEST(writeint, widths) {
  const std::tuple<int64_t, int, const char*> cases[] = {
      {12, 1, "12"}, {5, 1, "5"}, {7, 3, "  7"}, {-7, 3, " -7"},
      {1000, 3, "1000"}, {0, 8, "       0"}, {102, 6, "   102"},
      {-2147483648LL, 3, "-2147483648"}, {1, 10, "         1"},
  };
  for (const auto& [value, width, text] : cases)
    EXPECT_EQ(written([v = value, w = width](outstream& s) { writeint(s, v, w); }), text);
}

TEST(writefixed, widths) {
  const std::tuple<double, int, const char*> cases[] = {
      {1.0 / 3.0, 8, " 0.33333"},
      {0.25, 8, " 0.25000"},
      {1.0, 8, " 1.00000"},
      {1.0 / 6.0, 8, " 0.16667"},
      {1.0 / 64.0, 8, " 0.01562"},  // halfway: rounds as printf does
      {0.1, 9, "  0.10000"},
      {1000.0, 9, "1000.00000"},
      {-100.0, 9, "-100.00000"},
      {-0.0, 9, " -0.00000"},
      {0.000004, 9, "  0.00000"},
  };
  for (const auto& [value, width, text] : cases)
    EXPECT_EQ(written([v = value, w = width](outstream& s) { writefixed(s, v, w); }), text);
  // The longest there is: the largest double, 1.7976931348623157e308, in
  // 309 digits and 5 decimals after a sign.
  const std::string longest =
      written([](outstream& s) { writefixed(s, -std::numeric_limits<double>::max(), 9); });
  EXPECT_EQ(longest.size(), 316u);
  EXPECT_EQ(longest.substr(0, 18), "-17976931348623157");
  EXPECT_EQ(longest.substr(309), "8.00000");
}

// A number that fills its field or more takes a blank in front where the
// text before it ends in a digit, and only there; the text before may
// already have gone to the sink (the buffer holds 16 bytes, and a text
// longer than that goes to the sink at once).
TEST(writeintapart, a_blank_only_between_two_numbers) {
  const std::tuple<const char*, int64_t, int, const char*> ints[] = {
      {"", 100, 3, "100"},                  // the line's first field
      {"1", 100, 3, "1 100"},
      {"1", 99, 3, "1 99"},                 // its own blank
      {"1", -10, 3, "1 -10"},
      {"1", -9, 3, "1 -9"},
      {"7", 1000, 3, "7 1000"},
      {"7", 1000, 4, "7 1000"},
      {"7", 999, 4, "7 999"},
      {"7", -2147483648LL, 3, "7 -2147483648"},
      {"no. ", 123456, 6, "no. 123456"},  // after a blank
      {"x", 100, 3, "x100"},              // after text that is no digit
      {"0123456789abcdef9", 100, 3, "0123456789abcdef9 100"},  // the 9 gone to the sink
      {"0123456789abcdefx", 100, 3, "0123456789abcdefx100"},
  };
  for (const auto& [before, value, width, text] : ints)
    EXPECT_EQ(written([b = before, v = value, w = width](outstream& s) {
                writetext(s, b);
                writeintapart(s, v, w);
              }),
              text)
        << before << " " << value;
  const std::tuple<const char*, double, int, const char*> reals[] = {
      {"  0.05000", 0.1, 9, "  0.05000  0.10000"},
      {"  0.05000", 99.5, 9, "  0.05000 99.50000"},
      {"  0.05000", 100.0, 9, "  0.05000 100.00000"},
      {"  0.05000", 99.999996, 9, "  0.05000 100.00000"},  // rounds to the width
      {"  0.05000", -10.0, 9, "  0.05000 -10.00000"},
      {"  0.05000", -9.5, 9, "  0.05000 -9.50000"},
      {"", 100.0, 9, "100.00000"},
      {"1 ", 100.0, 9, "1 100.00000"},
  };
  for (const auto& [before, value, width, text] : reals)
    EXPECT_EQ(written([b = before, v = value, w = width](outstream& s) {
                writetext(s, b);
                writefixedapart(s, v, w);
              }),
              text)
        << before << " " << value;
}

TEST(outstream, holds_text_longer_than_its_buffer) {
  std::string big(100, 'a');
  EXPECT_EQ(written([&](outstream& s) {
              writetext(s, "xy");
              writetext(s, big);
              endline(s);
            }),
            "xy" + big + "\n");
}

// A sink that keeps the size of every write, to show where a stream cuts
// its text.
class blocksink : public sink {
 public:
  blocksink(std::string* text, std::vector<std::size_t>* writes) : text_(text), writes_(writes) {}
  bool write(const char* buf, std::size_t n, std::string*) override {
    text_->append(buf, n);
    writes_->push_back(n);
    return true;
  }
  bool close(std::string*) override { return true; }

 private:
  std::string* text_;
  std::vector<std::size_t>* writes_;
};

// A stream of whole blocks fills its buffer to the end before it writes,
// whatever the pieces; any other stream writes a piece that fits whole,
// after what it holds.
TEST(outstream, whole_blocks_or_whole_pieces) {
  struct blockcase {
    bool wholeblocks;
    std::vector<std::size_t> writes;
  };
  const blockcase cases[] = {
      {true, {16, 16, 16, 2}},
      {false, {12, 10, 14, 14}},
  };
  for (const auto& c : cases) {
    std::string text;
    std::vector<std::size_t> writes;
    outstream s(std::make_unique<blocksink>(&text, &writes), "out", 16, c.wholeblocks);
    writetext(s, "ab");
    writetext(s, "0123456789");
    EXPECT_TRUE(writes.empty());  // 12 bytes held, nothing written yet
    writetext(s, "ABCDEFGHIJ");
    writetext(s, "abcdefghijklmn");
    writetext(s, std::string(14, '.'));
    s.flush();
    EXPECT_EQ(text, "ab0123456789ABCDEFGHIJabcdefghijklmn" + std::string(14, '.'))
        << c.wholeblocks;
    EXPECT_EQ(writes, c.writes) << c.wholeblocks;
  }
}

TEST(outstream, write_failure_names_the_file) {
  std::string text;
  outstream s(memsink(&text, 3), "pedfile.dat", 16);
  writetext(s, "12345");
  EXPECT_EQ(failure([&] { s.flush(); }), "sibexpand: pedfile.dat: cannot write: No space left on device");
}

TEST(instream, flushes_its_tie_before_waiting) {
  std::string shown;
  outstream out(memsink(&shown), "standard output", 64);
  instream in = over("4\n", "standard input");
  in.tie = &out;
  writetext(out, "prompt: ");
  EXPECT_EQ(shown, "");
  EXPECT_EQ(readint(in), 4);
  EXPECT_EQ(shown, "prompt: ");
}

TEST(openread, missing_file) {
  memfiles fs;
  instream s(&fs);
  EXPECT_EQ(failure([&] { openread(s, "pedin.dat"); }),
            "sibexpand: pedin.dat: cannot open for reading: No such file or directory");
}

}  // namespace
}  // namespace sibexpand

namespace sibexpand {
namespace {

TEST(outstream, knows_when_it_ends_inside_a_line) {
  std::string text;
  outstream s(memsink(&text), "standard output", 8);
  EXPECT_FALSE(s.midline());
  writetext(s, "Enter : ");
  EXPECT_TRUE(s.midline());
  s.flush();
  EXPECT_TRUE(s.midline());
  endline(s);
  EXPECT_FALSE(s.midline());
  writetext(s, "a text longer than the buffer\n");
  s.flush();
  EXPECT_FALSE(s.midline());
}

// A text read whole into its lines: the line ends go, an empty line
// stays, a last line without its end counts, an empty text has none.
TEST(textlines, splits_at_each_line_end) {
  const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> cases = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"\n", {""}},
      {"a\n\nb", {"a", "", "b"}},
      {"run\t1\r\nrun\t2\n", {"run\t1\r", "run\t2"}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(textlines(text), want) << text;
}

}  // namespace
}  // namespace sibexpand
