#include "rewrite/recode.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pedigree/readpedin.h"
#include "rewrite/fillwriter.h"
#include "testing/memfiles.h"

namespace sibexpand {
namespace {

// recodescan's table of the alleles in use against alleleuse::see of each
// record, on random records: every marker, every allele number.
TEST(recodescan, agrees_with_alleleuse) {
  std::mt19937 random(127);
  for (int study = 0; study < 200; ++study) {
    const int nmark = study % (maxmark + 1);
    pedinput peds;
    peds.nmark = static_cast<int8_t>(nmark);
    recodescan scan;
    alleleuse plain;
    memfiles fs;
    fs.files["pedin.dat"] = "";
    instream in(&fs);
    const int spread = std::uniform_int_distribution<int>(1, maxallele)(random);
    for (int n = std::uniform_int_distribution<int>(0, 50)(random); n > 0; --n) {
      for (int c = 1; c <= maxcol; ++c) peds.tmp[c] = std::uniform_int_distribution<int32_t>(-5, 300)(random);
      for (int m = 1; m <= nmark; ++m)
        for (int k = 1; k <= 2; ++k) {
          const int a = std::uniform_int_distribution<int>(0, spread)(random);
          peds.tmp[column::allele(m, k)] = a % 5 == 0 ? 0 : a % 7 == 0 ? maxallele : a;
        }
      scan.record(peds, n % 3 == 0, in);
      plain.see(peds.tmp, nmark);
    }
    scan.end(peds);
    for (int m = 1; m <= maxmark; ++m) {
      EXPECT_EQ(scan.use().used(m), plain.used(m)) << m;
      EXPECT_EQ(scan.use().largest(m), plain.largest(m)) << m;
      for (int a = 0; a <= maxallele + 1; ++a) ASSERT_EQ(scan.use().uses(m, a), plain.uses(m, a)) << m << " " << a;
    }
  }
}

// An allele below 0 ends the reading at its line, the first in the order
// of the columns.
TEST(recodescan, refuses_an_allele_below_0) {
  pedinput peds;
  peds.nmark = 3;
  for (int c = 1; c <= maxcol; ++c) peds.tmp[c] = 1;
  peds.tmp[column::allele(2, 2)] = -7;
  peds.tmp[column::allele(3, 1)] = -1;
  for (int c = 1; c <= maxcol; ++c) peds.tmpline[static_cast<std::size_t>(c)] = 40 + c;
  memfiles fs;
  instream in(&fs);
  in.label = "pedin.dat";
  recodescan scan;
  try {
    scan.record(peds, true, in);
    FAIL() << "not refused";
  } catch (const runfailure& f) {
    EXPECT_STREQ(f.what(),
                 "sibexpand: pedin.dat:54: pedigree 1, person 1: allele -7 of marker 2 is below 0; the alleles "
                 "cannot be renumbered");
  }
}

// The text --recode-alleles writes for pedin.dat, in the plain form (the
// text of --fill-links read back by writerecoded) or the fast one (raw
// alleles, writerawrecoded), through an output buffer of bufsize bytes.
std::string recoded(const std::string& pedin, int markers, bool fill, bool pre, bool raw, std::size_t bufsize) {
  memfiles fs;
  fs.files["pedin.dat"] = pedin;
  pedinput peds;
  recodescan scan;
  fillwriter writer(fill || pre, raw);
  bothwatch both(scan, writer);
  std::string message;
  EXPECT_TRUE(readpedin(fs, markers, peds, both, &message, pre)) << message;
  const recoding map(scan.use(), peds.nmark);
  std::string out;
  outstream s(memsink(&out), "standard output", bufsize);
  (raw ? writerawrecoded : writerecoded)(writer.text(), peds.nmark, map, s);
  s.flush();
  return out;
}

void agree(const std::string& pedin, int markers, bool fill, bool pre, const std::string& want = "") {
  for (const std::size_t bufsize : {std::size_t{1} << 16, std::size_t{200}, std::size_t{64}, std::size_t{1}}) {
    SCOPED_TRACE("buffer of " + std::to_string(bufsize) + (fill ? ", filled" : "") + (pre ? ", pre-link" : ""));
    const std::string p = recoded(pedin, markers, fill, pre, false, bufsize);
    EXPECT_EQ(recoded(pedin, markers, fill, pre, true, bufsize), p) << pedin;
    if (!want.empty()) {
      EXPECT_EQ(p, want);
    }
  }
}

TEST(writerawrecoded, agrees_with_the_plain_form) {
  // Two markers renumbered 3 7 99 -> 1 2 3 and 5 12 127 -> 1 2 3, 0 kept;
  // trailers, a record over two lines, wide and negative numbers in
  // columns 1 to 10.
  const std::string pedin =
      "2147483647 1 0 0 3 0 0 1 0 1  3 99   0 0  Ped: 7\n"
      "2147483647 2 0 0 -3 0 0 2 -2147483648 1  7 7    5 12\r\n"
      "2147483647 3 1 2 0 0 0 1 0 2  3 7\n 12 127 \t0.5 77 \r\n"
      "2147483647 4 1 2 0 0 0 2 0 2  99 7   0 0 x\n";
  agree(pedin, 2, false, false,
        "2147483647 1 0 0 3 0 0 1 0 1 1 3 0 0 Ped: 7\n"
        "2147483647 2 0 0 -3 0 0 2 -2147483648 1 2 2 1 2\n"
        "2147483647 3 1 2 0 0 0 1 0 2 1 2 2 3 0.5 77\n"
        "2147483647 4 1 2 0 0 0 2 0 2 3 2 0 0 x\n");
  agree(pedin, 2, true, false,
        "2147483647 1 0 0 3 0 0 1 0 1 1 3 0 0 Ped: 7\n"
        "2147483647 2 0 0 3 0 0 2 -2147483648 1 2 2 1 2\n"
        "2147483647 3 1 2 0 4 4 1 0 2 1 2 2 3 0.5 77\n"
        "2147483647 4 1 2 0 0 0 2 0 2 3 2 0 0 x\n");
  // No marker: the text of --fill-links.
  agree("5 1 0 0 0 0 0 1 0 1\n5 2 0 0 9 9 9 2 0 1 Ped: 5\n5 3 1 2 0 0 0 1 0 2\n", 0, true, false,
        "5 1 0 0 3 0 0 1 0 1\n5 2 0 0 3 0 0 2 0 1 Ped: 5\n5 3 1 2 0 0 0 1 0 2\n");
  // Five markers, every allele 127 or 0; the pre-link layout.
  agree("1 1 0 0 1 1  127 127 0 0 127 0 0 127 127 127\n1 2 0 0 2 1  0 0 0 0 0 0 0 0 0 0 tail\n", 5, true, true,
        "1 1 0 0 0 0 0 1 0 1 1 1 0 0 1 0 0 1 1 1\n1 2 0 0 0 0 0 2 0 1 0 0 0 0 0 0 0 0 0 0 tail\n");
}

// Random studies: pedigrees of 1 to 20 records whose links can be filled,
// numbers of every width in columns 1 to 10, alleles from a few numbers of
// each marker, blanks of every kind, records over two lines, trailers.
std::string randomstudy(std::mt19937& random, int nmark, bool pre) {
  const auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const int32_t wide[] = {0, 1, 9, 10, 99, 100, -1, -100, 123456, INT32_MAX, INT32_MIN};
  const auto anyint = [&] { return pick(0, 2) == 0 ? wide[pick(0, 10)] : pick(0, 12); };
  std::vector<std::vector<int>> pool(static_cast<std::size_t>(nmark) + 1);
  for (auto& p : pool)
    for (int k = pick(1, 5); k > 0; --k) p.push_back(pick(0, 3) == 0 ? 0 : pick(1, 3) == 1 ? 127 : pick(1, 127));
  const char* tails[] = {"", "", "", " Ped: 5 Per: 3", " \t0.5 77 78", " x", "  7x  ", " 1e5\r"};
  std::string text;
  for (int ped = pick(1, 30), n = pick(1, 20); n > 0; --n, ped += pick(1, 1000)) {
    std::vector<int> ids, males, females;
    for (int i = 1, size = pick(1, 20); i <= size; ++i) ids.push_back(pick(0, 1) ? i : 1000 * i + pick(1, 999));
    for (std::size_t i = 0; i < ids.size(); ++i) {
      std::vector<int32_t> cols{ped, ids[i], 0, 0};
      const bool founder = males.empty() || females.empty() || pick(0, 3) == 0;
      if (!founder) {
        cols[2] = males[static_cast<std::size_t>(pick(0, static_cast<int>(males.size()) - 1))];
        cols[3] = females[static_cast<std::size_t>(pick(0, static_cast<int>(females.size()) - 1))];
      } else {
        (i % 2 == 0 ? males : females).push_back(ids[i]);
      }
      if (!pre)
        for (int c = 5; c <= 7; ++c) cols.push_back(anyint());
      cols.push_back(anyint());                               // sex
      if (!pre) cols.push_back(anyint());                     // proband
      cols.push_back(pick(0, 4) == 0 ? wide[pick(0, 10)] : pick(0, 1));  // no pairs to count
      for (int m = 1; m <= nmark; ++m)
        for (int k = 0; k < 2; ++k)
          cols.push_back(pool[static_cast<std::size_t>(m)][static_cast<std::size_t>(
              pick(0, static_cast<int>(pool[static_cast<std::size_t>(m)].size()) - 1))]);
      for (std::size_t c = 0; c < cols.size(); ++c) {
        if (c > 0) text += pick(0, 9) == 0 ? "\n " : pick(0, 4) == 0 ? " \t " : " ";
        text += std::to_string(cols[c]);
      }
      text += tails[pick(0, 7)];
      text += pick(0, 5) == 0 ? "\r\n" : "\n";
    }
  }
  return text;
}

TEST(writerawrecoded, agrees_on_random_studies) {
  std::mt19937 random(2026);
  for (int study = 0; study < 300; ++study) {
    const int nmark = study % 6;
    const bool pre = study % 7 == 3, fill = study % 3 != 0;
    agree(randomstudy(random, nmark, pre), nmark, fill, pre);
  }
}

}  // namespace
}  // namespace sibexpand
