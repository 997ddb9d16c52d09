/*
 * Carries out the directory operations with POSIX calls, returning false with the system's error
 * text in *err, or with a fixed text where a name is taken by a file or a directory in use.
 */
#include "handover/folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sibexpand::handover {

bool diskfolders::make(const std::string& name, bool* made, std::string* err) {
  *made = false;
  if (::mkdir(name.c_str(), 0777) == 0) return *made = true;
  if (errno != EEXIST) return *err = std::strerror(errno), false;
  DIR* d = ::opendir(name.c_str());
  if (!d) return *err = errno == ENOTDIR ? "exists and is not a directory" : std::strerror(errno), false;
  bool empty = true;
  // readdir returns null both at the end and on failure; only errno, cleared beforehand, tells
  // them apart.
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  // Saved first because closedir may change errno.
  const int readerr = errno;
  ::closedir(d);
  if (empty && readerr != 0) return *err = std::strerror(readerr), false;
  if (!empty) return *err = "exists and is not empty", false;
  return true;
}

bool diskfolders::rename(const std::string& from, const std::string& to, std::string* err) {
  // The std:: is needed: a plain rename here would name this method.
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  *err = std::strerror(errno);
  return false;
}

bool diskfolders::removefile(const std::string& name, std::string* err) {
  if (::unlink(name.c_str()) == 0 || errno == ENOENT) return true;
  *err = std::strerror(errno);
  return false;
}

bool diskfolders::removedir(const std::string& name, std::string* err) {
  // rmdir refuses a directory that still has entries, so contents are not lost.
  if (::rmdir(name.c_str()) == 0 || errno == ENOENT) return true;
  *err = std::strerror(errno);
  return false;
}

}  // namespace sibexpand::handover
