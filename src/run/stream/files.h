// Where the text stream layer gets its bytes from and puts them: a source
// to read, a sink to write, and a filesystem that opens them by file name.
// The versions here work on file descriptors and the working directory;
// the tests and the fuzzer have versions in memory of their own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace sibexpand {

// A byte source. read() fills up to n bytes and returns how many, 0 at the
// end; on an error it returns -1 and sets *err to the system's reason.
class source {
 public:
  virtual ~source() = default;
  virtual long read(char* buf, std::size_t n, std::string* err) = 0;
  // The stamp of what it reads, as filesystem::stamp() gives it for the
  // name it was opened by, taken without looking the name up again; ""
  // where it cannot be told (this default).
  virtual std::string stamp() const { return ""; }
  // The bytes it held when opened, -1 where that cannot be told (this
  // default): a hint for the size of a read, never trusted alone.
  virtual long long size() const { return -1; }
};

// Reads src to its end into *text, which keeps its room from one file to
// the next. Where the source knows its size, one read asks for a byte
// more than that, and a read that comes back short by that byte ends it
// (the caller's stamps tell a file that changed since it was opened);
// otherwise, or where `plain`, it reads blocks of 64 KiB until a read
// yields nothing. Returns 0; -1 with *err the reason where a read fails;
// 1 where the source holds more than `most` bytes (*text then holds
// what was read; npos bounds nothing).
int readwhole(source& src, std::string* text, std::size_t most, std::string* err, bool plain = false);

// A byte sink. write() takes all n bytes or returns false with *err set;
// close() releases the sink and reports what the system says of it.
class sink {
 public:
  virtual ~sink() = default;
  virtual bool write(const char* buf, std::size_t n, std::string* err) = 0;
  virtual bool close(std::string* err) = 0;
  // True for a sink whose close() publishes what it was given (see
  // wholefile.h): one that is released without close() publishes nothing.
  virtual bool publishes() const { return false; }
};

// Opens sources and sinks by file name. On failure both return null and
// set *err to the reason (the system's, for the disk).
class filesystem {
 public:
  virtual ~filesystem() = default;
  virtual std::unique_ptr<source> openread(const std::string& name, std::string* err) = 0;
  virtual std::unique_ptr<sink> openwrite(const std::string& name, std::string* err) = 0;
  // A sink whose text comes into `name` whole when it is closed, and not
  // at all where it is released without close() or close() fails; until
  // then `name` keeps what it held (see wholefile.h for the disk).
  virtual std::unique_ptr<sink> openwhole(const std::string& name, std::string* err) = 0;
  // What tells this version of file `name` from another, so that a reader
  // can see that a file changed between two looks; "" where it cannot be
  // told (no such file, or a filesystem that keeps none: this default).
  virtual std::string stamp(const std::string& name);
};

// Reads a file descriptor; owns it if asked to.
std::unique_ptr<source> fdsource(int fd, bool owned);
// Writes a file descriptor; owns it if asked to.
std::unique_ptr<sink> fdsink(int fd, bool owned);
// Writes all n bytes at buf to fd, again where a signal interrupts the
// write; false, with *err the system's reason, where it fails.
bool writeall(int fd, const char* buf, std::size_t n, std::string* err);

// The files of the working directory. openread refuses what is not a
// regular file or device (a directory, say), so that it fails on opening
// rather than on the first read. With `stopped`, an open or a read that a
// signal interrupts is tried again only while stopped() returns 0; else
// it fails with "interrupted by signal N", N what stopped() returned, so
// that a mode blocked on a pipe or a slow disk can clean up and end.
class diskfiles : public filesystem {
 public:
  explicit diskfiles(int (*stopped)() = nullptr) : stopped_(stopped) {}
  std::unique_ptr<source> openread(const std::string& name, std::string* err) override;
  std::unique_ptr<sink> openwrite(const std::string& name, std::string* err) override;
  std::unique_ptr<sink> openwhole(const std::string& name, std::string* err) override;
  // The device, inode, size and time of the last change.
  std::string stamp(const std::string& name) override;

 private:
  int (*stopped_)();
};

}  // namespace sibexpand
