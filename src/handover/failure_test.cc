/*
 * Checks the reading of consoles on literal texts, then the whole way from a run's folder to its
 * cause line on files held in memory. The first test puts a table of consoles through
 * lastmessage(), lastcopy() and causekey(). The second changes one folder step by step, so each
 * step builds on the files the earlier ones left and their order matters.
 */
#include "handover/failure.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/memfiles.h"

namespace sibexpand::handover {
namespace {

// unknown's banner, as it opens every console.
const std::string banner =
    "Program UNKNOWN version 5.20\n"
    "The following maximum values are in effect:\n"
    "      30 loci\n"
    "     325 single locus genotypes\n"
    "       8 maximum number of loops\n"
    "Opening DATAFILE.DAT\n"
    "YOU ARE USING LINKAGE (V5.20) WITH  4-POINT\n"
    "YOU ARE USING FASTLINK (V4.1P)\n"
    " AUTOSOMAL DATA\n";

// The consoles of unknown at three faults, laid out as it leaves them
// (its own messages on standard error come before the banner that its
// buffered standard output gives at the end), and what is taken of each.
TEST(failure, message_and_copy_of_a_console) {
  struct console {
    const char* name;
    std::string text;
    std::string message;
    int32_t copy;
    std::string key;
  };
  // The loop case must skip its closing advice line and take 177, the later of two "Ped. " lines.
  // The parent case has no "Ped. " line, so 193 comes from the message lines, above a last line
  // that names no pedigree. In the half-typed case "Ped. 209" stands after the message, and the
  // two blanks before 3 become one, without which causekey() would leave the 3.
  const console cases[] = {
      {"loop", banner + "Opening PEDFILE.DAT\nPed. 176\nPed. 177\n"
                        "The next pedigree appears to have an unbroken loop\n"
                        "If you do not think so, change DOWN_CHECK to FALSE in unknown.h\n",
       "The next pedigree appears to have an unbroken loop", 177,
       "The next pedigree appears to have an unbroken loop"},
      {"a parent without a record",
       "\nWarning: Your pedigree file has missing ids in pedigree 193\n"
       "person number 2 is missing\n"
       "Warning: Your pedigree file has inconsistent ids in pedigree 193\n"
       "person number 7 occurs, but does not have his/her own line\n"
       "UNKNOWN will exit politely to allow you to fix the problem\n" + banner,
       "person number 7 occurs, but does not have his/her own line", 193,
       "person number N occurs, but does not have his/her own line"},
      {"half-typed", banner + "Opening PEDFILE.DAT\nFatal error detected in input files\n"
                              "Error detected reading pedigree record  3. One 0 allele\n"
                              "*** Press <Enter> to continue\n"
                              "There is an error in your input files\n"
                              "UNKNOWN will exit politely to let you fix the error\nPed. 209\n",
       "Error detected reading pedigree record 3. One 0 allele", 209,
       "Error detected reading pedigree record N. One 0 allele"},
      {"nothing said", banner, "", 0, ""},
      {"empty", "", "", 0, ""},
  };
  for (const console& c : cases) {
    EXPECT_EQ(lastmessage(c.text), c.message) << c.name;
    EXPECT_EQ(lastcopy(c.text), c.copy) << c.name;
    // Takes the expected message, not the one just computed, so a fault in lastmessage() does not
    // show up here as well.
    EXPECT_EQ(causekey(c.message), c.key) << c.name;
  }
}

TEST(failure, what_a_run_folder_tells) {
  memfiles fs;
  EXPECT_EQ(diagnose(fs, "d/run001").what, runtrouble::notmade);
  fs.files["d/run001/unknown.out"] = banner + "Opening PEDFILE.DAT\nPed. 1\n";
  EXPECT_EQ(diagnose(fs, "d/run001").what, runtrouble::begun);

  // The words of the program that failed, its console cut to its end.
  fs.files["d/run001/failed"] = "linkmap 139\n";
  // The only line is one that saysnothing() drops, hence the empty words below. unknown.out still
  // holds "Ped. 1", but it is not consulted while `failed` names linkmap.
  fs.files["d/run001/linkmap.out"] = "ALLELE DIAGNOSIS: pedigree 4 does not use all alleles\n";
  runtrouble t = diagnose(fs, "d/run001");
  EXPECT_EQ(t.what, runtrouble::failed);
  EXPECT_EQ(t.program, "linkmap");
  EXPECT_EQ(t.status, 139);
  EXPECT_EQ(t.words, "");
  EXPECT_EQ(cause(t), "linkmap: signal 11 (Segmentation fault), no message");

  // Naming the other program switches the console: the copy 1 comes from the unknown.out written
  // above.
  fs.files["d/run001/failed"] = "unknown 1\n";
  t = diagnose(fs, "d/run001");
  EXPECT_EQ(cause(t), "unknown: exit status 1, no message");
  EXPECT_EQ(t.copy, 1);
  // The escape byte must come out as the four visible characters \x1b, so that a console cannot
  // send control codes through the cause line.
  fs.files["d/run001/unknown.out"] = "sh: 1: \x1b]0;unknown: not found\n";
  t = diagnose(fs, "d/run001");
  EXPECT_EQ(cause(t), "unknown: sh: 1: \\x1b]0;unknown: not found");

  fs.files["d/run001/failed"] = "linkmap 0\n";
  fs.files["d/run001/linkmap.out"] = "";
  EXPECT_EQ(cause(diagnose(fs, "d/run001")), "linkmap: status 0 but no outfile.dat, no message");
}

}  // namespace
}  // namespace sibexpand::handover
