// The harnesses of every test and fuzz run in memory: the streams over
// in-memory files and console, for one phase run alone (memphase) or for
// the whole run (memrun), whose output is then read back.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "testing/memfiles.h"
#include "run/stream/textstream.h"

namespace sibexpand {

// Layer is the text layer itself or the run state built on it.
template <class Layer>
struct inmemory {
  memfiles files;
  std::string console;
  Layer io;

  // answers: what the user types, `chunk` bytes a read (a terminal yields
  // a line at a time). The console takes `consoleroom` bytes and then
  // fails as a full disk does.
  explicit inmemory(std::string answers = "", std::size_t chunk = 1 << 16,
                    std::size_t consoleroom = std::string::npos)
      : io(files, memsource(std::move(answers), chunk), memsink(&console, consoleroom)) {}

  // Makes pedin.dat hold text and binds the pedigree input stream to it.
  void pedin(const std::string& text) {
    files.files["pedin.dat"] = text;
    openread(io.pedfile, "pedin.dat");
  }
  // Creates pedfile.dat and datafile.dat for a phase that writes them.
  void outputs() {
    openwrite(io.newpedfile, "pedfile.dat");
    openwrite(io.datafile, "datafile.dat");
  }
  // What the console shows so far.
  const std::string& shown() {
    io.output.flush();
    return console;
  }
  // What file `name` holds so far.
  const std::string& file(const std::string& name) {
    io.newpedfile.flush();
    io.datafile.flush();
    io.pedcnt.flush();
    return files.files[name];
  }
};

using memphase = inmemory<textlayer>;

// The lines of text, without their line ends; *ended tells whether the
// last one has its line end (text that ends inside a line keeps that part
// out of the lines).
inline std::vector<std::string> splitlines(const std::string& text, bool* ended) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    out.push_back(text.substr(at, nl - at));
  *ended = at == text.size();
  return out;
}

// The message with which f() ends the run, or "no failure".
template <class F>
std::string failure(F&& f) {
  try {
    f();
  } catch (const runfailure& e) {
    return e.what();
  }
  return "no failure";
}

}  // namespace sibexpand
