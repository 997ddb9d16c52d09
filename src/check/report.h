// Where findings go: in a run, to standard error as warnings, at most ten
// of each kind; for `sibexpand --check`, every one to standard output.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
// unanswered prompt on its line starts a line of its own; typed: the
// answers are typed there too. Without `err` the warnings are counted and
// nothing is written.
class warnings : public findingsink {
 public:
  warnings(std::unique_ptr<sink> err, outstream& console, bool terminal = false, bool typed = false);
  void take(std::string_view file, const finding& f) override;
  void done(std::string_view file, bool answers) override;
  int64_t room(findingkind k) const override {
    return std::max<int64_t>(0, cap - seen_[static_cast<std::size_t>(k)]);
  }
  // Findings past the cap, counted without their text: counted in the
  // closing line as those taken are.
  void unworded(std::string_view, findingkind k, int64_t n) override {
    seen_[static_cast<std::size_t>(k)] += n;
    drawn_[static_cast<std::size_t>(k)] += n;
  }

  // The run has completed: one closing line counts every warning drawn,
  // those past the cap too, by kind ("sibexpand: 14 warnings: 2 Links, 12
  // Genotypes; sibexpand --check lists them"), and with `strict` says that
  // the exit status is 3. Nothing where no warning was drawn. Returns
  // whether one was.
  bool finish(bool strict);

  static constexpr int cap = 10;

 private:
  // ended: the console's last line is ended on the screen, whatever was
  // written to it.
  void say(const std::string& line, bool ended = false);
  void closingline(bool strict);

  std::unique_ptr<sink> err_;
  outstream& console_;
  bool terminal_, typed_;
  std::array<int64_t, nkinds> seen_{};   // findings of each kind shown or counted so far
  std::array<int64_t, nkinds> drawn_{};  // findings of each kind in all
};

// The findings of `sibexpand --check`: every one, on `out`, as warning
// lines or, with tsv, as rows of tab-separated values under a header row
// (line, kind, pedigree, person, marker, message).
class listing : public findingsink {
 public:
  explicit listing(outstream& out, bool tsv = false) : out_(out), tsv_(tsv) {}
  void take(std::string_view file, const finding& f) override;
  void done(std::string_view, bool) override {}
  void unworded(std::string_view, findingkind k, int64_t n) override;  // never past room()
  // Writes the header row of the values, once, if it is not yet written;
  // nothing without tsv.
  void header();
  // The lines that sum the findings up by kind, by pedigree (of `pedigrees`
  // read) and by marker; nothing where there is no finding.
  void summary(int64_t withfindings, int64_t pedigrees);

  int64_t count = 0;
  std::array<int64_t, nkinds> bykind{};  // findings of each kind
  std::vector<int64_t> genotypesbymarker;  // Genotypes findings by marker, from 1

 private:
  outstream& out_;
  bool tsv_, headed_ = false;
  std::string file_, head_;  // the file of the last finding, and "sibexpand: FILE:"
};

// text as a field of tab-separated values: a tab, a line end and a
// backslash are written "\t", "\n" and "\\", so that a row keeps its fields.
std::string tsvfield(std::string_view text);
// Writes tsvfield(text) on `out`, without a copy where the text needs no
// escape.
void writetsvfield(outstream& out, std::string_view text);

// "sibexpand: FILE:LINE: warning: TEXT", without a line end.
std::string warningline(std::string_view file, const finding& f);

}  // namespace sibexpand
