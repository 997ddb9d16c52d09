/*
 * Holds the command line as two tables, one row per option and one per synopsis, and makes the
 * usage texts and --help from them. Limits such as maxmark and the default run limits are written
 * into the option rows as the table is built, so those numbers in the text follow the constants.
 * The parser looks arguments up through find and acts on a row's id, parts and limit, while the
 * help texts and labels serve helptext. Both usage and helptext get their synopses from one
 * function, the first for a single part, the second for all rows. The order of the rows is the
 * order of the printed text.
 */
#include "cli/options.h"

#include "check/alleles.h"
#include "handover/templates.h"
#include "locus/linkagerun.h"
#include "pedigree/record.h"

namespace sibexpand::cli {
namespace {

std::string num(long v) { return std::to_string(v); }

// The column where the descriptions of --help begin.
constexpr std::size_t column = 20;

// Builds the rows that options() keeps. Names and values are views of string literals, which
// outlive the table; a help text is put together from numbers, so its row must own it, as a view
// would dangle once this function returned.
std::vector<option> maketable() {
  const runlimits& lim = defaultrunlimits;
  const std::string indent(column, ' ');
  // Each description's lines: the first after the label, the rest indented.
  const auto lines = [&](std::initializer_list<std::string> l) {
    // A text that is no longer empty shows that the first line is in, so only later lines are
    // indented: "a" and "b" come out as "a", a newline, 20 blanks, "b" and a newline. An empty
    // first line still adds its newline, so the count holds.
    std::string text;
    for (const std::string& s : l) text += (text.empty() ? "" : indent) + s + "\n";
    return text;
  };
  // The number before the help text is an index into the arrays given and slot of handoverline: 0
  // to 3 for the --max- options, 4 for --runs-per-task, -1 for an option that sets none of these.
  // Change it here and there together. --max-alleles belongs to two parts, so it has an index and
  // also a case in studyline. The --max-pedigrees row describes all four --max- limits under one
  // label, which is why --max-persons and --max-loci have no help of their own.
  return {
      {opt::quiet, "--quiet", "-q", study, "", -1, lines({"run without the warnings"}), ""},
      {opt::strict, "--strict", "", study, "", -1,
       lines({"a complete run that drew a warning exits with status 3",
              "(with -q too, though nothing is shown)"}),
       ""},
      {opt::check, "--check", "", study, "", -1,
       lines({"check pedin.dat without a run: list every finding, sum",
              "them up, then say what a run would hold and write; exit",
              "0 when there is no finding, 1 when there are, 2 when it", "cannot check"}),
       ""},
      {opt::tsv, "--tsv", "", study, "", -1,
       lines({"with --check: the findings alone, as tab-separated",
              "values (line, kind, pedigree, person, marker, message)"}),
       ""},
      {opt::filllinks, "--fill-links", "", study, "", -1,
       lines({"write pedin.dat to standard output with the pedigree",
              "links (columns 5 to 7) filled in from columns 2 to 4:",
              "sibexpand --fill-links > pedin.new && mv pedin.new pedin.dat"}),
       ""},
      {opt::pre, "--pre", "", study, "", -1,
       lines({"with --fill-links: pedin.dat is in the pre-link layout",
              "(pedigree, individual, father, mother, sex, affection,",
              "alleles); the records written have columns 5 to 7", "filled and 0 in column 9"}),
       ""},
      {opt::recode, "--recode-alleles", "", study, "", -1,
       lines({"write pedin.dat to standard output with each",
              "marker's alleles numbered 1, 2, ... in ascending order;",
              "the table of old and new numbers on standard error;",
              "with --fill-links (and --pre), the links are filled in too"}),
       ""},
      {opt::renumber, "--renumber", "", study, "", -1,
       lines({"write pedin.dat to standard output with the persons of",
              "each pedigree numbered 1, 2, ... in file order (parents",
              "and links alike); the table of old and new numbers on",
              "standard error; with --fill-links (and --pre) and", "--recode-alleles in the same pass"}),
       ""},
      {opt::report, "--report", "", study, "FILE", -1,
       lines({"write a page of the study to FILE, to open in a browser:",
              "--check's findings, and every pedigree drawn with the",
              "persons each finding names marked; exit status as --check"}),
       ""},
      {opt::markers, "--markers", "", study, "N", -1,
       lines({"the number of markers of a record, for --check,",
              "--fill-links, --recode-alleles, --renumber and --report",
              "(0 to " + num(maxmark) + "; by default worked out from the first line of", "pedin.dat)"}),
       ""},
      {opt::maxalleles, "--max-alleles", "", study | handover, "N", 2,
       lines({"the alleles per locus that the linkage programs",
              "hold (1 to " + num(maxalleleslimit) + ", default " + num(defaultmaxalleles) +
                  "): a marker with a larger",
              "allele number draws a warning"}),
       ""},
      {opt::split, "--split", "", handover, "DIR", -1,
       lines({"cut the pedfile.dat of a complete run into runs of whole",
              "pairs for the linkage programs, in folders of DIR, with",
              "copies.tsv (which copy is which pair and configuration),",
              "pairs.tsv (each pair's sibs and parents), runs.tsv,",
              "a Makefile and a Slurm job script slurm.sh; then says",
              "the runs, the map and the memory a run needs"}),
       ""},
      {opt::maxpedigrees, "--max-pedigrees", "", handover, "N", 0,
       "\n" + indent + "what one run holds (" + num(lim.pedigrees) + ", " + num(lim.persons) + ", " +
           num(lim.alleles) + " per locus, " + num(lim.loci) + " loci;\n" + indent + "each 1 to " +
           num(largestlimit) + ")\n",
       "      --max-pedigrees N, --max-persons N, --max-alleles N, --max-loci N"},
      {opt::maxpersons, "--max-persons", "", handover, "N", 1, "", ""},
      {opt::maxloci, "--max-loci", "", handover, "N", 3, "", ""},
      {opt::runspertask, "--runs-per-task", "", handover, "K", 4,
       lines({"the runs one Slurm task does (default 25 at 4",
              "loci or fewer, 10 at 5, 1 beyond; never more than", num(handover::maxtasks) + " tasks)"}),
       ""},
      {opt::collect, "--collect", "", handover, "DIR", -1,
       lines({"gather the runs' outfile.dat into DIR/likelihoods.tsv;",
              "exit 0, 1 when a copy's likelihood is impossible or not",
              "finite, 2 when runs are missing or failed (it names", "them, with the cause and the family)"}),
       ""},
      {opt::mls, "--mls", "", analysis, "DIR", -1,
       lines({"the two-gene maximum LOD scores of the pairs of full sibs",
              "from DIR/likelihoods.tsv, seven models, into DIR/mls.tsv",
              "and DIR/mls-pairs.tsv; exit 0, 1 when pairs whose copies",
              "are all impossible were left out, 2 when it wrote nothing"}),
       ""},
      {opt::weights, "--weights", "", analysis, "all|sibship", -1,
       lines({"with --mls: each pair 1 (all), or (n-1)/e for",
              "a sibship of n affected sibs and e pairs (sibship)"}),
       ""},
      {opt::help, "--help", "-h", study, "", -1, lines({"show this text and exit"}), ""},
      {opt::version, "--version", "", study, "", -1, lines({"show the version and exit"}), ""},
  };
}

// What --help says before the options.
constexpr std::string_view about =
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
    "that drew some ends with a line that counts them.\n";

// The synopses, in the order of --help.
const std::vector<modeline> modetable = {
    {mode::run, study, "[-q] [--strict] [--max-alleles N]", true},
    {mode::check, study, "--check [--tsv] [--markers N] [--max-alleles N]", true},
    {mode::filllinks, study, "--fill-links [--pre] [--markers N]", true},
    {mode::recode, study, "--recode-alleles [--fill-links [--pre]] [--markers N] [--max-alleles N]", true},
    {mode::renumber, study,
     "--renumber [--fill-links [--pre]] [--recode-alleles [--max-alleles N]]\n"
     "                 [--markers N]",
     true},
    {mode::help, study, "--help | --version", true},
    {mode::report, study, "--report FILE [--markers N] [--max-alleles N]", false},
    {mode::split, handover,
     "--split DIR [--max-pedigrees N] [--max-persons N] [--max-alleles N]\n"
     "                 [--max-loci N] [--runs-per-task K]",
     true},
    {mode::collect, handover, "--collect DIR", true},
    {mode::mls, analysis, "--mls DIR [--weights all|sibship]", true},
};

// The synopses of the modes that `keep` selects, after "Usage: ".
template <class keep>
std::string synopses(keep k) {
  // An empty text marks the first row accepted, not the first of the table, so the handover's
  // usage has "Usage: " before --split. Later rows get seven blanks, the width of "Usage: "; a
  // synopsis of two lines brings its own 17, seven plus the ten of "sibexpand ".
  std::string text;
  for (const modeline& m : modetable)
    if (k(m))
      text += std::string(text.empty() ? "Usage: " : "       ") + "sibexpand " + std::string(m.synopsis) + "\n";
  return text;
}

}  // namespace

// The table is made at the first call and lives until the program ends, so the pointers into it
// that find returns stay valid.
const std::vector<option>& options() {
  static const std::vector<option> table = maketable();
  return table;
}

// Not every value of mode has a row: -q is part of the synopsis of a run, and --version shares the
// row of --help.
const std::vector<modeline>& modes() { return modetable; }

// Compares whole arguments, so "--markers=2" or a shortened "--mark" gives null. The test for an
// empty short name is needed: without it an empty argument would equal the missing short name of
// --strict and be taken for that option.
const option* find(std::string_view arg) {
  for (const option& o : options())
    if (arg == o.name || (!o.shortname.empty() && arg == o.shortname)) return &o;
  return nullptr;
}

// The owner must equal p, so p has to be one part and not several joined. Rows with inusage false
// are left out: --report is in --help but not in the study's usage.
std::string usage(part p) {
  return synopses([p](const modeline& m) { return m.owner == p && m.inusage; });
}

std::string helptext() {
  std::string text = synopses([](const modeline&) { return true; }) + "\n" + std::string(about) + "\n";
  for (const option& o : options()) {
    // Skips --max-persons and --max-loci. It also keeps help.front() below from being called on an
    // empty string, which would be undefined.
    if (o.help.empty()) continue;
    // A label given in the row is used as it stands, so it has to bring its own leading blanks.
    std::string label = o.label;
    if (label.empty()) {
      // Both forms take six characters, so the long names line up. --check makes a label of 13
      // characters, which is padded to 20; --recode-alleles makes 22 and gets two blanks instead.
      // The label of --max-pedigrees is longer still, but its help opens with a newline, so
      // nothing is added.
      label = o.shortname.empty() ? "      " : "  " + std::string(o.shortname) + ", ";
      label += o.name;
      if (!o.value.empty()) label += " " + std::string(o.value);
    }
    // A label that reaches the column is followed by two blanks, one that
    // reaches past it by the description on the next line.
    if (label.size() < column) label.resize(column, ' ');
    else if (o.help.front() != '\n') label += "  ";
    // The help texts end with a newline of their own, so no separator is needed between entries.
    text += label + o.help;
  }
  return text;
}

}  // namespace sibexpand::cli
