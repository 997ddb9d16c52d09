#include "handover/collect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/testfolders.h"
#include "testing/memfiles.h"

namespace sibexpand::handover {
namespace {

// The copy ranges must agree with the rows of copies: run001 has 1 and 2, run002 has 3 alone.
const std::string runs =
    "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\n"
    "run001\t1\t2\t1\t2\t8\n"
    "run002\t3\t3\t1\t1\t4\n";
const std::string copies =
    "copy\trun\tpair\tpedigree\tfirst_sib\tsecond_sib\tconfiguration\tibd_gene1\tibd_gene2\n"
    "1\trun001\t1\t101\t3\t4\t1\t0\t0\n"
    "2\trun001\t1\t101\t3\t4\t2\t0\t1\n"
    "3\trun002\t2\t102\t3\t5\t1\t0\t0\n";

// One table of outfile.dat as linkmap lays it out, with the rows given.
std::string table(const std::string& rows, const char* male = "0.100") {
  return std::string("-----------------------------------\n"
                     "-----------------------------------\n"
                     "MALE THETAS    ") +
         male +
         " 0.200\n"
         "FEMALE THETAS  0.150 0.250\n"
         "-----------------------------------\n"
         "PEDIGREE |  LN LIKE  | LOG 10 LIKE\n"
         "-----------------------------------\n" +
         rows +
         "-----------------------------------\n"
         "TOTALS     -464.407985  -201.689396\n"
         "-2 LN(LIKE) =  9.28816e+02\n";
}

// The second table lists copy 2 before copy 1, so a collect that matched rows by position instead
// of by copy would swap their values.
const std::string run1 = table("        1   -25.213764   -10.950175\n"
                               "        2   -27.467822   -11.929098\n") +
                         table("        2   -28.000001   -12.160221\n"
                               "        1   -26.000000   -11.291500\n",
                               "0.050");
const std::string run2 = table("        3   -30.500000   -13.246000\n") +
                         table("        3   -31.000000   -13.463000\n", "0.050");

struct study {
  // Members are constructed in the order declared, and dirs is built from fs, so fs has to come
  // first.
  memfiles fs;
  memfolders dirs{fs};
  std::string message;
  study() {
    fs.files["out/runs.tsv"] = runs;
    fs.files["out/copies.tsv"] = copies;
    fs.files["out/run001/outfile.dat"] = run1;
    fs.files["out/run002/outfile.dat"] = run2;
  }
  int run() { return collect(fs, dirs, "out", &message); }
  // Asks with count, since indexing with [] would create the missing entry.
  bool wrote() const { return fs.files.count("out/likelihoods.tsv") != 0; }
};

const std::string head =
    "copy\trun\tpair\tpedigree\tfirst_sib\tsecond_sib\tconfiguration\tibd_gene1\tibd_gene2\t"
    "evaluation\tln_like\tlog10_like\n";

// By copy, then by evaluation; the rows of a table may come in any order.
TEST(collect, one_row_per_copy_and_evaluation) {
  study s;
  ASSERT_EQ(s.run(), 0) << s.message;
  EXPECT_EQ(s.message, "");
  // Copy 1 takes evaluation 2 from the last row of run1. Its -26.000000 keeps the trailing zeros,
  // as values are carried over as text.
  EXPECT_EQ(s.fs.files["out/likelihoods.tsv"],
            head +
                "1\trun001\t1\t101\t3\t4\t1\t0\t0\t1\t-25.213764\t-10.950175\n"
                "1\trun001\t1\t101\t3\t4\t1\t0\t0\t2\t-26.000000\t-11.291500\n"
                "2\trun001\t1\t101\t3\t4\t2\t0\t1\t1\t-27.467822\t-11.929098\n"
                "2\trun001\t1\t101\t3\t4\t2\t0\t1\t2\t-28.000001\t-12.160221\n"
                "3\trun002\t2\t102\t3\t5\t1\t0\t0\t1\t-30.500000\t-13.246000\n"
                "3\trun002\t2\t102\t3\t5\t1\t0\t0\t2\t-31.000000\t-13.463000\n");
}

// A copy that cannot be, or a value that is not finite: the table is
// written with the value as printed, the copy named, status 1.
TEST(collect, impossible_and_not_finite_copies) {
  study s;
  s.fs.files["out/run002/outfile.dat"] =
      table("        3 -100000000000000000000.000000 -43429448190325182765.112891\n") +
      table("        3          nan          nan\n", "0.050");
  EXPECT_EQ(s.run(), 1);
  EXPECT_EQ(s.message,
            "sibexpand: out/run002: pair 2 (pedigree 102, sibs 3 and 5): 1 of 1 copies impossible "
            "or not a finite number\n"
            "sibexpand: out/likelihoods.tsv: 1 copy of 1 pair (1 pedigree) the linkage program "
            "found impossible, or not a finite number");
  const std::string& t = s.fs.files["out/likelihoods.tsv"];
  EXPECT_NE(t.find("\t1\t-100000000000000000000.000000\t-43429448190325182765.112891\n"),
            std::string::npos);
  EXPECT_NE(t.find("\t2\tnan\tnan\n"), std::string::npos);
}

// Either likelihood not finite, in either column, is named; a value too
// near 0 for a double is a finite number.
TEST(collect, likelihoods_not_finite_in_either_column) {
  const struct {
    const char* row;  // copy 3's, in both tables of run002
    bool named;
  } cases[] = {
      {"        3          nan   -13.246000\n", true},
      {"        3         -inf   -13.246000\n", true},
      {"        3      -1e9999   -13.246000\n", true},
      {"        3   -30.500000          nan\n", true},
      {"        3   -30.500000          inf\n", true},
      {"        3   -30.500000      -1e9999\n", true},
      {"        3      -1e-400     -1e-400\n", false},
      {"        3      +1e-400      1e-999\n", false},
  };
  for (const auto& c : cases) {
    study s;
    s.fs.files["out/run002/outfile.dat"] = table(c.row) + table(c.row, "0.050");
    const std::string want =
        c.named ? "sibexpand: out/run002: pair 2 (pedigree 102, sibs 3 and 5): 1 of 1 copies not a "
                  "finite number\n"
                  "sibexpand: out/likelihoods.tsv: 1 copy of 1 pair (1 pedigree) the linkage "
                  "program found impossible, or not a finite number"
                : "";
    EXPECT_EQ(s.run(), c.named ? 1 : 0) << c.row;
    EXPECT_EQ(s.message, want) << c.row;
    EXPECT_TRUE(s.wrote()) << c.row;
  }
}

// The count of evaluations that most runs hold is taken, and the runs
// that hold another are named, whichever way they differ.
TEST(collect, evaluations_counted_by_most_runs) {
  const std::string one = table("        1   -1.0   -0.4\n");
  const struct {
    std::vector<int> held;  // evaluations of runs 1, 2, ...
    std::string named;      // the runs named, as make takes them
  } cases[] = {
      {{1, 1, 2}, " run003"}, {{2, 1, 1}, " run001"}, {{1, 2, 1, 1}, " run002"},
      {{3, 3, 1, 2}, " run003 run004"}, {{1, 2}, " run001 run002"},
      {{1, 1, 2, 2}, " run001 run002 run003 run004"}, {{1, 2, 3}, " run001 run002 run003"},
  };
  for (const auto& c : cases) {
    memfiles fs;
    memfolders dirs(fs);
    std::string rs = "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\n";
    std::string cs = "copy\trun\tpair\tpedigree\tfirst_sib\tsecond_sib\tconfiguration\tibd_gene1\tibd_gene2\n";
    for (std::size_t r = 0; r < c.held.size(); ++r) {
      const std::string name = "run00" + std::to_string(r + 1), copy = std::to_string(r + 1);
      rs += name + "\t" + copy + "\t" + copy + "\t1\t1\t4\n";
      cs += copy + "\t" + name + "\t" + copy + "\t1\t3\t4\t1\t0\t0\n";
      std::string out;
      for (int e = 0; e < c.held[r]; ++e) out += table("        " + copy + "   -1.0   -0.4\n");
      fs.files["out/" + name + "/outfile.dat"] = out;
    }
    fs.files["out/runs.tsv"] = rs;
    fs.files["out/copies.tsv"] = cs;
    std::string message;
    EXPECT_EQ(collect(fs, dirs, "out", &message), 2) << c.named;
    const std::size_t at = message.find("make -C out");
    ASSERT_NE(at, std::string::npos) << message;
    EXPECT_EQ(message.substr(at + 11, message.find(',', at) - at - 11), c.named) << message;
    EXPECT_EQ(fs.files.count("out/likelihoods.tsv"), 0u);
  }
}

// A bad row of outfile.dat is quoted with its control bytes escaped and
// cut at 40 bytes; a column of copies.tsv that would go into a message is
// a number or the row is refused.
TEST(collect, a_bad_row_quoted_safely) {
  study c;
  std::string edited = copies;
  edited.replace(edited.find("\t101\t"), 5, "\t1\x1b[2J\t");
  c.fs.files["out/copies.tsv"] = edited;
  EXPECT_EQ(c.run(), 2);
  EXPECT_EQ(c.message, "sibexpand: out/copies.tsv:2: expected copy 1 of run001 and its nine columns");
  study s;
  s.fs.files["out/run002/outfile.dat"] =
      table("        3   \x1b]0;owned\x07\x1b[2J" + std::string(5000, 'x') + "   -13.2\n");
  EXPECT_EQ(s.run(), 2);
  EXPECT_EQ(s.message.substr(0, s.message.find('\n')),
            "sibexpand: out/run002/outfile.dat:8: expected a copy, its ln-likelihood and its "
            "log10-likelihood, found \"3   \\x1b]0;owned\\x07\\x1b[2Jxxxxxxxxxxxxxxxxxxxxxx...\"");
}

// Every fault of a run: nothing written, each run named with why, and the
// runs to redo in the forms of make and sbatch; status 2.
TEST(collect, missing_or_incomplete_runs) {
  const std::string redo2 =
      "sibexpand: 1 run to redo, then --collect again: make -C out run002, or on a cluster: cd "
      "out && sbatch --array=2 slurm.sh";
  struct fault {
    const char* name;
    std::string outfile;  // of run002; "-": none
    std::string message;
  };
  const fault cases[] = {
      {"no outfile", "-",
       "sibexpand: out/run002/outfile.dat: none: the run has not been made\n"
       "sibexpand: 1 run: not made: run002\n" + redo2},
      {"cut in a table", run2.substr(0, run2.rfind("        3")),
       "sibexpand: out/run002/outfile.dat:19: the table of evaluation 2 ends before its last row: "
       "linkmap stopped while writing it\n" + redo2},
      {"cut before the totals", run2.substr(0, run2.rfind("TOTALS")),
       "sibexpand: out/run002/outfile.dat:21: the table of evaluation 2 ends before its TOTALS "
       "line: linkmap stopped while writing it\n" + redo2},
      {"copy missing", table("") + table("", "0.050"),
       "sibexpand: out/run002/outfile.dat: copy 3 is missing from the table of evaluation 1\n" +
           redo2},
      {"a copy of another run", table("        2   -1.0   -0.4\n"),
       "sibexpand: out/run002/outfile.dat:8: copy 2 is not of this run (copies 3 to 3)\n" + redo2},
      {"not a number", table("        3   -30.5x   -13.246\n"),
       "sibexpand: out/run002/outfile.dat:8: expected a copy, its ln-likelihood and its "
       "log10-likelihood, found \"3   -30.5x   -13.246\"\n" + redo2},
      // One run against one: which count is right cannot be told.
      {"fewer evaluations", table("        3   -30.500000   -13.246000\n"),
       "sibexpand: out/run001/outfile.dat: holds 2 evaluations, and no count of evaluations is "
       "held by more runs than another\n"
       "sibexpand: out/run002/outfile.dat: holds 1 evaluation, and no count of evaluations is "
       "held by more runs than another\n"
       "sibexpand: 2 runs to redo, then --collect again: make -C out run001 run002, or on a "
       "cluster: cd out && sbatch --array=1-2 slurm.sh"},
      {"no table", "linkmap: out of memory\n",
       "sibexpand: out/run002/outfile.dat: holds no table of likelihoods\n" + redo2},
  };
  for (const fault& c : cases) {
    study s;
    if (c.outfile == "-")
      s.fs.files.erase("out/run002/outfile.dat");
    else
      s.fs.files["out/run002/outfile.dat"] = c.outfile;
    EXPECT_EQ(s.run(), 2) << c.name;
    EXPECT_EQ(s.message, c.message) << c.name;
    EXPECT_FALSE(s.wrote()) << c.name;
  }
}

TEST(collect, every_run_named_and_the_directory_quoted_for_the_shell) {
  study s;
  for (const char* f : {"runs.tsv", "copies.tsv", "run001/outfile.dat"})
    s.fs.files["my study's/" + std::string(f)] = s.fs.files["out/" + std::string(f)];
  EXPECT_EQ(collect(s.fs, s.dirs, "my study's", &s.message), 2);
  EXPECT_EQ(s.message,
            "sibexpand: my study's/run002/outfile.dat: none: the run has not been made\n"
            "sibexpand: 1 run: not made: run002\n"
            "sibexpand: 1 run to redo, then --collect again: make -C 'my study'\\''s' run002, or "
            "on a cluster: cd 'my study'\\''s' && sbatch --array=2 slurm.sh");
  study t;
  t.fs.files.erase("out/run001/outfile.dat");
  t.fs.files.erase("out/run002/outfile.dat");
  EXPECT_EQ(t.run(), 2);
  EXPECT_NE(t.message.find("2 runs to redo, then --collect again: make -C out run001 run002, or "
                           "on a cluster: cd out && sbatch --array=1-2 slurm.sh"),
            std::string::npos)
      << t.message;
}

// The array's list in ranges: runs 1, 3 to 5 and 7 of 7 missing.
TEST(collect, runs_to_redo_in_ranges) {
  memfiles fs;
  memfolders dirs(fs);
  std::string rs = "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\n";
  std::string cs =
      "copy\trun\tpair\tpedigree\tfirst_sib\tsecond_sib\tconfiguration\tibd_gene1\tibd_gene2\n";
  for (int n = 1; n <= 7; ++n) {
    const std::string name = "run00" + std::to_string(n), c = std::to_string(n);
    rs += name + "\t" + c + "\t" + c + "\t1\t1\t4\n";
    cs += c + "\t" + name + "\t" + c + "\t10" + c + "\t3\t4\t1\t0\t0\n";
    // Only runs 2 and 6 get an outfile.dat, each with one table so that their evaluation counts
    // agree. That leaves 1, then 3, 4 and 5 in a row, then 7, hence 1,3-5,7.
    if (n == 2 || n == 6)
      fs.files["out/" + name + "/outfile.dat"] = table("        " + c + "   -1.0   -0.4\n");
  }
  fs.files["out/runs.tsv"] = rs;
  fs.files["out/copies.tsv"] = cs;
  std::string message;
  EXPECT_EQ(collect(fs, dirs, "out", &message), 2);
  EXPECT_NE(message.find("\nsibexpand: 5 runs to redo, then --collect again: make -C out run001 "
                         "run003 run004 run005 run007, or on a cluster: cd out && sbatch "
                         "--array=1,3-5,7 slurm.sh"),
            std::string::npos)
      << message;
}

// Runs that failed: each named with the program's words and the family of
// the copy its console was at (from copies.tsv), then one line per cause
// with its pedigrees, and the redo by task (runs.tsv's last column: two
// runs a task).
TEST(collect, failed_runs_named_with_cause_and_family) {
  memfiles fs;
  memfolders dirs(fs);
  fs.files["out/runs.tsv"] =
      "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\ttask\n"
      "run001\t1\t1\t1\t1\t4\t1\n"
      "run002\t2\t3\t2\t2\t8\t1\n"
      "run003\t4\t4\t1\t1\t4\t2\n"
      "run004\t5\t5\t1\t1\t4\t2\n"
      "run005\t6\t6\t1\t1\t4\t3\n";
  fs.files["out/copies.tsv"] =
      "copy\trun\tpair\tpedigree\tfirst_sib\tsecond_sib\tconfiguration\tibd_gene1\tibd_gene2\n"
      "1\trun001\t1\t101\t3\t4\t1\t0\t0\n"
      "2\trun002\t2\t102\t3\t4\t1\t0\t0\n"
      "3\trun002\t3\t7\t9\t10\t1\t0\t0\n"
      "4\trun003\t4\t112\t5\t6\t1\t0\t0\n"
      "5\trun004\t5\t113\t3\t4\t1\t0\t0\n"
      "6\trun005\t6\t114\t3\t4\t1\t0\t0\n";
  fs.files["out/run001/outfile.dat"] = table("        1   -25.213764   -10.950175\n");
  const std::string loop =
      "Opening PEDFILE.DAT\nPed. 2\nPed. 3\nThe next pedigree appears to have an unbroken loop\n"
      "If you do not think so, change DOWN_CHECK to FALSE in unknown.h\n";
  fs.files["out/run002/failed"] = "unknown 1\n";
  fs.files["out/run002/unknown.out"] = loop;
  fs.files["out/run003/failed"] = "unknown 1\n";
  fs.files["out/run003/unknown.out"] = "Opening PEDFILE.DAT\nPed. 4\nThe next pedigree appears to have an unbroken loop\n";
  fs.files["out/run004/failed"] = "linkmap 139\n";
  fs.files["out/run004/unknown.out"] = "Opening PEDFILE.DAT\nPed. 5\n";
  fs.files["out/run004/linkmap.out"] = "Opening PEDFILE.DAT\n";
  fs.files["out/run005/unknown.out"] = "Opening PEDFILE.DAT\n";
  std::string message;
  EXPECT_EQ(collect(fs, dirs, "out", &message), 2);
  EXPECT_EQ(message,
            "sibexpand: out/run002/outfile.dat: none: the run failed at pedigree 7 (pair 3, sibs 9 "
            "and 10, copy 3): unknown: The next pedigree appears to have an unbroken loop\n"
            "sibexpand: out/run003/outfile.dat: none: the run failed at pedigree 112 (pair 4, sibs "
            "5 and 6, copy 4): unknown: The next pedigree appears to have an unbroken loop\n"
            "sibexpand: out/run004/outfile.dat: none: the run failed: linkmap: signal 11 "
            "(Segmentation fault), no message\n"
            "sibexpand: out/run005/outfile.dat: none: the run has begun but not finished (it is "
            "still at work, or it was stopped: see run005/unknown.out, and tasks/task0003.out on a "
            "cluster)\n"
            "sibexpand: 2 runs: unknown: The next pedigree appears to have an unbroken loop: "
            "pedigrees 7, 112\n"
            "sibexpand: 1 run: linkmap: signal 11 (Segmentation fault), no message: run004\n"
            "sibexpand: 1 run: begun, not finished: run005\n"
            "sibexpand: 4 runs to redo, then --collect again: make -C out run002 run003 run004 "
            "run005, or on a cluster: cd out && sbatch --array=1-3 slurm.sh");
  EXPECT_EQ(fs.files.count("out/likelihoods.tsv"), 0u);
}

// Impossible copies by pair: the first ten pairs named with how many of
// their copies, then a count of the rest; the table is written whole.
TEST(collect, impossible_copies_by_pair) {
  memfiles fs;
  memfolders dirs(fs);
  std::string rows, cs =
      "copy\trun\tpair\tpedigree\tfirst_sib\tsecond_sib\tconfiguration\tibd_gene1\tibd_gene2\n";
  // 12 pairs of two copies each, pair p of pedigree 200 + p / 2; every
  // pair has copy 2p-1 impossible, and pair 1 its second copy too.
  for (int p = 1; p <= 12; ++p)
    for (int k = 1; k <= 2; ++k) {
      const int c = 2 * (p - 1) + k;
      cs += std::to_string(c) + "\trun001\t" + std::to_string(p) + "\t" + std::to_string(200 + p / 2) +
            "\t3\t4\t" + std::to_string(k) + "\t0\t0\n";
      rows += "       " + std::to_string(c) +
              (k == 1 || p == 1 ? " -100000000000000000000.000000 -43429448190325182765.112891\n"
                                : "   -25.5   -11.07\n");
    }
  fs.files["out/runs.tsv"] =
      "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\ttask\nrun001\t1\t24\t12\t24\t96\t1\n";
  fs.files["out/copies.tsv"] = cs;
  fs.files["out/run001/outfile.dat"] = table(rows);
  std::string message, summary;
  EXPECT_EQ(collect(fs, dirs, "out", &message, &summary), 1);
  std::string want = "sibexpand: out/run001: pair 1 (pedigree 200, sibs 3 and 4): 2 of 2 copies impossible\n";
  for (int p = 2; p <= 10; ++p)
    want += "sibexpand: out/run001: pair " + std::to_string(p) + " (pedigree " + std::to_string(200 + p / 2) +
            ", sibs 3 and 4): 1 of 2 copies impossible\n";
  want += "sibexpand: and 2 pairs more\n"
          "sibexpand: out/likelihoods.tsv: 13 copies of 12 pairs (7 pedigrees) the linkage program "
          "found impossible, or not a finite number";
  EXPECT_EQ(message, want);
  EXPECT_EQ(summary, "likelihoods.tsv: 24 rows, 12 pairs, 1 evaluation, 13 impossible copies\n");
  EXPECT_NE(fs.files["out/likelihoods.tsv"].find("\n24\trun001\t12\t206\t3\t4\t2\t0\t0\t1\t-25.5\t-11.07\n"),
            std::string::npos);
}

TEST(collect, not_a_finished_split) {
  study s;
  s.fs.files.erase("out/runs.tsv");
  EXPECT_EQ(s.run(), 2);
  EXPECT_EQ(s.message, "sibexpand: out/runs.tsv: cannot open for reading: No such file or directory");
  study t;
  t.fs.files["out/copies.tsv"] = copies.substr(0, copies.rfind("\n3\t") + 1);
  EXPECT_EQ(t.run(), 2);
  EXPECT_EQ(t.message, "sibexpand: out/copies.tsv:4: expected copy 3, found the end of the file");
  EXPECT_FALSE(t.wrote());
}

TEST(collect, write_failure_leaves_no_table) {
  study s;
  // The head line alone is 108 characters, more than this room, so the write fails before a full
  // row is stored.
  s.fs.room["out/likelihoods.tsv"] = 100;
  EXPECT_EQ(s.run(), 2);
  EXPECT_EQ(s.message, "sibexpand: out/likelihoods.tsv: cannot write: No space left on device");
  EXPECT_FALSE(s.wrote());
}

// A collect that fails, in either pass, leaves the table of an earlier one
// as it was.
TEST(collect, a_failure_keeps_the_earlier_table) {
  const std::string earlier = head + "an earlier table\n";
  const std::function<void(memfiles&)> faults[] = {
      [](memfiles& fs) { fs.room["out/likelihoods.tsv"] = 100; },
      [](memfiles& fs) { fs.failclose.insert("out/likelihoods.tsv"); },
      [](memfiles& fs) { fs.files.erase("out/run002/outfile.dat"); },
      [](memfiles& fs) { fs.files["out/copies.tsv"] = copies.substr(0, copies.rfind("\n3\t") + 1); },
  };
  for (const auto& fault : faults) {
    study s;
    s.fs.files["out/likelihoods.tsv"] = earlier;
    fault(s.fs);
    EXPECT_EQ(s.run(), 2) << s.message;
    EXPECT_EQ(s.fs.files["out/likelihoods.tsv"], earlier) << s.message;
  }
}

// Each table is read once, its file's stamp taken as it is opened and
// again, by its name, once every row is written; a run whose outfile.dat changed in between (a
// linkage program still at work on it) ends the collect with no table.
TEST(collect, a_run_changed_while_read) {
  struct changing : memfiles {
    int looks = 0;
    std::string stamp(const std::string& name) override {
      // The second look, by the name: the first was on the file opened.
      if (name == "out/run002/outfile.dat" && ++looks == 1) files[name] = table("        3   -30.5   -13.2\n");
      return memfiles::stamp(name);
    }
  } fs;
  memfolders dirs(fs);
  fs.files["out/runs.tsv"] = runs;
  fs.files["out/copies.tsv"] = copies;
  fs.files["out/run001/outfile.dat"] = run1;
  fs.files["out/run002/outfile.dat"] = run2;
  std::string message;
  EXPECT_EQ(collect(fs, dirs, "out", &message), 2);
  EXPECT_EQ(message,
            "sibexpand: out/run002/outfile.dat: changed while --collect read it\n"
            "sibexpand: 1 run to redo, then --collect again: make -C out run002, or on a cluster: "
            "cd out && sbatch --array=2 slurm.sh");
  EXPECT_EQ(fs.files.count("out/likelihoods.tsv"), 0u);
}

// A table of another length than its run's copies is named as one of
// the right length would be: its first row (in file order) of another
// run's copy or of a copy that stands twice, else the first copy missing;
// and nothing is sized by the copies runs.tsv claims before the table has
// shown as many rows.
TEST(collect, tables_of_another_length) {
  const struct {
    std::vector<int> rows;  // the copies of run001's first table
    std::string fault;
  } cases[] = {
      {{1}, "out/run001/outfile.dat: copy 2 is missing from the table of evaluation 1"},
      {{2}, "out/run001/outfile.dat: copy 1 is missing from the table of evaluation 1"},
      {{}, "out/run001/outfile.dat: copy 1 is missing from the table of evaluation 1"},
      {{1, 1, 2}, "out/run001/outfile.dat:9: copy 1 stands twice in the table of evaluation 1"},
      {{2, 1, 2, 9}, "out/run001/outfile.dat:10: copy 2 stands twice in the table of evaluation 1"},
      {{1, 2, 9}, "out/run001/outfile.dat:10: copy 9 is not of this run (copies 1 to 2)"},
      {{7, 1, 1}, "out/run001/outfile.dat:8: copy 7 is not of this run (copies 1 to 2)"},
      {{2, 5}, "out/run001/outfile.dat:9: copy 5 is not of this run (copies 1 to 2)"},
  };
  for (const auto& c : cases) {
    study s;
    std::string rows;
    for (int copy : c.rows) rows += "        " + std::to_string(copy) + "   -1.0   -0.4\n";
    s.fs.files["out/run001/outfile.dat"] = table(rows) + table("        1   -1.0   -0.4\n        2   -1.0   -0.4\n");
    EXPECT_EQ(s.run(), 2) << c.fault;
    EXPECT_EQ(s.message.substr(0, s.message.find('\n')), "sibexpand: " + c.fault);
  }
  // A run that claims 7 million copies and shows one: its table is taken
  // as it comes with the run's first row of copies.tsv, and is found short
  // without room for 7 million; then copies.tsv, which goes on with copy 3
  // of no run, ends the collect.
  study s;
  s.fs.files["out/runs.tsv"] = "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\nrun001\t1\t7000000\t1\t2\t8\n";
  s.fs.files["out/run001/outfile.dat"] = table("        1   -1.0   -0.4\n");
  EXPECT_EQ(s.run(), 2);
  EXPECT_EQ(s.message, "sibexpand: out/copies.tsv:4: expected copy 3 of run001 and its nine columns");
}

// The tables of a split are refused where they hold more than a split of
// a study within the tool's limits can.
TEST(collect, tables_beyond_what_a_split_makes) {
  const std::string head6 = "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\n";
  std::string many = head6;
  for (int r = 1; r <= 450001; ++r) many += "run" + std::to_string(r) + "\t" + std::to_string(16 * r - 15) + "\t" + std::to_string(16 * r) + "\t1\t16\t64\n";
  const struct {
    const char* file;
    std::string text;
    std::string message;
  } cases[] = {
      {"out/runs.tsv", head6 + "run001\t1\t2000000000\t1\t2\t8\n",
       "sibexpand: out/runs.tsv:2: expected run 1: its name, first and last copy, pairs, pedigrees "
       "and persons"},
      {"out/runs.tsv", head6 + std::string(5000, '\0'),
       "sibexpand: out/runs.tsv:2: a line of more than 4096 bytes: not a table that --split wrote"},
      {"out/runs.tsv", many,
       "sibexpand: out/runs.tsv:450002: more than 450000 runs, more than a split of a study within "
       "sibexpand's limits makes"},
      {"out/copies.tsv", copies + std::string(5000, 'x'),
       "sibexpand: out/copies.tsv:5: a line of more than 4096 bytes: not a table that --split wrote"},
  };
  for (const auto& c : cases) {
    study s;
    s.fs.files[c.file] = c.text;
    EXPECT_EQ(s.run(), 2) << c.file;
    EXPECT_EQ(s.message, c.message);
    EXPECT_FALSE(s.wrote());
  }
}

}  // namespace
}  // namespace sibexpand::handover

namespace sibexpand::handover {
namespace {

// The rows of copies.tsv cut in one pass and written in place agree with
// the plain cut and the write piece by piece: on rows as --split writes
// them and on rows of every other form, and on a table that fills the
// write buffer many times over.
TEST(collect, the_plain_loops_agree) {
  const std::string row1 = "1\trun001\t1\t101\t3\t4\t1\t0\t0\n";
  const std::string rows[] = {
      row1,
      "01\trun001\t1\t101\t3\t4\t1\t0\t0\n",         // a copy with a leading zero
      "+1\trun001\t1\t101\t3\t4\t1\t0\t0\n",
      "-1\trun001\t1\t101\t3\t4\t1\t0\t0\n",
      "1\trun001\t1\t-101\t3\t4\t1\t0\t0\n",         // a sign in a number column
      "1\trun001\t1\t-\t3\t4\t1\t0\t0\n",
      "1\trun001\t1\t\t3\t4\t1\t0\t0\n",
      "1\trun001\t1\t101\t3\t4\t1\t0\t0\t\n",        // a tenth field, empty
      "1\trun001\t1\t101\t3\t4\t1\t0\n",             // eight
      "1\trun001\t1\t101\t3\t4\t1\t0\t0\r\n",
      "1\trun001\t1\t123456789012345678901\t3\t4\t1\t0\t0\n",  // 21 digits
      "1\trun001\t1\t12345678901234567890\t3\t4\t1\t0\t0\n",   // 20
      "0000000001\trun001\t1\t101\t3\t4\t1\t0\t0\n",  // ten digits
      "1\trun0011\t1\t101\t3\t4\t1\t0\t0\n",
      "1\n",
      "\trun001\t1\t101\t3\t4\t1\t0\t0\n",
      "1 \trun001\t1\t101\t3\t4\t1\t0\t0\n",
  };
  for (const std::string& r : rows) {
    std::string text[2], message[2];
    int status[2];
    for (int plain = 0; plain < 2; ++plain) {
      study s;
      std::string edited = copies;
      edited.replace(edited.find(row1), row1.size(), r);
      s.fs.files["out/copies.tsv"] = edited;
      status[plain] = collect(s.fs, s.dirs, "out", &message[plain], nullptr, plain == 1);
      text[plain] = s.fs.files["out/likelihoods.tsv"];
    }
    EXPECT_EQ(status[0], status[1]) << r;
    EXPECT_EQ(message[0], message[1]) << r;
    EXPECT_EQ(text[0], text[1]) << r;
  }
  // One run of 40000 copies, two evaluations: 3.8 MB of table.
  const int n = 40000;
  std::string cp = "copy\trun\tpair\tpedigree\tfirst_sib\tsecond_sib\tconfiguration\tibd_gene1\tibd_gene2\n";
  std::string t1, t2, expected = head;
  for (int c = 1; c <= n; ++c) {
    const std::string pair = std::to_string((c + 15) / 16);
    const std::string front = std::to_string(c) + "\trun001\t" + pair + "\t" + pair + "\t3\t4\t" +
                              std::to_string((c - 1) % 16 + 1) + "\t0\t1";
    cp += front + "\n";
    t1 += "        " + std::to_string(c) + "   -1." + std::to_string(c) + "   -0.4\n";
    t2 += "        " + std::to_string(c) + "   -2.5   -1." + std::to_string(c) + "\n";
    expected += front + "\t1\t-1." + std::to_string(c) + "\t-0.4\n" + front + "\t2\t-2.5\t-1." +
                std::to_string(c) + "\n";
  }
  for (bool plain : {false, true}) {
    study s;
    s.fs.files["out/runs.tsv"] = "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\nrun001\t1\t" +
                                 std::to_string(n) + "\t2500\t2500\t10000\n";
    s.fs.files["out/copies.tsv"] = cp;
    s.fs.files["out/run001/outfile.dat"] = table(t1) + table(t2, "0.050");
    EXPECT_EQ(collect(s.fs, s.dirs, "out", &s.message, nullptr, plain), 0) << s.message;
    EXPECT_EQ(s.fs.files["out/likelihoods.tsv"], expected) << plain;
  }
}

}  // namespace
}  // namespace sibexpand::handover
