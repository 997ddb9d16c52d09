#include "check/report.h"

#include <cassert>
#include <utility>

namespace sibexpand {
namespace {

// The kinds that come from the answers rather than from pedin.dat.
bool fromanswers(findingkind k) { return k == findingkind::answers; }

// A warning line is head(FILE), the line number, mark, then the text.
std::string head(std::string_view file) { return "sibexpand: " + std::string(file) + ":"; }
constexpr std::string_view mark = ": warning: ";

}  // namespace

std::string warningline(std::string_view file, const finding& f) {
  std::string line = head(file);
  line += std::to_string(f.line);
  line += mark;
  line += f.text;
  return line;
}

warnings::warnings(std::unique_ptr<sink> err, outstream& console, bool terminal)
    : err_(std::move(err)), console_(console), terminal_(terminal) {}

void warnings::say(const std::string& line) {
  console_.flushquietly();
  const std::string text = terminal_ && console_.midline() ? "\n" + line : line;
  std::string why;
  err_->write(text.data(), text.size(), &why);
}

void warnings::take(std::string_view file, const finding& f) {
  if (++seen_[static_cast<std::size_t>(f.kind)] > cap) return;
  assert(!f.text.empty());  // findings within room() are worded
  say(warningline(file, f) + '\n');
}

void warnings::done(std::string_view file, bool answers) {
  for (std::size_t k = 0; k < seen_.size(); ++k) {
    const auto kind = static_cast<findingkind>(k);
    if (fromanswers(kind) != answers || seen_[k] <= cap) continue;
    say("sibexpand: " + std::string(file) + ": warning: " + std::to_string(seen_[k] - cap) +
        " more " + std::string(kindname(kind)) + " warnings not shown" +
        (answers ? "" : " (sibexpand --check lists them all)") + "\n");
    seen_[k] = cap;
  }
}

void listing::take(std::string_view file, const finding& f) {
  ++count;
  // As warningline() words it, written piece by piece.
  if (head_.empty() || file != file_) {
    file_ = file;
    head_ = head(file);
  }
  writetext(out_, head_);
  writeint(out_, f.line, 0);
  writetext(out_, mark);
  writetext(out_, f.text);
  endline(out_);
}

}  // namespace sibexpand
