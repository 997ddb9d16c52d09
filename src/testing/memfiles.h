// Files and console in memory, for the tests and the fuzzer: sources and
// sinks over strings that can be told to fail as a disk or a terminal
// does. Not part of the tool.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "run/stream/files.h"

namespace sibexpand {

// A source over a copy of text. One read() yields at most `chunk` bytes,
// so that input can be cut at every byte; after `readable` bytes in all a
// read fails with an I/O error.
std::unique_ptr<source> memsource(std::string text, std::size_t chunk = 1 << 16,
                                  std::size_t readable = std::string::npos);

// A sink appending to *out. After `room` bytes in all it fails every write
// as a full disk does; failclose makes close() fail with an I/O error.
std::unique_ptr<sink> memsink(std::string* out, std::size_t room = std::string::npos,
                              bool failclose = false);

// Files held in memory, by name. A name missing from `files` cannot be
// opened for reading; the other maps make a file fail as named. openread
// only looks names up and copies what it finds, so two threads may open
// files at once while nothing is written or published (--mls compares
// its runs' maps on a thread of its own while it reads its tables).
class memfiles : public filesystem {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> unwritable;  // cannot be created: name -> reason
  std::map<std::string, std::size_t> room;        // takes that many bytes, then is full
  std::map<std::string, std::size_t> readable;    // yields that many bytes, then fails
  std::set<std::string> failclose;                // its close fails
  std::size_t chunk = 1 << 16;                    // the most one read of any file yields

  std::unique_ptr<source> openread(const std::string& name, std::string* err) override;
  std::unique_ptr<sink> openwrite(const std::string& name, std::string* err) override;
  // The text comes into `files` on a close that succeeds, as on the disk;
  // `unwritable` and `room` work as for openwrite, `failclose` makes the
  // publishing close fail.
  std::unique_ptr<sink> openwhole(const std::string& name, std::string* err) override;
  // The file's size and a hash of its bytes.
  std::string stamp(const std::string& name) override;
};

}  // namespace sibexpand
