#include "check/report.h"

#include <cassert>
#include <charconv>
#include <cstring>
#include <new>
#include <optional>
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
      typed_(typed) {}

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
  assert(!f.text.empty());  // findings within room() are worded
  say(warningline(file, f) + '\n');
}

void warnings::done(std::string_view file, bool answers) {
  for (std::size_t k = 0; k < seen_.size(); ++k) {
    const auto kind = static_cast<findingkind>(k);
    if (fromanswers(kind) != answers || seen_[k] <= cap) continue;
    const int64_t more = seen_[k] - cap;
    say("sibexpand: " + std::string(file) + ": warning: " + std::to_string(more) + " more " +
        std::string(kindname(kind)) + (more == 1 ? " warning not shown" : " warnings not shown") +
        (answers        ? ""
         : more == 1 ? " (sibexpand --check lists it)"
                     : " (sibexpand --check lists them all)") +
        "\n");
    seen_[k] = cap;
  }
}

bool warnings::finish(bool strict) {
  int64_t all = 0;
  for (const int64_t n : drawn_) all += n;
  if (all == 0) return false;
  try {
    closingline(strict);
  } catch (const std::bad_alloc&) {  // the line is dropped, as one that cannot be written
  }
  return true;
}

void warnings::closingline(bool strict) {
  int64_t all = 0, pedin = 0;
  std::string bykind;
  for (std::size_t k = 0; k < drawn_.size(); ++k) {
    if (drawn_[k] == 0) continue;
    const auto kind = static_cast<findingkind>(k);
    all += drawn_[k];
    if (!fromanswers(kind)) pedin += drawn_[k];
    // Appended piece by piece: a sum of strings here led g++ 12, optimising
    // the whole program, to a false warning of an oversized copy.
    if (!bykind.empty()) bykind += ", ";
    bykind += std::to_string(drawn_[k]);
    bykind += ' ';
    bykind += kindname(kind);
  }
  std::string text = "sibexpand: " + std::to_string(all) + (all == 1 ? " warning: " : " warnings: ") + bykind;
  // --check reads no answers: it lists the warnings about pedin.dat alone.
  if (pedin == all)
    text += all == 1 ? "; sibexpand --check lists it" : "; sibexpand --check lists them";
  else if (pedin > 0)
    text += "; sibexpand --check lists the " + std::to_string(pedin) + " about pedin.dat";
  if (strict) text += "; exit status 3 (--strict)";
  // The last answer typed at a terminal ended the console's last line.
  say(text + '\n', typed_);
}

std::string tsvfield(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

void writetsvfield(outstream& out, std::string_view text) {
  // Nearly every text holds none of the three bytes, and memchr tells
  // that at several bytes an instruction: the text is then written whole.
  const auto holds = [text](char c) { return !text.empty() && std::memchr(text.data(), c, text.size()) != nullptr; };
  if (!holds('\t') && !holds('\n') && !holds('\\')) {
    writetext(out, text);
    return;
  }
  writetext(out, tsvfield(text));
}

void listing::header() {
  if (!tsv_ || headed_) return;
  headed_ = true;
  writetext(out_, "line\tkind\tpedigree\tperson\tmarker\tmessage");
  endline(out_);
}

void listing::summary(int64_t withfindings, int64_t pedigrees) {
  if (count == 0) return;
  std::string kinds;
  for (std::size_t k = 0; k < bykind.size(); ++k)
    if (bykind[k] > 0)
      kinds += (kinds.empty() ? "" : ", ") + std::to_string(bykind[k]) + " " +
               std::string(kindname(static_cast<findingkind>(k)));
  writetext(out_, "findings by kind: " + kinds);
  endline(out_);
  writetext(out_, "pedigrees with a finding: " + std::to_string(withfindings) + " of " + std::to_string(pedigrees));
  endline(out_);
  std::string markers;
  for (std::size_t m = 1; m < genotypesbymarker.size(); ++m)
    if (genotypesbymarker[m] > 0)
      markers += (markers.empty() ? "" : ", ") + std::to_string(m) + ": " + std::to_string(genotypesbymarker[m]);
  if (!markers.empty()) {
    writetext(out_, "Genotypes findings by marker: " + markers);
    endline(out_);
  }
}

void listing::unworded(std::string_view, findingkind k, int64_t n) {
  count += n;
  bykind[static_cast<std::size_t>(k)] += n;
}

void listing::take(std::string_view file, const finding& f) {
  ++count;
  ++bykind[static_cast<std::size_t>(f.kind)];
  if (f.kind == findingkind::genotypes && f.marker > 0) {
    const auto m = static_cast<std::size_t>(f.marker);
    if (genotypesbymarker.size() <= m) genotypesbymarker.resize(m + 1);
    ++genotypesbymarker[m];
  }
  if (tsv_) {
    header();
    const auto field = [&](const std::optional<int32_t>& v) {
      if (v) writeint(out_, *v, 0);
      writetext(out_, "\t");
    };
    writeint(out_, f.line, 0);
    writetext(out_, "\t");
    writetext(out_, kindname(f.kind));
    writetext(out_, "\t");
    field(f.pedigree);
    field(f.person);
    field(f.marker > 0 ? std::optional<int32_t>(f.marker) : std::nullopt);
    writetsvfield(out_, f.text);
    endline(out_);
    return;
  }
  // As warningline() words it: straight into the stream's buffer where it
  // has room for the longest such line, else piece by piece. --check on a
  // study whose every pedigree has findings writes tens of thousands.
  if (head_.empty() || file != file_) {
    file_ = file;
    head_ = head(file);
  }
  constexpr std::size_t linedigits = 20;  // of any long
  if (char* const w = out_.room(head_.size() + linedigits + mark.size() + f.text.size() + 1)) {
    char* at = w;
    std::memcpy(at, head_.data(), head_.size());
    at = std::to_chars(at + head_.size(), at + head_.size() + linedigits, f.line).ptr;
    std::memcpy(at, mark.data(), mark.size());
    at += mark.size();
    std::memcpy(at, f.text.data(), f.text.size());
    at += f.text.size();
    *at++ = '\n';
    out_.commit(static_cast<std::size_t>(at - w));
    return;
  }
  writetext(out_, head_);
  writeint(out_, f.line, 0);
  writetext(out_, mark);
  writetext(out_, f.text);
  endline(out_);
}

}  // namespace sibexpand
