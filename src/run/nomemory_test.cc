// Memory that runs out: every allocation through operator new, one at a
// time, made to fail in a run, in --check, in --fill-links, in
// --recode-alleles and in --fill-links --pre. Each ends with "sibexpand:
// cannot allocate memory" (at the line of pedin.dat being read, where it
// was being read), status 1 (2 for --check), and the files as a failed
// write leaves them. A binary of its own, for it replaces the global
// operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <regex>
#include <string>

#include "check/modes.h"
#include "rewrite/modes.h"
#include "testing/memfiles.h"
#include "testing/memrun.h"

namespace {

long allocations = 0;  // made since the count was started
long failing = 0;      // the allocation that fails, counted from 1; 0 for none

void* allocate(std::size_t n, std::size_t align) {
  if (failing != 0 && ++allocations == failing) throw std::bad_alloc();
  void* p = align <= alignof(std::max_align_t) ? std::malloc(n ? n : 1)
                                                : std::aligned_alloc(align, (n + align - 1) / align * align);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n, 0); }
void* operator new[](std::size_t n) { return allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate(n, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace sibexpand {
namespace {

// The mistakes example, findings and all, in a shorter form: two
// pedigrees, one marker, a record over two lines and a number after
// another, links gone wrong.
const std::string pedin =
    "21 1 0 0 3 0 0 1 0 1 1 2\n"
    "21 2 0 0 3 0 0 2 0 1 3 4\n"
    "21 3 1 2 5 0 0 1 0 2 1 3 7\n"
    "21 4 1 2 0 0 0 2 0 2\n 2 4\n"
    "22 1 0 0 3 0 0 1 0 1 1 2 Ped: 22\n"
    "22 2 0 0 3 0 0 2 0 1 3 4\n"
    "22 3 1 2 0 4 4 1 0 2 1 3\n"
    "22 4 1 2 0 0 0 2 0 2 2 4\n";
const std::string answers = "1\n1 3 2 0.1\n0.2\n0.7\n0.2 9\n";

const std::regex nomemory("sibexpand: (pedin\\.dat:[1-9][0-9]*: )?cannot allocate memory");

// Runs f with allocation n failing; what f returns.
template <class F>
auto failingat(long n, F f) {
  allocations = 0;
  failing = n;
  auto result = f();
  failing = 0;
  return result;
}

bool prefix(const std::string& part, const std::string& whole) { return whole.compare(0, part.size(), part) == 0; }

TEST(nomemory, run) {
  memrun whole(answers);
  whole.warn();
  whole.files.files["pedin.dat"] = pedin;
  std::string message;
  ASSERT_EQ(whole.run(&message), 0) << message;
  long n = 1;
  for (;; ++n) {
    memrun m(answers);
    m.warn();
    m.files.files["pedin.dat"] = pedin;
    // The in-memory sinks append to strings, which the tool's sinks on
    // file descriptors never do: room for all they take, made beforehand,
    // keeps them from allocating where the tool's way out allocates
    // nothing. (The files are emptied when the run opens them.)
    m.console.reserve(2 * whole.console.size());
    m.errors.reserve(2 * whole.errors.size());
    for (const char* f : {"pedfile.dat", "datafile.dat"})
      m.files.files[f].reserve(2 * whole.files.files[f].size());
    const int status = failingat(n, [&] { return m.run(&message); });
    if (allocations < n) break;  // none failed: the run is done
    SCOPED_TRACE("allocation " + std::to_string(n));
    if (status == 0) {
      // Only the closing line of the warnings, once the run is complete,
      // may go short of memory: it is dropped, and the run is as whole.
      const std::string& all = whole.errors;
      EXPECT_EQ(m.errors, all.substr(0, all.rfind('\n', all.size() - 2) + 1));
      EXPECT_EQ(m.console, whole.console);
      EXPECT_EQ(m.files.files, whole.files.files);
      continue;
    }
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(std::regex_match(message, nomemory)) << message;
    EXPECT_TRUE(prefix(m.console, whole.console));
    // A failure after pedcount.dat is created leaves it empty.
    EXPECT_TRUE(m.files.files.count("pedcount.dat") == 0 || m.files.files["pedcount.dat"].empty());
    for (const char* f : {"pedfile.dat", "datafile.dat"})
      if (m.files.files.count(f)) {
        EXPECT_TRUE(prefix(m.files.files[f], whole.files.files[f])) << f;
      }
  }
  EXPECT_GT(n, 5);
}

TEST(nomemory, modes) {
  for (const bool checking : {true, false}) {
    long n = 1;
    for (;; ++n) {
      memfiles fs;
      // --fill-links refuses the number after record 3.
      fs.files["pedin.dat"] = checking ? pedin : std::regex_replace(pedin, std::regex(" 7\n"), "\n");
      std::string out, message;
      out.reserve(1 << 16);
      outstream s(memsink(&out), "standard output", 1 << 16);
      const int status = failingat(
          n, [&] { return checking ? checkstudy(fs, s, -1, &message) : filllinks(fs, s, 1, &message); });
      if (allocations < n) {
        EXPECT_EQ(status, checking ? 1 : 0) << message;
        break;
      }
      SCOPED_TRACE((checking ? "--check, allocation " : "--fill-links, allocation ") + std::to_string(n));
      EXPECT_EQ(status, checking ? 2 : 1);
      EXPECT_TRUE(std::regex_match(message, nomemory)) << message;
      if (!checking) {
        EXPECT_EQ(out, "");
      }
      EXPECT_EQ(fs.files.size(), 1u);
    }
    EXPECT_GT(n, 2);  // the text of --fill-links grows by realloc: see tests/checkpedinstreams.sh
  }
}

// --recode-alleles, alone and with --fill-links: at every allocation that
// fails, a located message, status 1, nothing on standard output, no
// table of the numbers on standard error, and no file made.
TEST(nomemory, recode) {
  for (const bool fill : {false, true}) {
    long n = 1;
    for (;; ++n) {
      memfiles fs;
      fs.files["pedin.dat"] = std::regex_replace(pedin, std::regex(" 7\n"), "\n");
      std::string out, table, message;
      out.reserve(1 << 16);
      table.reserve(1 << 12);
      outstream s(memsink(&out), "standard output", 1 << 16);
      const int status =
          failingat(n, [&] { return recodealleles(fs, s, 1, fill, false, 25, &table, &message); });
      if (allocations < n) {
        EXPECT_EQ(status, 0) << message;
        EXPECT_EQ(table, "marker 1: 1=1 2=2 3=3 4=4\n");
        break;
      }
      SCOPED_TRACE(std::string(fill ? "--recode-alleles --fill-links" : "--recode-alleles") +
                   ", allocation " + std::to_string(n));
      EXPECT_EQ(status, 1);
      EXPECT_TRUE(std::regex_match(message, nomemory)) << message;
      EXPECT_EQ(out, "");
      EXPECT_EQ(table, "");
      EXPECT_EQ(fs.files.size(), 1u);
    }
    EXPECT_GT(n, 2);
  }
}

// --fill-links --pre, alone and with --recode-alleles: at every allocation
// that fails, a located message, status 1, nothing on standard output and
// no file made.
TEST(nomemory, prelink) {
  // Columns 1 to 4, the sex, the affection and one marker; a record over
  // two lines and a trailer.
  const std::string prelink =
      "21 1 0 0 1 1 1 2\n"
      "21 2 0 0 2 1 3 4\n"
      "21 3 1 2 1 2 1 3\n"
      "21 4 1 2 2 2\n 2 4\n"
      "22 1 0 0 1 1 1 2 Ped: 22\n"
      "22 2 0 0 2 1 3 4\n"
      "22 3 1 2 1 2 1 3\n";
  for (const int markers : {-1, 1, 2}) {
    long n = 1;
    for (;; ++n) {
      memfiles fs;
      fs.files["pedin.dat"] = prelink;
      std::string out, message;
      out.reserve(1 << 16);
      outstream s(memsink(&out), "standard output", 1 << 16);
      // 2: with --recode-alleles, the markers given.
      std::string table;
      const int status = failingat(n, [&] {
        return markers == 2 ? recodealleles(fs, s, 1, true, true, 25, &table, &message)
                            : fillprelink(fs, s, markers, &message);
      });
      if (allocations < n) {
        EXPECT_EQ(status, 0) << message;
        EXPECT_EQ(out,
                  "21 1 0 0 3 0 0 1 0 1 1 2\n"
                  "21 2 0 0 3 0 0 2 0 1 3 4\n"
                  "21 3 1 2 0 4 4 1 0 2 1 3\n"
                  "21 4 1 2 0 0 0 2 0 2 2 4\n"
                  "22 1 0 0 3 0 0 1 0 1 1 2 Ped: 22\n"
                  "22 2 0 0 3 0 0 2 0 1 3 4\n"
                  "22 3 1 2 0 0 0 1 0 2 1 3\n");
        break;
      }
      SCOPED_TRACE("--fill-links --pre, markers " + std::to_string(markers) + ", allocation " +
                   std::to_string(n));
      EXPECT_EQ(status, 1);
      EXPECT_TRUE(std::regex_match(message, nomemory)) << message;
      EXPECT_EQ(out, "");
      EXPECT_EQ(table, "");
      EXPECT_EQ(fs.files.size(), 1u);
    }
    EXPECT_GT(n, 2);
  }
}

}  // namespace
}  // namespace sibexpand
