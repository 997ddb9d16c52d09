// Why a run has no outfile.dat: read from what the recipe of the Makefile
// and of slurm.sh leaves in the run's folder, `failed` (the program that
// failed and the status the shell gave it) and the consoles unknown.out
// and linkmap.out, which the programs fill with progress lines ("Ped. 17"
// as they take copy 17, a banner, the files they open) and, where they
// stop, a few lines of their own words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run/stream/files.h"

namespace sibexpand::handover {

// The last line of a console that says something of a fault: the last
// that is not empty, not a progress or banner line, and not one of the
// programs' closing lines that every fault shares ("UNKNOWN will exit
// politely ...", "*** Press <Enter> to continue", ...); blanks at its
// ends and runs of blanks inside it taken out. "" where there is none.
std::string lastmessage(std::string_view console);

// The copy a console was at when it stopped: the number of its last
// "Ped. N" line, else the last "pedigree N" of its message lines; 0 where
// there is none.
int32_t lastcopy(std::string_view console);

// A message with the numbers that say where (after "record", "pedigree",
// "person", "number") written N, so that the same fault at two families
// reads the same.
std::string causekey(std::string_view message);

struct runtrouble {
  enum kind { notmade, begun, failed } what = notmade;
  std::string program;  // "unknown" or "linkmap": the one that failed
  int status = 0;       // as the shell gave it: 128 + N for signal N
  std::string words;    // lastmessage() of its console, control bytes escaped
  int32_t copy = 0;     // lastcopy() of its console, 0: none
};

// Reads FOLDER/failed, FOLDER/unknown.out and FOLDER/linkmap.out (the
// last MiB of each console at most) of a run that has no outfile.dat:
// not made (none of them), begun (a console but no `failed`: a run at
// work, or stopped) or failed. A file that cannot be read counts as
// absent.
runtrouble diagnose(filesystem& fs, const std::string& folder);

// The cause in one line: the program's words where it wrote some, else
// its status ("exit status 1", "signal 11 (Segmentation fault)",
// "status 0 but no outfile.dat"), each after the program's name:
//   unknown: The next pedigree appears to have an unbroken loop
std::string cause(const runtrouble& t);

}  // namespace sibexpand::handover
