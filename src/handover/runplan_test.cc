/*
 * Checks that the table of runs is written as an exact text and read back to the same plan, and
 * that malformed tables are refused with exact messages. Each test puts its text under the name
 * runs.tsv in a memfiles and hands that to readruns. A change to the columns or to the wording of
 * a refusal must be made here too.
 */
#include "handover/runplan.h"

#include <gtest/gtest.h>

#include <string>

#include "run/stream/textstream.h"
#include "testing/memfiles.h"

namespace sibexpand::handover {
namespace {

// At 16 copies a pair, copies 1 to 48 are 3 pairs, and 49 to 64 are 1; the reader does not check
// the counts against the copies.
const std::string twotasks =
    "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\ttask\n"
    "run001\t1\t48\t3\t48\t960\t1\n"
    "run002\t49\t64\t1\t16\t80\t2\n";

TEST(runplan, written_and_read_back) {
  // The values follow the order of plannedrun's fields; number has no column of its own and is
  // read back from the digits of the name.
  const runplan plan = {{"run001", 1, 1, 48, 3, 48, 960, 1}, {"run002", 2, 49, 64, 1, 16, 80, 2}};
  EXPECT_EQ(runstable(plan), twotasks);
  memfiles fs;
  fs.files["runs.tsv"] = twotasks;
  const runplan back = readruns(fs, "runs.tsv");
  ASSERT_EQ(back.size(), 2u);
  for (std::size_t r = 0; r < 2; ++r) {
    EXPECT_EQ(back[r].name, plan[r].name);
    EXPECT_EQ(back[r].number, plan[r].number);
    EXPECT_EQ(back[r].first, plan[r].first);
    EXPECT_EQ(back[r].last, plan[r].last);
    EXPECT_EQ(back[r].pairs, plan[r].pairs);
    EXPECT_EQ(back[r].pedigrees, plan[r].pedigrees);
    EXPECT_EQ(back[r].persons, plan[r].persons);
    EXPECT_EQ(back[r].task, plan[r].task);
  }
}

// A table without the column task, as older splits wrote it: each run is
// a task of its own.
TEST(runplan, without_tasks) {
  memfiles fs;
  fs.files["runs.tsv"] =
      "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\n"
      "run001\t1\t16\t1\t16\t64\n"
      "run002\t17\t32\t1\t16\t64\n";
  const runplan plan = readruns(fs, "runs.tsv");
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[0].task, 1);
  EXPECT_EQ(plan[1].task, 2);
}

TEST(runplan, refused) {
  const std::string head = "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\ttask\n";
  // One condition in readruns tests the whole row, so different faults give this same message.
  const std::string row2 = "sibexpand: runs.tsv:2: expected run 1: its name, first and last copy, pairs, "
                           "pedigrees and persons, and its task";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "sibexpand: runs.tsv:2: expected a run, found the end of the file"},
      {"run\tfirst\n", "sibexpand: runs.tsv:1: expected the head of the table of runs"},
      {head, "sibexpand: runs.tsv:2: expected a run, found the end of the file"},
      {head + "run002\t1\t16\t1\t16\t64\t1\n", row2},                // not run 1
      {head + "run001\t2\t16\t1\t16\t64\t1\n", row2},                // not from copy 1
      {head + "run001\t1\t16\t1\t16\t64\n", row2},                   // no task
      {head + "run001\t1\t16\t1\t16\t64\t1\nrun002\t18\t32\t1\t16\t64\t1\n",
       "sibexpand: runs.tsv:3: expected run 2: its name, first and last copy, pairs, pedigrees and persons, "
       "and its task"},  // a gap in the copies
      {head + "run001\t1\t16\t1\t16\t64\t2\nrun002\t17\t32\t1\t16\t64\t1\n",
       "sibexpand: runs.tsv:3: expected run 2: its name, first and last copy, pairs, pedigrees and persons, "
       "and its task"},  // tasks going back
  };
  for (const auto& c : cases) {
    memfiles fs;
    fs.files["runs.tsv"] = c.text;
    try {
      readruns(fs, "runs.tsv");
      // Reached only when readruns accepts the table; without it such a case would pass unnoticed.
      ADD_FAILURE() << c.message;
    } catch (const runfailure& f) {
      EXPECT_EQ(std::string(f.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace sibexpand::handover
