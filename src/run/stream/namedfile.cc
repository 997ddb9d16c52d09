/*
 * Guards, opens and cleans up one output path, telling files apart by device and inode rather than
 * by spelling. refusal() has to be asked before open(), which empties an existing file at once.
 * open() notes the identity of what it opened, and remove() deletes only on a match with it.
 */
#include "run/stream/namedfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sibexpand {

std::string namedfile::refusal(std::initializer_list<const char*> guarded) const {
  struct stat at;
  const bool exists = ::stat(path_.c_str(), &at) == 0;
  if (exists && S_ISDIR(at.st_mode)) return "is a directory";
  // The folder the path names and the last part of it.
  const std::size_t slash = path_.find_last_of('/');
  const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  // "out/a.dat" gives the folder "out", "/a.dat" gives "/", and a bare name gives ".".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
  struct stat here, there;
  // Comparing the folders themselves lets a guarded name be caught even when no such file exists
  // yet.
  const bool inhere = ::stat(".", &here) == 0 && ::stat(folder.c_str(), &there) == 0 &&
                      here.st_dev == there.st_dev && here.st_ino == there.st_ino;
  for (const char* name : guarded) {
    struct stat g;
    if ((inhere && base == name) ||
        (exists && ::stat(name, &g) == 0 && g.st_dev == at.st_dev && g.st_ino == at.st_ino))
      return std::string("is ") + name + " of the working directory";
  }
  return "";
}

std::unique_ptr<sink> namedfile::open(std::string* err) {
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    opened_ = true;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
  }
  return fdsink(fd, true);
}

void namedfile::remove() const {
  struct stat st;
  // lstat() does not follow a link, so a path that is a link fails the regular file test and
  // stays.
  if (opened_ && ::lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == dev_ &&
      st.st_ino == ino_)
    ::unlink(path_.c_str());
}

}  // namespace sibexpand
