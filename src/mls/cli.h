// The command line of the two-gene analysis:
//   sibexpand --mls DIR [--weights all|sibship]
#pragma once

namespace sibexpand::mls {

// True when an argument is --mls or --weights: the whole command line is
// then this mode's.
bool asked(int argc, char** argv);

// Parses the command line and runs analyse() in the working directory;
// its exit status, or 2 for a bad argument (what is wrong and the usage on
// standard error).
int mlsmain(int argc, char** argv);

}  // namespace sibexpand::mls
