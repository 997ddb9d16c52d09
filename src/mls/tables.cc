/*
 * Loads the pairs of a finished study and then their likelihoods into the evidence. The table of
 * pairs is read whole into numbered rows; the table of likelihoods is streamed against those rows,
 * so readpairs has to fill the vector before readtable runs. A row goes through knownrow or else
 * through checkrow, and each sixteenth hands the collected values to finishpair, which updates the
 * evidence, the tally and the pair's kept mark. A mismatch ends the run with the place where it
 * was found.
 */
#include "mls/tables.h"

#include <cmath>
#include <string_view>

#include "handover/runplan.h"
#include "mls/knownrow.h"
#include "mls/lines.h"
#include "mls/numbers.h"
#include "run/stream/quote.h"
#include "run/stream/textstream.h"

namespace sibexpand::mls {
namespace {

using handover::pairshead;
// The first line has to equal this whole, so a table with a column added, dropped or moved is
// refused before a row is read.
const std::string tablehead =
    std::string(handover::copieshead) + "\t" + std::string(handover::likelihoodcolumns);
// In the order of the fields that checkrow cuts from a row: its messages look a column's name up
// by the field's index.
constexpr const char* columnnames[12] = {"copy",          "run",        "pair",      "pedigree",
                                         "first_sib",     "second_sib", "configuration",
                                         "ibd_gene1",     "ibd_gene2",  "evaluation",
                                         "ln_like",       "log10_like"};

class tablereader {
 public:
  tablereader(filesystem& fs, const std::string& dir, std::vector<pairrow>& pairs, const classtable& z0,
              bool plain, evidence& e, tally& t)
      : fs_(fs), dir_(dir), pairs_(pairs), z0_(z0), plain_(plain), e_(e), t_(t) {}

  // Reads likelihoods.tsv, a pair's rows at a time, into the evidence.
  // Nearly every row is what --collect writes: knownrow takes it where it
  // stands in the stream's buffer. checkrow takes every other one, and
  // every row in the plain form.
  void read() {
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
      // copy counts the rows already taken, so it places the next one: after 16 rows, 16 / 16 + 1
      // = 2 and 16 % 16 + 1 = 1, the first row of pair 2.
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
      // Where knownrow declines the row, the stream has not been advanced, so nextline reads that
      // same row again from its start for checkrow.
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
    // A rest means a pair was cut short, and its values never reached finishpair: 35 rows give 35
    // / 16 + 1 = 3 and 35 % 16 = 3, pair 3 after 3 of its copies.
    if (copy % 16 != 0)
      s.fail(here + 1, "the file ends inside pair " + std::to_string(copy / 16 + 1) + ", after " +
                               std::to_string(copy % 16) + " of its 16 copies");
    if (copy == 0) s.fail(2, "holds no copy");
    if (static_cast<std::size_t>(copy / 16) != pairs_.size())
      s.fail(here + 1, "ends after pair " + std::to_string(copy / 16) + ", but " + path("pairs.tsv") +
                               " holds " + std::to_string(pairs_.size()) +
                               ": the two tables are not of one split");
  }

 private:
  // Every check of the row `line` of line `here`, the row of copy `copy`:
  // returns its ln_like, or ends the run with what is wrong with it.
  double checkrow(instream& s, std::string_view line, long here, int32_t copy) {
    // One slot more than the columns, so that a row with a field too many does not pass for one of
    // 12.
    std::string_view f[13];
    const std::size_t n = cut(line, f, 13);
    if (n != 12)
      s.fail(here, "expected the 12 tab-separated columns that --collect writes, found " + std::to_string(n));
    // Indexed like the fields. The run column is skipped, so v[1] is never set and must not be
    // read.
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
    // Tested before the order of the rows, so that a table of several evaluations is reported as
    // that and not as a misplaced copy.
    if (v[9] != 1)
      s.fail(here, "evaluation " + std::to_string(v[9]) +
                       ": the table holds more than one evaluation (a datafile.dat edited to "
                       "vary a locus); --mls takes one map: split and collect the runs of each "
                       "map in a directory of its own");
    // Here copy counts from 1, unlike in read, hence the - 1: copy 16 is still pair 1,
    // configuration 16, and copy 17 is pair 2, configuration 1.
    const int32_t q = (copy - 1) / 16 + 1, k = (copy - 1) % 16 + 1;
    if (v[0] != copy || v[2] != q || v[6] != k) {
      // Another pair's number in the middle of a block means rows are lacking: pair 3 found where
      // copy 20 (pair 2, configuration 4) is due reports pair 2 with 3 copies.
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
    // Minus infinity passes, being the logarithm of a likelihood of 0; finishpair deals with pairs
    // that have nothing else.
    if (std::isnan(l) || l == HUGE_VAL)
      s.fail(here, "copy " + std::to_string(copy) + ": the ln_like " + quoted(f[10]) +
                       " is not a likelihood");
    // q changes only where k is 1, so the bound is tested there, and before q indexes pairs_
    // below.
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
  // The four bits of k - 1 are alleles shared or not, the upper two for the first gene and the
  // lower two for the second. k = 7 gives 6 = 0110, so 1 and 1; k = 4 gives 3 = 0011, so 0 and 2.
  static pedformat_bits bitsof(int k) {
    const int x = k - 1;
    return {(x >> 3 & 1) + (x >> 2 & 1), (x >> 1 & 1) + (x & 1)};
  }

  // Called once a pair's 16 values are in. A pair that is not full is counted and dropped only
  // here, so its rows must still be present and in order.
  void finishpair(int32_t q, pairrow& p, const double* ln, const std::string& name, long line) {
    ++t_.seen;
    if (!p.full) {
      ++t_.notfull;
      return;
    }
    if (!addpair(e_, ln, z0_, 1.0)) {
      ++t_.hopeless;
      t_.leftout += "sibexpand: " + name + ":" + std::to_string(line) + ": pair " + std::to_string(q) +
                    " (pedigree " + std::to_string(p.pedigree) + ", sibs " + std::to_string(p.first) +
                    " and " + std::to_string(p.second) +
                    "): every copy is impossible under the map; left out\n";
      return;
    }
    p.kept = true;
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  filesystem& fs_;
  const std::string& dir_;
  std::vector<pairrow>& pairs_;
  const classtable& z0_;
  bool plain_;
  evidence& e_;
  tally& t_;
};

}  // namespace

std::vector<pairrow> readpairs(filesystem& fs, const std::string& name) {
  // The lines and fields below are views into this text, which therefore has to live until the
  // loop ends; the rows keep numbers only.
  const std::string text = readwhole(fs, name);
  const std::vector<std::string_view> l = textlines(text);
  if (l.empty() || l[0] != pairshead) refuse(name + ":1", "expected the head of the table of pairs");
  std::vector<pairrow> pairs;
  pairs.reserve(l.size() - 1);
  for (std::size_t i = 1; i < l.size(); ++i) {
    std::string_view f[8];
    const std::size_t n = cut(l[i], f, 8);
    long number = 0;
    int32_t father, mother, full;
    pairrow r;
    // Numbers must run from 1 without a gap, since readtable finds pair q at index q - 1. The
    // count of fields is tested first, so none is read that cut did not fill. The parents need
    // only be whole numbers and are not kept.
    if (n != 7 || !wholenumber(f[0], &number) || number != static_cast<long>(pairs.size()) + 1 ||
        !wholenumber(f[1], &r.pedigree) || !wholenumber(f[2], &r.first) || !wholenumber(f[3], &r.second) ||
        !wholenumber(f[4], &father) || !wholenumber(f[5], &mother) || !wholenumber(f[6], &full) || full < 0 || full > 1)
      refuse(name + ":" + std::to_string(i + 1),
             "expected pair " + std::to_string(pairs.size() + 1) + " and its seven columns");
    r.full = full == 1;
    pairs.push_back(r);
  }
  return pairs;
}


void readtable(filesystem& fs, const std::string& dir, std::vector<pairrow>& pairs,
               const classtable& z0, bool plain, evidence* e, tally* t) {
  tablereader(fs, dir, pairs, z0, plain, *e, *t).read();
}

}  // namespace sibexpand::mls
