#include "page/facts.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "testing/memfiles.h"

namespace sibexpand {
namespace {

// A study of pedigrees numbered from a few numbers, so that some come
// back, with parents, affection and alleles drawn at random (findings of
// every sort) and a text after one record in ten.
std::string randomstudy(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  std::string pedin;
  const int pedigrees = pick(1, 12);
  for (int p = 0; p < pedigrees; ++p) {
    const int number = pick(-2, 5), persons = pick(1, 8);
    for (int id = 1; id <= persons; ++id) {
      const bool founder = id <= 2 || pick(0, 5) == 0;
      pedin += std::to_string(number) + ' ' + std::to_string(id) + ' ' + (founder ? "0 0" : "1 2") + " 0 0 0 " +
               std::to_string(pick(1, 2)) + " 0 " + std::to_string(pick(0, 2));
      for (int a = 0; a < 4; ++a) pedin += ' ' + std::to_string(pick(0, 1) ? pick(0, 6) : 0);
      if (pick(0, 9) == 0) pedin += "  text";
      pedin += '\n';
    }
  }
  return pedin;
}

// Every figure of the facts against a count made straight from the
// records and findings.
TEST(Facts, EachFigureAsCountedFromTheRecords) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    memfiles fs;
    fs.files["pedin.dat"] = randomstudy(seed);
    studyfacts s;
    std::string message;
    ASSERT_NE(readstudy(fs, 2, &s, &message), 2) << message;
    const pagefacts f = gatherpage(s);

    // The pedigrees: a stretch of records of one number each.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.recs.size(); ++i)
      if (i == 0 || s.recs[i].pedno() != s.recs[i - 1].pedno()) starts.push_back(i);
    ASSERT_EQ(f.pedigrees.size(), starts.size());
    std::map<int32_t, int> times;
    int64_t copies = 0;
    for (std::size_t p = 0; p < starts.size(); ++p) {
      const std::size_t end = p + 1 < starts.size() ? starts[p + 1] : s.recs.size();
      const pedigreefacts& ped = f.pedigrees[p];
      EXPECT_EQ(ped.pedno, s.recs[starts[p]].pedno());
      EXPECT_EQ(ped.occurrence, ++times[ped.pedno]);
      EXPECT_EQ(ped.line, s.recs[starts[p]].line);
      EXPECT_EQ(ped.persons, static_cast<int>(end - starts[p]));
      int64_t affected = 0;
      for (std::size_t i = starts[p]; i < end; ++i) affected += s.recs[i].affection() == 2 && s.recs[i].father() != 0;
      EXPECT_EQ(ped.affected, affected);
      EXPECT_EQ(ped.firstcopy, 1 + copies);
      copies += 16 * (affected * (affected - 1) / 2);
      // Its findings: those at its lines, up to the next pedigree's first.
      const long next = p + 1 < starts.size() ? s.recs[starts[p + 1]].line : 1L << 40;
      std::vector<std::size_t> mine;
      std::vector<int> kinds(nkinds, 0);
      for (std::size_t k = 0; k < s.findings.size(); ++k)
        if (s.findings[k].line >= ped.line && s.findings[k].line < next) {
          mine.push_back(k);
          ++kinds[static_cast<std::size_t>(s.findings[k].kind)];
        }
      const auto found = f.foundin(p);
      EXPECT_EQ(std::vector<std::size_t>(found.begin(), found.end()), mine);
      EXPECT_EQ(ped.findings, static_cast<int>(mine.size()));
      const auto counted = f.kindsof(p);
      EXPECT_EQ(std::vector<int>(counted.begin(), counted.end()), kinds);
      // The texts after its records.
      std::size_t texts = 0;
      for (std::size_t t = ped.textfrom; t < ped.textto; ++t) {
        EXPECT_GE(s.trailers[t].first, starts[p]);
        EXPECT_LT(s.trailers[t].first, end);
      }
      for (const auto& t : s.trailers) texts += t.first >= starts[p] && t.first < end;
      EXPECT_EQ(ped.textto - ped.textfrom, texts);
    }
    // Before the first record: the file as a whole.
    std::size_t before = 0;
    for (const finding& x : s.findings) before += s.recs.empty() || x.line < s.recs[0].line;
    EXPECT_EQ(f.studywide, before);
    EXPECT_EQ(f.found.size(), s.findings.size());

    std::vector<int64_t> bykind(nkinds, 0);
    for (const finding& x : s.findings) ++bykind[static_cast<std::size_t>(x.kind)];
    EXPECT_EQ(f.bykind, bykind);

    ASSERT_EQ(f.markers.size(), 2u);
    for (int m = 1; m <= 2; ++m) {
      std::set<int32_t> used;
      int64_t typed = 0, genotypes = 0;
      for (std::size_t i = 0; i < s.recs.size(); ++i) {
        const int32_t a = s.recs[i].allele(m, 1), b = s.recs[i].allele(m, 2);
        for (int32_t x : {a, b})
          if (x != 0) used.insert(x);
        typed += a != 0 && b != 0;
      }
      for (const finding& x : s.findings) genotypes += x.kind == findingkind::genotypes && x.marker == m;
      const markerfacts& mk = f.markers[static_cast<std::size_t>(m - 1)];
      EXPECT_EQ(mk.used, static_cast<int>(used.size())) << m;
      EXPECT_EQ(mk.typed, typed) << m;
      EXPECT_EQ(mk.genotypes, genotypes) << m;
      EXPECT_EQ(mk.largest, used.empty() ? 0 : *used.rbegin()) << m;
    }

    // The table: most findings first, ties in file order.
    ASSERT_EQ(f.table.size(), f.pedigrees.size());
    for (std::size_t i = 1; i < f.table.size(); ++i) {
      const pedigreefacts &a = f.pedigrees[f.table[i - 1]], &b = f.pedigrees[f.table[i]];
      EXPECT_TRUE(a.findings > b.findings || (a.findings == b.findings && f.table[i - 1] < f.table[i]));
    }
  }
}

}  // namespace
}  // namespace sibexpand
