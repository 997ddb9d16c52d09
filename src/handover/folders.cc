/*
 * Does the directory work on the real disk through POSIX calls, each failure returned as false
 * with its reason in *err. make() and claim() both accept a directory that is new or stands empty;
 * claim() also leaves a file in it that shuts out a second claimant. *made tells a new directory
 * from one that was there already.
 */
#include "handover/folders.h"

#include <dirent.h>
#include <fcntl.h>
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
  // readdir returns null both at the end and on an error; only errno, cleared before, tells them
  // apart.
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  const int readerr = errno;
  ::closedir(d);
  if (empty && readerr != 0) return *err = std::strerror(readerr), false;
  if (!empty) return *err = "exists and is not empty", false;
  return true;
}

bool diskfolders::claim(const std::string& name, const std::string& file, bool* made,
                        std::string* err) {
  *made = false;
  bool mine = ::mkdir(name.c_str(), 0777) == 0;
  if (!mine && errno != EEXIST) return *err = std::strerror(errno), false;
  const std::string path = name + "/" + file;
  // O_EXCL lets just one of several processes create the file, whichever of them made the
  // directory.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Saved first, as rmdir may change errno. rmdir takes only an empty directory, so a rival's
    // claim in it survives.
    const int why = errno;
    if (mine) ::rmdir(name.c_str());
    if (why == EEXIST) return *err = "another --split is writing into it", false;
    return *err = why == ENOTDIR ? "exists and is not a directory" : std::strerror(why), false;
  }
  ::close(fd);
  // Whoever made the directory, the claim holds it only where it stood
  // empty: a finished split removes its claim but leaves its files.
  bool empty = true;
  int readerr = 0;
  if (DIR* d = ::opendir(name.c_str())) {
    errno = 0;
    while (const dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 && file != e->d_name) {
        empty = false;
        break;
      }
    readerr = errno;
    ::closedir(d);
  } else {
    readerr = errno;
  }
  // The claim file itself was not counted above, and it stays in place on success.
  if (empty && readerr == 0) return *made = mine, true;
  ::unlink(path.c_str());
  return *err = readerr != 0 ? std::strerror(readerr) : "exists and is not empty", false;
}

bool diskfolders::rename(const std::string& from, const std::string& to, std::string* err) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  *err = std::strerror(errno);
  return false;
}

bool diskfolders::removefile(const std::string& name, std::string* err) {
  // A file that is already gone counts as removed, so a repeated call succeeds.
  if (::unlink(name.c_str()) == 0 || errno == ENOENT) return true;
  *err = std::strerror(errno);
  return false;
}

bool diskfolders::removedir(const std::string& name, std::string* err) {
  // rmdir refuses a directory that still has entries, so no contents are lost here.
  if (::rmdir(name.c_str()) == 0 || errno == ENOENT) return true;
  *err = std::strerror(errno);
  return false;
}

}  // namespace sibexpand::handover
