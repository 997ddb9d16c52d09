/*
 * Carries out --mls from the input tables to the report. The function analyse builds one analysis
 * object, whose run reads the map and the tables, fits the models, writes the two files and the
 * report, and returns 0 or 1; a runfailure or a failed allocation on the way becomes status 2 and
 * a message. Reading is finished before the first file is written.
 */
#include "mls/analysis.h"

#include <new>
#include <vector>

#include "locus/readmap.h"
#include "mls/maps.h"
#include "mls/models.h"
#include "mls/results.h"
#include "mls/tables.h"
#include "mls/weights.h"

namespace sibexpand::mls {
namespace {

class analysis {
 public:
  analysis(filesystem& fs, const std::string& dir, weighting w, outstream& out, bool plain)
      : fs_(fs), dir_(dir), weighting_(w), out_(out), plain_(plain), maps_(fs, dir) {}

  int run(std::string* message) {
    maps_.start(plain_);
    try {
      readmap();
      pairs_ = readpairs(fs_, path("pairs.tsv"));
      // Room for every pair at once: grown as they come, the tables would
      // hold up to twice as much.
      e_.x.reserve(classes * pairs_.size());
      e_.w.reserve(pairs_.size());
      readtable(fs_, dir_, pairs_, z0_, plain_, &e_, &tally_);
    } catch (...) {
      // Awaited before the failure goes on: if await throws a failure of its own, that one
      // replaces the failure in hand, so a map that differs is told first.
      maps_.await();
      throw;
    }
    maps_.await();
    if (weighting_ == weighting::sibship) {
      // The kept pairs in the order of pairs_, since the weights must line up with the evidence
      // pair by pair.
      std::vector<sibpair> kept;
      kept.reserve(e_.pairs());
      for (const pairrow& p : pairs_)
        if (p.kept) kept.push_back({p.pedigree, p.first, p.second});
      e_.w = sibshipweights(kept);
    }
    models_ = fitall(e_, z0_);
    writepairs(fs_, path("mls-pairs.tsv"), pairs_, e_, models_);
    writemodels(fs_, path("mls.tsv"), models_);
    writetext(out_, report(path("likelihoods.tsv"), e_, tally_, weighting_, thm_, thf_, z0_, models_));
    out_.close();
    *message = tally_.leftout;
    // The last line end is dropped; pop_back needs a string that is not empty, and an empty one
    // means status 0.
    if (!message->empty()) message->pop_back();
    return message->empty() ? 0 : 1;
  }

 private:
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // The first run's map and the priors under it.
  void readmap() {
    maps_.readmap(&map_);
    thm_ = genefraction(map_, map_.male);
    thf_ = genefraction(map_, map_.female);
    z0_ = prior(thm_, thf_);
  }

  filesystem& fs_;
  const std::string& dir_;
  weighting weighting_;
  outstream& out_;
  bool plain_;

  runmaps maps_;
  studymap map_;
  // Unlinked until readmap sets them.
  double thm_ = 0.5, thf_ = 0.5;
  classtable z0_{};
  std::vector<pairrow> pairs_;
  evidence e_;
  tally tally_;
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
