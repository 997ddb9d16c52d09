#include "handover/collect.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <new>
#include <string_view>
#include <vector>

#include "handover/bounds.h"
#include "handover/outfile.h"
#include "run/stream/textstream.h"

namespace sibexpand::handover {
namespace {

constexpr std::string_view runshead = "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons";
constexpr std::string_view copieshead =
    "copy\trun\tpair\tpedigree\tfirst_sib\tsecond_sib\tconfiguration\tibd_gene1\tibd_gene2";
// What linkmap writes as the ln-likelihood of a copy that cannot be.
constexpr double impossible = -1e20;

struct runrow {
  std::string name;
  long number = 0;  // 3 for run003
  int32_t first = 0, last = 0;
  std::vector<evaluation> evals;
  // rowof[e][copy - first]: the row of the copy in table e
  std::vector<std::vector<std::size_t>> rowof;
  std::size_t nevals = 0;  // its tables, kept once evals is let go
  std::string fault;  // empty: its tables are whole
};

// Lets go of the tables of r: one run's at a time are held, so that the
// memory of a collect does not grow with the study.
void release(runrow& r) {
  std::vector<evaluation>().swap(r.evals);
  std::vector<std::vector<std::size_t>>().swap(r.rowof);
}

std::vector<std::string_view> split(std::string_view line, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t at = line.find(sep);
    out.push_back(line.substr(0, at));
    if (at == std::string_view::npos) return out;
    line.remove_prefix(at + 1);
  }
}

template <class T>
bool whole(std::string_view f, T* v) {
  const auto [end, err] = std::from_chars(f.data(), f.data() + f.size(), *v);
  return !f.empty() && err == std::errc() && end == f.data() + f.size();
}

// A path as the shell takes it back: quoted where it holds anything but
// letters, digits and -_./+,:@%
std::string shellword(const std::string& s) {
  bool plain = !s.empty();
  for (char c : s)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("-_./+,:@%").find(c) != std::string_view::npos);
  if (plain) return s;
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

[[noreturn]] void refuse(const std::string& where, const std::string& what) {
  throw runfailure("sibexpand: " + where + ": " + what);
}

// The next line of s, without its line end, in *line; false at the end.
// A line longer than any that --split writes ends the collect.
bool nextline(instream& s, std::string* line) {
  line->clear();
  if (s.peek() < 0) return false;
  for (;;) {
    const std::string_view w = s.buffered();
    const std::size_t nl = w.find('\n');
    const std::size_t take = std::min(nl, w.size());
    if (line->size() + take > bounds::tsvline)
      s.fail(s.line, "a line of more than " + std::to_string(bounds::tsvline) +
                         " bytes: not a table that --split wrote");
    line->append(w.substr(0, take));
    if (nl != std::string_view::npos) {
      s.advance(nl + 1, 1);
      return true;
    }
    s.advance(take, 0);
    if (s.peek() < 0) return true;
  }
}

std::vector<runrow> readruns(filesystem& fs, const std::string& name) {
  instream s(&fs);
  openread(s, name);
  std::vector<runrow> runs;
  long line = 0;
  std::string text;
  while (nextline(s, &text)) {
    const std::string_view l = text;
    ++line;
    if (line == 1) {
      if (l != runshead) refuse(name + ":1", "expected the head of the table of runs");
      continue;
    }
    const std::vector<std::string_view> f = split(l, '\t');
    runrow r;
    // Each run holds a pair at least, so a study within the tool's limits
    // makes no more runs than pairs, nor copies beyond bounds::copies.
    if (runs.size() == bounds::copies / 16)
      refuse(name + ":" + std::to_string(line),
             "more than " + std::to_string(bounds::copies / 16) +
                 " runs, more than a split of a study within sibexpand's limits makes");
    if (f.size() != 6 || !f[0].starts_with("run") || !whole(f[0].substr(3), &r.number) ||
        r.number != static_cast<long>(runs.size()) + 1 || !whole(f[1], &r.first) ||
        !whole(f[2], &r.last) || r.last < r.first || r.last > bounds::copies ||
        r.first != (runs.empty() ? 1 : runs.back().last + 1))
      refuse(name + ":" + std::to_string(line), "expected run " + std::to_string(runs.size() + 1) +
                                                    ": its name, first and last copy, pairs, pedigrees and persons");
    r.name = std::string(f[0]);
    runs.push_back(std::move(r));
  }
  if (runs.empty()) refuse(name + ":2", "expected a run, found the end of the file");
  return runs;
}

// Why table e of run r, which holds more or fewer rows than the run has
// copies, is not whole, as the reading of a table of the right length
// would word it: its first row (in file order) of a copy not of the run,
// or that stands twice, or else the first copy missing. Takes memory by
// the rows, not by the copies the run claims.
std::string tablefault(const runrow& r, std::size_t e, const std::string& name) {
  const evaluation& t = r.evals[e];
  std::vector<std::size_t> order(t.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return t[a].copy < t[b].copy; });
  std::size_t bad = SIZE_MAX;
  for (std::size_t i = 0; i < t.size() && bad == SIZE_MAX; ++i)
    if (t[i].copy < r.first || t[i].copy > r.last) bad = i;
  for (std::size_t k = 1; k < order.size(); ++k)
    if (t[order[k]].copy == t[order[k - 1]].copy) bad = std::min(bad, order[k]);
  if (bad != SIZE_MAX) {
    const likelihood& l = t[bad];
    const std::string at = name + ":" + std::to_string(l.line) + ": copy " + std::to_string(l.copy);
    if (l.copy < r.first || l.copy > r.last)
      return at + " is not of this run (copies " + std::to_string(r.first) + " to " + std::to_string(r.last) + ")";
    return at + " stands twice in the table of evaluation " + std::to_string(e + 1);
  }
  // Every row a copy of the run, none twice, and fewer rows than copies.
  int32_t c = r.first;
  for (std::size_t k = 0; k < order.size() && t[order[k]].copy == c; ++k) ++c;
  return name + ": copy " + std::to_string(c) + " is missing from the table of evaluation " + std::to_string(e + 1);
}

// Reads the tables of run r, or notes in r.fault why they are not whole.
void readrun(filesystem& fs, const std::string& dir, runrow& r) {
  const std::string name = dir + "/" + r.name + "/outfile.dat";
  std::string text;
  try {
    text = readwhole(fs, name, bounds::outfilebytes, "more than an outfile.dat of one run holds");
  } catch (const runfailure& f) {
    r.fault = std::string(f.what()).substr(std::string_view("sibexpand: ").size());
    if (r.fault.ends_with("No such file or directory"))
      r.fault = name + ": none: the run has not been made, or it failed (see " + r.name +
                "/unknown.out and " + r.name + "/linkmap.out)";
    return;
  }
  std::string why;
  if (!readoutfile(text, &r.evals, &why)) {
    r.fault = name + ":" + why;
    return;
  }
  if (r.evals.empty()) {
    r.fault = name + ": holds no table of likelihoods";
    return;
  }
  const std::size_t copies = static_cast<std::size_t>(r.last - r.first + 1);
  r.rowof.resize(r.evals.size());
  for (std::size_t e = 0; e < r.evals.size(); ++e) {
    // Nothing is sized by the copies runs.tsv claims before a table has
    // shown as many rows.
    if (r.evals[e].size() != copies) {
      r.fault = tablefault(r, e, name);
      return;
    }
    r.rowof[e].assign(copies, SIZE_MAX);
    for (std::size_t i = 0; i < r.evals[e].size(); ++i) {
      const likelihood& l = r.evals[e][i];
      if (l.copy < r.first || l.copy > r.last) {
        r.fault = name + ":" + std::to_string(l.line) + ": copy " + std::to_string(l.copy) +
                  " is not of this run (copies " + std::to_string(r.first) + " to " +
                  std::to_string(r.last) + ")";
        return;
      }
      std::size_t& at = r.rowof[e][static_cast<std::size_t>(l.copy - r.first)];
      if (at != SIZE_MAX) {
        r.fault = name + ":" + std::to_string(l.line) + ": copy " + std::to_string(l.copy) +
                  " stands twice in the table of evaluation " + std::to_string(e + 1);
        return;
      }
      at = i;
    }
    for (std::size_t c = 0; c < copies; ++c)
      if (r.rowof[e][c] == SIZE_MAX) {
        r.fault = name + ": copy " + std::to_string(r.first + static_cast<long>(c)) +
                  " is missing from the table of evaluation " + std::to_string(e + 1);
        return;
      }
  }
}

}  // namespace

int collect(filesystem& fs, folders&, const std::string& dir, std::string* message) {
  const std::string out = dir + "/likelihoods.tsv";
  try {
    std::vector<runrow> runs = readruns(fs, dir + "/runs.tsv");
    std::map<std::size_t, long> held;  // evaluations -> the whole runs that hold so many
    for (runrow& r : runs) {
      readrun(fs, dir, r);
      r.nevals = r.evals.size();
      if (r.fault.empty()) ++held[r.nevals];
      release(r);
    }
    // Every run reads the same datafile.dat, so every whole outfile.dat
    // holds as many tables as the others: the count that most runs hold is
    // taken, and the runs that differ named. Where two counts are held by
    // as many runs, which is right cannot be told, and every run is named.
    std::size_t most = 0;
    long by = 0;
    bool tie = false;
    for (const auto& [n, k] : held) {
      tie = k == by || (k < by && tie);
      if (k > by) most = n, by = k;
    }
    const auto evaluations = [](std::size_t n) {
      return std::to_string(n) + (n == 1 ? " evaluation" : " evaluations");
    };
    for (runrow& r : runs)
      if (r.fault.empty() && (tie || r.nevals != most))
        r.fault = dir + "/" + r.name + "/outfile.dat: holds " + evaluations(r.nevals) +
                  (tie ? ", and no count of evaluations is held by more runs than another"
                       : ", most runs " + std::to_string(most));
    std::string faults, bymake, byarray;
    long redo = 0;
    // sbatch --array takes runs of numbers as ranges: 3,7-9.
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const runrow& r = runs[i];
      if (r.fault.empty()) continue;
      faults += "sibexpand: " + r.fault + "\n";
      bymake += " " + r.name;
      const bool after = i > 0 && !runs[i - 1].fault.empty();
      const bool before = i + 1 < runs.size() && !runs[i + 1].fault.empty();
      if (!after)
        byarray += (redo > 0 ? "," : "") + std::to_string(r.number);
      else if (!before)
        byarray += "-" + std::to_string(r.number);
      ++redo;
    }
    if (redo > 0) {
      *message = faults + "sibexpand: " + std::to_string(redo) + (redo == 1 ? " run" : " runs") +
                 " to redo, then --collect again: make -C " + shellword(dir) + bymake +
                 ", or on a cluster: cd " + shellword(dir) + " && sbatch --array=" + byarray +
                 " slurm.sh";
      return 2;
    }

    const std::string copiesname = dir + "/copies.tsv";
    instream copies(&fs);
    openread(copies, copiesname);
    // Published whole at the end: until then a table of an earlier
    // collect stays as it was, and a link at the name is replaced.
    outstream table(&fs, 1 << 16);
    openwhole(table, out);
    writetext(table, copieshead);
    writetext(table, "\tevaluation\tln_like\tlog10_like\n");
    std::string line, findings;
    std::size_t run = 0, loaded = SIZE_MAX;
    int32_t expect = 1;
    bool head = true;
    while (copies.peek() >= 0) {
      line.clear();
      int c;
      while ((c = copies.peek()) >= 0 && c != '\n') {
        if (line.size() == bounds::tsvline)
          copies.fail(copies.line, "a line of more than " + std::to_string(bounds::tsvline) +
                                       " bytes: not a table that --split wrote");
        line += static_cast<char>(c);
        copies.take();
      }
      const long at = copies.line;
      if (c == '\n') copies.take();
      if (head) {
        if (line != copieshead) copies.fail(at, "expected the head of the table of copies");
        head = false;
        continue;
      }
      const std::vector<std::string_view> f = split(line, '\t');
      int32_t copy;
      if (f.size() != 9 || !whole(f[0], &copy) || copy != expect || run >= runs.size() ||
          (copy > runs[run].last && ++run >= runs.size()) || f[1] != runs[run].name)
        copies.fail(at, "expected copy " + std::to_string(expect) + " of " +
                            (run < runs.size() ? runs[run].name : "no run") +
                            " and its nine columns");
      ++expect;
      if (run != loaded) {
        // Read again, as the first reading was let go: a run whose file
        // changed since (a linkage program still writing it) ends it.
        if (loaded != SIZE_MAX) release(runs[loaded]);
        runrow& next = runs[run];
        readrun(fs, dir, next);
        if (next.fault.empty() && next.evals.size() != next.nevals)
          next.fault = dir + "/" + next.name + "/outfile.dat: changed while --collect read it";
        if (!next.fault.empty()) throw runfailure("sibexpand: " + next.fault);
        loaded = run;
      }
      const runrow& r = runs[run];
      for (std::size_t e = 0; e < r.evals.size(); ++e) {
        const likelihood& l = r.evals[e][r.rowof[e][static_cast<std::size_t>(copy - r.first)]];
        writetext(table, line);
        writetext(table, "\t" + std::to_string(e + 1) + "\t");
        writetext(table, l.ln);
        writetext(table, "\t");
        writetext(table, l.log10);
        writetext(table, "\n");
        if (!std::isfinite(l.lnvalue) || l.lnvalue <= impossible || !std::isfinite(l.log10value))
          findings += "sibexpand: " + dir + "/" + r.name + "/outfile.dat:" +
                      std::to_string(l.line) + ": copy " + std::to_string(copy) + " (pair " +
                      std::string(f[2]) + ", pedigree " + std::string(f[3]) + ", configuration " +
                      std::string(f[6]) + "), evaluation " + std::to_string(e + 1) +
                      (!std::isfinite(l.lnvalue)   ? ": ln-likelihood " + l.ln + ": not a finite number"
                       : l.lnvalue <= impossible ? ": ln-likelihood " + l.ln + ": the linkage program found it impossible"
                                                 : ": log10-likelihood " + l.log10 + ": not a finite number") +
                      "\n";
      }
    }
    if (head || expect != runs.back().last + 1)
      copies.fail(copies.line, "expected copy " + std::to_string(expect) + ", found the end of the file");
    table.close();
    if (findings.empty()) return 0;
    findings.pop_back();
    *message = findings;
    return 1;
  } catch (const runfailure& f) {
    *message = f.what();
  } catch (const std::bad_alloc&) {
    *message = "sibexpand: cannot allocate memory";
  }
  return 2;
}

}  // namespace sibexpand::handover
