// A file that the user names by its path, written in place (not through
// a file beside it renamed over it): refused where it is a directory or
// one of the files that must not be written over, opened, and removed
// again where writing it fails.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "run/stream/files.h"

namespace sibexpand {

class namedfile {
 public:
  explicit namedfile(std::string path) : path_(std::move(path)) {}

  // Empty where the path may be written; else the reason it may not: it
  // names a directory, or one of `guarded` (names in the working
  // directory), either by that name in the working directory (which
  // catches ./pedin.dat and dir/../pedin.dat, existing or not) or as the
  // same file by device and inode (which catches links).
  std::string refusal(std::initializer_list<const char*> guarded) const;

  // Creates the file, or empties it, for writing; null with *err the
  // system's reason.
  std::unique_ptr<sink> open(std::string* err);

  // Removes the file that open() created or emptied, if the path still
  // names it and it is a regular file: a device, a pipe or a link is left
  // as it is.
  void remove() const;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool opened_ = false;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

}  // namespace sibexpand
