#include "handover/outfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sibexpand::handover {
namespace {

// The digits-only reading of a value and the conversion agree on every
// form, and both say what the value is.
TEST(outfile, value_read_from_its_digits_as_by_conversion) {
  const struct {
    const char* text;
    bool number, finite, belowmark;
  } cases[] = {
      {"-25.213764", true, true, false},
      {"0", true, true, false},
      {"-0.000000", true, true, false},
      {"3.5", true, true, false},
      {"-9999999999999999999.5", true, true, false},  // 19 integer digits: above -1e20
      {"-100000000000000000000.000000", true, true, true},   // -1e20, linkmap's mark
      {"-100000000000000000000", true, true, true},
      {"-00000000000000000000000012.5", true, true, false},  // leading zeros are no magnitude
      {"-123456789012345678901.5", true, true, true},
      {"100000000000000000000.000000", true, true, false},
      {"-1e20", true, true, true},
      {"-1e19", true, true, false},
      {"+3.5", true, true, false},
      {"-1e-400", true, true, false},
      {"nan", true, false, false},
      {"-inf", true, false, true},
      {"-1e9999", true, false, true},
      {"1.", true, true, false},  // not the common form: converted
      {".5", true, true, false},
      {"-", false, false, false},
      {"", false, false, false},
      {"12a", false, false, false},
      {"1.2.3", false, false, false},
      {"--1", false, false, false},
  };
  for (const auto& c : cases) {
    for (bool plain : {false, true}) {
      valuekind k;
      EXPECT_EQ(readvalue(c.text, &k, plain), c.number) << c.text << (plain ? " plain" : "");
      if (!c.number) continue;
      EXPECT_EQ(k.finite, c.finite) << c.text << (plain ? " plain" : "");
      // Only a finite value is marked impossible by collect; an infinite
      // one is below the mark too, and is named as not finite.
      EXPECT_EQ(k.belowmark, c.belowmark) << c.text << (plain ? " plain" : "");
    }
  }
}

// A row read in one pass and a row read by fields come to the same copy,
// values, kinds and line, or to the same fault, on rows as linkmap
// prints them and on rows of every other form.
TEST(outfile, rows_read_in_one_pass_as_by_fields) {
  const char* rows[] = {
      "        1   -25.213764   -10.950175",
      "        7   -100000000000000000000.000000   -43429448190325182765.112891",
      "        7   -99999999999999999999.000000   -1.5",
      "        2   0   3.5",
      "        2   -0.000000   00012.5",
      "2 -1 -2",
      "        2   -1.0   -0.4   ",
      "        2\t-1.0\t-0.4",
      "        2   -1.0   -0.4\r",
      "        2   nan   nan",
      "        2   -1e20   -inf",
      "        2   1.   .5",
      "        2   -1.0",
      "        2   -1.0   -0.4   9",
      "        2   -1.0   -",
      "        2   --1.0   -0.4",
      "        2   -1.0x   -0.4",
      "       -2   -1.0   -0.4",
      "        +2   -1.0   -0.4",
      "        0   -1.0   -0.4",
      "        123456789   -1.0   -0.4",
      "        1234567890   -1.0   -0.4",  // ten digits, within int32
      "        9999999999   -1.0   -0.4",  // beyond it
      "        002   -1.0   -0.4",
      "        2x   -1.0   -0.4",
      "",
  };
  for (const char* row : rows) {
    const std::string text = std::string("PEDIGREE |  LN LIKE  | LOG 10 LIKE\n"
                                         "-----------------------------------\n"
                                         "        1   -2.0   -0.8\n") +
                             row + "\n-----------------------------------\nTOTALS  -3.0  -1.2\n";
    tables t[2];
    std::string why[2];
    bool ok[2];
    for (int plain = 0; plain < 2; ++plain) ok[plain] = readoutfile(text, &t[plain], &why[plain], plain == 1);
    EXPECT_EQ(ok[0], ok[1]) << row;
    EXPECT_EQ(why[0], why[1]) << row;
    ASSERT_EQ(t[0].rows.size(), t[1].rows.size()) << row;
    EXPECT_EQ(t[0].starts, t[1].starts) << row;
    for (std::size_t i = 0; i < t[0].rows.size(); ++i) {
      const likelihood &a = t[0].rows[i], &b = t[1].rows[i];
      EXPECT_EQ(a.copy, b.copy) << row;
      EXPECT_EQ(a.ln, b.ln) << row;
      EXPECT_EQ(a.log10, b.log10) << row;
      EXPECT_EQ(a.finite, b.finite) << row;
      EXPECT_EQ(a.impossible, b.impossible) << row;
      EXPECT_EQ(a.line, b.line) << row;
    }
  }
  // The common row, as it is read.
  tables t;
  std::string why;
  ASSERT_TRUE(readoutfile("PEDIGREE |  LN LIKE  | LOG 10 LIKE\n---\n"
                          "       12   -100000000000000000000.000000   -43429448190325182765.112891\n"
                          "---\nTOTALS\n",
                          &t, &why));
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].copy, 12);
  EXPECT_EQ(t.rows[0].ln, "-100000000000000000000.000000");
  EXPECT_EQ(t.rows[0].log10, "-43429448190325182765.112891");
  EXPECT_TRUE(t.rows[0].finite);
  EXPECT_TRUE(t.rows[0].impossible);
  EXPECT_EQ(t.rows[0].line, 3);
}

}  // namespace
}  // namespace sibexpand::handover
