// A run over in-memory files and console, for the unit tests: one phase
// or the whole program can run on it and its output be read back.
#pragma once

#include <memory>
#include <string>

#include "run/driver.h"
#include "run/runstate.h"

namespace sibexpand {

struct memrun {
  memfiles files;
  std::string console;
  runstate rs;

  // answers: what the user types; chunk: how many bytes one read of the
  // console yields, as a terminal yields a line.
  explicit memrun(std::string answers = "", std::size_t chunk = 1 << 16)
      : rs(files, memsource(std::move(answers), chunk), memsink(&console)) {}

  // Makes pedin.dat hold text and binds the pedigree input stream to it.
  void pedin(const std::string& text) {
    files.files["pedin.dat"] = text;
    openread(rs.pedfile, "pedin.dat");
  }
  // Creates pedfile.dat and datafile.dat for a phase that writes them.
  void outputs() {
    openwrite(rs.newpedfile, "pedfile.dat");
    openwrite(rs.datafile, "datafile.dat");
  }
  // What the console shows so far.
  const std::string& shown() {
    rs.output.flush();
    return console;
  }
  // What file `name` holds so far.
  const std::string& file(const std::string& name) {
    rs.newpedfile.flush();
    rs.datafile.flush();
    rs.pedcnt.flush();
    return files.files[name];
  }
  // The whole run; the failure message, if any, goes to *message.
  int run(std::string* message) { return execute(rs, message); }
};

}  // namespace sibexpand
