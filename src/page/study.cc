#include "page/study.h"

#include <cstring>

#include "check/report.h"
#include "pedigree/readpedin.h"

namespace sibexpand {
namespace {

constexpr const char* pedinname = "pedin.dat";

class keepfindings : public findingsink {
 public:
  explicit keepfindings(std::vector<finding>& to) : to_(to) {}
  void take(std::string_view file, const finding& f) override {
    if (file == pedinname) to_.push_back(f);
  }
  void done(std::string_view, bool) override {}

 private:
  std::vector<finding>& to_;
};

// Hands each record to the checks, then keeps it and the text after it.
class keeprecords : public pedwatch {
 public:
  keeprecords(checker& checks, studyfacts& study) : checks_(checks), study_(study) {}
  void markers(instream& input) override { checks_.markers(input); }
  void record(const pedinput& peds, bool begins, instream& pedfile) override {
    // The text after the record first: the checks take the token after it.
    trailer(pedfile);
    checks_.record(peds, begins, pedfile);
    if (begins || study_.recs.empty()) study_.first.push_back(study_.recs.size());
    study_.recs.emplace_back() = peds.tmp;
    if (!text_.empty()) study_.trailers.emplace_back(study_.recs.size() - 1, std::move(text_));
  }
  void end(const pedinput& peds) override { checks_.end(peds); }

 private:
  // The rest of the line into text_, without the blanks around it, as far
  // as `shown` bytes and "..." after them: seen, not taken, for the reader
  // takes the line, and a line may run on without end.
  void trailer(instream& pedfile) {
    text_.clear();
    const std::string_view rest = pedfile.buffered();
    if (!rest.empty() && rest[0] == '\n') return;  // nearly always the line ends there
    constexpr std::size_t shown = 2000;
    std::size_t i = 0;
    // Bounded too: a line of blanks may run on without end.
    while (i < shown && (pedfile.peekat(i) == ' ' || pedfile.peekat(i) == '\t' || pedfile.peekat(i) == '\r')) ++i;
    const std::size_t first = i;
    for (int c; i - first < shown && (c = pedfile.peekat(i)) >= 0 && c != '\n'; ++i) text_ += static_cast<char>(c);
    const bool more = pedfile.peekat(i) >= 0 && pedfile.peekat(i) != '\n';
    text_.erase(text_.find_last_not_of(" \t\r") + 1);
    if (more) text_ += "...";
  }

  checker& checks_;
  studyfacts& study_;
  std::string text_;
};

}  // namespace

int readstudy(filesystem& fs, int markers, studyfacts* study, std::string* message, int maxalleles) {
  keepfindings found(study->findings);
  checker checks(found, pedinname, "standard input", maxalleles);
  keeprecords keep(checks, *study);
  study->given = markers >= 0;
  pedinput peds;
  try {
    if (!readpedin(fs, markers, peds, keep, message)) return 2;
  } catch (const runfailure& f) {
    if (f.system) {
      *message = f.what();
      return 2;
    }
    // A fault of the data ends the reading: what was read before it is
    // shown with it.
    study->failure = f.what();
    checks.stop();
  }
  study->nmark = peds.nmark;
  study->markall = peds.markall;
  study->counts = checks.counts();
  return study->failure.empty() && study->findings.empty() ? 0 : 1;
}

}  // namespace sibexpand
