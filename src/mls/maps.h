// The map of a study's runs for --mls: the first run's datafile.dat,
// checked against the thetas linkmap printed in its outfile.dat, and every
// other run's datafile.dat compared with it, on a thread of its own while
// the tables are read, as opening thousands of files is mostly waiting on
// the system.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "locus/readmap.h"
#include "run/stream/files.h"

namespace sibexpand::mls {

class runmaps {
 public:
  // The runs of the split in dir; fs must outlive this.
  runmaps(filesystem& fs, const std::string& dir) : fs_(fs), dir_(dir) {}

  // Reads DIR/runs.tsv and the first run's datafile.dat, then compares
  // every other run's map with it: in turn, here, with `plain` (or a
  // single run, or where no thread can be started); else on a thread
  // beside the caller, until await. Ends the run (runfailure) where
  // runs.tsv or the first map cannot be read, or, in turn, where a map
  // differs or cannot be read.
  void start(bool plain);

  // Once the maps beside are compared: a run whose map differs or cannot
  // be read ends the run here, before any fault the tables hold, as where
  // the maps are compared first. Called once after start, also on the way
  // out of a failure.
  void await();

  // The map of the first run's datafile.dat into *map, checked against the
  // thetas of its outfile.dat; ends the run where either cannot be read or
  // they disagree. After start; may run while the maps are compared beside
  // it (fs is then opened from two threads at once).
  void readmap(studymap* map) const;

 private:
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  bool readrun(const std::string& name, std::size_t most, std::string* text) const;
  void comparemaps();

  filesystem& fs_;
  const std::string& dir_;
  std::vector<std::string> runs_;  // runs.tsv's names, until their maps are compared
  std::string firstrun_;
  std::string firstmap_, maptext_;  // the first run's datafile.dat: its name, its bytes
  std::exception_ptr besidefault_;  // why the other maps cannot be taken, once beside_ ends
  std::jthread beside_;             // comparing the other maps, where it does; ends first
};

}  // namespace sibexpand::mls
