#include "run/stream/namedfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "run/stream/wholefile.h"

namespace sibexpand {

std::string namedfile::refusal(std::initializer_list<const char*> guarded) {
  std::string err;
  struct stat st;
  // A device or a pipe (/dev/stdout, a FIFO) is written in place, through
  // the name as given: the system's own links there (/proc/self/fd/1)
  // read as no path.
  if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    target_ = path_;
  else if (!resolvelink(path_, &target_, &err))
    return "cannot follow its link: " + err;
  struct stat at;
  const bool exists = ::stat(target_.c_str(), &at) == 0;
  if (exists && S_ISDIR(at.st_mode)) return "is a directory";
  // The folder the target is in and the last part of its name.
  const std::size_t slash = target_.find_last_of('/');
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
  struct stat here, there;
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
  if (target_.empty()) target_ = path_;
  struct stat st;
  if (::stat(target_.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return wholesink(target_, err);
  const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = std::strerror(errno);
    return nullptr;
  }
  return fdsink(fd, true);
}

}  // namespace sibexpand
