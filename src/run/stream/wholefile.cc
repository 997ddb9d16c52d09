#include "run/stream/wholefile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace sibexpand {
namespace {

// The temporary files open now, for the signal handler, which may only
// read what a plain store has finished writing: a slot's name is written
// before its flag is raised, and the flag lowered before it is reused.
constexpr int slots = 16;
char tempname[slots][PATH_MAX];
volatile std::sig_atomic_t inuse[slots];

void removetemps(int sig) {
  for (int i = 0; i < slots; ++i)
    if (inuse[i]) ::unlink(tempname[i]);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void catchonce() {
  static bool done = false;
  if (done) return;
  done = true;
  struct sigaction sa {};
  sa.sa_handler = removetemps;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction was {};
    if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_DFL) sigaction(sig, &sa, nullptr);
  }
  struct sigaction was {};
  if (sigaction(SIGXFSZ, nullptr, &was) == 0 && was.sa_handler == SIG_DFL) std::signal(SIGXFSZ, SIG_IGN);
}

// The slot holding name, or -1 where all are taken (the file is then
// still removed on every way out but a signal).
int hold(const std::string& name) {
  if (name.size() >= PATH_MAX) return -1;
  for (int i = 0; i < slots; ++i)
    if (!inuse[i]) {
      std::memcpy(tempname[i], name.c_str(), name.size() + 1);
      inuse[i] = 1;
      return i;
    }
  return -1;
}

class wholeout : public sink {
 public:
  wholeout(std::string temp, std::string name)
      : temp_(std::move(temp)), name_(std::move(name)), slot_(hold(temp_)) {}
  // The file is open on fd: it is this sink's to remove from now on.
  void take(int fd) {
    fd_ = fd;
    taken_ = true;
  }
  // The file was not made: nothing to remove.
  void forget() {
    temp_.clear();
    drop();
  }
  ~wholeout() override { drop(); }

  bool write(const char* buf, std::size_t n, std::string* err) override { return writeall(fd_, buf, n, err); }

  bool close(std::string* err) override {
    if (fd_ < 0) return *err = std::strerror(EBADF), false;
    const int fd = fd_;
    fd_ = -1;
    // Synced before the rename: after a crash the name holds the new text
    // or the old, not an empty file.
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    if (!ok) *err = std::strerror(errno);
    if (::close(fd) != 0 && errno != EINTR && ok) {
      *err = std::strerror(errno);
      ok = false;
    }
    if (ok && ::rename(temp_.c_str(), name_.c_str()) != 0) {
      *err = std::strerror(errno);
      ok = false;
    }
    published_ = ok;
    drop();
    return ok;
  }
  bool publishes() const override { return true; }

 private:
  void drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!published_ && !temp_.empty() && taken_) ::unlink(temp_.c_str());
    temp_.clear();
    if (slot_ >= 0) inuse[slot_] = 0;
    slot_ = -1;
  }

  int fd_ = -1;
  std::string temp_, name_;
  int slot_;
  bool published_ = false, taken_ = false;
};

}  // namespace

std::unique_ptr<sink> wholesink(const std::string& name, std::string* err) {
  catchonce();
  static unsigned long made = 0;
  static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int tries = 0; tries < 100; ++tries) {
    // Six letters from the process, the clock and a count: two processes
    // writing one name choose different temporary files.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long x = (static_cast<unsigned long long>(::getpid()) << 32) ^
                           static_cast<unsigned long long>(now.tv_nsec) ^
                           (static_cast<unsigned long long>(now.tv_sec) << 20) ^ (++made * 0x9e3779b97f4a7c15ULL);
    x ^= x >> 29;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 32;
    std::string temp = name + ".tmp.";
    for (int i = 0; i < 6; ++i, x /= 62) temp += letters[x % 62];
    // The name is held for the signal handler before the file exists, so
    // that no moment leaves a file the handler would not remove.
    auto s = std::make_unique<wholeout>(temp, name);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      s->take(fd);
      return s;
    }
    s->forget();
    if (errno != EEXIST) {
      *err = std::strerror(errno);
      return nullptr;
    }
  }
  *err = std::strerror(EEXIST);
  return nullptr;
}

bool resolvelink(const std::string& name, std::string* resolved, std::string* err) {
  std::string at = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *resolved = at;
      return true;
    }
    char target[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), target, sizeof target);
    if (n < 0) return *err = std::strerror(errno), false;
    if (static_cast<std::size_t>(n) == sizeof target) return *err = std::strerror(ENAMETOOLONG), false;
    const std::string to(target, static_cast<std::size_t>(n));
    const std::size_t slash = at.find_last_of('/');
    at = to.starts_with('/') || slash == std::string::npos ? to : at.substr(0, slash + 1) + to;
  }
  *err = std::strerror(ELOOP);
  return false;
}

}  // namespace sibexpand
