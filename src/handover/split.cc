#include "handover/split.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <thread>
#include <string_view>
#include <vector>

#include "expand/initgeno.h"
#include "expand/pedformat.h"
#include "handover/bounds.h"
#include "handover/format.h"
#include "handover/runplan.h"
#include "handover/stop.h"
#include "handover/summary.h"
#include "handover/templates.h"
#include "locus/datalayout.h"
#include "locus/readmap.h"
#include "run/stream/quote.h"
#include "run/stream/textstream.h"

namespace sibexpand::handover {
namespace {

namespace pf = pedformat;

// No line of a pedfile.dat the tool writes comes near this; a longer one
// is not read (the stream's buffer holds a quarter of a MiB).
constexpr std::size_t longestline = 1 << 16;

// The next line of s in *line, its line end (if any: *ended) not included,
// valid until the stream reads again; nothing is taken. False at the end.
bool nextline(instream& s, std::string_view* line, bool* ended) {
  const int got = peekline(s, line, ended, longestline);
  if (got < 0)
    s.fail(s.line, "a line of more than " + std::to_string(longestline) +
                       " bytes: not a pedfile.dat that sibexpand wrote");
  return got > 0;
}

void take(instream& s, std::string_view line, bool ended) {
  s.advance(line.size() + ended, ended ? 1 : 0);
}

void putnumber(std::string& out, long v) {
  char b[24];
  const auto r = std::to_chars(b, b + sizeof b, v);
  out.append(b, r.ptr);
}

class splitter {
 public:
  splitter(filesystem& fs, folders& dirs, const std::string& dir, const limits& lim)
      : fs_(fs),
        dirs_(dirs),
        dir_(dir),
        lim_(lim),
        ped_(&fs),
        runped_(&fs, 1 << 18),
        copies_(&fs, 1 << 16),
        packer_(lim) {
    initgeno(geno_);
  }

  void run() {
    readlocus();
    const std::string count =
        readwhole(fs_, "pedcount.dat", bounds::pedcountbytes, "not a pedcount.dat that sibexpand wrote");
    long pairs = 0;
    if (!readpedcount(count, &pairs))
      refuse("pedcount.dat:1", "expected \"" + std::string(pf::countlabel) + "\" and the number of pairs");
    openread(ped_, "pedfile.dat");

    std::string err;
    // DIR is claimed before anything is written into it, so that of two
    // splits into one DIR the second is refused and removes nothing.
    if (!dirs_.claim(dir_, claimfile, &dirmade_, &err)) refuse(dir_, "cannot make the directory: " + err);
    dirtaken_ = true;
    openwrite(copies_, path("copies.tsv"));
    copiesmade_ = true;
    writetext(copies_, copieshead);
    writetext(copies_, "\n");

    long q = 0;
    while (onepair(q + 1)) {
      ++q;
      if (const int sig = stopsignal()) throw runfailure("sibexpand: interrupted by signal " + std::to_string(sig));
    }
    if (q == 0) refuse("pedfile.dat:1", "holds no copy: the run found no pair of affected sibs");
    if (q != pairs)
      refuse("pedcount.dat:1",
             "counts " + std::to_string(pairs) + (pairs == 1 ? " pair" : " pairs") +
                 ", but pedfile.dat holds " + std::to_string(q) +
                 (q == 1 ? " pair" : " pairs") +
                 ": the two files are not of the same run (run sibexpand again)");
    finishrun();
    copies_.close();
    made_.push_back(path("pairs.tsv"));
    writefile(path("pairs.tsv"), std::string(pairshead) + "\n" + pairrows_);

    const long runs = static_cast<long>(plan_.size());
    pertask_ = lim_.runspertask > 0 ? lim_.runspertask : runspertask(runs, loci_);
    for (std::size_t r = 0; r < plan_.size(); ++r) plan_[r].task = static_cast<long>(r) / pertask_ + 1;
    made_.push_back(path("Makefile"));
    writefile(path("Makefile"), makefiletext(runs));
    made_.push_back(path("slurm.sh"));
    writefile(path("slurm.sh"), slurmtext(runs, pertask_, megabytesforloci(loci_)));
    bool made;
    if (!dirs_.make(path("tasks"), &made, &err)) refuse(path("tasks"), "cannot make the directory: " + err);
    tasksmade_ = made;
    pairs_ = q;

    // runs.tsv says that the split is finished: it comes into place whole
    // and last.
    const std::string part = path(".runs.tsv.part");
    made_.push_back(part);
    writefile(part, runstable(plan_));
    if (const int sig = stopsignal()) throw runfailure("sibexpand: interrupted by signal " + std::to_string(sig));
    if (!dirs_.rename(part, path("runs.tsv"), &err)) refuse(path("runs.tsv"), "cannot write: " + err);
    // Finished: the claim goes. Where it cannot, DIR is whole all the same
    // and no split takes it, as it is not empty.
    dirs_.removefile(path(claimfile), &err);
  }

  // Removes what run() made, after a failure; false with *why where some
  // of it stays.
  bool undo(std::string* why) {
    runped_.discard();
    copies_.discard();
    bool ok = true;
    const auto note = [&](bool done, const std::string& name, const std::string& err) {
      if (!done && ok) *why = name + ": cannot remove: " + err;
      ok = ok && done;
    };
    std::string err;
    for (long r = static_cast<long>(plan_.size()); r >= 1; --r) {
      const std::string folder = path(runname(r));
      for (const char* f : {"pedfile.dat", "datafile.dat"}) {
        const std::string name = folder + "/" + f;
        note(dirs_.removefile(name, &err), name, err);
      }
      note(dirs_.removedir(folder, &err), folder, err);
    }
    if (copiesmade_) note(dirs_.removefile(path("copies.tsv"), &err), path("copies.tsv"), err);
    for (const std::string& name : made_) note(dirs_.removefile(name, &err), name, err);
    if (tasksmade_) note(dirs_.removedir(path("tasks"), &err), path("tasks"), err);
    if (ok) note(dirs_.removefile(path(claimfile), &err), path(claimfile), err);
    if (dirmade_ && ok) note(dirs_.removedir(dir_, &err), dir_, err);
    return ok;
  }

  bool touched() const { return dirtaken_; }

  // The figures of splittext(), once run() is done.
  splitfacts facts() const {
    splitfacts f;
    f.dir = dir_;
    f.runs = static_cast<long>(plan_.size());
    f.pairs = pairs_;
    f.mostpairs = mostpairs_;
    f.pertask = pertask_;
    f.tasks = tasksfor(f.runs, pertask_);
    f.loci = loci_;
    f.map = map_;
    f.why = mapwhy_;
    f.megabytes = megabytesforloci(loci_);
    try {
      f.available = memavailable(readwhole(fs_, "/proc/meminfo"));
    } catch (const runfailure&) {
      f.available = -1;
    }
    f.processors = std::max(1L, static_cast<long>(std::thread::hardware_concurrency()));
    return f;
  }

 private:
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  void writefile(const std::string& name, const std::string& text) {
    outstream s(&fs_, 1 << 16);
    openwrite(s, name);
    writetext(s, text);
    s.close();
  }

  void readlocus() {
    datafile_ = readwhole(fs_, "datafile.dat", bounds::datafilebytes, "not a datafile.dat that sibexpand wrote");
    locusfile lf;
    std::string why;
    if (!readlocusfile(datafile_, &lf, &why)) throw runfailure("sibexpand: datafile.dat:" + why);
    // The map only informs the summary: a map the summary cannot read is
    // said there, and the runs are made all the same.
    if (!readmap(datafile_, &map_, &mapwhy_)) map_ = studymap();
    loci_ = lf.loci;
    nmark_ = lf.loci - 2;
    const std::string mend = ": use fewer markers, or a build of the linkage programs with larger limits";
    if (lf.loci > lim_.loci)
      refuse("datafile.dat:1",
             std::to_string(lf.loci) + " loci (" + std::to_string(nmark_) +
                 (nmark_ == 1 ? " marker" : " markers") +
                 " and the two genes), more than the linkage program holds (--max-loci " +
                 std::to_string(lim_.loci) + ")" + mend);
    for (std::size_t k = 0; k < lf.alleles.size(); ++k)
      if (lf.alleles[k] > lim_.alleles)
        refuse("datafile.dat:" + std::to_string(datalayout::markerline(static_cast<int>(k) + 1)),
               "marker " + std::to_string(k + 1) + " has " + std::to_string(lf.alleles[k]) +
                   " alleles, more than the linkage program holds at a locus (--max-alleles " +
                   std::to_string(lim_.alleles) +
                   "): recode them with sibexpand --recode-alleles, or use a build of the "
                   "linkage programs with larger limits");
    if (lim_.alleles < 4)
      refuse("datafile.dat:" + std::to_string(datalayout::firstgeneline(nmark_)),
             "the two susceptibility genes have 4 alleles each, more than --max-alleles " +
                 std::to_string(lim_.alleles));
  }

  // Reads pair q, whose copies are 16(q-1)+1 to 16q, into the run it fits;
  // false at the end of pedfile.dat, where its first line would be.
  bool onepair(long q) {
    const int32_t first = static_cast<int32_t>(pf::copies * (q - 1) + 1);
    std::string_view line;
    bool ended;
    if (!nextline(ped_, &line, &ended)) return false;
    const long firstline = ped_.line;
    int32_t copy;
    if (!leadingcopy(line, &copy))
      ped_.fail(ped_.line, "expected a line of an expanded pedigree, beginning with its number, found " + quoted(line));
    if (copy != first)
      ped_.fail(ped_.line, "expected copy " + std::to_string(first) + ", the first of pair " +
                               std::to_string(q) + ", found copy " + std::to_string(copy) +
                               ": the copies are not numbered 1, 2, ... in whole pairs of 16");

    // The first copy is held until it is known which run the pair goes to.
    held_.clear();
    long members = 0, firsts = 0, seconds = 0;
    pedline sib1, sib2, any;
    std::string why;
    firstcopy_.clear();
    do {
      pedline l;
      if (!readpedline(line, nmark_, &l, &why)) ped_.fail(ped_.line, why);
      firstcopy_.push_back(l);
      if (members == 0) any = l;
      if (carries(l, pf::firstsibset)) {
        sib1 = l;
        ++firsts;
      }
      if (carries(l, pf::sharing(1))) {
        sib2 = l;
        ++seconds;
      }
      // The first copy is held whole: it may not grow beyond a pedigree.
      if (++members > bounds::copylines)
        ped_.fail(ped_.line, "copy " + std::to_string(first) + " has more than " +
                                 std::to_string(bounds::copylines) +
                                 " lines, more than a pedigree of pedin.dat holds: not a pedfile.dat that sibexpand wrote");
      held_.append(line.data(), line.size() + ended);
      take(ped_, line, ended);
    } while (nextline(ped_, &line, &ended) && leadingcopy(line, &copy) && copy == first);

    const std::string pairis = "pair " + std::to_string(q) + " (copies " + std::to_string(first) +
                               " to " + std::to_string(first + pf::copies - 1) + ", pedigree " +
                               std::to_string(any.pedigree) + ")";
    const std::string at = "pedfile.dat:" + std::to_string(firstline);
    if (firsts != 1 || seconds != 1)
      refuse(at, pairis + ": its first copy has " + std::to_string(firsts) +
                     (firsts == 1 ? " line" : " lines") + " with the dummy genotypes 1 3 1 3 and " +
                     std::to_string(seconds) +
                     " with 2 4 2 4, not one each: its two sibs cannot be told");
    const long persons = pf::copies * members;
    if (pf::copies > lim_.pedigrees)
      refuse(at, pairis + " needs 16 pedigrees in one run, more than --max-pedigrees " +
                     std::to_string(lim_.pedigrees));
    if (persons > lim_.persons)
      refuse(at, pairis + " needs " + std::to_string(persons) + " persons in one run (16 copies of " +
                     std::to_string(members) + "), more than --max-persons " +
                     std::to_string(lim_.persons));

    if (packer_.add(members)) startrun(first);
    runped_.put(held_.data(), held_.size());

    copyrest(first, members, pairis);
    plannedrun& run = plan_.back();
    run.last = first + pf::copies - 1;
    run.pairs = packer_.pairs();
    run.pedigrees = packer_.pedigrees();
    run.persons = packer_.persons();

    // copy run pair pedigree first_sib second_sib configuration ibd_gene1 ibd_gene2
    // The columns from run to second_sib are the pair's, the same in its
    // 16 rows.
    std::string& pairs = pairrow_;
    pairs.clear();
    pairs += '\t';
    pairs += run.name;
    pairs += '\t';
    putnumber(pairs, q);
    pairs += '\t';
    putnumber(pairs, any.pedigree);
    pairs += '\t';
    putnumber(pairs, sib1.individual);
    pairs += '\t';
    putnumber(pairs, sib2.individual);
    pairs += '\t';
    std::string& rows = rows_;
    rows.clear();
    for (int k = 1; k <= pf::copies; ++k) {
      putnumber(rows, first + k - 1);
      rows += pairs;
      putnumber(rows, k);
      // The second sib shares the first sib's allele from a side where row
      // k gives it 1 (the sex-1 founder's) or 3 (the sex-2 founder's).
      const auto& g = geno_[k];
      rows += '\t';
      putnumber(rows, (g[1] == 1) + (g[2] == 3));
      rows += '\t';
      putnumber(rows, (g[3] == 1) + (g[4] == 3));
      rows += '\n';
    }
    copies_.put(rows);

    // pair pedigree first_sib second_sib father mother parents_founders
    const bool full = sib1.father != 0 && sib1.father == sib2.father && sib1.mother == sib2.mother;
    pairrows_ += std::to_string(q);
    for (int32_t v : {any.pedigree, sib1.individual, sib2.individual, sib1.father, sib1.mother}) {
      pairrows_ += '\t';
      putnumber(pairrows_, v);
    }
    pairrows_ += full && founder(sib1.father, pf::fatherset) && founder(sib1.mother, pf::motherset)
                     ? "\t1\n" : "\t0\n";
    return true;
  }

  // True when the first copy of the pair has one line of `id`, and that
  // line is a founder's that carries `set`: the dummy alleles that let the
  // second sib's sharing be told from the first sib's on that side.
  bool founder(int32_t id, const pf::dummyset& set) const {
    int lines = 0;
    bool is = false;
    for (const pedline& l : firstcopy_)
      if (l.individual == id) {
        ++lines;
        is = l.father == 0 && carries(l, set);
      }
    return lines == 1 && is;
  }

  // Copies 2 to 16 of the pair whose first copy is `first`, each of
  // `members` lines numbered with its copy, into the run's pedfile.dat.
  // They are the bulk of the file: each stretch of them that the buffer
  // holds is checked line by line and handed on whole.
  void copyrest(int32_t first, long members, const std::string& pairis) {
    int32_t c = first + 1;
    long n = 1;  // the line of copy c that comes next
    while (c <= first + pf::copies - 1) {
      const std::string_view w = ped_.buffered();
      const char* const start = w.data();
      const char* const end = start + w.size();
      const char* p = start;
      long lines = 0;
      // The first 8 places of every line of copy c, as the tool writes them.
      char want[24];
      formatint(want, c, 8);
      for (const char* nl; c <= first + pf::copies - 1 && (nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))); p = nl + 1) {
        int32_t copy = c;
        const std::string_view line(p, static_cast<std::size_t>(nl - p));
        if ((line.size() <= 8 || std::memcmp(p, want, 8) != 0) &&
            (!leadingcopy(line, &copy) || copy != c)) {
          runped_.put(start, static_cast<std::size_t>(p - start));
          ped_.advance(static_cast<std::size_t>(p - start), lines);
          badline(line, copy, c, n, members, pairis);
        }
        ++lines;
        if (++n > members) {
          n = 1;
          ++c;
          formatint(want, c, 8);
        }
      }
      runped_.put(start, static_cast<std::size_t>(p - start));
      ped_.advance(static_cast<std::size_t>(p - start), lines);
      if (c > first + pf::copies - 1) break;
      // The buffer ends inside a line: that line is read the slow way,
      // which refills the buffer.
      std::string_view line;
      bool ended;
      if (!nextline(ped_, &line, &ended))
        ped_.fail(ped_.line, "the file ends inside " + pairis + ": copy " + std::to_string(c) +
                                 (n == 1 ? " is missing" : " is short of lines"));
      int32_t copy;
      if (!leadingcopy(line, &copy) || copy != c) badline(line, copy, c, n, members, pairis);
      runped_.put(line.data(), line.size() + ended);
      take(ped_, line, ended);
      if (++n > members) {
        n = 1;
        ++c;
      }
    }
  }

  // Ends the split at a line of copies 2 to 16 that is not line n of copy c.
  [[noreturn]] void badline(std::string_view line, int32_t copy, int32_t c, long n, long members,
                            const std::string& pairis) {
    if (!leadingcopy(line, &copy))
      ped_.fail(ped_.line, "expected a line of an expanded pedigree, beginning with its number, found " + quoted(line));
    ped_.fail(ped_.line,
              "expected copy " + std::to_string(c) +
                  (n == 1 ? "" : " (line " + std::to_string(n) + " of " + std::to_string(members) + ")") +
                  ", found copy " + std::to_string(copy) + ": every copy of " + pairis +
                  " has the " + std::to_string(members) + " lines of its first");
  }

  void startrun(int32_t first) {
    finishrun();
    const long number = static_cast<long>(plan_.size()) + 1;
    plan_.push_back({runname(number), number, first, first, 0, 0, 0, 0});
    const std::string folder = path(plan_.back().name);
    std::string err;
    bool made;
    if (!dirs_.make(folder, &made, &err)) refuse(folder, "cannot make the directory: " + err);
    if (!made) refuse(folder, "cannot make the directory: it exists");
    writefile(folder + "/datafile.dat", datafile_);
    openwrite(runped_, folder + "/pedfile.dat");
  }

  // The run begun last is whole.
  void finishrun() {
    if (plan_.empty() || plan_.back().pairs == 0) return;
    runped_.close();
    mostpairs_ = std::max(mostpairs_, plan_.back().pairs);
  }

  filesystem& fs_;
  folders& dirs_;
  const std::string& dir_;
  const limits& lim_;
  instream ped_;
  outstream runped_;
  outstream copies_;
  genotable geno_{};
  std::string datafile_;
  int loci_ = 0, nmark_ = 0;

  studymap map_;
  std::string mapwhy_;
  long pertask_ = 1, pairs_ = 0, mostpairs_ = 0;
  bool dirmade_ = false, dirtaken_ = false, copiesmade_ = false, tasksmade_ = false;
  std::vector<std::string> made_;  // files of DIR made besides the runs and copies.tsv

  std::string held_;
  std::vector<pedline> firstcopy_;  // the lines of the pair's first copy
  std::string pairrows_;            // the rows of pairs.tsv so far
  std::string pairrow_, rows_;  // the pair's rows of copies.tsv, kept for their room
  runpacker packer_;
  runplan plan_;  // the runs begun, each with the pairs read into it
};

}  // namespace

int split(filesystem& fs, folders& dirs, const std::string& dir, const limits& lim,
          std::string* message, std::string* summary) {
  splitter s(fs, dirs, dir, lim);
  try {
    s.run();
    if (summary) *summary = splittext(s.facts());
    return 0;
  } catch (const runfailure& f) {
    *message = f.what();
  } catch (const std::bad_alloc&) {
    *message = "sibexpand: cannot allocate memory";
  }
  std::string why;
  if (s.touched() && !s.undo(&why))
    *message += "\nsibexpand: " + why + "; " + dir + " lacks runs.tsv, which a finished split writes last";
  return 1;
}

}  // namespace sibexpand::handover
