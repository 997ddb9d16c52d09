#include "run/driver.h"

#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "expand/expandpairs.h"
#include "expand/initgeno.h"
#include "locus/markers.h"
#include "locus/writedatafile.h"
#include "pedigree/readpedigrees.h"

#ifndef SIBEXPAND_VERSION
#define SIBEXPAND_VERSION "unknown"
#endif

namespace sibexpand {
namespace {

constexpr std::string_view usage =
    "Usage: sibexpand [--help | --version]\n"
    "\n"
    "Expands every pair of affected sibs in pedin.dat into sixteen pedigrees\n"
    "that carry two dummy loci for two susceptibility genes, one sharing\n"
    "configuration per copy. Run it in the directory that holds pedin.dat;\n"
    "it asks for the number of markers, the locus order and the male and\n"
    "female recombination fractions, and writes pedfile.dat, datafile.dat\n"
    "and pedcount.dat there. The answers may be typed or redirected from a\n"
    "file: sibexpand < answers.txt\n"
    "\n"
    "  -h, --help     show this text and exit\n"
    "      --version  show the version and exit\n";

void put(std::FILE* f, std::string_view text) { std::fwrite(text.data(), 1, text.size(), f); }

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
  initgeno(rs.geno);
  readpedigrees(rs.input, rs.output, rs.pedfile, peds);
  expandpairs(peds, rs.geno, rs.output, rs.newpedfile, rs.pn);
  // No phase after the expansion reads a member row: their memory goes
  // back before the locus phases run.
  peds.data.releaserows(peds.ped);
  listmarkers(peds.nmark, peds.markall, rs.output);
  readorder(peds.nmark, rs.input, rs.output, loci.order);
  writedatafile(peds.nmark, peds.markall, loci.order, rs.input, rs.output, rs.datafile, loci.male,
                loci.female);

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
    program(rs);
    return 0;
  } catch (const runfailure& f) {
    *message = f.what();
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

int real_main(int argc, char** argv) {
  if (argc > 1) {
    std::string_view arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
      put(stdout, usage);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && arg == "--version") {
      put(stdout, "sibexpand " SIBEXPAND_VERSION "\n");
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::string text = argc == 2 ? "sibexpand: unknown argument \"" + std::string(arg) + "\"\n"
                                 : std::string("sibexpand: too many arguments\n");
    text += "Usage: sibexpand [--help | --version]\n";
    put(stderr, text);
    return 2;
  }

  diskfiles disk;
  runstate rs(disk, fdsource(STDIN_FILENO, false), fdsink(STDOUT_FILENO, false));
  std::string message;
  int status = execute(rs, &message);
  if (status != 0) {
    // At a terminal the message would otherwise follow an unanswered
    // prompt on its line.
    if (rs.output.midline() && isatty(STDOUT_FILENO) && isatty(STDERR_FILENO))
      message.insert(0, "\n");
    message += '\n';
    put(stderr, message);
  }
  return status;
}

}  // namespace sibexpand
