#include "run/stream/scanint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace sibexpand {
namespace {

// What scanint should find in text, whose end is the range's end, worked
// out the long way: the offset it returns, whether it began a number, the
// sign, and the value where it fits 32 bits.
struct expect {
  std::size_t next = 0;
  bool begun = false, minus = false, fits = false;
  int64_t value = 0;
};

bool isdigit(char c) { return c >= '0' && c <= '9'; }

expect reference(const std::string& text) {
  expect e;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size() || !isdigit(text[i])) return e;
  e.begun = true;
  e.minus = text[0] == '-';
  std::string digits;
  for (; i < text.size() && isdigit(text[i]); ++i) digits += text[i];
  e.next = i;
  const std::size_t lead = digits.find_first_not_of('0');
  const std::string significant = lead == std::string::npos ? "" : digits.substr(lead);
  if (significant.size() > 10) return e;
  const int64_t magnitude = significant.empty() ? 0 : std::stoll(significant);
  e.fits = magnitude <= (e.minus ? 2147483648LL : 2147483647LL);
  e.value = e.minus ? -magnitude : magnitude;
  return e;
}

void same(const std::string& text, const char* next, const intscan& scan, const std::string& how) {
  const expect e = reference(text);
  ASSERT_EQ(static_cast<std::size_t>(next - text.data()), e.next) << how;
  ASSERT_EQ(scan.begun, e.begun) << how;
  if (!e.begun) return;
  ASSERT_EQ(scan.minus, e.minus) << how;
  ASSERT_EQ(scan.fits(), e.fits) << how;
  if (e.fits) {
    ASSERT_EQ(scan.value(), e.value) << how;
  }
}

// Every prefix of text as a range of its own (so that the range ends
// inside, right after and before the number), and text split in two at
// every place, the scan carried on over the second piece where the first
// ends inside the digits, as the stream does when it refills.
void check(const std::string& text) {
  for (std::size_t n = 0; n <= text.size(); ++n) {
    const std::string range = text.substr(0, n);
    intscan scan;
    const char* const next = scanint(range.data(), range.data() + n, scan);
    same(range, next, scan, "\"" + range + "\"");
  }
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    const char* const p = text.data();
    intscan scan;
    const char* next = scanint(p, p + cut, scan);
    if (!scan.begun)
      next = scanint(p, p + text.size(), scan);  // the stream waits for more bytes first
    else if (next == p + cut)
      next = scanint(p + cut, p + text.size(), scan);
    same(text, next, scan, "\"" + text + "\" cut at " + std::to_string(cut));
  }
}

TEST(scanint, edges) {
  const std::string cases[] = {
      "", "0", "7", "+", "-", "+5", "-5", "--5", "+-5", "- 5", "5-", "12x", "1.5", "3-4",
      "2147483647 ", "2147483648 ", "-2147483648 ", "-2147483649 ", "4294967296 ", "9999999999 ",
      "99999999999 ", "-99999999999 ", "00000000000000000042 ", "-0000000000000002147483648 ",
      "00000000000000000000000000000000000000002147483648 ", std::string(300, '1') + " ",
      "1234567890 ", "123456789 0", "12345678901234567890", std::string("5\0", 2), "5\x80",
      "5/", "5:", "/5", ":5", "+/5", " 5", "\t5", "\n5", "0000000000", "-0 ",
  };
  for (const std::string& c : cases) check(c);
}

// scanints against the same reference: every number in turn after its
// blanks, until one that does not lie whole before the end or does not
// fit; on every prefix of the text, asking for every count.
void checkrun(const std::string& text) {
  for (std::size_t n = 0; n <= text.size(); ++n) {
    const std::string range = text.substr(0, n);
    for (std::size_t want = 0; want <= 6; ++want) {
      // The long way.
      std::vector<int32_t> values;
      std::vector<long> lines;
      std::size_t pos = 0;
      long line = 1;
      while (values.size() < want) {
        std::size_t q = pos;
        long passed = 0;
        for (; q < range.size() && std::string(" \t\r\n").find(range[q]) != std::string::npos; ++q)
          passed += range[q] == '\n';
        const expect e = reference(range.substr(q));
        if (!e.begun || q + e.next == range.size() || !e.fits) break;
        line += passed;
        values.push_back(static_cast<int32_t>(e.value));
        lines.push_back(line);
        pos = q + e.next;
      }
      int32_t v[6];
      long at[6];
      intrun run{range.data(), 1};
      const std::size_t got = scanints(run, range.data() + n, v, at, want);
      const std::string how = "\"" + range + "\", " + std::to_string(want) + " wanted";
      ASSERT_EQ(got, values.size()) << how;
      for (std::size_t k = 0; k < got; ++k) {
        ASSERT_EQ(v[k], values[k]) << how << ", number " << k + 1;
        ASSERT_EQ(at[k], lines[k]) << how << ", number " << k + 1;
      }
      ASSERT_EQ(static_cast<std::size_t>(run.p - range.data()), pos) << how;
      ASSERT_EQ(run.line, line) << how;
      if (got > 0) {
        ASSERT_EQ(run.last, lines.back()) << how;
      }
    }
  }
}

TEST(scanints, edges) {
  const std::string cases[] = {
      "1 2 3 ", "1\n\n2\r\n3\t4 ", " +5 -6 7 ", "12x 5 ", "1 2-3 4 ", "1234567890 1 ",
      "123456789 0 ", "01234567890 2 ", "2147483647 2147483648 1 ", "-2147483648 -2147483649 ",
      "1 \f2 ", "\n\n7", "5 " + std::string(40, '0') + "9 3 ", "1 2 3 4 5 6 7 ",
  };
  for (const std::string& c : cases) checkrun(c);
}

// Random bytes, mostly digits, blanks and signs, for the one number and
// for numbers in a row.
TEST(scanint, random_bytes) {
  std::mt19937 rng(20241220);
  const std::string alphabet = "0123456789000111999+- \n\r\tx/:";
  for (int trial = 0; trial < 3000; ++trial) {
    std::string text;
    const int n = static_cast<int>(rng() % 24);
    for (int i = 0; i < n; ++i) text += alphabet[rng() % alphabet.size()];
    if (rng() % 8 == 0) text += static_cast<char>(rng() % 256);
    check(text);
    if (trial % 8 == 0) checkrun(text);
  }
}

// The forms of scanints that this machine runs: with each form of
// scanblocks where blocks are read, else the one form.
struct scanform {
  const char* name;
  std::size_t (*scan)(intrun& run, const char* end, int32_t* v, long* at, std::size_t n);
};
std::vector<scanform> forms() {
#if SIBEXPAND_SCANBLOCKS
  std::vector<scanform> all{{"base", [](intrun& run, const char* end, int32_t* v, long* at, std::size_t n) {
                               return scanints(run, end, v, at, n, scanblocks_base);
                             }}};
  if (runsavx2())
    all.push_back({"avx2", [](intrun& run, const char* end, int32_t* v, long* at, std::size_t n) {
                     return scanints(run, end, v, at, n, scanblocks_avx2);
                   }});
  return all;
#else
  return {{"plain", [](intrun& run, const char* end, int32_t* v, long* at, std::size_t n) {
             return scanints(run, end, v, at, n);
           }}};
#endif
}

// Every form of scanints against scanints_plain, from run on for want
// numbers before end: the count, each number and its line, where each
// leaves the run (which run is then set to), and nothing written after
// the want places given.
void agree(intrun& run, const char* end, std::size_t want, const std::string& how) {
  constexpr int32_t unset = -7;  // no number that scanints takes
  constexpr std::size_t spare = 64;
  std::vector<int32_t> pv(want);
  std::vector<long> pat(want);
  intrun plain = run;
  const std::size_t pgot = scanints_plain(plain, end, pv.data(), pat.data(), 0, want);
  for (const scanform& form : forms()) {
    std::vector<int32_t> v(want + spare, unset);
    std::vector<long> at(want + spare, unset);
    intrun fast = run;
    const std::size_t got = form.scan(fast, end, v.data(), at.data(), want);
    const std::string with = how + ", " + form.name;
    ASSERT_EQ(got, pgot) << with;
    for (std::size_t k = 0; k < got; ++k) {
      ASSERT_EQ(v[k], pv[k]) << with << ", number " << k + 1;
      ASSERT_EQ(at[k], pat[k]) << with << ", number " << k + 1;
    }
    for (std::size_t k = want; k < want + spare; ++k) {
      ASSERT_EQ(v[k], unset) << with << ", written after the last place, at " << k;
      ASSERT_EQ(at[k], unset) << with << ", written after the last place, at " << k;
    }
    ASSERT_EQ(fast.p, plain.p) << with;
    ASSERT_EQ(fast.line, plain.line) << with;
    if (got > 0) {
      ASSERT_EQ(fast.last, plain.last) << with;
    }
  }
  run = plain;
}

// scanints in each form and its plain form, scanints_plain from the first number, on
// records as a file has them: numbers of one to eleven digits, signs now
// and then, blanks of every kind and length, a stray byte; on every prefix
// of each (a NUL at its end, as in the stream's buffer), for counts up to
// a record of five markers.
TEST(scanints, agrees_with_the_plain_loop) {
  std::mt19937 rng(20261220);
  const char* const blanks[] = {" ", " ", " ", "  ", "\n", "\t", "\r\n", "   ", "\n\n"};
  for (int trial = 0; trial < 400; ++trial) {
    std::string text;
    const int numbers = static_cast<int>(rng() % 24);
    for (int i = 0; i < numbers; ++i) {
      const auto kind = rng() % 40;
      if (kind == 0) text += rng() % 2 ? '-' : '+';
      if (kind == 1) text += "x";
      const int digits = kind == 2 ? 9 + static_cast<int>(rng() % 3) : 1 + static_cast<int>(rng() % 3 == 0);
      for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + rng() % 10);
      text += blanks[rng() % std::size(blanks)];
    }
    for (std::size_t n = 0; n <= text.size(); ++n) {
      const std::string range = text.substr(0, n);
      for (const std::size_t want : {std::size_t{1}, std::size_t{4}, std::size_t{20}}) {
        intrun run{range.data(), 1};
        ASSERT_NO_FATAL_FAILURE(
            agree(run, range.data() + n, want, "\"" + range + "\", " + std::to_string(want) + " wanted"));
      }
    }
  }
}

// The same on records long enough to be read 64 bytes at a time: numbers
// of every length from one digit to eleven, blanks of every kind, now and
// then a byte that stops the pass (a sign, a form feed, a NUL, a byte above
// 127) or a run of blanks longer than a block, so that numbers, line ends
// and stops fall at every place in a block and across its end.
TEST(scanints, blocks_agree_with_the_plain_loop) {
  std::mt19937 rng(20261221);
  const char* const blanks[] = {" ", " ", " ", " ", "  ", "\n", "\t", "\r\n", "   ", "\n\n"};
  const std::string stops[] = {"-", "+", "\f", std::string(1, '\0'), "\xb0", "x"};
  constexpr std::size_t most = 160;
  for (int trial = 0; trial < 300; ++trial) {
    std::string text;
    const int numbers = 20 + static_cast<int>(rng() % 140);
    for (int i = 0; i < numbers; ++i) {
      const auto kind = rng() % 60;
      if (kind == 0) text += stops[rng() % std::size(stops)];
      if (kind == 1) text += std::string(60 + rng() % 80, rng() % 2 ? ' ' : '\n');
      int digits = 1 + static_cast<int>(rng() % 3 == 0);
      if (kind >= 2 && kind < 8) digits = 3 + static_cast<int>(rng() % 6);
      if (kind == 8) digits = 9 + static_cast<int>(rng() % 3);
      for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + rng() % 10);
      text += blanks[rng() % std::size(blanks)];
    }
    // Every prefix of the last 100 bytes, and the text from every place
    // in the first 64, so that blocks begin at every offset.
    for (std::size_t from = 0; from <= 64 && from < text.size(); ++from) {
      for (std::size_t n = from; n <= text.size(); ++n) {
        if (from > 0 && n < text.size()) continue;
        if (from == 0 && n + 100 < text.size() && n % 17 != 0) continue;
        const std::string range = text.substr(0, n);
        for (const std::size_t want : {std::size_t{1}, std::size_t{7}, std::size_t{20}, most}) {
          intrun run{range.data() + from, 3};
          const std::string how = "text of trial " + std::to_string(trial) + " from " + std::to_string(from) +
                                  " to " + std::to_string(n) + ", " + std::to_string(want) + " wanted";
          ASSERT_NO_FATAL_FAILURE(agree(run, range.data() + n, want, how));
        }
      }
    }
  }
}

// The same read as the pedigree reader reads: a record of `want` numbers,
// then the rest of its line passed over, record after record. The lines
// hold mostly the numbers of one record, now and then more or fewer,
// after blank lines or with blanks after the last, numbers of one to
// eleven digits at any column, and now and then a byte that stops the
// pass in the line or in the next; their lengths vary, so that line ends
// fall at every place in a block.
TEST(scanints, records_agree_with_the_plain_loop) {
  std::mt19937 rng(20261222);
  const char* const blanks[] = {" ", " ", " ", " ", " ", "  ", "\t", "   "};
  const char* const ends[] = {"\n", "\n", "\n", "\n", "\r\n", " \n", "  \r\n", "\n\n", "\t\n"};
  const std::string stops[] = {"-", "+", "\f", "x", "\xb0"};
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t want = 1 + rng() % 24;
    std::string text;
    for (int line = 0; line < 40; ++line) {
      std::size_t count = want;
      if (rng() % 8 == 0) count = rng() % (want + 3);
      for (std::size_t i = 0; i < count; ++i) {
        const auto kind = rng() % 50;
        if (kind == 0) text += stops[rng() % std::size(stops)];
        int digits = 1 + static_cast<int>(rng() % 3 == 0);
        if (kind >= 1 && kind < 6) digits = 3 + static_cast<int>(rng() % 6);
        if (kind == 6) digits = 9 + static_cast<int>(rng() % 3);
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + rng() % 10);
        text += i + 1 < count ? blanks[rng() % std::size(blanks)] : "";
      }
      if (rng() % 30 == 0) text += stops[rng() % std::size(stops)];
      text += ends[rng() % std::size(ends)];
    }
    const char* const end = text.data() + text.size();  // the NUL of the string stands there
    intrun run{text.data(), 1};
    for (int record = 0; run.p < end; ++record) {
      const std::string how = "record " + std::to_string(record) + " of trial " + std::to_string(trial) +
                              ", " + std::to_string(want) + " wanted";
      ASSERT_NO_FATAL_FAILURE(agree(run, end, want, how));
      // The rest of the line, or the byte that stopped the pass.
      const char* next = static_cast<const char*>(std::memchr(run.p, '\n', static_cast<std::size_t>(end - run.p)));
      next = next ? next + 1 : end;
      run.line += next[-1] == '\n';
      run.p = next;
    }
  }
}

// Lines as full as a block holds: every count of one-digit numbers from 1
// to 32 (which fill 63 bytes) in a line, read as one record, with a line
// end or CR LF after, and the same with the first number of 4 digits.
TEST(scanints, full_lines_agree_with_the_plain_loop) {
  for (const std::string lead : {"", "1234 "})
    for (const std::string end : {"\n", "\r\n"})
      for (std::size_t count = 1; count <= 32; ++count) {
        std::string text = lead;
        for (std::size_t i = lead.empty() ? 0 : 1; i < count; ++i)
          text += std::string(1, static_cast<char>('0' + i % 10)) + (i + 1 < count ? " " : "");
        text += end + std::string(80, '7') + "\n";
        intrun run{text.data(), 1};
        ASSERT_NO_FATAL_FAILURE(agree(run, text.data() + text.size(), count,
                                      std::to_string(count) + " in \"" + text.substr(0, 70) + "\""));
      }
}

}  // namespace
}  // namespace sibexpand
