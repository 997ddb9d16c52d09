#include "run/driver.h"

#include <new>
#include <string>

#include "expand/expandpairs.h"
#include "expand/initgeno.h"
#include "expand/pedformat.h"
#include "locus/markers.h"
#include "locus/writedatafile.h"
#include "pedigree/readpedigrees.h"

namespace sibexpand {
namespace {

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
  runchecks* const checks = rs.checks.get();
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
  writetext(rs.pedcnt, pedformat::countlabel);
  writeint(rs.pedcnt, rs.pn / pedformat::copies, pedformat::countwidth);
  endline(rs.pedcnt);

  closeall(rs);
  rs.output.flush();
}

int execute(runstate& rs, std::string* message) {
  try {
    try {
      program(rs);
      // The closing line comes after the last console text.
      const bool warned = rs.checks && rs.checks->finish(rs.strict);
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

}  // namespace sibexpand
