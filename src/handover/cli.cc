/*
 * Turns the command line of the two handover modes into one call of split or collect and reports
 * how it went. asked tells whether the arguments belong here; handovermain then has parse fill a
 * command, runs the mode, and sends its message to standard error and its summary to standard
 * output. The order of limitnames is shared: an option's index there also picks its flag in given
 * and its slot in limits, so the three must change together.
 */
#include "handover/cli.h"

#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "handover/collect.h"
#include "handover/split.h"
#include "handover/stop.h"

namespace sibexpand::handover {
namespace {

// The options of --split that take a number; all but the last are limits
// of the linkage programs.
constexpr std::string_view limitnames[] = {"--max-pedigrees", "--max-persons", "--max-alleles",
                                           "--max-loci", "--runs-per-task"};

bool islimit(std::string_view a) {
  for (std::string_view n : limitnames)
    if (a == n) return true;
  return false;
}

constexpr const char* usage =
    "Usage: sibexpand --split DIR [--max-pedigrees N] [--max-persons N] [--max-alleles N]\n"
    "                 [--max-loci N] [--runs-per-task K]\n"
    "       sibexpand --collect DIR\n";

void put(std::FILE* f, const std::string& text) { std::fwrite(text.data(), 1, text.size(), f); }

// The summary on standard output; false where it did not all reach it.
bool putout(const std::string& text) {
  put(stdout, text);
  // fwrite may only fill the buffer, so a full disk can show first at the flush; ferror catches a
  // write that failed before it.
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

struct command {
  std::string mode;  // "--split" or "--collect"
  std::string dir;
  limits lim;
};

// Stops at the first fault with the reason in *why; *c may then be partly filled.
bool parse(int argc, char** argv, command* c, std::string* why) {
  bool given[5] = {};
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--split" || a == "--collect") {
      if (!c->mode.empty())
        return *why = c->mode == a ? std::string(a) + " is given twice"
                                   : "--split and --collect do not go together",
               false;
      c->mode = a;
      // An empty DIR counts as missing: "" + "/runs.tsv" would name a file at the root.
      if (i + 1 == argc || argv[i + 1][0] == '\0')
        return *why = std::string(a) + " needs a directory", false;
      c->dir = argv[++i];
      // Catches a forgotten DIR: in "--split --max-loci 5" the next option would be taken for the
      // directory.
      if (c->dir[0] == '-')
        return *why = std::string(a) + " needs a directory, not \"" + c->dir +
                      "\" (write ./" + c->dir + " for one whose name begins with -)",
               false;
      // DIR/run001 and the messages read better without a trailing slash.
      while (c->dir.size() > 1 && c->dir.back() == '/') c->dir.pop_back();
      continue;
    }
    if (islimit(a)) {
      int k = 0;
      while (limitnames[k] != a) ++k;
      if (given[k]) return *why = std::string(a) + " is given twice", false;
      given[k] = true;
      if (i + 1 == argc) return *why = std::string(a) + " needs a positive whole number", false;
      const std::string_view n = argv[++i];
      long v = 0;
      const auto [end, err] = std::from_chars(n.data(), n.data() + n.size(), v);
      // The number must be the whole argument: "12x" leaves end at the x, and "+5", "0" and an
      // overflowing value are refused too.
      if (n.empty() || err != std::errc() || end != n.data() + n.size() || v < 1 || v > 1000000000)
        return *why = std::string(a) + " needs a positive whole number, not \"" + std::string(n) + "\"",
               false;
      long* const slot[] = {&c->lim.pedigrees, &c->lim.persons, &c->lim.alleles, &c->lim.loci,
                            &c->lim.runspertask};
      *slot[k] = v;
      continue;
    }
    return *why = "\"" + std::string(a) + "\" does not go with --split or --collect", false;
  }
  // asked also lets in limit options without a mode, so this is reached by "--runs-per-task 4"
  // alone. The checks wait for the end of the loop because options may stand before the mode.
  if (c->mode.empty())
    return *why = given[4] && !(given[0] || given[1] || given[2] || given[3])
                      ? "--runs-per-task goes with --split DIR"
                      : "the --max- options go with --split DIR",
           false;
  if (c->mode == "--collect" && (given[0] || given[1] || given[2] || given[3]))
    return *why = "the --max- options go with --split, not --collect", false;
  if (c->mode == "--collect" && given[4])
    return *why = "--runs-per-task goes with --split, not --collect", false;
  return true;
}

}  // namespace

bool asked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // --max-alleles goes with a run, --check and --recode-alleles too.
    if (a == "--split" || a == "--collect" || (islimit(a) && a != "--max-alleles")) return true;
  }
  return false;
}

int handovermain(int argc, char** argv) {
  command c;
  std::string why;
  if (!parse(argc, argv, &c, &why)) {
    put(stderr, "sibexpand: " + why + "\n" + usage);
    return 2;
  }
  diskfolders dirs;
  std::string message, summary;
  int status;
  if (c.mode == "--split") {
    // Before split starts, so that a signal during its work is already caught.
    catchstops();
    stopfiles fs;
    status = split(fs, dirs, c.dir, c.lim, &message, &summary);
  } else {
    diskfiles fs;
    status = collect(fs, dirs, c.dir, &message, &summary);
  }
  if (!message.empty()) put(stderr, message + "\n");
  if (!summary.empty() && !putout(summary)) {
    put(stderr, "sibexpand: standard output: cannot write: " + std::string(std::strerror(errno)) + "\n");
    if (status == 0) status = 1;
  }
  // Comes after the messages, since a stopped split ends the process here and nothing later would
  // be written.
  if (status != 0) endbystop();
  return status;
}

}  // namespace sibexpand::handover
