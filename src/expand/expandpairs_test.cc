#include "expand/expandpairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "expand/initgeno.h"
#include "expand/plainexpand.h"
#include "testing/testsharing.h"
#include "testing/pedigreerun.h"

namespace sibexpand {
namespace {

const auto& table = sharingrows;

TEST(initgeno, rows_in_order) {
  genotable geno{};
  initgeno(geno);
  for (int k = 1; k <= 16; ++k)
    for (int e = 1; e <= 4; ++e) EXPECT_EQ(geno[k][e], table[k][e - 1]) << k << "," << e;
}

std::string pnfield(int pn) {
  std::string n = std::to_string(pn);
  return std::string(8 - n.size(), ' ') + n;
}

std::string set(const int* g) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%4d%3d%4d%3d", g[0], g[1], g[2], g[3]);
  return buf;
}

// Reads pedin through the reader (with nmark typed as `answers`) and
// expands it; returns pedfile.dat.
struct expanded {
  pedrun m;
  genotable geno{};
  int32_t pn = 0;
  std::string pedfile, console;
  expanded(const std::string& answers, const std::string& pedin) : m(answers) {
    m.outputs();
    initgeno(geno);
    m.read(pedin);
    m.shown();
    m.console.clear();
    expandpairs(m.peds, geno, m.io.output, m.io.newpedfile, pn);
    console = m.shown();
    pedfile = m.file("pedfile.dat");
  }
  std::vector<std::string> lines() const {
    bool ended;
    std::vector<std::string> out = splitlines(pedfile, &ended);
    EXPECT_TRUE(ended) << "unended last line";
    return out;
  }
};

TEST(expandpairs, worked_example) {
  expanded e("1\n",
             "102 1 0 0 0 0 0 1 0 1 5 6\n"
             "102 2 0 0 0 0 0 2 0 1 7 8\n"
             "102 3 1 2 0 0 0 1 1 2 5 7\n"
             "102 4 1 2 0 0 0 2 0 2 6 8\n");
  EXPECT_EQ(e.console, "Processing pedigree number      102 with  2 affected sibs\n");
  EXPECT_EQ(e.pn, 16);

  std::string want;
  for (int k = 1; k <= 16; ++k) {
    const std::string pn = pnfield(k), tail = "  Original ped no.    102\n";
    want += pn + "  1  0  0  0  0  0  1  0   5  6   1  2   1  2" + tail;
    want += pn + "  2  0  0  0  0  0  2  0   7  8   3  4   3  4" + tail;
    want += pn + "  3  1  2  0  0  0  1  1   5  7   1  3   1  3" + tail;
    want += pn + "  4  1  2  0  0  0  2  0   6  8" + set(table[k]) + tail;
  }
  EXPECT_EQ(e.pedfile, want);
  // The three lines shown with the format, letter for letter.
  auto lines = e.lines();
  ASSERT_EQ(lines.size(), 64u);
  EXPECT_EQ(lines[0], "       1  1  0  0  0  0  0  1  0   5  6   1  2   1  2  Original ped no.    102");
  EXPECT_EQ(lines[23], "       6  4  1  2  0  0  0  2  0   6  8   1  4   1  4  Original ped no.    102");
  EXPECT_EQ(lines[63], "      16  4  1  2  0  0  0  2  0   6  8   1  3   1  3  Original ped no.    102");
}

TEST(expandpairs, no_pedigrees_no_output) {
  pedrun m;
  m.outputs();
  genotable geno{};
  initgeno(geno);
  int32_t pn = 99;
  expandpairs(m.peds, geno, m.io.output, m.io.newpedfile, pn);
  EXPECT_EQ(pn, 0);
  EXPECT_EQ(m.shown(), "");
  EXPECT_EQ(m.file("pedfile.dat"), "");
}

// Founders 1 (sex 1) and 2 (sex 2), then children of them.
std::string family(int ped, const std::vector<std::pair<int, int>>& children) {
  std::string text = std::to_string(ped) + " 1 0 0 0 0 0 1 0 1\n" + std::to_string(ped) +
                     " 2 0 0 0 0 0 2 0 1\n";
  for (auto [id, aff] : children)
    text += std::to_string(ped) + " " + std::to_string(id) + " 1 2 0 0 0 1 0 " +
            std::to_string(aff) + "\n";
  return text;
}

TEST(expandpairs, pairs_in_order_and_pn_across_pedigrees) {
  expanded e("0\n", family(7, {{3, 2}}) + family(8, {{3, 2}, {4, 1}, {5, 2}, {6, 2}}) +
                        family(9, {}) + family(10, {{3, 2}, {4, 2}}));
  EXPECT_EQ(e.console,
            "Processing pedigree number        7 with  1 affected sibs\n"
            "Processing pedigree number        8 with  3 affected sibs\n"
            "Processing pedigree number        9 with  0 affected sibs\n"
            "Processing pedigree number       10 with  2 affected sibs\n");
  EXPECT_EQ(e.pn, 64);
  auto lines = e.lines();
  ASSERT_EQ(lines.size(), 3u * 16 * 6 + 16 * 4);

  // Pedigree 8: pairs (3,5), (3,6), (5,6); six lines a copy; the child
  // outside the pair and the unaffected child carry zeros.
  const std::string zero = "   0  0   0  0", first = "   1  3   1  3";
  const std::string tail8 = "  Original ped no.      8";
  auto line = [&](int pn, int id, const std::string& sets, const std::string& tail) {
    std::string head = id <= 2 ? "  " + std::to_string(id) + "  0  0  0  0  0  " +
                                     std::to_string(id) + "  0"
                               : "  " + std::to_string(id) + "  1  2  0  0  0  1  0";
    return pnfield(pn) + head + sets + tail;
  };
  const int pairs[3][2] = {{3, 5}, {3, 6}, {5, 6}};
  for (int q = 0; q < 3; ++q) {
    for (int k = 1; k <= 16; ++k) {
      const int pn = 16 * q + k;
      const std::size_t at = static_cast<std::size_t>(6 * (pn - 1));
      EXPECT_EQ(lines[at], line(pn, 1, "   1  2   1  2", tail8));
      EXPECT_EQ(lines[at + 1], line(pn, 2, "   3  4   3  4", tail8));
      for (int id = 3; id <= 6; ++id) {
        std::string sets = id == pairs[q][0] ? first : id == pairs[q][1] ? set(table[k]) : zero;
        EXPECT_EQ(lines[at + static_cast<std::size_t>(id - 1)], line(pn, id, sets, tail8));
      }
    }
  }
  // Pedigree 10 goes on from pn 49.
  EXPECT_EQ(lines[288], line(49, 1, "   1  2   1  2", "  Original ped no.     10"));
  EXPECT_EQ(lines[351], line(64, 4, set(table[16]), "  Original ped no.     10"));
}

TEST(expandpairs, pn_widens_at_each_power_of_ten) {
  // Two pedigrees of 10 affected children: 2 x 45 pairs, 1440 copies of
  // 12 lines, pn from 1 to 1440 in its field of 8.
  std::vector<std::pair<int, int>> ten;
  for (int id = 3; id <= 12; ++id) ten.push_back({id, 2});
  expanded e("0\n", family(7, ten) + family(8, ten));
  EXPECT_EQ(e.pn, 1440);
  auto lines = e.lines();
  ASSERT_EQ(lines.size(), 1440u * 12);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int pn = static_cast<int>(n / 12) + 1;
    ASSERT_EQ(lines[n].substr(0, 8), pnfield(pn)) << "line " << n + 1;
  }
  EXPECT_EQ(lines[9 * 12], "      10  1  0  0  0  0  0  1  0   1  2   1  2  Original ped no.      7");
  EXPECT_EQ(lines[99 * 12], "     100  1  0  0  0  0  0  1  0   1  2   1  2  Original ped no.      7");
  EXPECT_EQ(lines[720 * 12], "     721  1  0  0  0  0  0  1  0   1  2   1  2  Original ped no.      8");
  EXPECT_EQ(lines[999 * 12], "    1000  1  0  0  0  0  0  1  0   1  2   1  2  Original ped no.      8");
}

TEST(expandpairs, lines_that_meet_several_tests_or_none) {
  // Founder 1 has sex 3 (no founder set); founder 2 shares individual
  // number 5 with the second sib; person 4 is listed twice.
  expanded e("0\n",
             "3 1 0 0 0 0 0 3 0 1\n"
             "3 5 0 0 0 0 0 2 0 1\n"
             "3 4 1 5 0 0 0 1 0 2\n"
             "3 4 1 5 0 0 0 1 0 2\n"
             "3 5 1 5 0 0 0 2 0 2\n");
  ASSERT_EQ(e.m.peds.data[1].naff, 3);
  auto lines = e.lines();
  ASSERT_EQ(lines.size(), 3u * 16 * 5);
  const std::string tail = "  Original ped no.      3";
  // Pair (4, 4), copy 2: both lines of person 4 carry both sets.
  EXPECT_EQ(lines[5], pnfield(2) + "  1  0  0  0  0  0  3  0" + tail);
  EXPECT_EQ(lines[6], pnfield(2) + "  5  0  0  0  0  0  2  0   3  4   3  4" + tail);
  EXPECT_EQ(lines[7], pnfield(2) + "  4  1  5  0  0  0  1  0   1  3   1  3" + set(table[2]) + tail);
  EXPECT_EQ(lines[8], lines[7]);
  EXPECT_EQ(lines[9], pnfield(2) + "  5  1  5  0  0  0  2  0   0  0   0  0" + tail);
  // Pair (4, 5), copy 17: the founder numbered 5 carries its set and the
  // second sib's.
  EXPECT_EQ(lines[81], pnfield(17) + "  5  0  0  0  0  0  2  0   3  4   3  4" + set(table[1]) + tail);
  EXPECT_EQ(lines[84], pnfield(17) + "  5  1  5  0  0  0  2  0" + set(table[1]) + tail);
}

// The longest lines there can be: five markers, every free column at the
// widest 32-bit value, and 18 founders who share the individual number of
// the two affected children, so that each founder line carries three sets.
TEST(expandpairs, longest_lines_whole) {
  const std::string big = "-2147483648";
  std::string pedin;
  for (int n = 1; n <= maxmem; ++n) {
    const bool child = n > maxmem - 2;
    std::string line = big + " " + big + (child ? " " + big : " 0") + " " + big + " " + big +
                       " " + big + " " + big + " 1 " + big + (child ? " 2" : " 1");
    for (int c = 1; c <= 2 * maxmark; ++c) line += " " + big;
    pedin += line + "\n";
  }
  expanded e("5\n", pedin);
  ASSERT_EQ(e.m.peds.data[1].naff, 2);
  auto lines = e.lines();
  ASSERT_EQ(lines.size(), 16u * maxmem);
  std::string alleles;
  const std::string wide = " " + big;  // a blank in front after a number
  for (int c = 1; c <= 2 * maxmark; ++c) alleles += wide;
  const std::string tail = "  Original ped no. " + big;  // the label, then the number in width 6
  for (int k = 1; k <= 16; ++k) {
    const std::string founder = pnfield(k) + wide + "  0" + wide + wide + wide + wide + "  1" + wide +
                                alleles + "   1  2   1  2   1  3   1  3" + set(table[k]) + tail;
    const std::string child = pnfield(k) + wide + wide + wide + wide + wide + wide + "  1" + wide +
                              alleles + "   1  3   1  3" + set(table[k]) + tail;
    EXPECT_EQ(lines[(k - 1) * maxmem], founder) << k;
    EXPECT_EQ(lines[k * maxmem - 1], child) << k;
  }
}


// What one writer of the expansion put on the console and in pedfile.dat,
// through streams of the given buffer sizes: the smaller ones cut copies
// and console lines at the buffer's end, and take copies longer than the
// whole buffer.
struct written {
  std::string console, pedfile;
  int32_t pn = -1;
};
template <class Writer>
written writeout(Writer write, const pedinput& peds, std::size_t pedbuf, std::size_t consolebuf) {
  written w;
  genotable geno{};
  initgeno(geno);
  outstream output(memsink(&w.console), "standard output", consolebuf);
  outstream newpedfile(memsink(&w.pedfile), "pedfile.dat", pedbuf, true);
  write(peds, geno, output, newpedfile, w.pn);
  output.close();
  newpedfile.close();
  return w;
}

// The first line of each pedigree's first copy and the first sib's line
// (its fourth or third) in both writers: a number that fills its field,
// or more, stands one blank apart from the number before it, whatever the
// column; the pedigree number after the label and pn at the line's start
// take none.
TEST(expandpairs, wide_values_kept_apart) {
  const std::string hundreds =  // one marker
      "7 100 0 0 300 0 0 1 0 1 10 120\n7 200 0 0 300 0 0 2 0 1 127 100\n"
      "7 300 100 200 0 400 400 1 0 2 100 127\n7 400 100 200 0 0 0 2 0 2 120 120\n";
  const std::string thousands =
      "8 1000 0 0 0 0 0 1 0 1 -1000 5\n8 2 0 0 0 0 0 2 0 1 5 5\n"
      "8 3 1000 2 0 0 0 1 0 2 5 5\n8 4 1000 2 0 0 0 2 0 2 5 5\n";
  const std::string negatives =
      "9 -1 0 0 -10 -9 -100 1 -5 1 -99 -10\n9 2 0 0 0 0 0 2 -128 1 -128 -1\n"
      "9 3 -1 2 0 0 0 1 0 2 1 1\n9 4 -1 2 0 0 0 2 0 2 1 1\n";
  const std::string widest =
      "2147483647 2147483647 0 0 -2147483648 0 0 1 0 1 -2147483648 -2147483648\n"
      "2147483647 2 0 0 0 0 0 2 0 1 1 1\n2147483647 3 2147483647 2 0 0 0 1 0 2 1 1\n"
      "2147483647 4 2147483647 2 0 0 0 2 0 2 1 1\n";
  const std::string sexes =  // no marker
      "5 1 0 0 0 0 0 100 0 1\n5 2 0 0 0 0 0 -10 0 1\n5 3 1 2 0 0 0 1 0 2\n5 4 1 2 0 0 0 2 0 2\n";
  const struct {
    const char* what;
    const std::string& pedin;
    std::size_t line;  // of pedfile.dat, from 0
    std::string want;
  } cases[] = {
      {"individual, link, second allele", hundreds, 0,
       "       1 100  0  0 300  0  0  1  0  10 120   1  2   1  2  Original ped no.      7"},
      {"alleles 127 and 100", hundreds, 1,
       "       1 200  0  0 300  0  0  2  0 127 100   3  4   3  4  Original ped no.      7"},
      {"parents and links, first allele", hundreds, 2,
       "       1 300 100 200  0 400 400  1  0 100 127   1  3   1  3  Original ped no.      7"},
      {"the second sib", hundreds, 3,
       "       1 400 100 200  0  0  0  2  0 120 120   2  4   2  4  Original ped no.      7"},
      {"an individual of four digits, a first allele of five places", thousands, 0,
       "       1 1000  0  0  0  0  0  1  0 -1000  5   1  2   1  2  Original ped no.      8"},
      {"a father of four digits", thousands, 2,
       "       1  3 1000  2  0  0  0  1  0   5  5   1  3   1  3  Original ped no.      8"},
      {"negative numbers", negatives, 0,
       "       1 -1  0  0 -10 -9 -100  1 -5 -99 -10   1  2   1  2  Original ped no.      9"},
      {"negative numbers of four places", negatives, 1,
       "       1  2  0  0  0  0  0  2 -128 -128 -1   3  4   3  4  Original ped no.      9"},
      {"a sex of three places", sexes, 0, "       1  1  0  0  0  0  0 100  0  Original ped no.      5"},
      {"a negative sex of three places", sexes, 1,
       "       1  2  0  0  0  0  0 -10  0  Original ped no.      5"},
      {"the widest 32-bit values", widest, 0,
       "       1 2147483647  0  0 -2147483648  0  0  1  0 -2147483648 -2147483648   1  2   1  2"
       "  Original ped no. 2147483647"},
      {"the widest 32-bit father", widest, 2,
       "       1  3 2147483647  2  0  0  0  1  0   1  1   1  3   1  3  Original ped no. 2147483647"},
  };
  for (const auto& c : cases) {
    pedrun m(&c.pedin == &sexes ? "0\n" : "1\n");
    m.read(c.pedin);
    for (const auto writer : {expandpairs, plainexpand}) {
      const written w = writeout(writer, m.peds, textlayer::newpedfilebuf, 1 << 16);
      bool ended;
      const std::vector<std::string> lines = splitlines(w.pedfile, &ended);
      ASSERT_EQ(lines.size(), 64u) << c.what;
      EXPECT_EQ(lines[c.line], c.want) << c.what << (writer == expandpairs ? "" : ", plain form");
    }
  }
}

// Where two texts part, with a few lines of each from there; empty when
// they are the same (a whole pedfile.dat is too long to show).
std::string parting(const std::string& a, const std::string& b) {
  if (a == b) return "";
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t from = at - std::min<std::size_t>(at, 80);
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", apart at byte " +
         std::to_string(at) + ":\n" + a.substr(from, 240) + "\n----\n" + b.substr(from, 240);
}

// expandpairs against its plain form on the pedigrees of pedin.dat text
// (nmark markers), through buffers of every size from roomy to one byte.
using buffers = std::vector<std::pair<std::size_t, std::size_t>>;  // pedfile.dat's, the console's
const buffers everysize = {{textlayer::newpedfilebuf, 1 << 16}, {4096, 100}, {700, 58}, {61, 57}, {1, 1}};
void agree(int nmark, const std::string& pedin, const std::string& what, const buffers& sizes = everysize) {
  pedrun m(std::to_string(nmark) + "\n");
  m.read(pedin);
  for (const auto& [pedbuf, consolebuf] : sizes) {
    const written fast = writeout(expandpairs, m.peds, pedbuf, consolebuf);
    const written plain = writeout(plainexpand, m.peds, pedbuf, consolebuf);
    ASSERT_EQ(parting(fast.console, plain.console), "") << what << ", buffers " << pedbuf << ", " << consolebuf;
    ASSERT_EQ(parting(fast.pedfile, plain.pedfile), "") << what << ", buffers " << pedbuf << ", " << consolebuf;
    ASSERT_EQ(fast.pn, plain.pn) << what;
  }
}

TEST(expandpairs, agrees_with_the_plain_form) {
  std::vector<std::pair<int, int>> ten;
  for (int id = 3; id <= 12; ++id) ten.push_back({id, 2});
  const struct {
    const char* what;
    int nmark;
    std::string pedin;
  } cases[] = {
      {"one pair", 1,
       "102 1 0 0 0 0 0 1 0 1 5 6\n102 2 0 0 0 0 0 2 0 1 7 8\n"
       "102 3 1 2 0 0 0 1 1 2 5 7\n102 4 1 2 0 0 0 2 0 2 6 8\n"},
      {"pedigrees of none, one and several pairs", 0,
       family(7, {{3, 2}}) + family(8, {{3, 2}, {4, 1}, {5, 2}, {6, 2}}) + family(9, {}) +
           family(10, {{3, 2}, {4, 2}})},
      {"ten affected children, pn past 1000", 0, family(7, ten) + family(8, ten) + family(9, ten)},
      {"numbers shared and a founder with the second sib's", 0,
       "3 1 0 0 0 0 0 3 0 1\n3 5 0 0 0 0 0 2 0 1\n3 4 1 5 0 0 0 1 0 2\n"
       "3 4 1 5 0 0 0 1 0 2\n3 5 1 5 0 0 0 2 0 2\n"},
      {"wide and negative numbers", 2,
       "123456 1000 0 0 0 0 0 1 0 1 -3 127 0 0\n123456 2 0 0 0 0 0 2 0 1 1 2 3 4\n"
       "123456 3 1000 2 -12 0 0 1 0 2 99 100 -1000 5\n123456 4 1000 2 0 0 0 2 0 2 1 1 1 1\n"},
      {"pedigree numbers about the widths of their fields", 0,
       family(999999, {{3, 2}, {4, 2}}) + family(1000000, {{3, 2}, {4, 2}}) +
           family(9999999, {{3, 2}, {4, 2}}) + family(10000000, {{3, 2}, {4, 2}}) +
           family(99999999, {{3, 2}, {4, 2}}) + family(100000000, {{3, 2}, {4, 2}}) +
           family(2147483647, {{3, 2}, {4, 2}}) + family(-1, {{3, 2}, {4, 2}}) +
           family(-2147483647 - 1, {{3, 2}, {4, 2}}) + family(0, {{3, 2}, {4, 2}})},
  };
  for (const auto& c : cases) agree(c.nmark, c.pedin, c.what);
}

// Random studies: pedigrees of 1 to 20 records with numbers of every
// width (or, in a third of the studies, only numbers that fit in a byte),
// repeated individual numbers, founders of any sex, and 0 to 10 affected
// non-founders.
TEST(expandpairs, agrees_with_the_plain_form_on_random_studies) {
  std::mt19937 rng(26);
  const auto pick = [&rng](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  };
  int wide = 0;  // of 10 numbers, how many are drawn wide; in a third of the studies none
  const auto number = [&](int32_t small) {
    const int roll = pick(0, 9);
    if (roll < wide) return roll % 2 ? pick(INT32_MIN, INT32_MAX) : pick(-999, 99999);
    return roll == 9 ? pick(-128, small) : pick(0, small);
  };
  for (int study = 1; study <= 150; ++study) {
    wide = study % 3 == 0 ? 0 : 2;
    const int nmark = pick(0, maxmark);
    std::string pedin;
    int32_t pedno = number(5000);
    for (int p = pick(1, 12); p > 0; --p) {
      pedno = pedno == INT32_MAX ? 1 : pedno + pick(1, 3);
      const int nmem = pick(1, maxmem);
      int naff = 0;
      for (int n = 1; n <= nmem; ++n) {
        const int32_t father = pick(0, 2) == 0 ? 0 : number(20);
        int32_t affection = pick(0, 2);
        if (affection == 2 && father != 0 && naff++ == maxaff) {
          affection = 1;  // the reader holds no more
          --naff;
        }
        std::string line = std::to_string(pedno) + " " + std::to_string(number(pick(0, 1) ? 8 : 25));
        line += " " + std::to_string(father) + " " + std::to_string(number(20));
        for (int c = 0; c < 3; ++c) line += " " + std::to_string(number(20));
        line += " " + std::to_string(pick(0, 3)) + " " + std::to_string(number(1)) + " " +
                std::to_string(affection);
        for (int a = 0; a < 2 * nmark; ++a) line += " " + std::to_string(pick(-2, 127));
        pedin += line + "\n";
      }
    }
    agree(nmark, pedin, "random study " + std::to_string(study),
          {{textlayer::newpedfilebuf, 1 << 16}, {700, 58}});
  }
}

}  // namespace
}  // namespace sibexpand
