// The command line's one table: every mode with its synopsis, and every
// option with the part of the command line it belongs to, what it takes
// after it and its lines of --help. The usage texts and --help are made
// from it. Adding a mode is a row of each kind here, its parsing in
// parse.cc and its launch in dispatch.cc.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sibexpand::cli {

enum class mode { run, quiet, help, version, check, filllinks, recode, renumber, report, split, collect, mls };

// The parts of the command line, each parsed on its own and with a usage
// of its own: the modes that read pedin.dat, those that hand a finished
// run to the linkage programs and gather what they computed, and the
// analysis of what was gathered. One option of the second or third part
// anywhere on the line hands the whole line to that part.
enum part : unsigned { study = 1, handover = 2, analysis = 4 };

enum class opt {
  quiet, strict, check, tsv, filllinks, pre, recode, renumber, report, markers, maxalleles,
  split, maxpedigrees, maxpersons, maxloci, runspertask, collect, help, version, mls, weights
};

struct option {
  opt id;
  std::string_view name;       // "--markers"
  std::string_view shortname;  // "-q", or empty
  unsigned parts;              // the parts it belongs to
  std::string_view value;      // what follows it ("N", "FILE", "DIR"), or empty
  int limit;                   // for the handover: which of its numbers it sets (see parse.cc), or -1
  // Its entry in --help: the lines that follow its label, each but the
  // first indented to the column of the descriptions; empty for none. The
  // label is made of its names and value, but where `label` is given.
  std::string help;
  std::string label;
};

struct modeline {
  mode m;
  part owner;
  // Its synopsis: the arguments after "sibexpand", and further lines as
  // they stand.
  std::string_view synopsis;
  bool inusage;  // shown in its part's usage after a bad argument (else in --help alone)
};

// The largest number that an option of the handover takes.
constexpr long largestlimit = 1000000000;

const std::vector<option>& options();
const std::vector<modeline>& modes();

// The row of the option that the argument names (by either name), or null.
const option* find(std::string_view arg);

// The usage that follows a bad argument of part p.
std::string usage(part p);
// The text of --help.
std::string helptext();

}  // namespace sibexpand::cli
