/*
 * Feeds refused command lines to real_main() and compares the exit status and standard error with
 * what is expected; the help text is compared byte for byte. Tables pair the arguments with their
 * message, and runargs() turns a row into an argv and captures what is printed. A row has to be
 * one that parse() refuses, since real_main() then returns 2 before a mode starts; an accepted row
 * would run its mode in the working directory of the test.
 */
#include "cli/dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/options.h"

namespace sibexpand::cli {
namespace {

// The usage of the modes that read pedin.dat, and --help, as they have
// always been written.
constexpr std::string_view studyusage =
    "Usage: sibexpand [-q] [--strict] [--max-alleles N]\n"
    "       sibexpand --check [--tsv] [--markers N] [--max-alleles N]\n"
    "       sibexpand --fill-links [--pre] [--markers N]\n"
    "       sibexpand --recode-alleles [--fill-links [--pre]] [--markers N] [--max-alleles N]\n"
    "       sibexpand --renumber [--fill-links [--pre]] [--recode-alleles [--max-alleles N]]\n"
    "                 [--markers N]\n"
    "       sibexpand --help | --version\n";

// Opens with the usage lines of the modes that studyusage leaves out, indented by seven blanks,
// the width of "Usage: ", so that they line up below it. The same lines stand in handoverusage and
// mlsusage in a test below, so a changed option has to be changed in both places.
constexpr std::string_view restofhelp =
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


// The whole text is compared, so a change of one blank in the help has to be made here too. Both
// halves are turned into strings first because two string_views cannot be joined with +.
TEST(helptext, as_written) {
  EXPECT_EQ(helptext(), std::string(studyusage) + std::string(restofhelp));
}

// The status and standard error of the command line `args`.
struct outcome {
  // What real_main() returned, which is the exit status the process would have.
  int status;
  // All that reached standard error during the call, the message and the usage together. Standard
  // output is not captured.
  std::string err;
};
// Takes args by value: real_main() wants pointers to writable characters, and the copies stay in
// place until it has returned.
outcome runargs(std::vector<std::string> args) {
  // The program name is left null, so these tests also need parse() to get by without reading
  // argv[0].
  std::vector<char*> argv{nullptr};
  for (std::string& w : args) argv.push_back(w.data());
  // argv ends with a null pointer, as in main(), and argc does not count it: {"--split", "a"}
  // makes four entries and an argc of 3.
  argv.push_back(nullptr);
  // googletest holds one capture of standard error at a time, so each has to be fetched before the
  // next starts. Fetching it also puts the real standard error back, and later failures show up
  // there.
  testing::internal::CaptureStderr();
  const int status = real_main(static_cast<int>(argv.size()) - 1, argv.data());
  return {status, testing::internal::GetCapturedStderr()};
}

// A bad argument of each part: the reason, then the usage of that part
// alone; an option of the handover or of the analysis anywhere hands the
// whole line to its part.
TEST(real_main, each_part_its_usage) {
  // The usage that follows a refusal about --split, --collect or an option of theirs. It must hold
  // no line of the other parts, because the comparison below takes in all of standard error.
  const std::string handoverusage =
      "Usage: sibexpand --split DIR [--max-pedigrees N] [--max-persons N] [--max-alleles N]\n"
      "                 [--max-loci N] [--runs-per-task K]\n"
      "       sibexpand --collect DIR\n";
  // The analysis has a usage of its own, a single line, expected wherever --mls or --weights is on
  // the command line.
  const std::string mlsusage = "Usage: sibexpand --mls DIR [--weights all|sibship]\n";
  // Numbers are tried just outside their range: the help gives 1 to 1000000000, so 0 and
  // 1000000001 are refused. Some rows have more than one fault and fix which is reported:
  // --runs-per-task 3 with --max-loci 7 and no --split draws the message about the --max- options.
  // --check before --split still ends with the handover's usage, so the order of the arguments
  // does not choose the part.
  const struct {
    // The arguments without the program name, which runargs() puts in front.
    std::vector<std::string> args;
    // The message without "sibexpand: " and the line end, both of which the comparison adds. The
    // other two tables spell the prefix out.
    std::string reason;
    // A reference can stand here though several rows bind it to a temporary string: in an
    // aggregate initialised with braces, the temporary lives as long as cases does. Giving the
    // struct a constructor that takes the reference would end that and leave it dangling.
    const std::string& usage;
  } cases[] = {
      {{"--bogus"}, "unknown argument \"--bogus\"", std::string(studyusage)},
      {{"--check", "--fill-links"}, "--check and --fill-links do not go together", std::string(studyusage)},
      {{"--report", "-x"}, "--report needs the name of the file to write", std::string(studyusage)},
      {{"--tsv"}, "--tsv goes only with --check", std::string(studyusage)},
      {{"--strict", "--check"}, "--strict goes only with a run (and -q)", std::string(studyusage)},
      {{"--pre", "--recode-alleles"}, "--pre goes only with --fill-links", std::string(studyusage)},
      {{"--split"}, "--split needs a directory", handoverusage},
      {{"--collect", ""}, "--collect needs a directory", handoverusage},
      {{"--split", "-d"}, "--split needs a directory, not \"-d\" (write ./-d for one whose name begins with -)",
       handoverusage},
      {{"--split", "a", "--split", "b"}, "--split is given twice", handoverusage},
      {{"--split", "a", "--collect", "b"}, "--split and --collect do not go together", handoverusage},
      {{"--check", "--split", "a"}, "\"--check\" does not go with --split or --collect", handoverusage},
      {{"--max-loci", "7"}, "the --max- options go with --split DIR", handoverusage},
      {{"--collect", "a", "--max-alleles", "9"}, "the --max- options go with --split, not --collect", handoverusage},
      {{"--split", "a", "--max-persons"}, "--max-persons needs a positive whole number", handoverusage},
      {{"--split", "a", "--max-pedigrees", "0"}, "--max-pedigrees needs a positive whole number, not \"0\"",
       handoverusage},
      {{"--split", "a", "--max-alleles", "1000000001"},
       "--max-alleles needs a positive whole number, not \"1000000001\"", handoverusage},
      {{"--split", "a", "--max-loci", "7", "--max-loci", "7"}, "--max-loci is given twice", handoverusage},
      {{"--runs-per-task", "3"}, "--runs-per-task goes with --split DIR", handoverusage},
      {{"--runs-per-task", "3", "--max-loci", "7"}, "the --max- options go with --split DIR", handoverusage},
      {{"--collect", "a", "--runs-per-task", "3"}, "--runs-per-task goes with --split, not --collect", handoverusage},
      {{"--split", "a", "--runs-per-task", "0"}, "--runs-per-task needs a positive whole number, not \"0\"",
       handoverusage},
      {{"--markers", "2", "--max-pedigrees", "1"}, "\"--markers\" does not go with --split or --collect",
       handoverusage},
      {{"--mls"}, "--mls needs a directory", mlsusage},
      {{"--mls", "-x"}, "--mls needs a directory, not \"-x\" (write ./-x for one whose name begins with -)",
       mlsusage},
      {{"--mls", "a", "--mls", "b"}, "--mls is given twice", mlsusage},
      {{"--weights", "all"}, "--weights goes with --mls DIR", mlsusage},
      {{"--mls", "a", "--weights"}, "--weights needs all or sibship, not \"\"", mlsusage},
      {{"--mls", "a", "--weights", "some"}, "--weights needs all or sibship, not \"some\"", mlsusage},
      {{"--mls", "a", "--weights", "all", "--weights", "all"}, "--weights is given twice", mlsusage},
      {{"--mls", "a", "--check"}, "\"--check\" does not go with --mls", mlsusage},
  };
  for (const auto& c : cases) {
    const outcome o = runargs(c.args);
    // The reason is printed with a failure, as it is what tells the rows apart.
    EXPECT_EQ(o.status, 2) << c.reason;
    // Equality over the whole output, so a second message, a missing usage or the usage of another
    // part fails the row.
    EXPECT_EQ(o.err, "sibexpand: " + c.reason + "\n" + c.usage);
  }
}

// --markers takes one digit from 0 to 5 and nothing else; a bad one is
// refused before anything is opened.
TEST(real_main, markers_one_digit) {
  // Each value is a near miss: a leading zero, a sign, the first number past the range, nothing at
  // all, a blank after the digit, an exponent, and a digit three from outside ASCII that takes
  // several bytes. A general number parser would let several of them through.
  for (const char* n : {"02", "-0", "+2", "6", "", "3 ", "1e0", "٣"}) {
    // Named strings, because argv needs writable characters and a literal has none; they are made
    // afresh for each value.
    std::string check = "--check", markers = "--markers", value = n;
    char* argv[] = {nullptr, check.data(), markers.data(), value.data(), nullptr};
    testing::internal::CaptureStderr();
    // Four arguments count the null program name; the closing null pointer is left out.
    const int status = real_main(4, argv);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2) << n;
    // Only the first line is compared, and the value has to be quoted exactly as given, so the
    // empty one reads "" and the blank in "3 " is kept. Without a line end, find() gives npos and
    // substr() takes the whole output, so the comparison still holds good.
    EXPECT_EQ(err.substr(0, err.find('\n')), "sibexpand: --markers needs a number from 0 to 5, not \"" + value + "\"");
  }
}

// --max-alleles and --recode-alleles: what goes with what, refused with
// status 2 before anything is opened.
TEST(real_main, max_alleles_and_recode_alleles) {
  // One command line and the first line it has to draw. The usage after that line is not looked at
  // in this test.
  struct cmdline {
    std::vector<std::string> args;
    // The full line with its "sibexpand: " prefix, but without the line end, which the comparison
    // cuts off.
    const char* refusal;
  };
  // The range is tried on both sides, 0 and 128 around 1 to 127. A missing value has a message
  // without the "not" part, and a repeated option is refused even when both values agree. With
  // --fill-links or --version the value 30 is itself good, and the refusal is about the mode. A
  // second mode beside --recode-alleles falls under "too many arguments", as does a repeated
  // --fill-links.
  const cmdline cases[] = {
      {{"--max-alleles", "0"}, "sibexpand: --max-alleles needs a number from 1 to 127, not \"0\""},
      {{"--max-alleles", "128"}, "sibexpand: --max-alleles needs a number from 1 to 127, not \"128\""},
      {{"--check", "--max-alleles", "x"}, "sibexpand: --max-alleles needs a number from 1 to 127, not \"x\""},
      {{"--check", "--max-alleles"}, "sibexpand: --max-alleles needs a number from 1 to 127"},
      {{"--max-alleles", "9", "--max-alleles", "9"}, "sibexpand: --max-alleles is given twice"},
      {{"--fill-links", "--max-alleles", "30"}, "sibexpand: --max-alleles goes with a run, --check, --recode-alleles or --report"},
      {{"--version", "--max-alleles", "30"}, "sibexpand: --max-alleles goes with a run, --check, --recode-alleles or --report"},
      {{"--markers", "2"}, "sibexpand: --markers goes with --check, --fill-links, --recode-alleles, --renumber or --report"},
      {{"--recode-alleles", "--check"}, "sibexpand: too many arguments"},
      {{"--recode-alleles", "--fill-links", "--fill-links"}, "sibexpand: too many arguments"},
      {{"--recode-alleles", "--recode-alleles"}, "sibexpand: too many arguments"},
  };
  for (const cmdline& c : cases) {
    const auto [status, err] = runargs(c.args);
    EXPECT_EQ(status, 2) << c.refusal;
    // The message is compared apart from the status because 2 alone does not tell one refusal from
    // another.
    EXPECT_EQ(err.substr(0, err.find('\n')), c.refusal);
  }
}

// --renumber alone, or with --fill-links (--pre) and --recode-alleles in
// one pass; anything else refused with status 2 before anything is opened.
TEST(real_main, renumber_goes_with) {
  // Shared by the rows where --renumber meets a mode or option that it cannot be combined with.
  constexpr const char* alone = "sibexpand: --renumber goes only with --fill-links, --recode-alleles and --markers";
  // --check is tried before and after --renumber, as the refusal must not depend on the order.
  // --pre, --strict, --tsv and --max-alleles keep the messages they have without --renumber.
  // --max-alleles 9 is refused here because --recode-alleles is absent; the usage allows the two
  // together. In the last row each option may go with --renumber, and only the second --fill-links
  // is one too many.
  const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
      {{"--renumber", "--renumber"}, "sibexpand: --renumber is given twice"},
      {{"--renumber", "--check"}, alone},
      {{"--check", "--renumber"}, alone},
      {{"-q", "--renumber"}, alone},
      {{"--renumber", "--report", "page.html"}, alone},
      {{"--renumber", "--version"}, alone},
      {{"--renumber", "--pre"}, "sibexpand: --pre goes only with --fill-links"},
      {{"--renumber", "--recode-alleles", "--pre"}, "sibexpand: --pre goes only with --fill-links"},
      {{"--renumber", "--strict"}, "sibexpand: --strict goes only with a run (and -q)"},
      {{"--renumber", "--tsv"}, "sibexpand: --tsv goes only with --check"},
      {{"--renumber", "--max-alleles", "9"},
       "sibexpand: --max-alleles goes with a run, --check, --recode-alleles or --report"},
      {{"--renumber", "--fill-links", "--recode-alleles", "--fill-links"}, "sibexpand: too many arguments"},
  };
  for (const auto& [args, refusal] : cases) {
    // The status binds first and the text second, in the order of the fields of outcome; swapping
    // those fields would swap the names here.
    const auto [status, err] = runargs(args);
    EXPECT_EQ(status, 2) << refusal;
    EXPECT_EQ(err.substr(0, err.find('\n')), refusal);
  }
}

}  // namespace
}  // namespace sibexpand::cli
