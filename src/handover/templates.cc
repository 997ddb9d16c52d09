#include "handover/templates.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace sibexpand::handover {
namespace {

// The recipe of one run, in its folder: unknown, then linkmap. Each
// program's console goes to a file of the run; either one failing, or
// linkmap leaving no outfile.dat, leaves none, so that the run is done
// again next time, and a file `failed` that names the program and the
// status the shell gave (128 + N where signal N ended it), from which
// --collect words the cause.
constexpr const char* makefilehead =
    "# The runs of this directory: `make -j N` runs N at a time, `make run003`\n"
    "# one of them. Each run's folder gets unknown.out, linkmap.out and, when\n"
    "# both programs succeed, outfile.dat; a run that fails gets `failed`\n"
    "# instead, and is done again by the next make. make goes on past a run\n"
    "# that fails (the -k below) and then exits non-zero. Then:\n"
    "# sibexpand --collect DIR, which says why a run failed.\n"
    "# Written by sibexpand --split.\n"
    "\n"
    "MAKEFLAGS += -k\n"
    "UNKNOWN = unknown\n"
    "LINKMAP = linkmap\n";

// The number of a run from its name, run017 to 17: the names have at
// least three digits, so at most two leading zeros.
constexpr const char* makefilerule =
    "\n"
    "number = $(patsubst 0%,%,$(patsubst 0%,%,$(patsubst run%,%,$(1))))\n"
    "\n"
    ".PHONY: all $(RUNS)\n"
    "all: $(RUNS)\n"
    "$(RUNS): %: %/outfile.dat\n"
    "\n"
    "# linkmap writes outfile.dat as it goes: a run that stops half-way\n"
    "# must not leave it.\n"
    "%/outfile.dat: %/pedfile.dat %/datafile.dat\n"
    "\t@echo \"$* ($(call number,$*) of $(RUNCOUNT)): $(UNKNOWN), then $(LINKMAP)\"\n"
    "\t@cd $* && rm -f outfile.dat failed linkmap.out && \\\n"
    "\t{ $(UNKNOWN) < /dev/null > unknown.out 2>&1 || { echo \"unknown $$?\" > failed; false; }; } && \\\n"
    "\t{ $(LINKMAP) < /dev/null > linkmap.out 2>&1 || { echo \"linkmap $$?\" > failed; false; }; } && \\\n"
    "\t{ test -s outfile.dat || { echo \"linkmap 0\" > failed; false; }; } || \\\n"
    "\t{ rm -f outfile.dat; echo \"$*: failed, see $*/unknown.out and $*/linkmap.out\" >&2; exit 1; }\n"
    "\n"
    ".DELETE_ON_ERROR:\n";

constexpr const char* slurmhead =
    "#!/bin/sh\n"
    "# A Slurm job array over the runs of this directory: submit from it,\n"
    "#   cd DIR && sbatch slurm.sh\n"
    "# Each task does `per` consecutive runs, one after another, and passes\n"
    "# over those that already have outfile.dat, so that a task submitted\n"
    "# again (sbatch --array=3,7 slurm.sh) redoes only its runs that failed.\n"
    "# Each run gets unknown.out, linkmap.out and, when both programs succeed,\n"
    "# outfile.dat in its folder (or `failed`); task N writes its messages to\n"
    "# tasks/taskNNNN.out. Then: sibexpand --collect DIR.\n"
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
    "cd \"$SLURM_SUBMIT_DIR\" || exit 1\n"
    "n=$(( (SLURM_ARRAY_TASK_ID - 1) * per + 1 ))\n"
    "last=$(( n + per - 1 ))\n"
    "[ $last -le $runs ] || last=$runs\n"
    "status=0\n"
    "while [ $n -le $last ]; do\n"
    "  run=$(printf 'run%03d' $n)\n"
    "  if [ ! -s \"$run/outfile.dat\" ]; then\n"
    "    echo \"$run ($n of $runs): ${UNKNOWN:-unknown}, then ${LINKMAP:-linkmap}\"\n"
    "    if ! (\n"
    "      cd \"$run\" && rm -f outfile.dat failed linkmap.out &&\n"
    "      { \"${UNKNOWN:-unknown}\" < /dev/null > unknown.out 2>&1 || { echo \"unknown $?\" > failed; false; }; } &&\n"
    "      { \"${LINKMAP:-linkmap}\" < /dev/null > linkmap.out 2>&1 || { echo \"linkmap $?\" > failed; false; }; } &&\n"
    "      { test -s outfile.dat || { echo \"linkmap 0\" > failed; false; }; }\n"
    "    ); then\n"
    "      rm -f \"$run/outfile.dat\"\n"
    "      echo \"$run: failed, see $run/unknown.out and $run/linkmap.out\" >&2\n"
    "      status=1\n"
    "    fi\n"
    "  fi\n"
    "  n=$((n + 1))\n"
    "done\n"
    "exit $status\n";

}  // namespace

std::string runname(long n) {
  char name[32];
  std::snprintf(name, sizeof name, "run%03ld", n);
  return name;
}

std::string makefiletext(long runs) {
  std::string text = makefilehead;
  text += "RUNCOUNT = " + std::to_string(runs) + "\n\n";
  text += "RUNS =";
  for (long n = 1; n <= runs; ++n) {
    text += n % 8 == 1 ? " \\\n  " : " ";
    text += runname(n);
  }
  text += '\n';
  text += makefilerule;
  return text;
}

long tasksfor(long runs, long per) { return (runs + per - 1) / per; }

std::string slurmtext(long runs, long per, long megabytes) {
  const long tasks = tasksfor(runs, per);
  std::string text = slurmhead;
  text += "#SBATCH --job-name=sibexpand\n";
  text += "#SBATCH --array=" + std::string(tasks == 1 ? "1" : "1-" + std::to_string(tasks)) + "\n";
  text += "#SBATCH --ntasks=1\n";
  text += "#SBATCH --cpus-per-task=1\n";
  text += "#SBATCH --mem=" + std::to_string(megabytes) + "M\n";
  text += "#SBATCH --output=tasks/task%4a.out\n";
  text += "\n";
  text += "runs=" + std::to_string(runs) + "\n";
  text += "per=" + std::to_string(per) + "\n";
  text += slurmbody;
  return text;
}

long runspertask(long runs, int loci) {
  // Measured (bench/runcost.sh): a run takes 0.1 to 2.5 s at 4 loci, 2 to
  // 5 s at 5 and about 55 s at 6.
  const long byloci = loci <= 4 ? 25 : loci == 5 ? 10 : 1;
  return std::max(byloci, tasksfor(runs, maxtasks));
}

long megabytesforloci(int loci) {
  // The peak of linkmap of the Debian build on a full run (9 pairs),
  // measured with bench/runcost.sh on two studies: 18 MB at 4 loci, 397
  // MB at 5 and 4370 MB at 6. Each figure here is at least one and a half
  // times that; beyond 6 loci the Debian build aborts, and a build that
  // holds more is not measured: the figure of 6.
  constexpr long measured[] = {100, 800, 7000};
  const std::size_t k = loci <= 4 ? 0 : static_cast<std::size_t>(loci - 4);
  return measured[std::min(k, std::size(measured) - 1)];
}

}  // namespace sibexpand::handover
