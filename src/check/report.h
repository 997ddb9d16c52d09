// Where findings go: in a run, to standard error as warnings, at most ten
// of each kind; for `sibexpand --check`, every one to standard output.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "check/finding.h"
#include "run/stream/files.h"
#include "run/stream/textstream.h"

namespace sibexpand {

class findingsink {
 public:
  virtual ~findingsink() = default;
  // A finding at a line of `file` (pedin.dat, or standard input for the
  // answers).
  virtual void take(std::string_view file, const finding& f) = 0;
  // `file` has been read whole, or the run has ended before: no more
  // findings come from it. answers: it is the answers, not pedin.dat.
  virtual void done(std::string_view file, bool answers) = 0;
  // How many more findings of kind k are shown; the rest are only counted,
  // and may come with an empty text.
  virtual int64_t room(findingkind) const { return INT64_MAX; }
  // n findings of kind k at lines of `file`, past room(k): counted alone.
  // Only a sink whose room() is less than all of them is told of any.
  virtual void unworded(std::string_view, findingkind, int64_t) {}
};

// The warnings of a run: "sibexpand: FILE:LINE: warning: TEXT", each line
// written at once to `err`, the console text written so far handed on
// first. Ten of each kind at most; once the file is read, one line counts
// the rest of each kind. A line that cannot be written is dropped. At a
// terminal (both console and err one), a warning that would follow an
// unanswered prompt on its line starts a line of its own.
class warnings : public findingsink {
 public:
  warnings(std::unique_ptr<sink> err, outstream& console, bool terminal = false);
  void take(std::string_view file, const finding& f) override;
  void done(std::string_view file, bool answers) override;
  int64_t room(findingkind k) const override {
    return std::max<int64_t>(0, cap - seen_[static_cast<std::size_t>(k)]);
  }
  void unworded(std::string_view, findingkind k, int64_t n) override { seen_[static_cast<std::size_t>(k)] += n; }

  static constexpr int cap = 10;

 private:
  void say(const std::string& line);

  std::unique_ptr<sink> err_;
  outstream& console_;
  bool terminal_;
  std::array<int64_t, nkinds> seen_{};  // findings of each kind so far
};

// The findings of `sibexpand --check`: every one, on `out`.
class listing : public findingsink {
 public:
  explicit listing(outstream& out) : out_(out) {}
  void take(std::string_view file, const finding& f) override;
  void done(std::string_view, bool) override {}
  void unworded(std::string_view, findingkind, int64_t n) override { count += n; }  // never past room()
  int64_t count = 0;

 private:
  outstream& out_;
  std::string file_, head_;  // the file of the last finding, and "sibexpand: FILE:"
};

// "sibexpand: FILE:LINE: warning: TEXT", without a line end.
std::string warningline(std::string_view file, const finding& f);

}  // namespace sibexpand
