#include "check/report.h"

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

warnings::warnings(std::unique_ptr<sink> err, outstream& console, bool terminal, bool typed)
    : err_(std::move(err)),
      console_(console),
      terminal_(terminal),
      typed_(typed),
      seen_(kindcount()),
      drawn_(kindcount()) {}

void warnings::say(const std::string& line, bool ended) {
  if (!err_) return;
  console_.flushquietly();
  const std::string text = terminal_ && !ended && console_.midline() ? "\n" + line : line;
  std::string why;
  err_->write(text.data(), text.size(), &why);
}

void warnings::take(std::string_view file, const finding& f) {
  ++drawn_[static_cast<std::size_t>(f.kind)];
  if (++seen_[static_cast<std::size_t>(f.kind)] > cap) return;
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

bool warnings::finish(bool strict) {
  int64_t all = 0, pedin = 0;
  std::string bykind;
  for (std::size_t k = 0; k < drawn_.size(); ++k) {
    if (drawn_[k] == 0) continue;
    const auto kind = static_cast<findingkind>(k);
    all += drawn_[k];
    if (!fromanswers(kind)) pedin += drawn_[k];
    bykind += (bykind.empty() ? "" : ", ") + std::to_string(drawn_[k]) + " " + std::string(kindname(kind));
  }
  if (all == 0) return false;
  std::string text = "sibexpand: " + std::to_string(all) + (all == 1 ? " warning: " : " warnings: ") + bykind;
  // --check reads no answers: it lists the warnings about pedin.dat alone.
  if (pedin == all)
    text += all == 1 ? "; sibexpand --check lists it" : "; sibexpand --check lists them";
  else if (pedin > 0)
    text += "; sibexpand --check lists the " + std::to_string(pedin) + " about pedin.dat";
  if (strict) text += "; exit status 3 (--strict)";
  // The last answer typed at a terminal ended the console's last line.
  say(text + '\n', typed_);
  return true;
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
