/*
 * Supplies the byte streams of a run in two interchangeable forms: POSIX descriptors for real use
 * and strings for tests. diskfiles and memfiles open a name and hand back a source or sink that
 * the caller owns, so the code above them does not know which form it has. Failures come back as a
 * null pointer, -1 or false, with the reason in *err, which is left alone on success. A sink
 * should be closed explicitly, since destroying it reports nothing.
 */
#include "run/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sibexpand {
namespace {

class fdin : public source {
 public:
  fdin(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~fdin() override {
    if (owned_) ::close(fd_);
  }
  // Returns the bytes read, possibly fewer than n, 0 at the end of the input and -1 on an error.
  long read(char* buf, std::size_t n, std::string* err) override {
    for (;;) {
      ssize_t got = ::read(fd_, buf, n);
      if (got >= 0) return static_cast<long>(got);
      // A signal interrupted the read before any data arrived; that is no error, so try again.
      if (errno == EINTR) continue;
      *err = std::strerror(errno);
      return -1;
    }
  }

 private:
  int fd_;
  bool owned_;
};

class fdout : public sink {
 public:
  fdout(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~fdout() override {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }
  bool write(const char* buf, std::size_t n, std::string* err) override {
    // The system may accept only part of the buffer: if 4 of 10 bytes are taken, the next turn
    // offers the other 6. Bytes accepted before an error stay written.
    while (n > 0) {
      ssize_t put = ::write(fd_, buf, n);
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
  bool close(std::string* err) override {
    if (!owned_ || fd_ < 0) return true;
    int fd = fd_;
    // Cleared before closing, so that neither a second close nor the destructor closes a number
    // the system may have reused.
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

class memin : public source {
 public:
  memin(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}
  long read(char* buf, std::size_t n, std::string*) override {
    // With 6 bytes of text, chunk 4 and a large n, successive reads return 4, 2 and then 0 for the
    // end.
    std::size_t k = std::min({n, chunk_, text_.size() - pos_});
    std::memcpy(buf, text_.data() + pos_, k);
    pos_ += k;
    return static_cast<long>(k);
  }

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

class memout : public sink {
 public:
  memout(std::string* out, std::size_t room, bool failclose)
      : out_(out), room_(room), failclose_(failclose) {}
  bool write(const char* buf, std::size_t n, std::string* err) override {
    // Writes what fits before failing, as a full disk does: 5 bytes with room for 3 append 3 and
    // return false.
    std::size_t k = std::min(n, room_);
    out_->append(buf, k);
    room_ -= k;
    if (k < n) {
      *err = std::strerror(ENOSPC);
      return false;
    }
    return true;
  }
  bool close(std::string* err) override {
    if (!failclose_) return true;
    *err = std::strerror(EIO);
    return false;
  }

 private:
  std::string* out_;
  std::size_t room_;
  bool failclose_;
};

}  // namespace

std::unique_ptr<source> fdsource(int fd, bool owned) { return std::make_unique<fdin>(fd, owned); }
std::unique_ptr<sink> fdsink(int fd, bool owned) { return std::make_unique<fdout>(fd, owned); }

std::unique_ptr<source> diskfiles::openread(const std::string& name, std::string* err) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = std::strerror(errno);
    return nullptr;
  }
  // A directory can be opened read-only and would fail only at the first read, so it is refused
  // here.
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    *err = std::strerror(S_ISDIR(st.st_mode) ? EISDIR : errno);
    ::close(fd);
    return nullptr;
  }
  return fdsource(fd, true);
}

std::unique_ptr<sink> diskfiles::openwrite(const std::string& name, std::string* err) {
  // Existing text is lost as soon as the open succeeds, so a caller that wants to keep it on
  // failure must delay this call.
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *err = std::strerror(errno);
    return nullptr;
  }
  return fdsink(fd, true);
}

std::unique_ptr<source> memsource(std::string text, std::size_t chunk) {
  // A chunk of 0 would make the first read look like the end of the input, hence at least 1.
  return std::make_unique<memin>(std::move(text), std::max<std::size_t>(chunk, 1));
}

std::unique_ptr<sink> memsink(std::string* out, std::size_t room, bool failclose) {
  return std::make_unique<memout>(out, room, failclose);
}

std::unique_ptr<source> memfiles::openread(const std::string& name, std::string* err) {
  auto it = files.find(name);
  if (it == files.end()) {
    *err = std::strerror(ENOENT);
    return nullptr;
  }
  return memsource(it->second);
}

std::unique_ptr<sink> memfiles::openwrite(const std::string& name, std::string* err) {
  // Checked before the map is touched, so a refused file keeps its old text or stays absent.
  if (auto bad = unwritable.find(name); bad != unwritable.end()) {
    *err = bad->second;
    return nullptr;
  }
  std::string& body = files[name];
  body.clear();
  auto r = room.find(name);
  // The sink appends straight to the map entry, which must outlive it; a name without a room entry
  // gets a practically unlimited one.
  return memsink(&body, r == room.end() ? std::string::npos : r->second);
}

}  // namespace sibexpand
