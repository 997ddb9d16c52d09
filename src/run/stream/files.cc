#include "run/stream/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "run/stream/wholefile.h"

namespace sibexpand {
namespace {

// The reason for errno, or for a signal that `stopped` tells of.
std::string reason(int (*stopped)()) {
  return errno == EINTR && stopped ? "interrupted by signal " + std::to_string(stopped())
                                   : std::string(std::strerror(errno));
}

// Whether a call that errno says a signal interrupted is tried again.
bool again(int (*stopped)()) { return errno == EINTR && (stopped == nullptr || stopped() == 0); }

// A stamp from what stat(2) says of a file: its device, inode, size and
// the times of its last change, packed as they are (a token compared
// whole, never shown), in one allocation.
std::string stampof(const struct stat& st) {
  const long long v[] = {static_cast<long long>(st.st_dev), static_cast<long long>(st.st_ino),
                         static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
                         static_cast<long long>(st.st_mtim.tv_nsec), static_cast<long long>(st.st_ctim.tv_sec),
                         static_cast<long long>(st.st_ctim.tv_nsec)};
  return std::string(reinterpret_cast<const char*>(v), sizeof v);
}

class fdin : public source {
 public:
  fdin(int fd, bool owned, int (*stopped)() = nullptr, const struct stat* opened = nullptr)
      : fd_(fd), owned_(owned), stopped_(stopped), hasopened_(opened != nullptr) {
    if (opened) opened_ = *opened;
  }
  ~fdin() override {
    if (owned_) ::close(fd_);
  }
  long read(char* buf, std::size_t n, std::string* err) override {
    for (;;) {
      ssize_t got = ::read(fd_, buf, n);
      if (got >= 0) return static_cast<long>(got);
      if (again(stopped_)) continue;
      *err = reason(stopped_);
      return -1;
    }
  }
  // The stamp as the file was when opened, where the opener took its
  // stat then.
  std::string stamp() const override {
    if (hasopened_) return stampof(opened_);
    struct stat st;
    return ::fstat(fd_, &st) == 0 ? stampof(st) : "";
  }
  long long size() const override {
    return hasopened_ && S_ISREG(opened_.st_mode) ? static_cast<long long>(opened_.st_size) : -1;
  }

 private:
  int fd_;
  bool owned_;
  int (*stopped_)();
  bool hasopened_;
  struct stat opened_ {};
};

class fdout : public sink {
 public:
  fdout(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~fdout() override {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }
  bool write(const char* buf, std::size_t n, std::string* err) override { return writeall(fd_, buf, n, err); }
  bool close(std::string* err) override {
    if (!owned_ || fd_ < 0) return true;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
      *err = std::strerror(errno);
      return false;
    }
    return true;
  }

 private:
  int fd_;
  bool owned_;
};

}  // namespace

bool writeall(int fd, const char* buf, std::size_t n, std::string* err) {
  while (n > 0) {
    const ssize_t put = ::write(fd, buf, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      *err = std::strerror(errno);
      return false;
    }
    buf += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

int readwhole(source& src, std::string* text, std::size_t most, std::string* err, bool plain) {
  constexpr std::size_t block = std::size_t{1} << 16;
  text->clear();
  const long long known = plain ? -1 : src.size();
  std::size_t want = known >= 0 && static_cast<unsigned long long>(known) <= most
                         ? static_cast<std::size_t>(known) + 1
                         : block;
  bool sized = known >= 0 && want == static_cast<std::size_t>(known) + 1;
  for (;;) {
    const std::size_t at = text->size();
    // One byte beyond `most` is enough to tell a file that is too long.
    if (at > most) return 1;
    // Written so that a bound of npos does not wrap to a read of nothing.
    if (most - at < want) want = most - at + 1;
    text->resize(at + want);
    const long n = src.read(text->data() + at, want, err);
    if (n < 0) {
      text->resize(at);
      return -1;
    }
    text->resize(at + static_cast<std::size_t>(n));
    if (n == 0) break;
    if (sized && text->size() == static_cast<std::size_t>(known)) break;
    sized = false;
    want = block;
  }
  return text->size() > most ? 1 : 0;
}

std::unique_ptr<source> fdsource(int fd, bool owned) { return std::make_unique<fdin>(fd, owned); }
std::unique_ptr<sink> fdsink(int fd, bool owned) { return std::make_unique<fdout>(fd, owned); }

std::unique_ptr<source> diskfiles::openread(const std::string& name, std::string* err) {
  int fd;
  // Opening a pipe waits for its writer; a signal that stops the mode ends
  // the wait.
  while ((fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC)) < 0 && stopped_ && again(stopped_)) {
  }
  if (fd < 0) {
    *err = reason(stopped_);
    return nullptr;
  }
  struct stat st;
  const int why = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (why != 0) {
    *err = std::strerror(why);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<fdin>(fd, true, stopped_, &st);
}

std::string filesystem::stamp(const std::string&) { return ""; }

std::string diskfiles::stamp(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 ? stampof(st) : "";
}

std::unique_ptr<sink> diskfiles::openwrite(const std::string& name, std::string* err) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = std::strerror(errno);
    return nullptr;
  }
  return fdsink(fd, true);
}

std::unique_ptr<sink> diskfiles::openwhole(const std::string& name, std::string* err) {
  return wholesink(name, err);
}

}  // namespace sibexpand
