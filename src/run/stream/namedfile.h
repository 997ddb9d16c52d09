// A file that the user names by its path, as --report FILE takes it: the
// name is the user's, so a link there is followed (whether the file it
// names exists or not), and the file at its end is refused where it is a
// directory or one of the files that must not be written over. A regular
// file (or a new one) is published whole beside itself (wholefile.h); a
// device or a pipe, which has no old text to keep, is written in place.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "run/stream/files.h"

namespace sibexpand {

class namedfile {
 public:
  explicit namedfile(std::string path) : path_(std::move(path)) {}

  // Empty where the path may be written; else the reason it may not: its
  // links cannot be followed, or it ends at a directory or at one of
  // `guarded` (names in the working directory), either by that name in the
  // working directory (which catches ./pedin.dat, dir/../pedin.dat and a
  // link to pedcount.dat, existing or not) or as the same file by device
  // and inode (which catches hard links).
  std::string refusal(std::initializer_list<const char*> guarded);

  // A sink onto the file refusal() resolved: one that publishes on close
  // for a regular file or a new one, the device or pipe itself otherwise;
  // null with *err the system's reason.
  std::unique_ptr<sink> open(std::string* err);

  // The path as the user gave it, and the file it ends at.
  const std::string& path() const { return path_; }
  const std::string& target() const { return target_; }

 private:
  std::string path_, target_;
};

}  // namespace sibexpand
