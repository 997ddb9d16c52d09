#include "mls/analysis.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "handover/runplan.h"
#include "locus/readmap.h"
#include "mls/fixed.h"
#include "mls/knownrow.h"
#include "mls/models.h"
#include "mls/numbers.h"
#include "mls/weights.h"
#include "run/stream/quote.h"

namespace sibexpand::mls {
namespace {

using handover::pairshead;
const std::string tablehead =
    std::string(handover::copieshead) + "\t" + std::string(handover::likelihoodcolumns);
constexpr const char* columnnames[12] = {"copy",          "run",        "pair",      "pedigree",
                                         "first_sib",     "second_sib", "configuration",
                                         "ibd_gene1",     "ibd_gene2",  "evaluation",
                                         "ln_like",       "log10_like"};

[[noreturn]] void refuse(const std::string& where, const std::string& what) {
  throw runfailure("sibexpand: " + where + ": " + what);
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    out.push_back(text.substr(0, nl));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  }
  return out;
}

// The tab-separated fields of a line into f (the first `most` of them);
// returns how many there are. One pass over the bytes: the fields are
// short, and a search per field costs more than they do.
std::size_t cut(std::string_view line, std::string_view* f, std::size_t most) {
  std::size_t n = 0, from = 0;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '\t') {
      if (n < most) f[n] = line.substr(from, i - from);
      ++n;
      from = i + 1;
    }
  if (n < most) f[n] = line.substr(from);
  return n + 1;
}

// The next line of s in *line, without its line end; false at the end.
// Valid until the stream reads again.
bool nextline(instream& s, std::string_view* line) {
  constexpr std::size_t longest = 1 << 16;
  for (std::size_t seen = 0;;) {
    const std::string_view w = s.buffered();
    if (const void* nl = std::memchr(w.data() + seen, '\n', w.size() - seen)) {
      *line = w.substr(0, static_cast<std::size_t>(static_cast<const char*>(nl) - w.data()));
      s.advance(line->size() + 1, 1);
      return true;
    }
    if (w.size() >= longest)
      s.fail(s.line, "a line of more than " + std::to_string(longest) +
                         " bytes: not the table that --collect writes");
    seen = w.size();
    if (s.peekat(w.size()) < 0) {
      const std::string_view rest = s.buffered();
      if (rest.empty()) return false;
      *line = rest;
      s.advance(rest.size(), 0);
      return true;
    }
  }
}

struct pairrow {
  int32_t pedigree = 0, first = 0, second = 0;
  bool full = false;  // parents_founders
  bool kept = false;  // in the evidence, in the order of the pairs
};

std::vector<pairrow> readpairs(filesystem& fs, const std::string& name) {
  const std::string text = readwhole(fs, name);
  const std::vector<std::string_view> l = lines(text);
  if (l.empty() || l[0] != pairshead) refuse(name + ":1", "expected the head of the table of pairs");
  std::vector<pairrow> pairs;
  pairs.reserve(l.size() - 1);
  for (std::size_t i = 1; i < l.size(); ++i) {
    std::string_view f[8];
    const std::size_t n = cut(l[i], f, 8);
    long number = 0;
    int32_t father, mother, full;
    pairrow r;
    if (n != 7 || !plainnumber(f[0], &number) || number != static_cast<long>(pairs.size()) + 1 ||
        !plainnumber(f[1], &r.pedigree) || !plainnumber(f[2], &r.first) || !plainnumber(f[3], &r.second) ||
        !plainnumber(f[4], &father) || !plainnumber(f[5], &mother) || !plainnumber(f[6], &full) || full < 0 || full > 1)
      refuse(name + ":" + std::to_string(i + 1),
             "expected pair " + std::to_string(pairs.size() + 1) + " and its seven columns");
    r.full = full == 1;
    pairs.push_back(r);
  }
  return pairs;
}

// The male and female thetas of the first table of an outfile.dat, with
// their lines.
struct thetas {
  std::vector<double> male, female;
  long maleline = 0, femaleline = 0;
};

thetas readthetas(filesystem& fs, const std::string& name) {
  const std::string text = readwhole(fs, name);
  const std::vector<std::string_view> l = lines(text);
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
        if (!plainnumber(rest.substr(0, e), &x))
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

std::string fixed(double v, int decimals) {
  char b[fixedroom];
  return std::string(b, plainfixed(b, v, decimals));
}

std::string lambda(double a0) { return a0 > 0 ? fixed(1 / (4 * a0), 4) : "inf"; }

std::string fractions(const std::vector<double>& v, int decimals) {
  std::string s;
  for (double x : v) {
    // Appended piece by piece: g++ 12 warns falsely of a sum of strings here.
    if (!s.empty()) s += ' ';
    s += fixed(x, decimals);
  }
  return s;
}

class analysis {
 public:
  analysis(filesystem& fs, const std::string& dir, weighting w, outstream& out, bool plain)
      : fs_(fs), dir_(dir), weighting_(w), out_(out), plain_(plain) {}

  int run(std::string* message) {
    startmaps();
    try {
      readmap();
      pairs_ = readpairs(fs_, path("pairs.tsv"));
      // Room for every pair at once: grown as they come, the tables would
      // hold up to twice as much.
      e_.x.reserve(classes * pairs_.size());
      e_.w.reserve(pairs_.size());
      readtable();
    } catch (...) {
      awaitmaps();
      throw;
    }
    awaitmaps();
    if (weighting_ == weighting::sibship) {
      std::vector<sibpair> kept;
      kept.reserve(e_.pairs());
      for (const pairrow& p : pairs_)
        if (p.kept) kept.push_back({p.pedigree, p.first, p.second});
      e_.w = sibshipweights(kept);
    }
    models_ = fitall(e_, z0_);
    write();
    *message = impossible_;
    if (!message->empty()) message->pop_back();
    return message->empty() ? 0 : 1;
  }

 private:
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // The bytes of the run's file `name` into *text (which keeps its room
  // from file to file), read straight from its source, in one read where
  // it knows its size: over thousands of runs a stream's buffer and a
  // second read a file cost more than the bytes. Messages as a stream
  // gives them. Returns whether it holds more than `most` bytes (of which
  // only the first most + 1 are read).
  bool readrun(const std::string& name, std::size_t most, std::string* text) const {
    std::string err;
    const std::unique_ptr<source> src = fs_.openread(name, &err);
    if (!src) throw runfailure("sibexpand: " + name + ": cannot open for reading: " + err, true);
    const int got = readwhole(*src, text, most, &err);
    if (got < 0) throw runfailure("sibexpand: " + name + ":1: cannot read: " + err, true);
    return got > 0;
  }

  // Reads runs.tsv and the first run's map, then compares every other
  // run's map with it: in turn, here, in the plain form; else on a thread
  // of its own while the tables are read, as opening thousands of files
  // is mostly waiting on the system.
  void startmaps() {
    {
      const handover::runplan plan = handover::readruns(fs_, path("runs.tsv"));
      runs_.reserve(plan.size());
      for (const handover::plannedrun& r : plan) runs_.push_back(r.name);
    }
    firstrun_ = runs_[0];
    firstmap_ = path(firstrun_ + "/datafile.dat");
    readrun(firstmap_, std::string::npos, &maptext_);
    if (plain_ || runs_.size() < 2) {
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
  void comparemaps() {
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

  // Once the maps beside are compared: a run whose map differs or cannot
  // be read ends the run here, before any fault the tables hold, as where
  // the maps are compared first.
  void awaitmaps() {
    if (beside_.joinable()) beside_.join();
    if (besidefault_) std::rethrow_exception(std::exchange(besidefault_, nullptr));
  }

  // The map of the first run's datafile.dat, checked against the thetas of
  // its outfile.dat, and the priors under it.
  void readmap() {
    const std::string& first = firstmap_;
    const std::string& text = maptext_;
    std::string why;
    if (!sibexpand::readmap(text, &map_, &why)) throw runfailure("sibexpand: " + first + ":" + why);
    const std::string outfile = path(firstrun_ + "/outfile.dat");
    const thetas t = readthetas(fs_, outfile);
    for (int who = 0; who < 2; ++who) {
      const std::vector<double>& printed = who == 0 ? t.male : t.female;
      const std::vector<double>& mine = who == 0 ? map_.male : map_.female;
      bool agree = printed.size() == mine.size();
      for (std::size_t k = 0; agree && k < mine.size(); ++k)
        agree = std::fabs(printed[k] - mine[k]) <= 0.0005 + 1e-9;
      if (!agree)
        refuse(outfile + ":" + std::to_string(who == 0 ? t.maleline : t.femaleline),
               std::string("the ") + (who == 0 ? "male" : "female") + " thetas " +
                   fractions(printed, 3) + " are not the fractions " + fractions(mine, 5) + " of " +
                   first + ": the runs were not made from this datafile.dat");
    }
    thm_ = genefraction(map_, map_.male);
    thf_ = genefraction(map_, map_.female);
    z0_ = prior(thm_, thf_);
  }

  // Reads likelihoods.tsv, a pair's rows at a time, into the evidence.
  // Nearly every row is what --collect writes: knownrow takes it where it
  // stands in the stream's buffer. checkrow takes every other one, and
  // every row in the plain form.
  void readtable() {
    const std::string name = path("likelihoods.tsv");
    instream s(&fs_);
    openread(s, name);
    std::string_view line;
    if (!nextline(s, &line) || line != tablehead)
      s.fail(1, "expected the head of the table that --collect writes: " + std::string(tablehead));
    double ln[16];
    // The line of the last row read, and of the first of its pair.
    long here = 1, pairline = 0;
    int32_t copy = 0;
    knownrow known;
    for (;;) {
      const int32_t q = copy / 16 + 1, k = copy % 16 + 1;
      known.nextcopy();
      if (k == 1) {
        if (static_cast<std::size_t>(q) <= pairs_.size()) {
          const pairrow& p = pairs_[static_cast<std::size_t>(q - 1)];
          known.setpair(q, p.pedigree, p.first, p.second);
        } else {
          known.clearpair();
        }
      }
      double l;
      const std::string_view w = s.buffered();
      if (const char* next = plain_ ? nullptr : known.take(w.data(), w.data() + w.size(), k, &l))
        s.advance(static_cast<std::size_t>(next - w.data()), 1);
      else if (nextline(s, &line))
        l = checkrow(s, line, here + 1, copy + 1);
      else
        break;
      ++here;
      ++copy;
      if (k == 1) pairline = here;
      ln[k - 1] = l;
      if (k == 16) finishpair(q, pairs_[static_cast<std::size_t>(q - 1)], ln, name, pairline);
    }
    if (copy % 16 != 0)
      s.fail(here + 1, "the file ends inside pair " + std::to_string(copy / 16 + 1) + ", after " +
                               std::to_string(copy % 16) + " of its 16 copies");
    if (copy == 0) s.fail(2, "holds no copy");
    if (static_cast<std::size_t>(copy / 16) != pairs_.size())
      s.fail(here + 1, "ends after pair " + std::to_string(copy / 16) + ", but " + path("pairs.tsv") +
                               " holds " + std::to_string(pairs_.size()) +
                               ": the two tables are not of one split");
  }

  // Every check of the row `line` of line `here`, the row of copy `copy`:
  // returns its ln_like, or ends the run with what is wrong with it.
  double checkrow(instream& s, std::string_view line, long here, int32_t copy) {
    std::string_view f[13];
    const std::size_t n = cut(line, f, 13);
    if (n != 12)
      s.fail(here, "expected the 12 tab-separated columns that --collect writes, found " + std::to_string(n));
    int32_t v[10];
    for (int c = 0; c < 10; ++c) {
      if (c == 1) continue;
      if (!readnumber(f[c], &v[c]))
        s.fail(here, std::string("the ") + columnnames[c] + " column is not a whole number: " + quoted(f[c]));
    }
    double l, l10;
    if (!readnumber(f[10], &l))
      s.fail(here, "the ln_like column is not a number: " + quoted(f[10]));
    if (!readnumber(f[11], &l10))
      s.fail(here, "the log10_like column is not a number: " + quoted(f[11]));
    if (v[9] != 1)
      s.fail(here, "evaluation " + std::to_string(v[9]) +
                       ": the table holds more than one evaluation (a datafile.dat edited to "
                       "vary a locus); --mls takes one map: split and collect the runs of each "
                       "map in a directory of its own");
    const int32_t q = (copy - 1) / 16 + 1, k = (copy - 1) % 16 + 1;
    if (v[0] != copy || v[2] != q || v[6] != k) {
      if (k != 1 && v[2] != q)
        s.fail(here, "pair " + std::to_string(q) + " has " + std::to_string(k - 1) +
                         " of its 16 copies: a pair without its 16 copies, or the table not in "
                         "the order --collect writes");
      s.fail(here, "expected copy " + std::to_string(copy) + " (pair " + std::to_string(q) +
                       ", configuration " + std::to_string(k) + "), found copy " +
                       std::to_string(v[0]) + " (pair " + std::to_string(v[2]) +
                       ", configuration " + std::to_string(v[6]) +
                       "): each pair's 16 copies in order, as --collect writes them");
    }
    const pedformat_bits b = bitsof(k);
    if (v[7] != b.i || v[8] != b.j)
      s.fail(here, "copy " + std::to_string(copy) + ": configuration " + std::to_string(k) +
                       " shares " + std::to_string(b.i) + " and " + std::to_string(b.j) +
                       " alleles at the two genes, but its ibd_gene1 and ibd_gene2 are " +
                       std::to_string(v[7]) + " and " + std::to_string(v[8]));
    if (std::isnan(l) || l == HUGE_VAL)
      s.fail(here, "copy " + std::to_string(copy) + ": the ln_like " + quoted(f[10]) +
                       " is not a likelihood");
    if (k == 1 && static_cast<std::size_t>(q) > pairs_.size())
      s.fail(here, "pair " + std::to_string(q) + " is not in " + path("pairs.tsv") + ", which holds " +
                       std::to_string(pairs_.size()) + ": the two tables are not of one split");
    const pairrow& p = pairs_[static_cast<std::size_t>(q - 1)];
    if (v[3] != p.pedigree || v[4] != p.first || v[5] != p.second)
      s.fail(here, "pair " + std::to_string(q) + " is pedigree " + std::to_string(v[3]) + ", sibs " +
                       std::to_string(v[4]) + " and " + std::to_string(v[5]) + ", but " +
                       path("pairs.tsv") + ":" + std::to_string(q + 1) + " says pedigree " +
                       std::to_string(p.pedigree) + ", sibs " + std::to_string(p.first) + " and " +
                       std::to_string(p.second) + ": the two tables are not of one split");
    return l;
  }

  struct pedformat_bits {
    int i, j;
  };
  static pedformat_bits bitsof(int k) {
    const int x = k - 1;
    return {(x >> 3 & 1) + (x >> 2 & 1), (x >> 1 & 1) + (x & 1)};
  }

  void finishpair(int32_t q, pairrow& p, const double* ln, const std::string& name, long line) {
    ++pairs_seen_;
    if (!p.full) {
      ++notfull_;
      return;
    }
    if (!addpair(e_, ln, z0_, 1.0)) {
      ++impossiblepairs_;
      impossible_ += "sibexpand: " + name + ":" + std::to_string(line) + ": pair " + std::to_string(q) +
                     " (pedigree " + std::to_string(p.pedigree) + ", sibs " + std::to_string(p.first) +
                     " and " + std::to_string(p.second) +
                     "): every copy is impossible under the map; left out\n";
      return;
    }
    p.kept = true;
  }

  void write() {
    // pair pedigree first_sib second_sib weight evaluation lod_general
    // lod_product lod_gene1 lod_gene2; written row by row, as it is the
    // size of the study.
    outstream pairs(&fs_, 1 << 16);
    openwhole(pairs, path("mls-pairs.tsv"));
    writetext(pairs,
              "pair\tpedigree\tfirst_sib\tsecond_sib\tweight\tevaluation\tlod_general\t"
              "lod_product\tlod_gene1\tlod_gene2\n");
    // A row's longest: four numbers of 20 bytes, five of fixedroom, their
    // tabs and the evaluation.
    constexpr std::size_t rowroom = 4 * 21 + 5 * (fixedroom + 1) + 2;
    for (std::size_t q = 0, p = 0; q < pairs_.size(); ++q) {
      const pairrow& r = pairs_[q];
      if (!r.kept) continue;
      char* at = pairs.room(rowroom);
      if (at == nullptr) {
        pairs.flush();
        at = pairs.room(rowroom);
      }
      char* const start = at;
      for (const long v : {static_cast<long>(q + 1), long{r.pedigree}, long{r.first}, long{r.second}}) {
        at = std::to_chars(at, at + 20, v).ptr;
        *at++ = '\t';
      }
      at = fixed6(at, e_.w[p]);
      *at++ = '\t';
      *at++ = '1';
      for (std::size_t m = 1; m <= 4; ++m) {
        *at++ = '\t';
        at = fixed6(at, pairlod(&e_.x[9 * p], models_[m].z));
      }
      *at++ = '\n';
      pairs.commit(static_cast<std::size_t>(at - start));
      ++p;
    }
    pairs.close();
    // evaluation model parameters lod z00 .. z22 lambda_gene1 lambda_gene2
    std::string table =
        "evaluation\tmodel\tparameters\tlod\tz00\tz01\tz02\tz10\tz11\tz12\tz20\tz21\tz22\t"
        "lambda_gene1\tlambda_gene2\n";
    for (const model& m : models_) {
      table += "1\t" + std::string(m.name) + "\t" + std::to_string(m.parameters) + "\t" + fixed(m.lod, 6);
      for (double z : m.z) table += "\t" + fixed(z, 6);
      table += "\t" + lambda(margin1(m.z)[0]) + "\t" + lambda(margin2(m.z)[0]) + "\n";
    }
    outstream models(&fs_, 1 << 16);
    openwhole(models, path("mls.tsv"));
    writetext(models, table);
    models.close();
    writetext(out_, report());
    out_.close();
  }

  std::string report() const {
    std::string s = "Two-gene maximum LOD scores of " + path("likelihoods.tsv") + "\n";
    s += "pairs: " + std::to_string(e_.pairs()) + " of " + std::to_string(pairs_seen_) + " analysed";
    if (notfull_ > 0)
      s += ", " + std::to_string(notfull_) + " left out (not two children of the same two founders)";
    if (impossiblepairs_ > 0)
      s += ", " + std::to_string(impossiblepairs_) + " left out (every copy impossible)";
    s += "; weights " + std::string(weighting_ == weighting::all ? "all (1 a pair)" : "sibship ((n-1)/e a pair)") + "\n";
    s += "recombination fraction between the genes: male " + fixed(thm_, 6) + ", female " + fixed(thf_, 6) + "\n\n";
    char b[256];
    std::snprintf(b, sizeof b, "%-15s %4s %10s   %-26s %-26s %9s %9s\n", "model", "free", "MLS",
                  "gene 1 margin (0 1 2)", "gene 2 margin (0 1 2)", "lambda_1", "lambda_2");
    s += b;
    for (const model& m : models_) {
      const auto a1 = margin1(m.z), a2 = margin2(m.z);
      const std::string g1 = fixed(a1[0], 4) + " " + fixed(a1[1], 4) + " " + fixed(a1[2], 4);
      const std::string g2 = fixed(a2[0], 4) + " " + fixed(a2[1], 4) + " " + fixed(a2[2], 4);
      std::snprintf(b, sizeof b, "%-15s %4d %10s   %-26s %-26s %9s %9s\n", std::string(m.name).c_str(),
                    m.parameters, fixed(m.lod, 6).c_str(), g1.c_str(), g2.c_str(),
                    lambda(a1[0]).c_str(), lambda(a2[0]).c_str());
      s += b;
    }
    bool allpositive = true;
    for (double z : z0_) allpositive = allpositive && z > 0;
    s += "\ninteraction LOD (general - product): " + fixed(models_[1].lod - models_[2].lod, 6) +
         (allpositive ? " on 4 degrees of freedom\n"
                      : " (classes of prior 0: the genes at recombination fraction 0)\n");
    return s;
  }

  filesystem& fs_;
  const std::string& dir_;
  weighting weighting_;
  outstream& out_;
  bool plain_;

  std::vector<std::string> runs_;  // runs.tsv's names, until their maps are compared
  std::string firstrun_;
  std::string firstmap_, maptext_;  // the first run's datafile.dat: its name, its bytes
  std::exception_ptr besidefault_;  // why the other maps cannot be taken, once beside_ ends
  std::jthread beside_;             // comparing the other maps, where it does
  studymap map_;
  double thm_ = 0.5, thf_ = 0.5;
  classtable z0_{};
  std::vector<pairrow> pairs_;
  evidence e_;
  long pairs_seen_ = 0, notfull_ = 0, impossiblepairs_ = 0;
  std::string impossible_;
  std::vector<model> models_;
};

}  // namespace

int analyse(filesystem& fs, const std::string& dir, weighting w, outstream& out,
            std::string* message, bool plain) {
  analysis a(fs, dir, w, out, plain);
  try {
    return a.run(message);
  } catch (const runfailure& f) {
    *message = f.what();
  } catch (const std::bad_alloc&) {
    *message = "sibexpand: cannot allocate memory";
  }
  return 2;
}

}  // namespace sibexpand::mls
