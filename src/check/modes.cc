/*
 * Reads pedin.dat once through a checker that hands its findings to a listing on the output
 * stream, then, in the plain mode, adds totals and one line per marker. The totals come after
 * readpedin because the checker gathers its counts during the reading. Failures travel as
 * exceptions and are turned into exit statuses here: check handles runfailure, checkmode handles
 * exhausted memory. The public functions differ just in the output form and the allele limit they
 * pass down.
 */
#include "check/modes.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/alleles.h"
#include "check/checker.h"
#include "check/report.h"
#include "pedigree/readpedin.h"

namespace sibexpand {
namespace {

void line(outstream& out, const std::string& text) {
  writetext(out, text);
  endline(out);
}

std::string plural(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

constexpr const char* pedinname = "pedin.dat";
constexpr const char* nomemory = "sibexpand: cannot allocate memory";

int check(filesystem& fs, outstream& out, int markers, std::string* message, bool tsv, int maxalleles) {
  listing found(out, tsv);
  checker checks(found, pedinname, "standard input", maxalleles);
  try {
    // Must be noted before markers is overwritten with the number readpedin settled on, or the
    // summary could not tell a given number from one worked out.
    const bool given = markers >= 0;
    pedinput peds;
    if (!readpedin(fs, markers, peds, checks, message)) return 2;
    markers = peds.nmark;

    const studycounts& n = checks.counts();
    if (tsv) {
      // Gives even a listing without findings its header row.
      found.header();
      // Flushing inside the try turns a failed write into status 2 instead of losing it after the
      // return.
      out.flush();
      return found.count == 0 ? 0 : 1;
    }
    found.summary(n.withfindings, n.pedigrees);
    line(out, "pedin.dat: " + plural(n.pedigrees, "pedigree", "pedigrees") + ", " +
                  plural(n.records, "record", "records") + ", " +
                  plural(n.affected, "affected non-founder", "affected non-founders") + ", " +
                  plural(n.pairs, "sib pair", "sib pairs"));
    // Each sib pair yields 16 copies, so 2 pairs give 32 expanded pedigrees.
    line(out, "a run writes " + plural(16 * n.pairs, "expanded pedigree", "expanded pedigrees") +
                  " to pedfile.dat: " + plural(n.lines, "line", "lines") + ", " +
                  plural(n.bytes, "byte", "bytes"));
    line(out, plural(markers, "marker", "markers") +
                  (given ? ", as --markers gives" : ", worked out from the first line"));
    std::vector<int> unused;  // the markers with numbers below the largest that no record uses
    for (int m = 1; m <= markers; ++m) {
      // markall is indexed from marker 1. With alleles 1, 2 and 5 seen, high is 5 and used is 3,
      // so the marker joins the unused list.
      const int high = peds.markall[static_cast<std::size_t>(m)], used = checks.alleles().used(m);
      writetext(out, "marker ");
      writeint(out, m, 2);
      writetext(out, " has ");
      writeint(out, high, 2);
      writetext(out, (high == 1 ? " allele, " : " alleles, ") + std::to_string(used) + " of them used");
      endline(out);
      if (used < high) unused.push_back(m);
    }
    if (!unused.empty()) {
      std::string which;
      // Markers 2, 4 and 7 become "2, 4 and 7"; testing k == 0 first keeps a lone marker free of
      // any joiner.
      for (std::size_t k = 0; k < unused.size(); ++k)
        which += (k == 0 ? "" : k + 1 == unused.size() ? " and " : ", ") + std::to_string(unused[k]);
      line(out, (unused.size() == 1 ? "marker " + which + " leaves" : "markers " + which + " leave") +
                    " allele numbers unused: datafile.dat gives every number from 1 to the "
                    "largest the same frequency, so the used alleles get less than their share");
    }
    line(out, found.count == 0 ? "no findings" : plural(found.count, "finding", "findings"));
    out.flush();
    return found.count == 0 ? 0 : 1;
  } catch (const runfailure& f) {
    *message = f.what();
    // A data fault falls through to the second try, its message already set.
    if (f.system) return 2;
  }
  // A fault of the data ends the reading: what was read before it is
  // reported first.
  try {
    checks.stop();
    found.header();
    out.flush();
  } catch (const runfailure& f) {
    *message = f.what();
    // The message of this later failure replaces that of the data fault.
    return 2;
  }
  // Status 1 holds even if nothing was found before the fault.
  return 1;
}

// checkstudy, or with tsv checktsv.
int checkmode(filesystem& fs, outstream& out, int markers, std::string* message, bool tsv, int maxalleles) {
  // bad_alloc passes through check, whose handlers take runfailure alone.
  try {
    return check(fs, out, markers, message, tsv, maxalleles);
  } catch (const std::bad_alloc&) {
    *message = nomemory;
    return 2;
  }
}

}  // namespace

int checkstudy(filesystem& fs, outstream& out, int markers, std::string* message) {
  return checkmode(fs, out, markers, message, false, defaultmaxalleles);
}

int checkstudylimited(filesystem& fs, outstream& out, int markers, int maxalleles, std::string* message) {
  return checkmode(fs, out, markers, message, false, maxalleles);
}

int checktsv(filesystem& fs, outstream& out, int markers, std::string* message) {
  return checkmode(fs, out, markers, message, true, defaultmaxalleles);
}

int checktsvlimited(filesystem& fs, outstream& out, int markers, int maxalleles, std::string* message) {
  return checkmode(fs, out, markers, message, true, maxalleles);
}

}  // namespace sibexpand
