/*
 * Turns the arguments into a command, or into a message that says why they are refused. parse
 * resets the command and lets partof choose one of three parsers for the whole line; that parser
 * walks argv once, looks the arguments up in the option table and steps over the values they take.
 * Checks on which options go with which mode wait until the walk is over, so an option may stand
 * before or after its mode. The first fault found returns false with its message in *why, and the
 * command may then be half filled.
 */
#include "cli/parse.h"

#include <charconv>
#include <string_view>

#include "pedigree/record.h"

namespace sibexpand::cli {
namespace {

// The part that the whole line belongs to: that of an option of the
// handover or of the analysis alone, wherever it stands, else the study's.
part partof(int argc, char** argv) {
  // The handover is tried over the whole line before the analysis, so "--mls d --split e" goes to
  // handoverline, which then refuses --mls. An option that is also the study's decides nothing:
  // --max-alleles alone leaves the line with the study.
  for (const part p : {handover, analysis})
    for (int i = 1; i < argc; ++i)
      if (const option* o = find(argv[i]); o && (o->parts & p) && !(o->parts & study)) return p;
  return study;
}

// The directory after option `name` at argv[*i], taken into *dir.
bool takedir(int argc, char** argv, int* i, std::string_view name, std::string* dir, std::string* why) {
  // The comma stores the message first and then yields false as the result; the parsers below
  // return their refusals in the same way.
  if (*i + 1 == argc || argv[*i + 1][0] == '\0') return *why = std::string(name) + " needs a directory", false;
  *dir = argv[++*i];
  // Catches an option that stands where the directory belongs, as in "--split --max-loci 6". The
  // name has at least one character here, as the test above refused an empty one.
  if ((*dir)[0] == '-')
    return *why = std::string(name) + " needs a directory, not \"" + *dir + "\" (write ./" + *dir +
                  " for one whose name begins with -)",
           false;
  // DIR/run001 and the messages read better without a trailing slash.
  while (dir->size() > 1 && dir->back() == '/') dir->pop_back();
  // "out//" has become "out", while "/" stays whole. The name is thus not empty, which
  // analysisline relies on to tell that --mls was given.
  return true;
}

// Options with a number and plain flags are stored and skip the rest of the loop; an argument that
// names a mode goes on to the count below the switch. With no such argument c->m keeps its value
// from command{}.
bool studyline(int argc, char** argv, command* c, std::string* why) {
  bool given = false, maxgiven = false;
  int words = 0;  // arguments other than --markers and its number
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const option* o = find(arg);
    if (!o || !(o->parts & study)) return *why = "unknown argument \"" + std::string(arg) + "\"", false;
    // Set only by the cases that leave the switch with break. A new case must set it too, or else
    // continue or return, since the code below reads it.
    mode said;
    switch (o->id) {
      case opt::markers: {
        if (given) return *why = "--markers is given twice", false;
        const std::string range = "--markers needs a number from 0 to " + std::to_string(maxmark);
        if (i + 1 == argc) return *why = range, false;
        const std::string_view n = argv[++i];
        // One digit and nothing else: "02", "-0" and "+2" are refused.
        if (n.size() != 1 || n[0] < '0' || n[0] > '0' + maxmark)
          return *why = range + ", not \"" + std::string(n) + "\"", false;
        // The distance from '0' is the number itself, which works for one digit only, so maxmark
        // must not exceed 9.
        c->markers = n[0] - '0';
        given = true;
        continue;
      }
      case opt::maxalleles: {
        if (maxgiven) return *why = "--max-alleles is given twice", false;
        const std::string range = "--max-alleles needs a number from 1 to " + std::to_string(maxalleleslimit);
        if (i + 1 == argc) return *why = range, false;
        const std::string_view n = argv[++i];
        // from_chars takes no leading blank or plus sign and reports an overflow in err; comparing
        // end with the end of the text refuses "12x". The number goes straight into the command,
        // so one out of range is already stored when the line is refused.
        const auto [end, err] = std::from_chars(n.data(), n.data() + n.size(), c->maxalleles);
        if (err != std::errc() || end != n.data() + n.size() || c->maxalleles < 1 ||
            c->maxalleles > maxalleleslimit)
          return *why = range + ", not \"" + std::string(n) + "\"", false;
        maxgiven = true;
        continue;
      }
      case opt::strict:
      case opt::tsv:
      case opt::pre:
      case opt::renumber: {
        // The last arm stands for --renumber, so a further flag needs an arm of its own besides
        // its case label.
        bool& flag = o->id == opt::strict ? c->strict
                     : o->id == opt::tsv  ? c->tsv
                     : o->id == opt::pre  ? c->pre
                                          : c->renumber;
        if (flag) return *why = std::string(o->name) + " is given twice", false;
        flag = true;
        continue;
      }
      case opt::help: said = mode::help; break;
      case opt::version: said = mode::version; break;
      // -q counts as a mode, so "-q --check" ends in "too many arguments", whereas --strict is a
      // flag and may stand beside it.
      case opt::quiet: said = mode::quiet; break;
      case opt::check: said = mode::check; break;
      case opt::filllinks: said = mode::filllinks; break;
      case opt::recode: said = mode::recode; break;
      case opt::report:
        if (c->m == mode::report) return *why = "--report is given twice", false;
        // A name that begins with "-" is taken for an option: ./-name names such a file.
        if (i + 1 == argc || argv[i + 1][0] == '\0' || argv[i + 1][0] == '-')
          return *why = "--report needs the name of the file to write", false;
        said = mode::report;
        c->file = argv[++i];
        break;
      default: return *why = "unknown argument \"" + std::string(arg) + "\"", false;
    }
    // One pass recodes and fills the links.
    if (++words == 2 && ((said == mode::recode && c->m == mode::filllinks) ||
                         (said == mode::filllinks && c->m == mode::recode))) {
      // Either order of the two options ends in the same mode, with the filling kept as a flag.
      // The count stays at 2, so a third mode is refused below.
      c->m = mode::recode;
      c->fill = true;
      continue;
    }
    if (words > 1) {
      if ((said == mode::check && c->m == mode::filllinks) || (said == mode::filllinks && c->m == mode::check))
        return *why = "--check and --fill-links do not go together", false;
      return *why = "too many arguments", false;
    }
    c->m = said;
  }
  // --renumber alone, or in the pass of --fill-links or --recode-alleles.
  if (c->renumber) {
    // Alone, --renumber becomes the mode; beside the other two it stays a flag of their pass. This
    // must come before the checks below, which test the final mode: "--renumber --markers 0" would
    // otherwise be refused as a run.
    if (c->m == mode::run && words == 0)
      c->m = mode::renumber;
    else if (c->m != mode::filllinks && c->m != mode::recode)
      return *why = "--renumber goes only with --fill-links, --recode-alleles and --markers", false;
  }
  const mode m = c->m;
  if (given && m != mode::check && m != mode::filllinks && m != mode::recode && m != mode::renumber &&
      m != mode::report)
    return *why = "--markers goes with --check, --fill-links, --recode-alleles, --renumber or --report", false;
  if (maxgiven && (m == mode::filllinks || m == mode::renumber || m == mode::help || m == mode::version))
    return *why = "--max-alleles goes with a run, --check, --recode-alleles or --report", false;
  if (c->strict && m != mode::run && m != mode::quiet) return *why = "--strict goes only with a run (and -q)", false;
  if (c->tsv && m != mode::check) return *why = "--tsv goes only with --check", false;
  // Recoding takes --pre only when --fill-links was given as well, so "--recode-alleles --pre" is
  // refused.
  if (c->pre && m != mode::filllinks && !(m == mode::recode && c->fill))
    return *why = "--pre goes only with --fill-links", false;
  return true;
}

// Here --max-alleles sets c->lim.alleles and may go up to largestlimit; the study's parser stores
// it in c->maxalleles with a bound of its own.
bool handoverline(int argc, char** argv, command* c, std::string* why) {
  // The numbers of --split: its four limits of the linkage programs, then
  // --runs-per-task.
  bool given[5] = {};
  bool chosen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const option* o = find(a);
    if (o && (o->id == opt::split || o->id == opt::collect)) {
      const mode said = o->id == opt::split ? mode::split : mode::collect;
      if (chosen)
        return *why = c->m == said ? std::string(a) + " is given twice" : "--split and --collect do not go together",
               false;
      chosen = true;
      c->m = said;
      if (!takedir(argc, argv, &i, a, &c->file, why)) return false;
      continue;
    }
    if (o && (o->parts & handover) && o->limit >= 0) {
      const int k = o->limit;
      if (given[k]) return *why = std::string(a) + " is given twice", false;
      given[k] = true;
      if (i + 1 == argc) return *why = std::string(a) + " needs a positive whole number", false;
      const std::string_view n = argv[++i];
      long v = 0;
      const auto [end, err] = std::from_chars(n.data(), n.data() + n.size(), v);
      if (n.empty() || err != std::errc() || end != n.data() + n.size() || v < 1 || v > largestlimit)
        return *why = std::string(a) + " needs a positive whole number, not \"" + std::string(n) + "\"", false;
      // The order must match the limit numbers of the option table: --max-loci has 3 there, so
      // "--max-loci 6" sets lim.loci to 6. Limits that are not given keep their values from
      // command{}.
      long* const slot[] = {&c->lim.pedigrees, &c->lim.persons, &c->lim.alleles, &c->lim.loci,
                            &c->lim.runspertask};
      *slot[k] = v;
      continue;
    }
    return *why = "\"" + std::string(a) + "\" does not go with --split or --collect", false;
  }
  const bool limits = given[0] || given[1] || given[2] || given[3];
  // Reached without a mode when the line has only numbers, such as "--max-loci 6". If
  // --runs-per-task is there too, the message names the --max- options.
  if (!chosen)
    return *why = given[4] && !limits ? "--runs-per-task goes with --split DIR"
                                      : "the --max- options go with --split DIR",
           false;
  if (c->m == mode::collect && limits) return *why = "the --max- options go with --split, not --collect", false;
  if (c->m == mode::collect && given[4]) return *why = "--runs-per-task goes with --split, not --collect", false;
  return true;
}

bool analysisline(int argc, char** argv, command* c, std::string* why) {
  bool weights = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const option* o = find(a);
    if (o && o->id == opt::mls) {
      if (!c->file.empty()) return *why = "--mls is given twice", false;
      if (!takedir(argc, argv, &i, a, &c->file, why)) return false;
    } else if (o && o->id == opt::weights) {
      if (weights) return *why = "--weights is given twice", false;
      weights = true;
      // A missing value is read as an empty one, which matches neither word and is refused below.
      const std::string_view v = i + 1 < argc ? argv[++i] : "";
      if (v == "all")
        c->weights = mls::weighting::all;
      else if (v == "sibship")
        c->weights = mls::weighting::sibship;
      else
        return *why = "--weights needs all or sibship, not \"" + std::string(v) + "\"", false;
    } else {
      return *why = "\"" + std::string(a) + "\" does not go with --mls", false;
    }
  }
  // The file is still empty only if --weights brought the line here without --mls.
  if (c->file.empty()) return *why = "--weights goes with --mls DIR", false;
  c->m = mode::mls;
  return true;
}

}  // namespace

bool parse(int argc, char** argv, command* c, std::string* why) {
  *c = command{};
  // Set before the parsing, so the owner is known even when the line is refused.
  c->owner = partof(argc, argv);
  switch (c->owner) {
    case handover: return handoverline(argc, argv, c, why);
    case analysis: return analysisline(argc, argv, c, why);
    default: return studyline(argc, argv, c, why);
  }
}

}  // namespace sibexpand::cli
