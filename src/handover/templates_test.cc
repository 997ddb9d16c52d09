#include "handover/templates.h"

#include <gtest/gtest.h>

#include <climits>

namespace sibexpand::handover {
namespace {

// The peak memory of one full run measured with bench/runcost.sh, in MB,
// at 4, 5 and 6 loci: slurm.sh asks half as much again at least, and
// beyond 6 loci (--max-loci 100) the figure of 6, never less.
TEST(templates, memory_a_run_asks) {
  const struct {
    int loci;
    long measured;
  } runs[] = {{2, 18}, {3, 18}, {4, 18}, {5, 397}, {6, 4370}};
  for (const auto& r : runs) EXPECT_GE(megabytesforloci(r.loci), r.measured * 3 / 2) << r.loci;
  for (int loci : {7, 8, 33, 100, INT_MAX}) EXPECT_EQ(megabytesforloci(loci), megabytesforloci(6)) << loci;
}

// Runs a task: by the loci, and never more than 1000 tasks.
TEST(templates, runs_a_task) {
  const struct {
    long runs;
    int loci;
    long per;
  } cases[] = {{1, 4, 25},       {498, 4, 25},   {498, 5, 10},    {498, 6, 1},     {1000, 6, 1},
               {1001, 6, 2},     {2001, 7, 3},   {26000, 4, 26},  {450000, 6, 450}, {3, 3, 25}};
  for (const auto& c : cases) {
    EXPECT_EQ(runspertask(c.runs, c.loci), c.per) << c.runs << " runs, " << c.loci << " loci";
    EXPECT_LE(tasksfor(c.runs, runspertask(c.runs, c.loci)), maxtasks);
  }
  EXPECT_EQ(tasksfor(22, 3), 8);
  EXPECT_EQ(tasksfor(21, 3), 7);
}

}  // namespace
}  // namespace sibexpand::handover
