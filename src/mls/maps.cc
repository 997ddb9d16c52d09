#include "mls/maps.h"

#include <cmath>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "handover/runplan.h"
#include "mls/fixed.h"
#include "mls/lines.h"
#include "mls/numbers.h"
#include "run/stream/textstream.h"

namespace sibexpand::mls {
namespace {

// The male and female thetas of the first table of an outfile.dat, with
// their lines.
struct thetas {
  std::vector<double> male, female;
  long maleline = 0, femaleline = 0;
};

thetas readthetas(filesystem& fs, const std::string& name) {
  const std::string text = readwhole(fs, name);
  const std::vector<std::string_view> l = textlines(text);
  thetas t;
  for (std::size_t i = 0; i < l.size() && (t.maleline == 0 || t.femaleline == 0); ++i) {
    std::string_view s = l[i];
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    for (int who = 0; who < 2; ++who) {
      const std::string_view head = who == 0 ? "MALE THETAS" : "FEMALE THETAS";
      long& at = who == 0 ? t.maleline : t.femaleline;
      if (at != 0 || !s.starts_with(head)) continue;
      at = static_cast<long>(i) + 1;
      std::vector<double>& v = who == 0 ? t.male : t.female;
      std::string_view rest = s.substr(head.size());
      for (;;) {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r'))
          rest.remove_prefix(1);
        if (rest.empty()) break;
        std::size_t e = 0;
        while (e < rest.size() && rest[e] != ' ' && rest[e] != '\t' && rest[e] != '\r') ++e;
        double x;
        if (!wholenumber(rest.substr(0, e), &x))
          refuse(name + ":" + std::to_string(at), "expected the " + std::string(head) + " as numbers");
        v.push_back(x);
        rest.remove_prefix(e);
      }
    }
  }
  if (t.maleline == 0 || t.femaleline == 0)
    refuse(name, "holds no MALE THETAS and FEMALE THETAS lines: not an outfile.dat of linkmap");
  return t;
}

std::string fractions(const std::vector<double>& v, int decimals) {
  std::string s;
  for (double x : v) {
    // Appended piece by piece: g++ 12 warns falsely of a sum of strings here.
    if (!s.empty()) s += ' ';
    s += fixed(x, decimals);
  }
  return s;
}

}  // namespace

// The bytes of the run's file `name` into *text (which keeps its room
// from file to file), read straight from its source, in one read where
// it knows its size: over thousands of runs a stream's buffer and a
// second read a file cost more than the bytes. Messages as a stream
// gives them. Returns whether it holds more than `most` bytes (of which
// only the first most + 1 are read).
bool runmaps::readrun(const std::string& name, std::size_t most, std::string* text) const {
  std::string err;
  const std::unique_ptr<source> src = fs_.openread(name, &err);
  if (!src) throw runfailure("sibexpand: " + name + ": cannot open for reading: " + err, true);
  const int got = readwhole(*src, text, most, &err);
  if (got < 0) throw runfailure("sibexpand: " + name + ":1: cannot read: " + err, true);
  return got > 0;
}

void runmaps::start(bool plain) {
  {
    const handover::runplan plan = handover::readruns(fs_, path("runs.tsv"));
    runs_.reserve(plan.size());
    for (const handover::plannedrun& r : plan) runs_.push_back(r.name);
  }
  firstrun_ = runs_[0];
  firstmap_ = path(firstrun_ + "/datafile.dat");
  readrun(firstmap_, std::string::npos, &maptext_);
  if (plain || runs_.size() < 2) {
    comparemaps();
    return;
  }
  try {
    beside_ = std::jthread([this] {
      try {
        comparemaps();
      } catch (...) {
        besidefault_ = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    comparemaps();
  }
}

// The runs after the first, each map read into one buffer. Their names
// are let go once compared, so as not to stand beside the tables and
// the fits.
void runmaps::comparemaps() {
  std::string other;
  // A map longer than the first is told from its first bytes beyond it.
  for (std::size_t r = 1; r < runs_.size(); ++r) {
    const std::string name = path(runs_[r] + "/datafile.dat");
    if (readrun(name, maptext_.size(), &other) || other != maptext_)
      refuse(name, "differs from " + firstmap_ + ": --mls takes one map, and every run must read it");
  }
  runs_.clear();
  runs_.shrink_to_fit();
}

void runmaps::await() {
  if (beside_.joinable()) beside_.join();
  if (besidefault_) std::rethrow_exception(std::exchange(besidefault_, nullptr));
}

void runmaps::readmap(studymap* map) const {
  const std::string& first = firstmap_;
  const std::string& text = maptext_;
  std::string why;
  if (!sibexpand::readmap(text, map, &why)) throw runfailure("sibexpand: " + first + ":" + why);
  const std::string outfile = path(firstrun_ + "/outfile.dat");
  const thetas t = readthetas(fs_, outfile);
  for (int who = 0; who < 2; ++who) {
    const std::vector<double>& printed = who == 0 ? t.male : t.female;
    const std::vector<double>& mine = who == 0 ? map->male : map->female;
    bool agree = printed.size() == mine.size();
    for (std::size_t k = 0; agree && k < mine.size(); ++k)
      agree = std::fabs(printed[k] - mine[k]) <= 0.0005 + 1e-9;
    if (!agree)
      refuse(outfile + ":" + std::to_string(who == 0 ? t.maleline : t.femaleline),
             std::string("the ") + (who == 0 ? "male" : "female") + " thetas " +
                 fractions(printed, 3) + " are not the fractions " + fractions(mine, 5) + " of " +
                 first + ": the runs were not made from this datafile.dat");
  }
}

}  // namespace sibexpand::mls
