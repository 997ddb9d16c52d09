#include "page/page.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "testing/checktesting.h"
#include "page/study.h"
#include "testing/memfiles.h"

namespace sibexpand {
namespace {

struct report {
  int status;
  std::string page, message;
  studyfacts study;
};

report make(const std::string& pedin, int markers = -1) {
  memfiles fs;
  fs.files["pedin.dat"] = pedin;
  report r;
  r.status = readstudy(fs, markers, &r.study, &r.message);
  if (r.status != 2) {
    outstream out(memsink(&r.page), "report.html", 1 << 12);
    writepage(r.study, out);
  }
  return r;
}

int count(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

TEST(Page, EveryPedigreeDrawnAndEveryRecordOneSolidSymbol) {
  // Pedigree 7 comes back after 8: a run reads three pedigrees.
  const report r = make(family(7) + family(8) + family(7));
  EXPECT_EQ(r.status, 1);  // the Pedigrees finding
  EXPECT_EQ(count(r.page, "<svg "), 3);
  // Each drawing's anchor is its pedigree's number, the second of a number
  // with "-2" after it; the index near the top links to each in file order.
  for (const char* id : {"ped7", "ped8", "ped7-2"})
    EXPECT_EQ(count(r.page, std::string("<section id=") + id + " "), 1) << id;
  EXPECT_NE(r.page.find("<strong>Pedigrees:</strong> <a href=#ped7>7</a> <a href=#ped8>8</a> "
                        "<a href=#ped7-2>7-2</a></nav>"),
            std::string::npos);
  EXPECT_LT(r.page.find("</nav>"), r.page.find("<h2>Study"));
  for (int line = 1; line <= 12; ++line)
    EXPECT_EQ(count(r.page, " data-line=" + std::to_string(line) + "[ />]"), 1) << line;
  EXPECT_EQ(count(r.page, "data-repeat"), 0);
  EXPECT_EQ(count(r.page, "data-pedigree=7 data-person=3 data-line=11 "), 1);
  // The pedigree with a finding comes first in the table of pedigrees,
  // which links to the drawings by the same anchors.
  const std::size_t table = r.page.find("<h2>Pedigrees</h2>");
  const std::size_t row3 = r.page.find("<tr><td><a href=#ped7-2>7</a></td><td>9</td>", table),
                    row1 = r.page.find("<tr><td><a href=#ped7>7</a></td><td>1</td>", table);
  ASSERT_NE(row3, std::string::npos);
  ASSERT_NE(row1, std::string::npos);
  EXPECT_LT(row3, row1);
  EXPECT_NE(r.page.find("<tr><td><a href=#ped8>8</a></td><td>5</td>", table), std::string::npos);
  EXPECT_NE(r.page.find("1 Pedigrees</td></tr>"), std::string::npos);
  // Each pedigree's pair and its copies, numbered over the study.
  EXPECT_EQ(count(r.page, "<li>3 and 4: copies (1 to 16|17 to 32|33 to 48)</li>"), 3);
}

TEST(Page, AbsentParentsAndMarkedPersons) {
  // Person 3's mother 9 is not in the file (a Parents finding naming 3 and 9).
  const report r = make(
      "5 1 0 0 3 0 0 1 0 1  1 2\n"
      "5 3 1 9 0 0 0 2 0 2  1 3\n");
  EXPECT_EQ(r.status, 1);
  // The absent mother: its numbers, no line, grey and dotted.
  EXPECT_EQ(count(r.page, "<circle class=\"?x[^>]* data-pedigree=5 data-person=9[ />]"), 1);
  EXPECT_EQ(count(r.page, "data-person=9 data-line"), 0);
  // Every person a finding names is marked with the finding's line.
  int named = 0;
  for (const finding& f : r.study.findings) named += static_cast<int>(f.persons.size());
  EXPECT_GE(named, 2);
  for (const finding& f : r.study.findings)
    for (int32_t id : f.persons)
      EXPECT_EQ(count(r.page, "data-person=" + std::to_string(id) + "[^>]*data-finding=\"[^\"]*\\b" +
                                  std::to_string(f.line) + "\\b"),
                1)
          << f.text;
}

TEST(Page, NoByteOfTheFileBecomesMarkup) {
  const report r = make(
      "5 1 0 0 3 0 0 1 0 1  1 2  <script>alert(1)</script>\n"
      "5 2 0 0 3 0 0 2 0 1  1 2 \xFF<b>&\n"
      "5 3 1 2 0 0 0 2 0 2  1 1\n");
  EXPECT_EQ(r.page.find("<script"), std::string::npos);
  EXPECT_EQ(r.page.find("<b>"), std::string::npos);
  EXPECT_NE(r.page.find("<td>&lt;script&gt;alert(1)&lt;/script&gt;</td></tr>"), std::string::npos);
  EXPECT_NE(r.page.find("<td>\xEF\xBF\xBD&lt;b&gt;&amp;</td></tr>"), std::string::npos);
  // Self-contained: nothing that would fetch another file or host.
  EXPECT_EQ(count(r.page, "src=|url\\(|@import|href=[^#]"), 0);
  EXPECT_NE(r.page.find("Content-Security-Policy content=\"default-src 'none'"), std::string::npos);
}

TEST(Page, TheTextAfterARecordShownToItsFirst2000Bytes) {
  const report r = make("5 1 0 0 0 0 0 1 0 1  1 2  " + std::string(5000, 'x') + "\n5 2 0 0 0 0 0 2 0 1  1 2 Ped 5\n");
  EXPECT_NE(r.page.find("<td>" + std::string(2000, 'x') + "...</td></tr>"), std::string::npos);
  EXPECT_EQ(r.page.find(std::string(2001, 'x')), std::string::npos);
  EXPECT_NE(r.page.find("<td>Ped 5</td></tr>"), std::string::npos);
}

TEST(Page, AFaultOfTheDataShowsWhatWasReadAndTheMessageFirst) {
  const report r = make(family(7) + "8 1 0 0 0 0 0 1 0 1  x 2\n");
  EXPECT_EQ(r.status, 1);
  const std::size_t fail = r.page.find("<p class=fail>");
  ASSERT_NE(fail, std::string::npos);
  EXPECT_LT(fail, r.page.find("<h2>Study"));
  EXPECT_NE(r.page.find("pedin.dat:5: expected an integer, found &quot;x&quot;"), std::string::npos);
  EXPECT_EQ(count(r.page, "<svg "), 1);
  EXPECT_EQ(r.study.failure, "sibexpand: pedin.dat:5: expected an integer, found \"x\"");
  // What was read is no run's input: nothing of what a run writes.
  EXPECT_EQ(r.page.find("A run writes"), std::string::npos);
  EXPECT_EQ(r.page.find(": copies"), std::string::npos);
  EXPECT_EQ(r.page.find("16 copies"), std::string::npos);
  EXPECT_EQ(r.page.find("takes them in"), std::string::npos);
  EXPECT_NE(r.page.find("<p>The reading stopped before the end of pedin.dat: this page does not say what a run "
                        "would write.</p>"),
            std::string::npos);
  EXPECT_NE(r.page.find("<h4>Affected sib pairs</h4><ul><li>3 and 4</li></ul>"), std::string::npos);
}

TEST(Page, AReadingToTheEndSaysWhatARunWrites) {
  const report r = make(family(7));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.page.find("<p>A run writes 16 expanded pedigrees"), std::string::npos);
  EXPECT_NE(r.page.find("<h4>Affected sib pairs</h4><ul><li>3 and 4: copies 1 to 16</li></ul>"), std::string::npos);
  EXPECT_EQ(r.page.find("does not say what a run"), std::string::npos);
}

TEST(Page, AnchorsOfNumbersUsedAgainAndOfNegativeOnes) {
  // 7, -4, 7, 7: the third pedigree is the second of number 7, the fourth its third.
  const report r = make(family(7) + family(-4) + family(7) + family(8) + family(7));
  for (const char* id : {"ped7", "ped-4", "ped7-2", "ped8", "ped7-3"}) {
    EXPECT_EQ(count(r.page, std::string("<section id=") + id + " "), 1) << id;
    // One link from the index, one from the table.
    EXPECT_EQ(count(r.page, std::string("<a href=#") + id + ">"), 2) << id;
  }
  EXPECT_NE(r.page.find("<a href=#ped-4>-4</a> <a href=#ped7-2>7-2</a> <a href=#ped8>8</a> <a href=#ped7-3>7-3</a>"),
            std::string::npos);
}

TEST(Page, GenotypesUnderEachSymbolByMarker) {
  // Three markers: the father typed at all, the mother untyped at marker
  // 3, the child half typed at marker 2 and untyped at 3; the child's
  // father 9 has no record.
  const report r = make(
      "5 1 0 0 3 0 0 1 0 1  1 2  3 4  12 5\n"
      "5 2 0 0 3 0 0 2 0 1  2 2  1 3  0 0\n"
      "5 3 1 2 0 0 0 2 0 2  1 2  0 4  0 0\n"
      "5 4 9 2 0 0 0 1 0 1  2 2  3 3  5 5\n");
  for (const char* label : {">1\n1: 1/2  2: 3/4\n3: 12/5</p>", ">2\n1: 2/2  2: 1/3\n3: -</p>",
                            ">3\n1: 1/2  2: 0/4\n3: -</p>", ">4\n1: 2/2  2: 3/3\n3: 5/5</p>", ">9</p>"})
    EXPECT_EQ(count(r.page, std::string("<p style=left:\\d+px;top:\\d+px") + label), 1) << label;
}

TEST(Page, TheBrowserMaySkipTheDrawingsAndShowsThePageWhole) {
  const report r = make(family(7) + family(8));
  // Rendering waits for the end of the page, which closes with it.
  EXPECT_LT(r.page.find("<link rel=expect href=#end blocking=render>"), r.page.find("</head>"));
  EXPECT_TRUE(r.page.ends_with("<p id=end>End of the report.</p>\n</body></html>\n"));
  EXPECT_NE(r.page.find("section{border-top:1px solid #ccc;margin-top:1em;content-visibility:auto}"), std::string::npos);
  // Each section holds the place of its drawing, at least as tall as it.
  const std::regex section("<section id=ped[78] style=\"contain-intrinsic-size:auto (\\d+)px\">.*?<svg width=\\d+ height=(\\d+) ");
  int sections = 0;
  for (auto m = std::sregex_iterator(r.page.begin(), r.page.end(), section); m != std::sregex_iterator(); ++m) {
    ++sections;
    EXPECT_GT(std::stoi((*m)[1]), std::stoi((*m)[2]));
  }
  EXPECT_EQ(sections, 2);
}

TEST(Page, TheTableOfPedigreesInTablesOf250RowsTheBrowserMaySkip) {
  std::string pedin;
  for (int p = 1; p <= 600; ++p) pedin += family(p);
  const report r = make(pedin);
  const std::size_t from = r.page.find("<h2>Pedigrees</h2>"), to = r.page.find("<h2>Drawings</h2>");
  ASSERT_LT(from, to);
  const std::string tables = r.page.substr(from, to - from);
  EXPECT_EQ(count(tables, "<div class=tc style=\"contain-intrinsic-size:auto \\d+px\"><table class=pt>"), 3);
  EXPECT_EQ(count(tables, "<th>Pedigree</th>"), 1);
  // The rows in file order, as no pedigree has a finding: 1 to 250, 251 to 500, 501 to 600.
  for (const char* edge : {"<table class=pt><tr><th>Pedigree</th>", "<a href=#ped250>250</a>[^\n]*\n</table></div>",
                           "<table class=pt><tr><td><a href=#ped251>", "<a href=#ped500>500</a>[^\n]*\n</table></div>",
                           "<table class=pt><tr><td><a href=#ped501>", "<a href=#ped600>600</a>[^\n]*\n</table></div>"})
    EXPECT_EQ(count(tables, edge), 1) << edge;
  EXPECT_EQ(count(tables, "<tr><td><a href=#ped"), 600);
}

TEST(Page, WhatARunWritesAndTheMarkers) {
  // Ten pedigrees of 20 records, two affected children each: ten pairs of
  // 16 copies of 320 persons; a linkage program of 1000 persons takes
  // three pairs a run, so four runs. The father is typed 1/7, the mother
  // 0/0 and the children 1/3 at the one marker: alleles 1, 3 and 7 used,
  // 19 of 20 persons typed.
  std::string pedin;
  for (int p = 1; p <= 10; ++p) {
    const std::string n = std::to_string(p);
    pedin += n + " 1 0 0 0 0 0 1 0 1  1 7\n" + n + " 2 0 0 0 0 0 2 0 1  0 0\n";
    for (int c = 3; c <= 20; ++c)
      pedin += n + " " + std::to_string(c) + " 1 2 0 0 0 1 0 " + (c <= 4 ? "2" : "1") + "  1 3\n";
  }
  const report r = make(pedin);
  EXPECT_NE(r.page.find("A run writes 160 expanded pedigrees"), std::string::npos);
  EXPECT_NE(r.page.find("takes them in 4 runs,"), std::string::npos);
  EXPECT_NE(r.page.find("<tr><td>1</td><td>7</td><td>3</td><td>190</td><td>0</td></tr>"), std::string::npos);
  EXPECT_EQ(count(r.page, "<svg "), 10);
}

TEST(Page, CannotReportWithoutAStudy) {
  memfiles fs;
  studyfacts study;
  std::string message;
  EXPECT_EQ(readstudy(fs, -1, &study, &message), 2);
  EXPECT_EQ(message, "sibexpand: pedin.dat: cannot open for reading: No such file or directory");
}

TEST(Page, EveryKindSaysWhatTheLinkageProgramsDo) {
  for (int k = 0; !kindname(static_cast<findingkind>(k)).empty(); ++k)
    EXPECT_FALSE(downstream(static_cast<findingkind>(k)).empty()) << kindname(static_cast<findingkind>(k));
}

}  // namespace
}  // namespace sibexpand
