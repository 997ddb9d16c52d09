#include "pedigree/pedtable.h"

#include <gtest/gtest.h>

#include <climits>
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace sibexpand {
namespace {

// A record of pedigree `ped` whose columns 2 on hold base, base+1, ...,
// and column `at` holds `value`.
person record(int32_t ped, int32_t base, int at = 0, int32_t value = 0) {
  person r;
  r[column::pedno] = ped;
  for (int c = column::id; c <= maxcol; ++c) r[c] = base + c;
  if (at != 0) r[at] = value;
  r.line = 99;
  return r;
}

// Opens entry p of `table` for pedigree ped and keeps `records` in it, as
// the reader does.
void fill(pedtable& table, int p, int32_t ped, const std::vector<person>& records, int naff) {
  pedrec& e = table[p];
  e.pedno = ped;
  e.nmem = 0;
  e.naff = naff;
  table.placerows(p);
  for (const person& r : records) {
    ++e.nmem;
    table.keep(p, r);
  }
}

// Every column of every member as it was kept; the line is not.
void same(const pedrec& e, const std::vector<person>& records) {
  ASSERT_EQ(e.nmem, static_cast<int>(records.size()));
  for (int n = 1; n <= e.nmem; ++n) {
    const person got = e.member(n);
    const person& want = records[static_cast<std::size_t>(n) - 1];
    for (int c = 1; c <= maxcol; ++c) EXPECT_EQ(got[c], want[c]) << "member " << n << ", column " << c;
    EXPECT_EQ(got.line, 0);
    EXPECT_EQ(e.memberid(n), want.id()) << "member " << n;
  }
}

// The pedigree read last keeps 4 bytes a number. Once the next begins, a
// pedigree with a pair is narrowed to as few bytes as its numbers fit in,
// and the next one's rows start after those it then takes.
TEST(pedtable, rows_narrowed_as_their_numbers_fit) {
  const struct {
    const char* what;
    int at;         // the column that holds `value` in the third record
    int32_t value;
    int width;      // of the pedigree once the next one begins
  } cases[] = {
      {"all small", column::id, 7, 1},
      {"8-bit bottom", column::father, INT8_MIN, 1},
      {"8-bit top", column::allele(5, 2), INT8_MAX, 1},
      {"one past the 8-bit top", column::allele(5, 2), INT8_MAX + 1, 2},
      {"one below the 8-bit bottom", column::id, INT8_MIN - 1, 2},
      {"16-bit bottom", column::father, INT16_MIN, 2},
      {"16-bit top", column::allele(5, 2), INT16_MAX, 2},
      {"one past the 16-bit top", column::allele(5, 2), INT16_MAX + 1, 4},
      {"one below the 16-bit bottom", column::id, INT16_MIN - 1, 4},
      {"32-bit bottom", column::sex, INT32_MIN, 4},
      {"32-bit top", column::affection, INT32_MAX, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pedtable table;
    const std::vector<person> first = {record(4, -20), record(4, 100 - maxcol),
                                       record(4, 1, c.at, c.value), record(4, 7)};
    fill(table, 1, 4, first, 2);
    EXPECT_EQ(table[1].width, 4);
    same(table[1], first);
    const std::vector<person> next = {record(5, 3), record(5, 4)};
    fill(table, 2, 5, next, 2);
    EXPECT_EQ(table[1].width, c.width);
    EXPECT_EQ(table[2].rows, table[1].rows + 4 * c.width);
    same(table[1], first);
    same(table[2], next);
    fill(table, 3, 6, {record(6, 1)}, 0);
    EXPECT_EQ(table[2].width, 1);
    EXPECT_EQ(table[3].rows, table[2].rows + 2);
    same(table[1], first);
    same(table[2], next);
  }
}

// The widest number of a pedigree may stand in any of its records, the
// first, a middle one or the last: all of them take its width.
TEST(pedtable, rows_narrowed_to_the_widest_of_any_record) {
  const struct {
    const char* what;
    std::vector<int32_t> values;  // of column `at` in each record, in order
    int at;
    int width;
  } cases[] = {
      {"the second of two", {1, 200}, column::father, 2},
      {"the last of five", {1, 2, 3, 4, 1 << 20}, column::allele(5, 2), 4},
      {"a middle one", {5, -300, 6, 7}, column::id, 2},
      {"two of them", {1, -200, 3, 70000, 4, -5}, column::sex, 4},
      {"the first", {40000, 1, 2}, column::proband, 4},
      {"none", {1, 2, INT8_MIN, INT8_MAX}, column::mother, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pedtable table;
    std::vector<person> records;
    for (const int32_t v : c.values)
      records.push_back(record(7, 3 * static_cast<int32_t>(records.size()), c.at, v));
    fill(table, 1, 7, records, 2);
    fill(table, 2, 8, {record(8, 1)}, 2);
    EXPECT_EQ(table[1].width, c.width);
    EXPECT_EQ(table[2].rows, table[1].rows + c.width * static_cast<int>(records.size()));
    same(table[1], records);
  }
}

// Random pedigrees, kept one after another: each keeps every number of its
// records, once the next has begun in the width of its widest number.
TEST(pedtable, random_pedigrees_keep_their_numbers) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int32_t> small(-5, 120), any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int> pick(0, 999), members(1, maxmem), anycol(column::id, maxcol);
  pedtable table;
  std::vector<std::vector<person>> kept(201);
  std::vector<int> widths(201);
  for (int p = 1; p <= 200; ++p) {
    std::vector<person>& records = kept[static_cast<std::size_t>(p)];
    const int n = members(gen);
    int32_t widest = 0;
    for (int m = 0; m < n; ++m) {
      person r = record(p, 0);
      for (int col = column::id; col <= maxcol; ++col) r[col] = small(gen);
      const int roll = pick(gen);
      if (roll < 30) r[anycol(gen)] = roll < 10 ? any(gen) : roll < 20 ? any(gen) % 40000 : any(gen) % 300;
      for (int col = column::id; col <= maxcol; ++col)
        widest = std::max(widest, r[col] < 0 ? -(r[col] + 1) : r[col]);
      records.push_back(r);
    }
    widths[static_cast<std::size_t>(p)] = widest <= INT8_MAX ? 1 : widest <= INT16_MAX ? 2 : 4;
    fill(table, p, p, records, p % 3 == 0 ? 1 : 2);
    if (p > 1 && (p - 1) % 3 != 0) {
      EXPECT_EQ(table[p - 1].width, widths[static_cast<std::size_t>(p - 1)]) << p - 1;
    }
  }
  EXPECT_EQ(table[200].width, 4);
  for (int p = 1; p <= 200; ++p)
    if (p % 3 != 0) same(table[p], kept[static_cast<std::size_t>(p)]);
}

// A pedigree with fewer than two affected non-founders gives its rows to
// the next one.
TEST(pedtable, rows_of_a_pedigree_without_a_pair_taken_over) {
  pedtable table;
  fill(table, 1, 1, {record(1, 1), record(1, 2, column::id, 1 << 20)}, 1);
  const memberrow* const start = table[1].rows;
  const std::vector<person> second = {record(2, 5), record(2, 6)};
  fill(table, 2, 2, second, 2);
  EXPECT_EQ(table[1].rows, nullptr);
  EXPECT_EQ(table[2].rows, start);
  same(table[2], second);
}

}  // namespace
}  // namespace sibexpand
