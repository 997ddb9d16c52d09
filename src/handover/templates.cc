#include "handover/templates.h"

#include <cstdio>

namespace sibexpand::handover {
namespace {

// The recipe of one run, in its folder: unknown, then linkmap. Each
// program's console goes to a file of the run; either one failing, or
// linkmap leaving no outfile.dat, leaves none, so that the run is done
// again next time.
constexpr const char* makefilehead =
    "# The runs of this directory: `make -j N` runs N at a time, `make run003`\n"
    "# one of them. Each run's folder gets unknown.out, linkmap.out and, when\n"
    "# both programs succeed, outfile.dat; a run without outfile.dat is done\n"
    "# again by the next make. Then: sibexpand --collect DIR.\n"
    "# Written by sibexpand --split.\n"
    "\n"
    "UNKNOWN = unknown\n"
    "LINKMAP = linkmap\n"
    "\n";

constexpr const char* makefilerule =
    "\n"
    ".PHONY: all $(RUNS)\n"
    "all: $(RUNS)\n"
    "$(RUNS): %: %/outfile.dat\n"
    "\n"
    "# linkmap writes outfile.dat as it goes: a run that stops half-way\n"
    "# must not leave it.\n"
    "%/outfile.dat: %/pedfile.dat %/datafile.dat\n"
    "\t@echo \"$*: $(UNKNOWN), then $(LINKMAP)\"\n"
    "\t@cd $* && rm -f outfile.dat && \\\n"
    "\t{ $(UNKNOWN) < /dev/null > unknown.out 2>&1 && \\\n"
    "\t  $(LINKMAP) < /dev/null > linkmap.out 2>&1 && \\\n"
    "\t  test -s outfile.dat; } || { rm -f outfile.dat; echo \"$*: failed, see $*/unknown.out and $*/linkmap.out\" >&2; exit 1; }\n"
    "\n"
    ".DELETE_ON_ERROR:\n";

constexpr const char* slurmhead =
    "#!/bin/sh\n"
    "# One task of the array per run: submit from this directory,\n"
    "#   cd DIR && sbatch slurm.sh\n"
    "# and redo some runs with, say, sbatch --array=3,7 slurm.sh. Each task\n"
    "# writes slurm.out, unknown.out, linkmap.out and, when both programs\n"
    "# succeed, outfile.dat in its run's folder. Then: sibexpand --collect DIR.\n"
    "# UNKNOWN and LINKMAP in the environment of sbatch name other programs.\n"
    "# Written by sibexpand --split.\n"
    "#\n"
    "# Set these for your cluster (remove one # to use a line):\n"
    "##SBATCH --time=01:00:00\n"
    "##SBATCH --partition=normal\n"
    "#\n";

constexpr const char* slurmbody =
    "\n"
    "# Slurm runs a copy of this script elsewhere: the runs are found from\n"
    "# the directory it was submitted from.\n"
    "case ${SLURM_ARRAY_TASK_ID:-} in\n"
    "  '' | *[!0-9]*) echo \"slurm.sh: run it with sbatch, as an array job\" >&2; exit 2 ;;\n"
    "esac\n"
    "run=$(printf 'run%03d' \"$SLURM_ARRAY_TASK_ID\")\n"
    "cd \"$SLURM_SUBMIT_DIR\" && cd \"$run\" || exit 1\n"
    "rm -f outfile.dat\n"
    "if \"${UNKNOWN:-unknown}\" < /dev/null > unknown.out 2>&1 &&\n"
    "   \"${LINKMAP:-linkmap}\" < /dev/null > linkmap.out 2>&1 &&\n"
    "   test -s outfile.dat; then\n"
    "  exit 0\n"
    "fi\n"
    "rm -f outfile.dat\n"
    "echo \"$run: failed, see unknown.out and linkmap.out\" >&2\n"
    "exit 1\n";

}  // namespace

std::string runname(long n) {
  char name[32];
  std::snprintf(name, sizeof name, "run%03ld", n);
  return name;
}

std::string makefiletext(long runs) {
  std::string text = makefilehead;
  text += "RUNS =";
  for (long n = 1; n <= runs; ++n) {
    text += n % 8 == 1 ? " \\\n  " : " ";
    text += runname(n);
  }
  text += '\n';
  text += makefilerule;
  return text;
}

std::string slurmtext(long runs, long megabytes) {
  std::string text = slurmhead;
  text += "#SBATCH --job-name=sibexpand\n";
  text += "#SBATCH --array=" + std::string(runs == 1 ? "1" : "1-" + std::to_string(runs)) + "\n";
  text += "#SBATCH --ntasks=1\n";
  text += "#SBATCH --cpus-per-task=1\n";
  text += "#SBATCH --mem=" + std::to_string(megabytes) + "M\n";
  text += "#SBATCH --output=run%3a/slurm.out\n";
  text += slurmbody;
  return text;
}

long megabytesforloci(int loci) {
  // linkmap of the Debian build on runs of 9 pairs: about 150 MB at 4
  // loci, 400 MB at 5 (markers of 6, 8 and 5 alleles) and 3.2 GB at 6,
  // each locus several times the last; the figures here leave room for
  // markers of more alleles.
  if (loci <= 4) return 300;
  if (loci == 5) return 1000;
  if (loci == 6) return 5000;
  return 5000L << (2 * (loci - 6));
}

}  // namespace sibexpand::handover
