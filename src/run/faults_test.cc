// Whole runs on in-memory files that fail: an output that fills up at
// every byte, files that cannot be created, closes that fail, reads that
// fail, and inputs that arrive in pieces of every size.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing/testsharing.h"
#include "testing/memrun.h"

namespace sibexpand {
namespace {

// No markers; pedigree 7 holds the affected non-founders 3 and 4, children
// of 1 and 2, who are not listed: one pair, sixteen copies of two lines.
const std::string pedin = "7 3 1 2 0 0 0 1 0 2\n7 4 1 2 0 0 0 2 0 2\n";
const std::string answers = "0\n1 2\n0.1\n0.2\n";
const std::string oldcount = "pedcount =         99\n";

// pedfile.dat: copy k gives sib 3 the set 1 3 1 3 and sib 4 row k of the
// sharing table, each line ending in the original pedigree number.
std::string expandedfile() {
  const auto& geno = sharingrows;
  std::string text;
  char line[128];
  for (int k = 1; k <= 16; ++k) {
    std::snprintf(line, sizeof line,
                  "%8d  3  1  2  0  0  0  1  0   1  3   1  3  Original ped no.      7\n", k);
    text += line;
    std::snprintf(line, sizeof line,
                  "%8d  4  1  2  0  0  0  2  0%4d%3d%4d%3d  Original ped no.      7\n", k,
                  geno[k][0], geno[k][1], geno[k][2], geno[k][3]);
    text += line;
  }
  return text;
}

const std::string datafile =
    "2 0  0  4\n"
    "0 0.0 0.0 0\n"
    "  1  2\n"
    "\n"
    "3 4 # first susceptibility gene\n"
    "0.25 0.25 0.25 0.25\n"
    "\n"
    "3 4 # second susceptibility gene\n"
    "0.25 0.25 0.25 0.25\n"
    "\n"
    "2 0\n"
    "  0.10000\n"
    "  0.20000\n"
    "1   0.10000 1\n";

const std::string console =
    "Enter number of markers to be read in : "
    "Reading in pedigree number        7\n"
    "Processing pedigree number        7 with  2 affected sibs\n"
    "\n"
    "0 markers have been read in from pedin.dat which will be referred to as loci 1 - 0\n"
    "   and the new dummy markers for the two susceptibility genes will be referred to as loci 1 "
    "and 2\n"
    "\n"
    "\n"
    "Enter the order of the markers and susceptibility genes : \n"
    "Enter 1 male recombination fractions for each interval shown by a = \n"
    "1 = 2   "
    "Enter 1 female recombination fractions for each interval shown by a = \n"
    "1 = 2   ";

// pedin.dat, and a pedcount.dat of an earlier run.
void fixture(memfiles& fs) {
  fs.files["pedin.dat"] = pedin;
  fs.files["pedcount.dat"] = oldcount;
}

TEST(faults, fixture_runs_whole) {
  memrun m(answers);
  fixture(m.files);
  runoutcome o = run(m);
  ASSERT_EQ(o.status, 0) << o.message;
  EXPECT_EQ(o.console, console);
  EXPECT_EQ(m.files.files["pedfile.dat"], expandedfile());
  EXPECT_EQ(m.files.files["datafile.dat"], datafile);
  EXPECT_EQ(m.files.files["pedcount.dat"], "pedcount =          1\n");
}

// pedfile.dat or datafile.dat full after any number of bytes (every one of
// the first 80, then of datafile.dat every one and of pedfile.dat every
// 37th): the run
// ends, the file holds exactly what fitted, the other output file is whole,
// pedcount.dat keeps its earlier text.
TEST(faults, file_full_at_every_byte) {
  const std::pair<std::string, std::string> outputs[] = {{"pedfile.dat", expandedfile()},
                                                         {"datafile.dat", datafile}};
  for (const auto& [name, whole] : outputs) {
    const std::string& other = name == "pedfile.dat" ? "datafile.dat" : "pedfile.dat";
    const std::string otherwhole = name == "pedfile.dat" ? datafile : expandedfile();
    const std::size_t step = whole.size() > 1000 ? 37 : 1;
    for (std::size_t room = 0; room < whole.size(); room += room < 80 ? 1 : step) {
      memrun m(answers);
      fixture(m.files);
      m.files.room[name] = room;
      runoutcome o = run(m);
      EXPECT_EQ(o.status, 1) << name << " room " << room;
      EXPECT_EQ(o.message, "sibexpand: " + name + ": cannot write: No space left on device");
      EXPECT_EQ(m.files.files[name], whole.substr(0, room)) << name << " room " << room;
      EXPECT_EQ(m.files.files[other], otherwhole) << name << " room " << room;
      EXPECT_EQ(m.files.files["pedcount.dat"], oldcount) << name << " room " << room;
      EXPECT_EQ(o.console, console) << name << " room " << room;
    }
  }
}

// pedfile.dat runs over several of its write blocks, which may cut a line:
// full after a byte on either side of a block's end, or inside a block, it
// holds exactly the first bytes of what the run writes when it has room.
TEST(faults, file_full_past_a_block) {
  // Three pedigrees of two founders and 18 children, 10 of them affected:
  // 45 pairs each, some 3 MB of copies.
  std::string bigpedin;
  for (int p : {1, 2, 3}) {
    for (int id = 1; id <= 20; ++id) {
      const int parent = id > 2 ? 1 : 0;
      bigpedin += std::to_string(p) + " " + std::to_string(id) + " " + std::to_string(parent) +
                  " " + std::to_string(2 * parent) + " 0 0 0 " + (id % 2 ? "1" : "2") +
                  " 0 " + (id > 2 && id <= 12 ? "2" : "1") + "\n";
    }
  }
  memrun whole(answers);
  fixture(whole.files);
  whole.files.files["pedin.dat"] = bigpedin;
  ASSERT_EQ(run(whole).status, 0);
  const std::string expanded = whole.files.files["pedfile.dat"];
  constexpr std::size_t block = textlayer::newpedfilebuf;
  ASSERT_GT(expanded.size(), 2 * block);

  for (std::size_t room : {block - 1, block, block + 1, block + block / 2, 2 * block}) {
    memrun m(answers);
    fixture(m.files);
    m.files.files["pedin.dat"] = bigpedin;
    m.files.room["pedfile.dat"] = room;
    runoutcome o = run(m);
    EXPECT_EQ(o.status, 1) << room;
    EXPECT_EQ(o.message, "sibexpand: pedfile.dat: cannot write: No space left on device");
    EXPECT_EQ(m.files.files["pedfile.dat"], expanded.substr(0, room)) << room;
    EXPECT_EQ(m.files.files["pedcount.dat"], oldcount) << room;
  }
}

// pedcount.dat full: it is the file that failed, and says so.
TEST(faults, pedcount_full_at_every_byte) {
  const std::string count = "pedcount =          1\n";
  for (std::size_t room = 0; room < count.size(); ++room) {
    memrun m(answers);
    fixture(m.files);
    m.files.room["pedcount.dat"] = room;
    runoutcome o = run(m);
    EXPECT_EQ(o.status, 1) << room;
    EXPECT_EQ(o.message, "sibexpand: pedcount.dat: cannot write: No space left on device");
    EXPECT_EQ(m.files.files["pedcount.dat"], count.substr(0, room));
    EXPECT_EQ(m.files.files["pedfile.dat"], expandedfile());
    EXPECT_EQ(m.files.files["datafile.dat"], datafile);
  }
}

// Standard output full after any number of bytes (every one of the first
// 80, then every 13th), with the answers read in
// one piece (from a file) and one byte at a time (typed): the console holds
// what fitted and pedcount.dat keeps its earlier text.
TEST(faults, console_full_at_every_byte) {
  for (std::size_t chunk : {std::size_t{1} << 16, std::size_t{1}}) {
    for (std::size_t room = 0; room < console.size(); room += room < 80 ? 1 : 13) {
      memrun m(answers, chunk, room);
      fixture(m.files);
      runoutcome o = run(m);
      EXPECT_EQ(o.status, 1) << "chunk " << chunk << " room " << room;
      EXPECT_EQ(o.message, "sibexpand: standard output: cannot write: No space left on device");
      EXPECT_EQ(o.console, console.substr(0, room)) << "chunk " << chunk << " room " << room;
      EXPECT_EQ(m.files.files["pedcount.dat"], oldcount) << "chunk " << chunk << " room " << room;
    }
  }
}

// A file that cannot be created ends the run at its step: before any
// prompt for pedfile.dat and datafile.dat, at the end for pedcount.dat.
TEST(faults, cannot_create) {
  struct failcase {
    std::string name, shown;
    bool pedfile, datafile;  // left whole
  };
  const failcase cases[] = {
      {"pedfile.dat", "", false, false},
      {"datafile.dat", "", false, false},
      {"pedcount.dat", console, true, true},
  };
  for (const auto& c : cases) {
    memrun m(answers);
    fixture(m.files);
    m.files.files.erase("pedcount.dat");
    m.files.unwritable[c.name] = "Permission denied";
    runoutcome o = run(m);
    EXPECT_EQ(o.status, 1) << c.name;
    EXPECT_EQ(o.message, "sibexpand: " + c.name + ": cannot create: Permission denied");
    EXPECT_EQ(o.console, c.shown) << c.name;
    EXPECT_EQ(m.files.files.count("pedcount.dat"), 0u) << c.name;
    if (c.name == "pedfile.dat") {
      EXPECT_EQ(m.files.files.count("datafile.dat"), 0u);
    }
    if (c.name == "datafile.dat") {
      EXPECT_EQ(m.files.files["pedfile.dat"], "");
    }
    if (c.pedfile) {
      EXPECT_EQ(m.files.files["pedfile.dat"], expandedfile()) << c.name;
    }
    if (c.datafile) {
      EXPECT_EQ(m.files.files["datafile.dat"], datafile) << c.name;
    }
  }
}

// A close that fails is a failure too. pedfile.dat and datafile.dat are
// closed after pedcount.dat is created; the count then must not reach
// pedcount.dat, which a run that failed leaves without one.
TEST(faults, failing_close) {
  for (const std::string name : {"pedfile.dat", "datafile.dat", "pedcount.dat"}) {
    memrun m(answers);
    fixture(m.files);
    m.files.failclose.insert(name);
    runoutcome o = run(m);
    EXPECT_EQ(o.status, 1) << name;
    EXPECT_EQ(o.message, "sibexpand: " + name + ": cannot write: Input/output error");
    EXPECT_EQ(m.files.files["pedfile.dat"], expandedfile()) << name;
    EXPECT_EQ(m.files.files["datafile.dat"], datafile) << name;
    if (name != "pedcount.dat") {
      EXPECT_EQ(m.files.files["pedcount.dat"], "") << name;
    }
    EXPECT_EQ(o.console, console) << name;
  }
}

// A read error in pedin.dat ends the run at the line it stopped in.
TEST(faults, pedin_read_error) {
  const std::pair<std::size_t, std::string> cases[] = {
      {0, "sibexpand: pedin.dat:1: cannot read: Input/output error"},
      {5, "sibexpand: pedin.dat:1: cannot read: Input/output error"},
      {20, "sibexpand: pedin.dat:2: cannot read: Input/output error"},
      {30, "sibexpand: pedin.dat:2: cannot read: Input/output error"},
  };
  for (const auto& [readable, message] : cases) {
    memrun m(answers);
    fixture(m.files);
    m.files.readable["pedin.dat"] = readable;
    runoutcome o = run(m);
    EXPECT_EQ(o.status, 1) << readable;
    EXPECT_EQ(o.message, message) << readable;
    EXPECT_EQ(m.files.files["pedfile.dat"], "") << readable;
    EXPECT_EQ(m.files.files["pedcount.dat"], oldcount) << readable;
  }
}

// pedin.dat handed out in pieces of any size reads as in one piece, also
// when the pieces cut numbers and line ends, and when the text outgrows the
// read buffer (blanks pad the second record past 256 KiB).
TEST(faults, pedin_in_pieces) {
  const std::string padded = "7 3 1 2 0 0 0 1 0 2\n7 4 1 2" + std::string(300000, ' ') +
                             " 0 0 0 2 0\r\n" + std::string(70000, '\t') + "2\n";
  for (const std::string& text : {pedin, padded}) {
    for (std::size_t chunk : {1, 2, 3, 7, 4096, 65536}) {
      if (text.size() > 1000 && chunk < 4096) continue;
      memrun m(answers);
      fixture(m.files);
      m.files.files["pedin.dat"] = text;
      m.files.chunk = chunk;
      runoutcome o = run(m);
      ASSERT_EQ(o.status, 0) << chunk << ": " << o.message;
      EXPECT_EQ(m.files.files["pedfile.dat"], expandedfile()) << chunk;
      EXPECT_EQ(o.console, console) << chunk;
    }
  }
}

}  // namespace
}  // namespace sibexpand
