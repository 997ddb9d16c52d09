/*
 * Turns the command line into a directory and a weighting, then hands both to analyse() with
 * standard output as the sink for its results. asked() only looks for the two options; mlsmain()
 * has parse() check every argument before any output is set up, so a bad one ends the run with
 * status 2.
 */
#include "mls/cli.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "mls/analysis.h"

namespace sibexpand::mls {
namespace {

constexpr const char* usage = "Usage: sibexpand --mls DIR [--weights all|sibship]\n";

// Each failure sets *why and returns false through the comma operator. *dir must come in empty,
// and *w keeps the caller's default without --weights.
bool parse(int argc, char** argv, std::string* dir, weighting* w, std::string* why) {
  bool weights = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--mls") {
      // A non-empty *dir marks --mls as seen, which is why an empty name is refused below.
      if (!dir->empty()) return *why = "--mls is given twice", false;
      if (i + 1 == argc || argv[i + 1][0] == '\0') return *why = "--mls needs a directory", false;
      *dir = argv[++i];
      if ((*dir)[0] == '-')
        return *why = "--mls needs a directory, not \"" + *dir + "\" (write ./" + *dir +
                      " for one whose name begins with -)",
               false;
      while (dir->size() > 1 && dir->back() == '/') dir->pop_back();
    } else if (a == "--weights") {
      if (weights) return *why = "--weights is given twice", false;
      weights = true;
      // A missing value reads as empty and so fails below like any unknown word.
      const std::string_view v = i + 1 < argc ? argv[++i] : "";
      if (v == "all")
        *w = weighting::all;
      else if (v == "sibship")
        *w = weighting::sibship;
      else
        return *why = "--weights needs all or sibship, not \"" + std::string(v) + "\"", false;
    } else {
      return *why = "\"" + std::string(a) + "\" does not go with --mls", false;
    }
  }
  // Reached with --weights alone, or with no arguments.
  if (dir->empty()) return *why = "--weights goes with --mls DIR", false;
  return true;
}

}  // namespace

bool asked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--mls" || std::string_view(argv[i]) == "--weights") return true;
  return false;
}

int mlsmain(int argc, char** argv) {
  std::string dir, why;
  weighting w = weighting::all;
  if (!parse(argc, argv, &dir, &w, &why)) {
    const std::string text = "sibexpand: " + why + "\n" + usage;
    std::fwrite(text.data(), 1, text.size(), stderr);
    return 2;
  }
  diskfiles fs;
  outstream out(fdsink(STDOUT_FILENO, false), "standard output", 1 << 16);
  std::string message;
  const int status = analyse(fs, dir, w, out, &message);
  // Printed whatever the status, on standard error, apart from the results.
  if (!message.empty()) {
    message += "\n";
    std::fwrite(message.data(), 1, message.size(), stderr);
  }
  return status;
}

}  // namespace sibexpand::mls
