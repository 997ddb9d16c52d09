// The reader's refusals of pedin.dat, as whole runs: what each input
// shows on the console and in its message, its status, and what each of
// the four files holds afterwards. pedfile.dat and datafile.dat have been
// emptied, and pedcount.dat keeps the count of an earlier run. The
// refusals that need the real thing (a directory, a file size limit, a
// full disk) are end-to-end cases in tests/cases.
#include <gtest/gtest.h>

#include <string>

#include "testing/memrun.h"

namespace sibexpand {
namespace {

const std::string oldcount = "pedcount =         99\n";
const std::string prompt = "Enter number of markers to be read in : ";
const std::string begun = prompt + "Reading in pedigree number        7\n";
const std::string first = "7 3 1 2 0 0 0 1 0 2\n";  // a record of no markers

TEST(refusals, each_input) {
  struct refusal {
    const char* name;
    std::string pedin;
    bool warn;  // with the warnings on, which add nothing here
    std::string console, message;
  } cases[] = {
      {"below 32 bits", "7 -2147483649 1 2 0 0 0 1 0 2\n", false, prompt,
       "sibexpand: pedin.dat:1: expected an integer from -2147483648 to 2147483647, found \"-2147483649\""},
      {"beyond 32 bits", first + "7 4 1 2 0 0 0 2 0 4294967296\n", false, begun,
       "sibexpand: pedin.dat:2: expected an integer from -2147483648 to 2147483647, found \"4294967296\""},
      {"a number of a megabyte",
       "7 " + std::string(1 << 20, '1') + " 1 2 0 0 0 1 0 2\n", true, prompt,
       "sibexpand: pedin.dat:1: expected an integer from -2147483648 to 2147483647, found \"" +
           std::string(30, '1') + "...\""},
      {"a byte that is no text", first + "7 4 1 2 0 0 0 \xe9 0 2\n", false, begun,
       "sibexpand: pedin.dat:2: expected an integer, found \"\\xe9\""},
      {"a NUL byte", first + std::string("7 4 1 2\0 0 0 2 0 2\n", 19), false, begun,
       "sibexpand: pedin.dat:2: expected an integer, found \"\\x00\""},
      {"a sign alone", first + "7 4 1 2 - 0 0 2 0 2\n", false, begun,
       "sibexpand: pedin.dat:2: expected an integer, found \"-\""},
      {"a short record", first + "7 4 1 2 0 0 0 2 0\n", false, begun,
       "sibexpand: pedin.dat:2: expected 10 integers in this record, found 9 before the end of the file"},
      {"a megabyte of blanks, then text", first + "7 4 1 2 0 0 0 2 0" + std::string(1 << 20, ' ') + "x2\n",
       false, begun, "sibexpand: pedin.dat:2: expected an integer, found \"x2\""},
      {"an empty line at the end", first + "7 4 1 2 0 0 0 2 0 2\n\n", false, begun,
       "sibexpand: pedin.dat:3: expected a record, found blanks or empty lines at the end of the file"},
  };
  for (const refusal& c : cases) {
    memrun m("0\n");
    m.files.files["pedin.dat"] = c.pedin;
    m.files.files["pedcount.dat"] = oldcount;
    if (c.warn) m.warn();
    const runoutcome o = run(m);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.console, c.console);
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(o.files.at("pedin.dat"), c.pedin);
    EXPECT_EQ(o.files.at("pedfile.dat"), "");
    EXPECT_EQ(o.files.at("datafile.dat"), "");
    EXPECT_EQ(o.files.at("pedcount.dat"), oldcount);
    EXPECT_EQ(o.files.size(), 4u);
  }
}

}  // namespace
}  // namespace sibexpand
