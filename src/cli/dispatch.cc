#include "cli/dispatch.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "check/modes.h"
#include "check/runwarnings.h"
#include "cli/parse.h"
#include "handover/collect.h"
#include "handover/split.h"
#include "handover/stop.h"
#include "mls/analysis.h"
#include "page/reportmode.h"
#include "rewrite/modes.h"
#include "rewrite/renumber.h"
#include "run/driver.h"

#ifndef SIBEXPAND_VERSION
#define SIBEXPAND_VERSION "unknown"
#endif

namespace sibexpand::cli {
namespace {

void put(std::FILE* f, const std::string& text) { std::fwrite(text.data(), 1, text.size(), f); }

constexpr const char* nomemory = "sibexpand: cannot allocate memory";

// The summary on standard output; false where it did not all reach it.
bool putout(const std::string& text) {
  put(stdout, text);
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

// Writes text to standard output: 0 when it all got there, else `failed`.
int report(const std::string& text, int failed) {
  put(stdout, text);
  // A text longer than stdio's buffer is written past it, and a failure
  // there is kept in the error flag alone: fflush() has nothing left.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : failed;
}

// A run on the console, with its checks wired in.
int run(const command& c, diskfiles& disk) {
  runstate rs(disk, fdsource(STDIN_FILENO, false), fdsink(STDOUT_FILENO, false));
  rs.strict = c.strict;
  if (c.m != mode::quiet)
    warnto(rs, fdsink(STDERR_FILENO, false), isatty(STDOUT_FILENO) && isatty(STDERR_FILENO),
           isatty(STDIN_FILENO), c.maxalleles);
  else if (c.strict)
    warnto(rs, nullptr, false, false, c.maxalleles);  // counted, for the status alone
  std::string message;
  const int status = execute(rs, &message);
  if (status == 1) {
    // At a terminal the message would otherwise follow an unanswered
    // prompt on its line.
    if (rs.output.midline() && isatty(STDOUT_FILENO) && isatty(STDERR_FILENO)) message.insert(0, "\n");
    message += '\n';
    put(stderr, message);
  }
  return status;
}

// The modes that read pedin.dat, but --help and --version.
int launch(const command& c) {
  diskfiles disk;
  std::string message;
  int status;
  if (c.m == mode::report) {
    status = reportstudy(disk, c.file, c.markers, c.maxalleles, &message);
    if (status != 0 && !message.empty()) put(stderr, message + "\n");
    return status;
  }
  if (c.m == mode::renumber || c.renumber) {
    outstream out(fdsink(STDOUT_FILENO, false), "standard output", 1 << 16);
    renumberasked asked;
    asked.markers = c.markers;
    asked.fill = c.m == mode::filllinks || c.fill;
    asked.pre = c.pre;
    asked.recode = c.m == mode::recode;
    asked.maxalleles = c.maxalleles;
    std::string table;
    status = renumber(disk, out, asked, &table, &message);
    // The table is the only record of the new numbers: one that does not
    // reach standard error whole fails the mode.
    put(stderr, table);
    if (std::fflush(stderr) != 0 || std::ferror(stderr)) {
      if (status == 0) status = 1;
    }
    if (status != 0 && !message.empty()) put(stderr, message + "\n");
    return status;
  }
  if (c.m == mode::check || c.m == mode::filllinks || c.m == mode::recode) {
    outstream out(fdsink(STDOUT_FILENO, false), "standard output", 1 << 16);
    if (c.m == mode::recode) {
      std::string table;
      status = recodealleles(disk, out, c.markers, c.fill, c.pre, c.maxalleles, &table, &message);
      put(stderr, table);
      // The table is the only record of the mapping: where it is lost, the
      // run has failed as it has where standard output fails.
      if (!table.empty() && std::ferror(stderr) && status == 0) status = 1;
    } else if (c.m == mode::check) {
      status = c.tsv ? checktsvlimited(disk, out, c.markers, c.maxalleles, &message)
                     : checkstudylimited(disk, out, c.markers, c.maxalleles, &message);
    } else {
      status = c.pre ? fillprelink(disk, out, c.markers, &message) : filllinks(disk, out, c.markers, &message);
    }
    if (status != 0 && !message.empty()) put(stderr, message + "\n");
    return status;
  }
  return run(c, disk);
}

// --split and --collect, whose summary goes to standard output (1 where it
// cannot be written, after a mode that ended 0). A --split that a signal
// stopped ends the process by that signal once it has cleaned up.
int handoverto(const command& c) {
  handover::diskfolders dirs;
  std::string message, summary;
  int status;
  if (c.m == mode::split) {
    handover::catchstops();
    handover::stopfiles fs;
    status = handover::split(fs, dirs, c.file, c.lim, &message, &summary);
  } else {
    diskfiles fs;
    status = handover::collect(fs, dirs, c.file, &message, &summary);
  }
  if (!message.empty()) put(stderr, message + "\n");
  if (!summary.empty() && !putout(summary)) {
    put(stderr, "sibexpand: standard output: cannot write: " + std::string(std::strerror(errno)) + "\n");
    if (status == 0) status = 1;
  }
  if (status != 0) handover::endbystop();
  return status;
}

int analyse(const command& c) {
  diskfiles fs;
  outstream out(fdsink(STDOUT_FILENO, false), "standard output", 1 << 16);
  std::string message;
  const int status = mls::analyse(fs, c.file, c.weights, out, &message);
  if (!message.empty()) put(stderr, message + "\n");
  return status;
}

}  // namespace

int real_main(int argc, char** argv) {
  command c;
  std::string why;
  if (!parse(argc, argv, &c, &why)) {
    put(stderr, "sibexpand: " + why + "\n" + usage(c.owner));
    return 2;
  }
  switch (c.m) {
    case mode::help: return report(helptext(), 1);
    case mode::version: return report("sibexpand " SIBEXPAND_VERSION "\n", 1);
    case mode::split:
    case mode::collect: return handoverto(c);
    case mode::mls: return analyse(c);
    default: break;
  }
  try {
    return launch(c);
  } catch (const std::bad_alloc&) {
    // The streams and the pedigree table are made before anything is
    // opened: nothing is written then.
    std::fputs(nomemory, stderr);
    std::fputs("\n", stderr);
    return c.m == mode::check || c.m == mode::report ? 2 : 1;
  }
}

}  // namespace sibexpand::cli
