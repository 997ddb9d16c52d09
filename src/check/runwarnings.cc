/*
 * Ties a checker to the warnings it reports to and installs the pair as the checks of a run. What
 * the run reads, record by record and answer by answer, is passed to the checker, whose findings
 * go to the warnings; finish() then has the warnings write their closing line and tell whether one
 * was drawn.
 */
#include "check/runwarnings.h"

#include "check/checker.h"
#include "check/report.h"

namespace sibexpand {
namespace {

// The warnings are made before the checker that writes to them.
struct warningsfirst {
  warnings warn;
};

// A base is built before the members and destroyed after them, so warn is there for the whole life
// of checks_. Were warn a member declared after checks_, the checker would be handed an object not
// yet built.
class runwarnings final : private warningsfirst, public runchecks {
 public:
  runwarnings(std::unique_ptr<sink> err, runstate& rs, bool terminal, bool typed, int maxalleles)
      : warningsfirst{warnings(std::move(err), rs.output, terminal, typed)},
        checks_(warn, "pedin.dat", rs.input.label, maxalleles) {
    // A run reads no forecast of its copies.
    checks_.foresee = false;
  }

  void markers(instream& input) override { checks_.markers(input); }
  void record(const pedinput& peds, bool begins, instream& pedfile) override {
    checks_.record(peds, begins, pedfile);
  }
  void end(const pedinput& peds) override { checks_.end(peds); }
  void order(const ordertable& order, int nloci, long first, instream& input) override {
    checks_.order(order, nloci, first, input);
  }
  void fraction(sex who, int i, double value, instream& input) override { checks_.fraction(who, i, value, input); }
  void answersdone() override { checks_.answersdone(); }
  void stop() override { checks_.stop(); }
  bool finish(bool strict) override { return warn.finish(strict); }

 private:
  checker checks_;
};

}  // namespace

void warnto(runstate& rs, std::unique_ptr<sink> err, bool terminal, bool typed, int maxalleles) {
  // The warnings keep a reference to rs.output, which has to stay in place as long as these checks
  // do.
  rs.checks = std::make_unique<runwarnings>(std::move(err), rs, terminal, typed, maxalleles);
}

}  // namespace sibexpand
