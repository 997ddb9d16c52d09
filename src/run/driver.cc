#include "run/driver.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "check/modes.h"
#include "check/renumber.h"
#include "expand/expandpairs.h"
#include "expand/initgeno.h"
#include "handover/cli.h"
#include "mls/cli.h"
#include "locus/markers.h"
#include "locus/writedatafile.h"
#include "page/reportmode.h"
#include "pedigree/readpedigrees.h"

#ifndef SIBEXPAND_VERSION
#define SIBEXPAND_VERSION "unknown"
#endif

namespace sibexpand {
namespace {

constexpr std::string_view usageline =
    "Usage: sibexpand [-q] [--strict] [--max-alleles N]\n"
    "       sibexpand --check [--tsv] [--markers N] [--max-alleles N]\n"
    "       sibexpand --fill-links [--pre] [--markers N]\n"
    "       sibexpand --recode-alleles [--fill-links [--pre]] [--markers N] [--max-alleles N]\n"
    "       sibexpand --renumber [--fill-links [--pre]] [--recode-alleles [--max-alleles N]]\n"
    "                 [--markers N]\n"
    "       sibexpand --help | --version\n";

constexpr std::string_view helptext =
    "       sibexpand --report FILE [--markers N] [--max-alleles N]\n"
    "       sibexpand --split DIR [--max-pedigrees N] [--max-persons N] [--max-alleles N]\n"
    "                 [--max-loci N] [--runs-per-task K]\n"
    "       sibexpand --collect DIR\n"
    "       sibexpand --mls DIR [--weights all|sibship]\n"
    "\n"
    "Expands every pair of affected sibs in pedin.dat into sixteen pedigrees\n"
    "that carry two dummy loci for two susceptibility genes, one sharing\n"
    "configuration per copy; every two affected non-founders of a pedigree\n"
    "form a pair. Run it in the directory that holds pedin.dat; it asks for\n"
    "the number of markers, the locus order and the male and female\n"
    "recombination fractions, and writes pedfile.dat, datafile.dat and\n"
    "pedcount.dat there. The answers may be typed or redirected from a file:\n"
    "sibexpand < answers.txt\n"
    "\n"
    "A run warns on standard error of faults in pedin.dat and the answers that\n"
    "the linkage programs would reject or misread (\"sibexpand: pedin.dat:14:\n"
    "warning: ...\"); the warnings change nothing the run writes, and a run\n"
    "that drew some ends with a line that counts them.\n"
    "\n"
    "  -q, --quiet       run without the warnings\n"
    "      --strict      a complete run that drew a warning exits with status 3\n"
    "                    (with -q too, though nothing is shown)\n"
    "      --check       check pedin.dat without a run: list every finding, sum\n"
    "                    them up, then say what a run would hold and write; exit\n"
    "                    0 when there is no finding, 1 when there are, 2 when it\n"
    "                    cannot check\n"
    "      --tsv         with --check: the findings alone, as tab-separated\n"
    "                    values (line, kind, pedigree, person, marker, message)\n"
    "      --fill-links  write pedin.dat to standard output with the pedigree\n"
    "                    links (columns 5 to 7) filled in from columns 2 to 4:\n"
    "                    sibexpand --fill-links > pedin.new && mv pedin.new pedin.dat\n"
    "      --pre         with --fill-links: pedin.dat is in the pre-link layout\n"
    "                    (pedigree, individual, father, mother, sex, affection,\n"
    "                    alleles); the records written have columns 5 to 7\n"
    "                    filled and 0 in column 9\n"
    "      --recode-alleles  write pedin.dat to standard output with each\n"
    "                    marker's alleles numbered 1, 2, ... in ascending order;\n"
    "                    the table of old and new numbers on standard error;\n"
    "                    with --fill-links (and --pre), the links are filled in too\n"
    "      --renumber    write pedin.dat to standard output with the persons of\n"
    "                    each pedigree numbered 1, 2, ... in file order (parents\n"
    "                    and links alike); the table of old and new numbers on\n"
    "                    standard error; with --fill-links (and --pre) and\n"
    "                    --recode-alleles in the same pass\n"
    "      --report FILE write a page of the study to FILE, to open in a browser:\n"
    "                    --check's findings, and every pedigree drawn with the\n"
    "                    persons each finding names marked; exit status as --check\n"
    "      --markers N   the number of markers of a record, for --check,\n"
    "                    --fill-links, --recode-alleles, --renumber and --report\n"
    "                    (0 to 5; by default worked out from the first line of\n"
    "                    pedin.dat)\n"
    "      --max-alleles N  the alleles per locus that the linkage programs\n"
    "                    hold (1 to 127, default 25): a marker with a larger\n"
    "                    allele number draws a warning\n"
    "      --split DIR   cut the pedfile.dat of a complete run into runs of whole\n"
    "                    pairs for the linkage programs, in folders of DIR, with\n"
    "                    copies.tsv (which copy is which pair and configuration),\n"
    "                    pairs.tsv (each pair's sibs and parents), runs.tsv,\n"
    "                    a Makefile and a Slurm job script slurm.sh; then says\n"
    "                    the runs, the map and the memory a run needs\n"
    "      --max-pedigrees N, --max-persons N, --max-alleles N, --max-loci N\n"
    "                    what one run holds (150, 1000, 25 per locus, 6 loci;\n"
    "                    each 1 to 1000000000)\n"
    "      --runs-per-task K  the runs one Slurm task does (default 25 at 4\n"
    "                    loci or fewer, 10 at 5, 1 beyond; never more than\n"
    "                    1000 tasks)\n"
    "      --collect DIR gather the runs' outfile.dat into DIR/likelihoods.tsv;\n"
    "                    exit 0, 1 when a copy's likelihood is impossible or not\n"
    "                    finite, 2 when runs are missing or failed (it names\n"
    "                    them, with the cause and the family)\n"
    "      --mls DIR     the two-gene maximum LOD scores of the pairs of full sibs\n"
    "                    from DIR/likelihoods.tsv, seven models, into DIR/mls.tsv\n"
    "                    and DIR/mls-pairs.tsv; exit 0, 1 when pairs whose copies\n"
    "                    are all impossible were left out, 2 when it wrote nothing\n"
    "      --weights all|sibship  with --mls: each pair 1 (all), or (n-1)/e for\n"
    "                    a sibship of n affected sibs and e pairs (sibship)\n"
    "  -h, --help        show this text and exit\n"
    "      --version     show the version and exit\n";

void put(std::FILE* f, const std::string& text) { std::fwrite(text.data(), 1, text.size(), f); }

constexpr const char* nomemory = "sibexpand: cannot allocate memory";

}  // namespace

void program(runstate& rs) {
  setname(rs.datafile, "datafile");
  setname(rs.pedfile, "pedfile");
  setname(rs.newpedfile, "newpedfile");
  setname(rs.pedcnt, "pedcnt");
  openread(rs.pedfile, "pedin.dat");
  openwrite(rs.newpedfile, "pedfile.dat");
  openwrite(rs.datafile, "datafile.dat");

  pedinput& peds = rs.peds;
  locusmap& loci = rs.loci;
  checker* const checks = rs.checks.get();
  initgeno(rs.geno);
  try {
    readpedigrees(rs.input, rs.output, rs.pedfile, peds, checks);
  } catch (const std::bad_alloc&) {
    rs.pedfile.fail(rs.pedfile.line, "cannot allocate memory", true);
  }
  expandpairs(peds, rs.geno, rs.output, rs.newpedfile, rs.pn);
  // No phase after the expansion reads a member row: their memory goes
  // back before the locus phases run.
  peds.data.releaserows(peds.ped);
  listmarkers(peds.nmark, peds.markall, rs.output);
  readorder(peds.nmark, rs.input, rs.output, loci.order, checks);
  writedatafile(peds.nmark, peds.markall, loci.order, rs.input, rs.output, rs.datafile, loci.male,
                loci.female, checks);
  if (checks) checks->answersdone();

  // pedcount.dat is only touched once every byte of the other two files
  // and of the console has been taken by the system, so a failed run never
  // leaves a count. (Console text is held while the answers are already
  // buffered, as when they come from a file.)
  rs.newpedfile.flush();
  rs.datafile.flush();
  rs.output.flush();
  openwrite(rs.pedcnt, "pedcount.dat");
  writetext(rs.pedcnt, "pedcount = ");
  writeint(rs.pedcnt, rs.pn / 16, 10);
  endline(rs.pedcnt);

  closeall(rs);
  rs.output.flush();
}

int execute(runstate& rs, std::string* message) {
  try {
    try {
      program(rs);
      // The closing line comes after the last console text.
      const bool warned = rs.warn && rs.warn->finish(rs.strict);
      return warned && rs.strict ? 3 : 0;
    } catch (const runfailure& f) {
      *message = f.what();
    }
  } catch (const std::bad_alloc&) {  // the message's memory too
    *message = nomemory;
  }
  // The warnings about what was read come before the failure message; they
  // are dropped where memory runs out for them too.
  try {
    if (rs.checks) rs.checks->stop();
  } catch (const std::bad_alloc&) {
  }
  rs.output.salvage();
  rs.newpedfile.salvage();
  rs.datafile.salvage();
  // A count in pedcount.dat says the run completed: when closing
  // pedfile.dat or datafile.dat fails after pedcount.dat is created, the
  // count still held is dropped.
  rs.pedcnt.discard();
  return 1;
}

namespace {

enum class mode { run, quiet, help, version, check, filllinks, recode, renumber, report };

// The options that shape a mode or a run without choosing it.
struct flags {
  bool strict = false;  // --strict, for a run
  bool tsv = false;     // --tsv, for --check
  bool pre = false;     // --pre, for --fill-links (alone or with --recode-alleles)
  bool fill = false;    // --fill-links with --recode-alleles
  bool renumber = false;  // --renumber, alone (mode::renumber) or with --fill-links or --recode-alleles
  int maxalleles = defaultmaxalleles;  // --max-alleles, for a run, --check, --recode-alleles and --report
  std::string page;     // the file of --report
};

// What the command line asks for, for --check, --fill-links and
// --recode-alleles the number of markers (-1: work it out), and the flags
// that go with the mode. False, with *why, for anything else.
bool parseargs(int argc, char** argv, mode* m, int* markers, flags* f, std::string* why) {
  *m = mode::run;
  *markers = -1;
  *f = flags{};
  bool given = false, maxgiven = false;
  int words = 0;  // arguments other than --markers and its number
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--markers") {
      if (given) return *why = "--markers is given twice", false;
      if (i + 1 == argc) return *why = "--markers needs a number from 0 to 5", false;
      const std::string_view n = argv[++i];
      // One digit and nothing else: "02", "-0" and "+2" are refused.
      if (n.size() != 1 || n[0] < '0' || n[0] > '0' + maxmark)
        return *why = "--markers needs a number from 0 to 5, not \"" + std::string(n) + "\"", false;
      *markers = n[0] - '0';
      given = true;
      continue;
    }
    if (arg == "--max-alleles") {
      if (maxgiven) return *why = "--max-alleles is given twice", false;
      const std::string range = "--max-alleles needs a number from 1 to " + std::to_string(maxalleleslimit);
      if (i + 1 == argc) return *why = range, false;
      const std::string_view n = argv[++i];
      const auto [end, err] = std::from_chars(n.data(), n.data() + n.size(), f->maxalleles);
      if (err != std::errc() || end != n.data() + n.size() || f->maxalleles < 1 ||
          f->maxalleles > maxalleleslimit)
        return *why = range + ", not \"" + std::string(n) + "\"", false;
      maxgiven = true;
      continue;
    }
    if (arg == "--strict" || arg == "--tsv" || arg == "--pre" || arg == "--renumber") {
      bool& flag = arg == "--strict" ? f->strict : arg == "--tsv" ? f->tsv : arg == "--pre" ? f->pre : f->renumber;
      if (flag) return *why = std::string(arg) + " is given twice", false;
      flag = true;
      continue;
    }
    mode said;
    if (arg == "-h" || arg == "--help")
      said = mode::help;
    else if (arg == "--version")
      said = mode::version;
    else if (arg == "-q" || arg == "--quiet")
      said = mode::quiet;
    else if (arg == "--check")
      said = mode::check;
    else if (arg == "--fill-links")
      said = mode::filllinks;
    else if (arg == "--recode-alleles")
      said = mode::recode;
    else if (arg == "--report") {
      if (*m == mode::report) return *why = "--report is given twice", false;
      // A name that begins with "-" is taken for an option: ./-name names such a file.
      if (i + 1 == argc || argv[i + 1][0] == '\0' || argv[i + 1][0] == '-')
        return *why = "--report needs the name of the file to write", false;
      said = mode::report;
      f->page = argv[++i];
    } else
      return *why = "unknown argument \"" + std::string(arg) + "\"", false;
    // One pass recodes and fills the links.
    if (++words == 2 && ((said == mode::recode && *m == mode::filllinks) ||
                         (said == mode::filllinks && *m == mode::recode))) {
      *m = mode::recode;
      f->fill = true;
      continue;
    }
    if (words > 1) {
      if ((said == mode::check && *m == mode::filllinks) ||
          (said == mode::filllinks && *m == mode::check))
        return *why = "--check and --fill-links do not go together", false;
      return *why = "too many arguments", false;
    }
    *m = said;
  }
  // --renumber alone, or in the pass of --fill-links or --recode-alleles.
  if (f->renumber) {
    if (*m == mode::run && words == 0)
      *m = mode::renumber;
    else if (*m != mode::filllinks && *m != mode::recode)
      return *why = "--renumber goes only with --fill-links, --recode-alleles and --markers", false;
  }
  if (given && *m != mode::check && *m != mode::filllinks && *m != mode::recode && *m != mode::renumber &&
      *m != mode::report)
    return *why = "--markers goes with --check, --fill-links, --recode-alleles, --renumber or --report", false;
  if (maxgiven && (*m == mode::filllinks || *m == mode::renumber || *m == mode::help || *m == mode::version))
    return *why = "--max-alleles goes with a run, --check, --recode-alleles or --report", false;
  if (f->strict && *m != mode::run && *m != mode::quiet)
    return *why = "--strict goes only with a run (and -q)", false;
  if (f->tsv && *m != mode::check) return *why = "--tsv goes only with --check", false;
  if (f->pre && *m != mode::filllinks && !(*m == mode::recode && f->fill))
    return *why = "--pre goes only with --fill-links", false;
  return true;
}

// Writes text to standard output: 0 when it all got there, else `failed`.
int report(const std::string& text, int failed) {
  put(stdout, text);
  // A text longer than stdio's buffer is written past it, and a failure
  // there is kept in the error flag alone: fflush() has nothing left.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : failed;
}

// Runs what the command line asks for, but --help and --version.
int launch(mode m, int markers, const flags& f) {
  diskfiles disk;
  std::string message;
  int status;
  if (m == mode::report) {
    status = reportstudy(disk, f.page, markers, f.maxalleles, &message);
    if (status != 0 && !message.empty()) put(stderr, message + "\n");
    return status;
  }
  if (m == mode::renumber || f.renumber) {
    outstream out(fdsink(STDOUT_FILENO, false), "standard output", 1 << 16);
    renumberasked asked;
    asked.markers = markers;
    asked.fill = m == mode::filllinks || f.fill;
    asked.pre = f.pre;
    asked.recode = m == mode::recode;
    asked.maxalleles = f.maxalleles;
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
  if (m == mode::check || m == mode::filllinks || m == mode::recode) {
    outstream out(fdsink(STDOUT_FILENO, false), "standard output", 1 << 16);
    if (m == mode::recode) {
      std::string table;
      status = recodealleles(disk, out, markers, f.fill, f.pre, f.maxalleles, &table, &message);
      put(stderr, table);
      // The table is the only record of the mapping: where it is lost, the
      // run has failed as it has where standard output fails.
      if (!table.empty() && std::ferror(stderr) && status == 0) status = 1;
    } else if (m == mode::check) {
      status = f.tsv ? checktsvlimited(disk, out, markers, f.maxalleles, &message)
                     : checkstudylimited(disk, out, markers, f.maxalleles, &message);
    } else {
      status = f.pre ? fillprelink(disk, out, markers, &message) : filllinks(disk, out, markers, &message);
    }
    if (status != 0 && !message.empty()) put(stderr, message + "\n");
    return status;
  }

  runstate rs(disk, fdsource(STDIN_FILENO, false), fdsink(STDOUT_FILENO, false));
  rs.strict = f.strict;
  if (m != mode::quiet)
    rs.warnto(fdsink(STDERR_FILENO, false), isatty(STDOUT_FILENO) && isatty(STDERR_FILENO),
              isatty(STDIN_FILENO), f.maxalleles);
  else if (f.strict)
    rs.warnto(nullptr, false, false, f.maxalleles);  // counted, for the status alone
  status = execute(rs, &message);
  if (status == 1) {
    // At a terminal the message would otherwise follow an unanswered
    // prompt on its line.
    if (rs.output.midline() && isatty(STDOUT_FILENO) && isatty(STDERR_FILENO))
      message.insert(0, "\n");
    message += '\n';
    put(stderr, message);
  }
  return status;
}

}  // namespace

int real_main(int argc, char** argv) {
  if (handover::asked(argc, argv)) return handover::handovermain(argc, argv);
  if (mls::asked(argc, argv)) return mls::mlsmain(argc, argv);
  mode m;
  int markers;
  flags f;
  std::string why;
  if (!parseargs(argc, argv, &m, &markers, &f, &why)) {
    put(stderr, "sibexpand: " + why + "\n" + std::string(usageline));
    return 2;
  }
  if (m == mode::help) return report(std::string(usageline) + std::string(helptext), 1);
  if (m == mode::version) return report("sibexpand " SIBEXPAND_VERSION "\n", 1);

  try {
    return launch(m, markers, f);
  } catch (const std::bad_alloc&) {
    // The streams and the pedigree table are made before anything is
    // opened: nothing is written then.
    std::fputs(nomemory, stderr);
    std::fputs("\n", stderr);
    return m == mode::check || m == mode::report ? 2 : 1;
  }
}

}  // namespace sibexpand
