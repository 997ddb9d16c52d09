/*
 * Runs the pedigree reader on short texts built in place and checks what it stores, what it prints
 * and how it refuses bad input. A test hands the typed answer to a pedrun and the text of
 * pedin.dat to its read, then compares the filled table in peds and the output in shown. Member
 * rows can be looked at only for a pedigree with two affected non-founders or more, or for the one
 * read last, since other pedigrees have lost theirs by then.
 */
#include "pedigree/readpedigrees.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/pedigreerun.h"

namespace sibexpand {
namespace {

// One record: the pedigree columns, with columns 5 to 7 and 9 zero, and
// the given alleles.
std::string rec(int ped, int id, int father, int mother, int sex, int aff,
                const std::vector<int>& alleles = {}) {
  // Ten integers and a line end, so that records can be joined with +. The alleles given should be
  // two for each marker typed: with fewer, the reader would go on into the next line for the rest.
  std::string line = std::to_string(ped) + " " + std::to_string(id) + " " +
                     std::to_string(father) + " " + std::to_string(mother) + " 0 0 0 " +
                     std::to_string(sex) + " 0 " + std::to_string(aff);
  for (int a : alleles) line += " " + std::to_string(a);
  return line + "\n";
}

std::string progress(int ped) {
  // The number is padded to 8 places as the reader prints it: 5 comes after seven spaces. It must
  // not be longer than 8 characters, because the unsigned subtraction would wrap round.
  std::string n = std::to_string(ped);
  return "Reading in pedigree number " + std::string(8 - n.size(), ' ') + n + "\n";
}

// No line end follows the prompt, so the first progress line is expected right behind it.
const std::string prompt = "Enter number of markers to be read in : ";


TEST(readpedigrees, groups_consecutive_records) {
  pedrun m("0\n");
  m.read(rec(5, 1, 0, 0, 1, 1) + rec(5, 2, 0, 0, 2, 1) + rec(7, 1, 0, 0, 1, 1) +
          rec(7, 2, 0, 0, 2, 1) + rec(7, 3, 1, 2, 1, 2));
  EXPECT_EQ(m.peds.ped, 2);
  EXPECT_EQ(m.peds.data[1].pedno, 5);
  EXPECT_EQ(m.peds.data[1].nmem, 2);
  EXPECT_EQ(m.peds.data[2].pedno, 7);
  EXPECT_EQ(m.peds.data[2].nmem, 3);
  // Pedigree 7 has a single affected non-founder, but its rows are still there because no other
  // pedigree began after it.
  EXPECT_EQ(m.peds.data[2].member(3).father(), 1);
  EXPECT_EQ(m.peds.oldped, 7);
  EXPECT_EQ(m.shown(), prompt + progress(5) + progress(7));
}

TEST(readpedigrees, returning_number_opens_a_new_entry) {
  pedrun m("0\n");
  // The reader compares column 1 with that of the record just before, not with earlier entries, so
  // the second run of 5 is not joined to entry 1.
  m.read(rec(5, 1, 0, 0, 1, 1) + rec(7, 1, 0, 0, 1, 1) + rec(5, 2, 0, 0, 1, 1));
  ASSERT_EQ(m.peds.ped, 3);
  EXPECT_EQ(m.peds.data[3].pedno, 5);
  EXPECT_EQ(m.peds.data[3].nmem, 1);
  EXPECT_EQ(m.shown(), prompt + progress(5) + progress(7) + progress(5));
}

TEST(readpedigrees, affected_test) {
  pedrun m("0\n");
  m.read(rec(1, 10, 0, 0, 1, 2) +    // affected founder: not counted
          rec(1, 11, 10, 0, 1, 2) +   // counted
          rec(1, 12, -3, 0, 2, 2) +   // any father but 0 counts
          rec(1, 13, 10, 0, 1, 1) +   // unaffected
          rec(1, 14, 10, 0, 1, 0) +   // unknown
          rec(1, 15, 10, 0, 1, 3) +
          rec(1, 16, 10, 0, 2, 2));
  const pedrec& r = m.peds.data[1];
  EXPECT_EQ(r.nmem, 7);
  // Records 11, 12 and 16 count: affection exactly 2 and a father other than 0. The 3 of record 15
  // does not pass for affected. The ids stand in input order from entry 1.
  ASSERT_EQ(r.naff, 3);
  EXPECT_EQ(r.affid[1], 11);
  EXPECT_EQ(r.affid[2], 12);
  EXPECT_EQ(r.affid[3], 16);
  EXPECT_EQ(r.member(1).affection(), 2);  // column 10 is kept in the row
}

TEST(readpedigrees, allele_maxima) {
  pedrun m("3 markers, and some words\n");
  // Pedigree 1 has a pair, 3 and 4, and so keeps its rows.
  m.read(rec(1, 1, 0, 0, 1, 1, {4, 2, 0, 0, -5, 1}) +
          rec(1, 2, 0, 0, 2, 1, {1, 9, 0, 0, -1, -2}) +
          rec(1, 3, 1, 2, 1, 2, {0, 0, 0, 0, 0, 0}) +
          rec(1, 4, 1, 2, 2, 2, {0, 0, 0, 0, 0, 0}) +
          rec(2, 1, 0, 0, 1, 1, {3, 127, 0, 0, -7, 0}));
  EXPECT_EQ(m.peds.nmark, 3);
  // The maximum runs over both pedigrees: 4, then 9, then 127, which is the highest allele number
  // accepted and the most an int8_t entry can hold.
  EXPECT_EQ(m.peds.markall[1], 127);
  EXPECT_EQ(m.peds.markall[2], 0);   // all zero
  EXPECT_EQ(m.peds.markall[3], 1);   // negative alleles never lower below 0
  EXPECT_EQ(m.peds.data[1].member(2).allele(1, 2), 9);
  EXPECT_EQ(m.peds.data[2].member(1).allele(3, 2), 0);
}

// Only a pedigree with a pair, or the one read last, keeps its member
// rows: those of a pedigree with fewer than two affected non-founders are
// released when the next one begins, and the next one's take their place.
TEST(readpedigrees, rows_kept_for_pairs) {
  pedrun m("0\n");
  m.read(rec(1, 1, 0, 0, 1, 1) + rec(1, 2, 1, 0, 2, 2) + rec(1, 3, 1, 0, 1, 2) +  // a pair
          rec(2, 1, 0, 0, 1, 1) + rec(2, 2, 1, 0, 2, 2) +                          // one affected
          rec(3, 1, 0, 0, 1, 2) +                                                   // none
          rec(4, 5, 0, 0, 2, 1) + rec(4, 6, 5, 0, 1, 2));                          // the last
  ASSERT_EQ(m.peds.ped, 4);
  const pedtable& data = m.peds.data;
  // Stops the test here if the rows are gone, as member would read through a null pointer.
  ASSERT_NE(data[1].rows, nullptr);
  EXPECT_EQ(data[1].member(1).id(), 1);
  EXPECT_EQ(data[1].member(2).father(), 1);
  EXPECT_EQ(data[1].member(3).id(), 3);
  EXPECT_EQ(data[1].member(3).sex(), 1);
  EXPECT_EQ(data[1].member(3).affection(), 2);
  EXPECT_EQ(data[2].rows, nullptr);
  EXPECT_EQ(data[3].rows, nullptr);
  EXPECT_EQ(data[2].nmem, 2);  // the entry itself stays whole
  EXPECT_EQ(data[2].naff, 1);
  EXPECT_EQ(data[2].affid[1], 2);
  EXPECT_EQ(data[3].pedno, 3);
  EXPECT_EQ(data[3].nmem, 1);
  // Pedigree 1 was narrowed to a byte a number, so its three members take three rows. Pedigrees 2
  // and 3 gave theirs up, which leaves pedigree 4 right behind pedigree 1.
  EXPECT_EQ(data[4].rows, data[1].rows + 3);
  EXPECT_EQ(data[4].member(1).id(), 5);
  EXPECT_EQ(data[4].member(2).id(), 6);
  EXPECT_EQ(data[4].member(2).father(), 5);

  // Once no phase is left to read them, all rows go; the entries stay.
  m.peds.data.releaserows(m.peds.ped);
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(data[p].rows, nullptr) << p;
  EXPECT_EQ(data[1].pedno, 1);
  EXPECT_EQ(data[1].nmem, 3);
  ASSERT_EQ(data[1].naff, 2);
  EXPECT_EQ(data[1].affid[1], 2);
  EXPECT_EQ(data[1].affid[2], 3);
  EXPECT_EQ(data[4].nmem, 2);
}

TEST(readpedigrees, counts_integers_not_lines) {
  pedrun m("1\n");
  // The first record runs over two lines; the second line's extra numbers
  // after the record are not the start of the next record.
  m.read("3 1 0 0 0 0 0\n1 0 1 5 6 99 98\n3 2 0 0 0 0 0 2 0 1 7 8\n");
  // With one marker a record is 12 integers: seven on the first line and five on the second, up to
  // the 6. Had 99 begun a record, there would be two entries.
  EXPECT_EQ(m.peds.ped, 1);
  EXPECT_EQ(m.peds.data[1].nmem, 2);
  EXPECT_EQ(m.peds.data[1].member(1).allele(1, 2), 6);
  EXPECT_EQ(m.peds.data[1].member(2).id(), 2);
  EXPECT_EQ(m.peds.markall[1], 8);
}

TEST(readpedigrees, file_end_with_or_without_line_end) {
  for (std::string end : {"\n", "", "\r\n"}) {
    pedrun m("0\n");
    // The last integer may end at the end of the file itself; neither that nor a carriage return
    // may count as blanks after the last record, which are refused.
    m.read("4 1 0 0 0 0 0 1 0 1\n4 2 0 0 0 0 0 2 0 1" + end);
    EXPECT_EQ(m.peds.data[1].nmem, 2) << end.size();
  }
}

TEST(readpedigrees, first_record_of_pedigree_zero_begins_an_entry) {
  pedrun m("0\n");
  // The number 0 equals the starting value of oldped, so only the test for an empty table opens
  // the entry. The second record then joins it.
  m.read(rec(0, 1, 0, 0, 1, 1) + rec(0, 2, 0, 0, 2, 1));
  EXPECT_EQ(m.peds.ped, 1);
  EXPECT_EQ(m.peds.data[1].nmem, 2);
  EXPECT_EQ(m.shown(), prompt + progress(0));
}

TEST(readpedigrees, failures) {
  struct failcase {
    std::string answers, pedin, message, shown;
  };
  // One pedigree more than the table holds, each of one record, so the line number in the message
  // equals the pedigree's number.
  std::string big;
  for (int p = 1; p <= maxped + 1; ++p) big += rec(p, 1, 0, 0, 1, 1);
  std::string twentyone, eleven;
  for (int i = 1; i <= 21; ++i) twentyone += rec(8, i, 0, 0, 1, 1);
  for (int i = 1; i <= 11; ++i) eleven += rec(8, i, 1, 2, 1, 2);
  std::string tenk;
  // Stops at maxped because the pedigree beyond the limit is refused before its progress line is
  // written.
  for (int p = 1; p <= maxped; ++p) tenk += progress(p);

  // The output expected shows how far the reader came: a pedigree's progress line precedes the
  // checks on its record count, affected members and alleles, so pedigree 2 is announced before
  // its allele 128 is refused. A short record is reported at its first line: with two markers 14
  // integers are due, and 4, 3 and 6 on three lines make 13.
  const failcase cases[] = {
      {"", "", "sibexpand: standard input:1: expected an integer, found the end of the input",
       prompt},
      {"\n6\n", "", "sibexpand: standard input:2: expected a number of markers from 0 to 5, found 6",
       prompt},
      {"-1\n", "", "sibexpand: standard input:1: expected a number of markers from 0 to 5, found -1",
       prompt},
      {"0\n", "", "sibexpand: pedin.dat:1: expected a record, found the end of the file", prompt},
      {"0\n", rec(1, 1, 0, 0, 1, 1) + "\n",
       "sibexpand: pedin.dat:2: expected a record, found blanks or empty lines at the end of the "
       "file",
       prompt + progress(1)},
      {"0\n", rec(1, 1, 0, 0, 1, 1) + "  ",
       "sibexpand: pedin.dat:2: expected a record, found blanks or empty lines at the end of the "
       "file",
       prompt + progress(1)},
      {"0\n", "1 2 0 0 0 0\n",
       "sibexpand: pedin.dat:1: expected 10 integers in this record, found 6 before the end of "
       "the file",
       prompt},
      {"2\n", "1 2 0 0\n0 0 0\n1 0 0 1 1 0\n",
       "sibexpand: pedin.dat:1: expected 14 integers in this record (10, and 2 for each of 2 "
       "markers), found 13 before the end of the file",
       prompt},
      {"0\n", rec(1, 1, 0, 0, 1, 1) + "1 2 0 0 0 0 0 x1 0 1\n",
       "sibexpand: pedin.dat:2: expected an integer, found \"x1\"", prompt + progress(1)},
      {"0\n", big,
       "sibexpand: pedin.dat:10001: pedigree 10001 is one too many: at most 10000 pedigrees are held",
       prompt + tenk},
      {"0\n", twentyone, "sibexpand: pedin.dat:21: pedigree 8 has more than 20 records",
       prompt + progress(8)},
      {"0\n", eleven,
       "sibexpand: pedin.dat:11: pedigree 8 has more than 10 affected non-founders",
       prompt + progress(8)},
      {"1\n", rec(1, 1, 0, 0, 1, 1, {3, 4}) + rec(2, 1, 0, 0, 1, 1, {128, 4}),
       "sibexpand: pedin.dat:2: allele number 128 of marker 1 is above 127",
       prompt + progress(1) + progress(2)},
  };
  for (const auto& c : cases) {
    pedrun m(c.answers);
    // The reading must be run before shown is compared, which then holds what was written up to
    // the refusal.
    EXPECT_EQ(failure([&] { m.read(c.pedin); }), c.message);
    EXPECT_EQ(m.shown(), c.shown) << c.message;
  }
}

}  // namespace
}  // namespace sibexpand
