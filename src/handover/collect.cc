#include "handover/collect.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <new>
#include <string_view>
#include <vector>

#include "handover/bounds.h"
#include "handover/failure.h"
#include "handover/outfile.h"
#include "handover/runplan.h"
#include "handover/summary.h"
#include "run/stream/textstream.h"
#include "run/stream/numberfield.h"

namespace sibexpand::handover {
namespace {

// The pairs with impossible copies named one by one; the rest are counted.
constexpr long namedpairs = 10;

// What a run that is not whole says of itself.
struct runfault {
  std::string fault;     // why not, "FILE: what" or "FILE:LINE: what"
  std::string key;       // the fault as the summary groups it
  runtrouble trouble;    // where it has no outfile.dat
  std::string family;    // the pair of trouble.copy, from copies.tsv
  std::string pedigree;  // its pedigree
};

// A run of the plan, with what its tables hold. A study holds thousands
// of runs and few of them fail, so what a fault says is made only for a
// run that has one, and a run keeps about a hundred bytes.
struct runrow : plannedrun {
  std::size_t nevals = 0;  // where its tables are whole
  std::string stamp;       // outfile.dat as it was read
  bool whole = false;      // its tables are whole
  std::unique_ptr<runfault> bad;

  runfault& faulted() {
    if (!bad) bad = std::make_unique<runfault>();
    return *bad;
  }
  const runfault& said() const {
    static const runfault none;
    return bad ? *bad : none;
  }
};

// -?digits, as --split writes the columns of copies.tsv after run; a
// byte loop, at each of the 7 columns of every row.
bool integerfield(std::string_view f) {
  std::size_t i = !f.empty() && f[0] == '-';
  if (i == f.size() || f.size() > 20) return false;
  for (; i < f.size(); ++i)
    if (f[i] < '0' || f[i] > '9') return false;
  return true;
}

// The next line of s in *line, its line end not included, valid until
// the stream reads again; nothing is taken. False at the end. A line
// longer than any that --split writes ends the collect.
bool nextline(instream& s, std::string_view* line, bool* ended) {
  const int got = peekline(s, line, ended, bounds::tsvline + 1);
  if (got < 0)
    s.fail(s.line, "a line of more than " + std::to_string(bounds::tsvline) +
                       " bytes: not a table that --split wrote");
  return got > 0;
}

// Why table e of `t`, run r's, which holds more or fewer rows than the
// run has copies, is not whole, as the reading of a table of the right
// length would word it: its first row (in file order) of a copy not of
// the run, or that stands twice, or else the first copy missing. Takes
// memory by the rows, not by the copies the run claims.
std::string tablefault(const runrow& r, const tables& t, std::size_t e, const std::string& name) {
  const std::size_t from = t.starts[e], to = t.starts[e + 1];
  std::vector<std::size_t> order(to - from);
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = from + i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return t.rows[a].copy < t.rows[b].copy; });
  std::size_t bad = SIZE_MAX;
  for (std::size_t i = from; i < to && bad == SIZE_MAX; ++i)
    if (t.rows[i].copy < r.first || t.rows[i].copy > r.last) bad = i;
  for (std::size_t k = 1; k < order.size(); ++k)
    if (t.rows[order[k]].copy == t.rows[order[k - 1]].copy) bad = std::min(bad, order[k]);
  if (bad != SIZE_MAX) {
    const likelihood& l = t.rows[bad];
    const std::string at = name + ":" + std::to_string(l.line) + ": copy " + std::to_string(l.copy);
    if (l.copy < r.first || l.copy > r.last)
      return at + " is not of this run (copies " + std::to_string(r.first) + " to " + std::to_string(r.last) + ")";
    return at + " stands twice in the table of evaluation " + std::to_string(e + 1);
  }
  // Every row a copy of the run, none twice, and fewer rows than copies.
  int32_t c = r.first;
  for (std::size_t k = 0; k < order.size() && t.rows[order[k]].copy == c; ++k) ++c;
  return name + ": copy " + std::to_string(c) + " is missing from the table of evaluation " + std::to_string(e + 1);
}

// A row of copies.tsv cut into its nine fields f, the copy of the first
// in *copy; true where it has nine and the first is a copy number, the
// columns after run numbers. The plain form: the fields first, then each
// looked at on its own.
bool cutplain(std::string_view line, std::string_view f[9], int32_t* copy) {
  std::size_t n = 0;
  const char* p = line.data();
  const char* const end = p + line.size();
  const char* b = p;
  for (; p < end; ++p)
    if (*p == '\t') {
      if (n < 9) f[n] = std::string_view(b, static_cast<std::size_t>(p - b));
      ++n;
      b = p + 1;
    }
  if (n < 9) f[n] = std::string_view(b, static_cast<std::size_t>(end - b));
  ++n;
  // The columns after run are numbers: they go into messages, which
  // take nothing from a file unquoted.
  bool numbers = n == 9;
  for (std::size_t k = 2; k < 9 && numbers; ++k) numbers = integerfield(f[k]);
  return numbers && wholenumber(f[0], copy);
}

// The same in one pass over the row's bytes: each byte is a tab, a digit,
// or else marks its field as no number; the copy's digits are summed as
// they pass. Rows of any other form go to the plain cut, so that the
// two agree on everything that is not a row as --split writes it.
bool cut(std::string_view line, std::string_view f[9], int32_t* copy) {
  const char* p = line.data();
  const char* const end = p + line.size();
  const char* b = p;
  std::size_t n = 0;
  unsigned notdigits = 0;  // bit k: field k holds a byte that is not a digit
  uint32_t value = 0;
  for (; p < end && *p != '\t'; ++p) {
    const unsigned d = static_cast<unsigned char>(*p) - '0';
    if (d > 9) notdigits |= 1;
    value = value * 10 + d;
  }
  // Nine digits at most: no copy beyond int32 to guard against.
  if (p == end || p == b || p - b > 9 || notdigits) return cutplain(line, f, copy);
  f[n++] = std::string_view(b, static_cast<std::size_t>(p - b));
  b = ++p;
  for (; p < end && *p != '\t'; ++p) {
  }
  if (p == end) return cutplain(line, f, copy);
  f[n++] = std::string_view(b, static_cast<std::size_t>(p - b));
  b = ++p;
  for (; p < end; ++p) {
    const char c = *p;
    if (c == '\t') {
      if (n == 8) return cutplain(line, f, copy);
      f[n++] = std::string_view(b, static_cast<std::size_t>(p - b));
      b = p + 1;
    } else if (static_cast<unsigned>(static_cast<unsigned char>(c) - '0') > 9) {
      notdigits |= 1u << n;
    }
  }
  f[n++] = std::string_view(b, static_cast<std::size_t>(end - b));
  if (n != 9 || notdigits) return cutplain(line, f, copy);
  for (std::size_t k = 2; k < 9; ++k)
    if (f[k].empty() || f[k].size() > 20) return cutplain(line, f, copy);
  *copy = static_cast<int32_t>(value);
  return true;
}

// "a, b, c" of the first ten of `items`, and how many more.
std::string listed(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size() && i < 10; ++i) out += (i ? ", " : "") + items[i];
  if (items.size() > 10) out += " and " + std::to_string(items.size() - 10) + " more";
  return out;
}

std::string plural(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

class collector {
 public:
  collector(filesystem& fs, const std::string& dir, bool plain)
      : fs_(fs), dir_(dir), out_(dir + "/likelihoods.tsv"), table_(&fs, 1 << 20), plain_(plain) {}

  int run(std::string* message, std::string* summary) {
    {
      runplan plan = readruns(fs_, dir_ + "/runs.tsv");
      runs_.reserve(plan.size());
      for (plannedrun& p : plan) {
        runs_.emplace_back();
        static_cast<plannedrun&>(runs_.back()) = std::move(p);
      }
    }
    const std::string copiesname = dir_ + "/copies.tsv";
    instream copies(&fs_);
    openread(copies, copiesname);
    // Published whole at the end: until then a table of an earlier
    // collect stays as it was, and a link at the name is replaced.
    openwhole(table_, out_);
    table_.put(copieshead);
    table_.put('\t');
    table_.put(likelihoodcolumns);
    table_.put('\n');

    std::string_view line;
    bool ended = false;
    if (!nextline(copies, &line, &ended) || line != copieshead)
      copies.fail(copies.line, "expected the head of the table of copies");
    copies.advance(line.size() + ended, ended);
    std::size_t run = 0;
    int32_t expect = 1;
    bool loaded = false;
    // Out of the loop: each row sets all nine, and views made afresh for
    // every row cost a clearing of the array each.
    std::string_view f[9];
    while (nextline(copies, &line, &ended)) {
      const long at = copies.line;
      int32_t copy;
      const bool numbers = plain_ ? cutplain(line, f, &copy) : cut(line, f, &copy);
      if (!numbers || copy != expect || run >= runs_.size() ||
          (copy > runs_[run].last && ++run >= runs_.size()) || f[1] != runs_[run].name)
        copies.fail(at, "expected copy " + std::to_string(expect) + " of " +
                            (run < runs_.size() ? runs_[run].name : "no run") + " and its nine columns");
      ++expect;
      if (!loaded || copy == runs_[run].first) {
        load(runs_[run]);
        loaded = true;
      }
      row(runs_[run], copy, line, f);
      copies.advance(line.size() + ended, ended);
    }
    if (expect != runs_.back().last + 1)
      copies.fail(copies.line, "expected copy " + std::to_string(expect) + ", found the end of the file");
    endpair();

    agree();
    // The second look: a linkage program still at work on a run, which
    // the first look took as it then was, has changed it since.
    for (runrow& r : runs_)
      if (r.whole && fs_.stamp(outfile(r)) != r.stamp) {
        r.whole = false;
        r.faulted().fault = outfile(r) + ": changed while --collect read it";
        r.faulted().key = "outfile.dat changed while --collect read it";
      }

    std::vector<const runrow*> bad;
    for (const runrow& r : runs_)
      if (!r.whole) bad.push_back(&r);
    if (!bad.empty()) {
      *message = faults(bad);
      table_.discard();
      return 2;
    }
    table_.close();
    if (summary) *summary = collecttext(rows_, pairs_, static_cast<long>(runs_.front().nevals), badcopies_);
    if (badpairs_ == 0) return 0;
    std::string& m = *message;
    m = named_;
    if (badpairs_ > namedpairs)
      m += "sibexpand: and " + plural(badpairs_ - namedpairs, "pair", "pairs") + " more\n";
    m += "sibexpand: " + dir_ + "/likelihoods.tsv: " + plural(badcopies_, "copy", "copies") + " of " +
         plural(badpairs_, "pair", "pairs") + " (" + plural(static_cast<long>(badpedigrees_.size()), "pedigree", "pedigrees") +
         ") the linkage program found impossible, or not a finite number";
    return 1;
  }

  // Lets go of what was written of the table, after a failure: the
  // earlier table, if any, stays.
  void discard() { table_.discard(); }

 private:
  std::string outfile(const runrow& r) const { return dir_ + "/" + r.name + "/outfile.dat"; }

  // The first look at run r: its tables read, parsed once and indexed by
  // copy, or its fault noted.
  void load(runrow& r) {
    const std::string name = outfile(r);
    std::string err;
    auto src = fs_.openread(name, &err);
    if (!src) {
      if (err != std::strerror(ENOENT)) {
        r.faulted().fault = name + ": cannot open for reading: " + err;
        r.faulted().key = "outfile.dat cannot be read";
        return;
      }
      r.faulted().trouble = diagnose(fs_, dir_ + "/" + r.name);
      r.faulted().fault = name + ": none";
      return;
    }
    // The first look, on the file opened rather than by its name again.
    r.stamp = src->stamp();
    // Read straight from the source, in one read where it knows its
    // size: a stream's buffer a run would cost more than the run's few KB.
    const int got = readwhole(*src, &text_, bounds::outfilebytes, &err);
    if (got < 0) {
      r.faulted().fault = name + ": cannot read: " + err;
      r.faulted().key = "outfile.dat cannot be read";
      return;
    }
    if (got > 0) {
      r.faulted().fault = name + ": more than " + std::to_string(bounds::outfilebytes) +
                            " bytes: more than an outfile.dat of one run holds";
      r.faulted().key = "outfile.dat cannot be read";
      return;
    }
    std::string why;
    if (!readoutfile(text_, &tables_, &why, plain_)) {
      r.faulted().fault = name + ":" + why;
      r.faulted().key = "outfile.dat not whole";
      return;
    }
    const std::size_t evals = tables_.evaluations();
    if (evals == 0) {
      r.faulted().fault = name + ": holds no table of likelihoods";
      r.faulted().key = "outfile.dat not whole";
      return;
    }
    const std::size_t copies = static_cast<std::size_t>(r.last - r.first + 1);
    // Nothing is sized by the copies runs.tsv claims before every table
    // has shown as many rows.
    for (std::size_t e = 0; e < evals; ++e)
      if (tables_.starts[e + 1] - tables_.starts[e] != copies) {
        r.faulted().fault = tablefault(r, tables_, e, name);
        r.faulted().key = "outfile.dat not whole";
        return;
      }
    rowof_.assign(evals * copies, SIZE_MAX);
    for (std::size_t e = 0; e < evals; ++e) {
      for (std::size_t i = tables_.starts[e]; i < tables_.starts[e + 1]; ++i) {
        const likelihood& l = tables_.rows[i];
        if (l.copy < r.first || l.copy > r.last) {
          r.faulted().fault = name + ":" + std::to_string(l.line) + ": copy " + std::to_string(l.copy) +
                    " is not of this run (copies " + std::to_string(r.first) + " to " +
                    std::to_string(r.last) + ")";
          r.faulted().key = "outfile.dat not whole";
          return;
        }
        std::size_t& at = rowof_[e * copies + static_cast<std::size_t>(l.copy - r.first)];
        if (at != SIZE_MAX) {
          r.faulted().fault = name + ":" + std::to_string(l.line) + ": copy " + std::to_string(l.copy) +
                    " stands twice in the table of evaluation " + std::to_string(e + 1);
          r.faulted().key = "outfile.dat not whole";
          return;
        }
        at = i;
      }
      for (std::size_t c = 0; c < copies; ++c)
        if (rowof_[e * copies + c] == SIZE_MAX) {
          r.faulted().fault = name + ": copy " + std::to_string(r.first + static_cast<long>(c)) +
                    " is missing from the table of evaluation " + std::to_string(e + 1);
          r.faulted().key = "outfile.dat not whole";
          return;
        }
    }
    r.whole = true;
    r.nevals = evals;
  }

  // Row `line` of copies.tsv, copy `copy` of run r, its fields f.
  void row(runrow& r, int32_t copy, std::string_view line, const std::string_view* f) {
    if (f[2] != pair_) {
      endpair();
      // Kept in strings that keep their room: the pair is worded only
      // where it has bad copies.
      pair_.assign(f[2]);
      pairpedigree_.assign(f[3]);
      pairsib1_.assign(f[4]);
      pairsib2_.assign(f[5]);
      paircopies_ = pairbad_ = 0;
      pairkinds_ = 0;
      pairrun_.assign(r.name);
      ++pairs_;
    }
    ++paircopies_;
    if (!r.whole) {
      if (r.said().trouble.copy == copy) {
        r.faulted().family = "pedigree " + std::string(f[3]) + " (pair " + std::string(f[2]) + ", sibs " +
                   std::string(f[4]) + " and " + std::string(f[5]) + ", copy " + std::string(f[0]) + ")";
        r.faulted().pedigree.assign(f[3]);
      }
      writing_ok_ = false;
      return;
    }
    const std::size_t copies = static_cast<std::size_t>(r.last - r.first + 1);
    const std::size_t c = static_cast<std::size_t>(copy - r.first);
    int bad = 0;
    for (std::size_t e = 0; e < r.nevals; ++e) {
      const likelihood& l = tables_.rows[rowof_[e * copies + c]];
      if (writing_ok_) put(line, e + 1, l);
      if (!l.finite)
        bad |= notfinite;
      else if (l.impossible)
        bad |= cannotbe;
    }
    rows_ += static_cast<long>(r.nevals);
    if (bad) {
      ++pairbad_;
      ++badcopies_;
      pairkinds_ |= bad;
    }
  }

  // The row of copies.tsv, then evaluation e's columns: written in place
  // in the table's buffer where it has room, else piece by piece (the
  // plain form).
  void put(std::string_view line, std::size_t e, const likelihood& l) {
    char num[24];
    const std::size_t k = static_cast<std::size_t>(std::to_chars(num, num + sizeof num, e).ptr - num);
    const std::size_t n = line.size() + k + l.ln.size() + l.log10.size() + 4;
    if (char* p = plain_ ? nullptr : table_.room(n)) {
      std::memcpy(p, line.data(), line.size());
      p += line.size();
      *p++ = '\t';
      std::memcpy(p, num, k);
      p += k;
      *p++ = '\t';
      std::memcpy(p, l.ln.data(), l.ln.size());
      p += l.ln.size();
      *p++ = '\t';
      std::memcpy(p, l.log10.data(), l.log10.size());
      p[l.log10.size()] = '\n';
      table_.commit(n);
      return;
    }
    table_.put(line);
    table_.put('\t');
    table_.put(num, k);
    table_.put('\t');
    table_.put(l.ln);
    table_.put('\t');
    table_.put(l.log10);
    table_.put('\n');
  }

  void endpair() {
    if (pairbad_ == 0) return;
    if (++badpairs_ <= namedpairs)
      named_ += "sibexpand: " + dir_ + "/" + pairrun_ + ": pair " + pair_ + " (pedigree " + pairpedigree_ +
                ", sibs " + pairsib1_ + " and " + pairsib2_ + "): " +
                std::to_string(pairbad_) + " of " + std::to_string(paircopies_) + " copies " +
                (pairkinds_ == cannotbe ? "impossible" : pairkinds_ == notfinite ? "not a finite number"
                                                                                 : "impossible or not a finite number") +
                "\n";
    badpedigrees_.insert(pairpedigree_);
    pairbad_ = 0;
  }

  // Every run computes the same evaluations, from the same datafile.dat:
  // the count that most whole runs hold is taken, and the runs that hold
  // another are named. Where two counts are held by as many runs, which is
  // right cannot be told, and every whole run is named.
  void agree() {
    std::map<std::size_t, long> counts;
    for (const runrow& r : runs_)
      if (r.whole) ++counts[r.nevals];
    if (counts.size() < 2) return;
    long top = 0, ties = 0;
    std::size_t most = 0;
    for (const auto& [n, c] : counts) {
      if (c > top) {
        top = c;
        most = n;
        ties = 1;
      } else if (c == top) {
        ++ties;
      }
    }
    for (runrow& r : runs_)
      if (r.whole && (ties > 1 || r.nevals != most)) {
        r.whole = false;
        r.faulted().fault = outfile(r) + ": holds " + plural(static_cast<long>(r.nevals), "evaluation", "evaluations") +
                  (ties > 1 ? ", and no count of evaluations is held by more runs than another"
                            : ", most runs " + std::to_string(most));
        r.faulted().key = "a number of evaluations unlike the other runs'";
      }
  }

  std::string faults(const std::vector<const runrow*>& bad) {
    std::string m;
    // One line per run, then one per cause of the runs without outfile.dat,
    // in the order first met.
    std::vector<std::string> keys;
    std::map<std::string, std::vector<const runrow*>> bykey;
    for (const runrow* r : bad) {
      std::string key = r->said().key;
      if (r->said().key.empty()) {
        const runtrouble& t = r->said().trouble;
        if (t.what == runtrouble::notmade) {
          m += "sibexpand: " + r->said().fault + ": the run has not been made\n";
          key = "not made";
        } else if (t.what == runtrouble::begun) {
          // A Slurm task that its --mem or --time stopped says so in its
          // own output, not in the run's folder.
          char task[32];
          std::snprintf(task, sizeof task, "tasks/task%04ld.out", r->task);
          m += "sibexpand: " + r->said().fault + ": the run has begun but not finished (it is still at work, or it was stopped: see " +
               r->name + "/unknown.out, and " + task + " on a cluster)\n";
          key = "begun, not finished";
        } else {
          const std::string at = !r->said().family.empty() ? " at " + r->said().family
                                 : t.copy > 0      ? " at copy " + std::to_string(t.copy) + ", not of this run"
                                                   : "";
          m += "sibexpand: " + r->said().fault + ": the run failed" + at + ": " + cause(t) + "\n";
          key = t.words.empty() ? cause(t) : t.program + ": " + causekey(t.words);
        }
      } else {
        m += "sibexpand: " + r->said().fault + "\n";
      }
      if (!r->said().key.empty()) continue;  // named on its own line alone
      if (!bykey.count(key)) keys.push_back(key);
      bykey[key].push_back(r);
    }
    for (const std::string& key : keys) {
      const std::vector<const runrow*>& rs = bykey[key];
      std::vector<std::string> peds, names;
      for (const runrow* r : rs) {
        names.push_back(r->name);
        if (!r->said().pedigree.empty() && std::find(peds.begin(), peds.end(), r->said().pedigree) == peds.end())
          peds.push_back(r->said().pedigree);
      }
      m += "sibexpand: " + plural(static_cast<long>(rs.size()), "run", "runs") + ": " + key + ": " +
           (peds.empty() ? listed(names)
                         : (peds.size() == 1 ? "pedigree " : "pedigrees ") + listed(peds)) +
           "\n";
    }
    // sbatch --array takes runs of numbers as ranges: 3,7-9.
    std::string bymake, byarray;
    std::vector<long> tasks;
    for (const runrow* r : bad) {
      bymake += " " + r->name;
      if (tasks.empty() || tasks.back() != r->task) tasks.push_back(r->task);
    }
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      const bool after = i > 0 && tasks[i - 1] + 1 == tasks[i];
      const bool before = i + 1 < tasks.size() && tasks[i] + 1 == tasks[i + 1];
      if (!after)
        byarray += (i > 0 ? "," : "") + std::to_string(tasks[i]);
      else if (!before)
        byarray += "-" + std::to_string(tasks[i]);
    }
    m += "sibexpand: " + plural(static_cast<long>(bad.size()), "run", "runs") +
         " to redo, then --collect again: make -C " + shellword(dir_) + bymake +
         ", or on a cluster: cd " + shellword(dir_) + " && sbatch --array=" + byarray + " slurm.sh";
    return m;
  }

  filesystem& fs_;
  const std::string& dir_;
  const std::string out_;
  outstream table_;
  bool writing_ok_ = true;   // every run so far whole: rows still go to the table
  std::vector<runrow> runs_;
  std::string text_;         // the outfile.dat of the run at hand
  const bool plain_;         // the plain forms of the row's cut and write
  tables tables_;            // its tables, views into text_
  std::vector<std::size_t> rowof_;  // [e * copies + copy - first]: its row in tables_

  long rows_ = 0, pairs_ = 0, badcopies_ = 0, badpairs_ = 0;
  std::string pair_, pairpedigree_, pairsib1_, pairsib2_, pairrun_, named_;
  long paircopies_ = 0, pairbad_ = 0;
  // What the bad copies of the pair at hand hold: bits of these.
  static constexpr int cannotbe = 1, notfinite = 2;
  int pairkinds_ = 0;
  std::set<std::string> badpedigrees_;
};

}  // namespace

int collect(filesystem& fs, folders&, const std::string& dir, std::string* message,
            std::string* summary, bool plain) {
  collector c(fs, dir, plain);
  try {
    return c.run(message, summary);
  } catch (const runfailure& f) {
    *message = f.what();
  } catch (const std::bad_alloc&) {
    *message = "sibexpand: cannot allocate memory";
  }
  c.discard();
  return 2;
}

}  // namespace sibexpand::handover
