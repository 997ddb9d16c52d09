// The process entry: the command line, then the mode it asks for, in the
// working directory and on the console.
#pragma once

namespace sibexpand::cli {

// Returns the exit status: 2 for a bad argument (what is wrong and the
// usage of its part on standard error), else the mode's.
int real_main(int argc, char** argv);

}  // namespace sibexpand::cli
