#include "mls/knownrow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace sibexpand::mls {
namespace {

// ibd_gene1 and ibd_gene2 of configurations 1 to 16.
const int ibd1[17] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2};
const int ibd2[17] = {0, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2};

// Whether `known` takes `line` where it stands in a buffer, before its
// line end and the next row; where it does, it takes it to the line end.
bool taken(const knownrow& known, const std::string& line, int k, double* ln) {
  const std::string buffer = line + "\n" + "2\trun001\t1\t8\t3\t4\t2\t0\t1\t1\t-5.5\t-2.4\n";
  const char* const end = known.take(buffer.data(), buffer.data() + buffer.size(), k, ln);
  EXPECT_TRUE(end == nullptr || end == buffer.data() + line.size() + 1) << line;
  return end != nullptr;
}

std::string row(long copy, const std::string& run, long pair, long pedigree, long first, long second,
                int k, const std::string& likelihoods) {
  return std::to_string(copy) + "\t" + run + "\t" + std::to_string(pair) + "\t" + std::to_string(pedigree) +
         "\t" + std::to_string(first) + "\t" + std::to_string(second) + "\t" + std::to_string(k) + "\t" +
         std::to_string(ibd1[k]) + "\t" + std::to_string(ibd2[k]) + "\t1\t" + likelihoods;
}

// samebytes tells what memcmp tells, at every length and with a byte
// changed at every place, within the n bytes or in the word beyond.
TEST(knownrow, samebytes_as_memcmp) {
  for (std::size_t n = 0; n <= 40; ++n)
    for (std::size_t at = 0; at < n + 8; ++at) {
      std::string a(n + 8, 'a'), b = a;
      for (std::size_t i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<char>('0' + i % 10);
      b[at] = static_cast<char>(b[at] ^ (at % 2 ? 0x80 : 0x01));
      EXPECT_EQ(samebytes(a.data(), b.data(), n), std::memcmp(a.data(), b.data(), n) == 0) << n << " " << at;
      EXPECT_EQ(samebytes(a.data(), b.data(), n), at >= n) << n << " " << at;
    }
}

// Every row as --collect writes it is taken, through the copies' carries
// (9 to 10, 99 to 100, 999 to 1000) and pedigree numbers of any sign,
// whatever its run is called.
TEST(knownrow, takes_every_row_collect_writes) {
  knownrow known;
  for (long q = 1; q <= 70; ++q) {
    const long pedigree = q % 7 == 0 ? -q : 1000 * q;
    known.setpair(static_cast<int32_t>(q), static_cast<int32_t>(pedigree), 3, 12);
    for (int k = 1; k <= 16; ++k) {
      known.nextcopy();
      const long copy = 16 * (q - 1) + k;
      const std::string run = q % 5 == 0 ? "" : "run" + std::to_string(q / 9 + 1);
      double ln = 0;
      ASSERT_TRUE(taken(known, row(copy, run, q, pedigree, 3, 12, k, "-23.182411\t-10.067993"), k, &ln))
          << copy;
      EXPECT_EQ(ln, -23.182411) << copy;
    }
  }
}

// A row whose known fields are written any other way, or that is not one
// of a table at all, is not taken (the reader's full checks then accept it
// or say what is wrong); likelihoods that readnumber reads, in whatever
// form, are, but for an ln_like that is NaN or +inf.
TEST(knownrow, leaves_every_other_row) {
  const std::string l = "\t-5.25\t-2.280105";
  struct {
    const char* name;
    std::string line;
    bool taken;
    double ln;
  } cases[] = {
      {"as written", row(21, "r", 2, 8, 3, 4, 5, l.substr(1)), true, -5.25},
      {"copy", row(22, "r", 2, 8, 3, 4, 5, l.substr(1)), false, 0},
      {"copy with a zero before it", "0" + row(21, "r", 2, 8, 3, 4, 5, l.substr(1)), false, 0},
      {"copy cut short", "2\tr\t2\t8\t3\t4\t5\t1\t0\t1" + l, false, 0},
      {"pair", row(21, "r", 3, 8, 3, 4, 5, l.substr(1)), false, 0},
      {"pedigree", row(21, "r", 2, 9, 3, 4, 5, l.substr(1)), false, 0},
      {"first sib", row(21, "r", 2, 8, 2, 4, 5, l.substr(1)), false, 0},
      {"second sib", row(21, "r", 2, 8, 3, 5, 5, l.substr(1)), false, 0},
      {"configuration", row(21, "r", 2, 8, 3, 4, 6, l.substr(1)), false, 0},
      {"ibd_gene1", "21\tr\t2\t8\t3\t4\t5\t0\t0\t1" + l, false, 0},
      {"ibd_gene2", "21\tr\t2\t8\t3\t4\t5\t1\t1\t1" + l, false, 0},
      {"evaluation 2", "21\tr\t2\t8\t3\t4\t5\t1\t0\t2" + l, false, 0},
      {"evaluation 01", "21\tr\t2\t8\t3\t4\t5\t1\t0\t01" + l, false, 0},
      {"no run", "21\t2\t8\t3\t4\t5\t1\t0\t1" + l, false, 0},
      {"no log10_like", "21\tr\t2\t8\t3\t4\t5\t1\t0\t1\t-5.25", false, 0},
      {"a column more", row(21, "r", 2, 8, 3, 4, 5, l.substr(1)) + "\t7", false, 0},
      {"a tab at the end", row(21, "r", 2, 8, 3, 4, 5, l.substr(1)) + "\t", false, 0},
      {"carriage return", row(21, "r", 2, 8, 3, 4, 5, l.substr(1)) + "\r", false, 0},
      {"ln_like not a number", row(21, "r", 2, 8, 3, 4, 5, "-5,25\t-2.280105"), false, 0},
      {"ln_like empty", row(21, "r", 2, 8, 3, 4, 5, "\t-2.280105"), false, 0},
      {"log10_like not a number", row(21, "r", 2, 8, 3, 4, 5, "-5.25\tx"), false, 0},
      {"ln_like nan", row(21, "r", 2, 8, 3, 4, 5, "nan\t-2.280105"), false, 0},
      {"ln_like inf", row(21, "r", 2, 8, 3, 4, 5, "inf\t-2.280105"), false, 0},
      {"ln_like -inf", row(21, "r", 2, 8, 3, 4, 5, "-inf\t-2.280105"), true, -HUGE_VAL},
      {"ln_like 0003", row(21, "r", 2, 8, 3, 4, 5, "0003\t1.3"), true, 3},
      {"ln_like -0", row(21, "r", 2, 8, 3, 4, 5, "-0\t0.0"), true, -0.0},
      {"ln_like with an exponent", row(21, "r", 2, 8, 3, 4, 5, "-1e20\t-4.3"), true, -1e20},
      {"ln_like of many digits", row(21, "r", 2, 8, 3, 4, 5, "-100000000000000000000.000000\t-4.3"), true,
       -1e20},
      {"log10_like of many digits", row(21, "r", 2, 8, 3, 4, 5, "-46.051702\t-43429448190325178368.000000"),
       true, -46.051702},
      {"ln_like ending in a point", row(21, "r", 2, 8, 3, 4, 5, "-5.\t-2.280105"), true, -5},
      {"ln_like -nan", row(21, "r", 2, 8, 3, 4, 5, "-nan\t-2.280105"), false, 0},
      {"log10_like nan", row(21, "r", 2, 8, 3, 4, 5, "-5.25\tnan"), true, -5.25},
      {"ln_like of two points", row(21, "r", 2, 8, 3, 4, 5, "-5.2.5\t-2.280105"), false, 0},
      {"empty", "", false, 0},
  };
  for (const auto& c : cases) {
    knownrow known;
    known.setpair(2, 8, 3, 4);
    for (int i = 0; i < 21; ++i) known.nextcopy();
    double ln = 0;
    EXPECT_EQ(taken(known, c.line, 5, &ln), c.taken) << c.name;
    EXPECT_EQ(ln, c.ln) << c.name;
    EXPECT_EQ(std::signbit(ln), std::signbit(c.ln)) << c.name;
  }
}

// Past pairs.tsv no pair is known, and no row is taken.
TEST(knownrow, no_pair_no_row) {
  knownrow known;
  known.nextcopy();
  const std::string line = row(1, "r", 1, 8, 3, 4, 1, "-5.25\t-2.280105");
  double ln = 0;
  EXPECT_FALSE(taken(known, line, 1, &ln));
  known.setpair(1, 8, 3, 4);
  EXPECT_TRUE(taken(known, line, 1, &ln));
  known.clearpair();
  EXPECT_FALSE(taken(known, line, 1, &ln));
}

// A row is taken only with its line end, and never where its bytes reach
// so near the end of what is buffered that a word read would pass it:
// the buffer cut at every byte.
TEST(knownrow, only_whole_rows) {
  knownrow known;
  known.nextcopy();
  known.setpair(1, 8, 3, 4);
  const std::string line = row(1, "run001", 1, 8, 3, 4, 1, "-5.25\t-2.280105") + "\n";
  for (std::size_t n = 0; n <= line.size(); ++n) {
    // On the heap, cut where the bytes end: a read past them is seen by
    // the sanitizers.
    const auto bytes = std::make_unique<char[]>(n);
    std::memcpy(bytes.get(), line.data(), n);
    double ln = 0;
    const char* const end = known.take(bytes.get(), bytes.get() + n, 1, &ln);
    EXPECT_TRUE(end == nullptr || (n == line.size() && end == bytes.get() + n)) << n;
  }
}

}  // namespace
}  // namespace sibexpand::mls
