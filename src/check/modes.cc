#include "check/modes.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/alleles.h"
#include "check/checker.h"
#include "check/fillwriter.h"
#include "check/guarded.h"
#include "check/recode.h"
#include "check/report.h"
#include "pedigree/readpedigrees.h"

namespace sibexpand {
namespace {

constexpr const char* pedinname = "pedin.dat";

bool isdigit(int c) { return c >= '0' && c <= '9'; }

// How many markers the first line of pedin.dat that is not blank tells,
// from `s` at the file's start: the integers it begins with are the
// columns of a record with that many markers (column::count, or with pre
// prelink::count). It is read as the reader reads a record (a number ends
// at the first byte that is not a digit, so "1-2" is 1 and -2, and "4\f"
// is 4 and then text), but only looked at in the stream's buffer: the
// reader then reads the same bytes. The blank lines before it are passed
// over. The look stops at the 21st integer, at anything that is not an
// integer, and at a number longer than 11 bytes, which no 32-bit number
// needs. Empty where the markers cannot be worked out, with *why the
// message.
std::optional<int> workoutmarkers(instream& s, bool pre, std::string* why) {
  skipblanks(s);
  const long line = s.line;
  constexpr std::size_t lookahead = 4096;  // well within the stream's buffer
  const auto at = [&s](std::size_t i) { return i < lookahead ? s.peekat(i) : -1; };
  std::size_t i = 0;
  int n = 0;
  for (; n <= maxcol; ++n) {
    while (at(i) == ' ' || at(i) == '\t' || at(i) == '\r') ++i;
    std::size_t j = i + (at(i) == '+' || at(i) == '-');
    if (!isdigit(at(j))) break;
    while (isdigit(at(j)) && j - i <= 11) ++j;
    if (j - i > 11) break;
    i = j;
  }
  const auto count = [pre](int nmark) { return pre ? prelink::count(nmark) : column::count(nmark); };
  for (int nmark = 0; nmark <= maxmark; ++nmark)
    if (n == count(nmark)) return nmark;
  std::string what;
  if (n == 0 && s.peekat(0) == 0xef && s.peekat(1) == 0xbb && s.peekat(2) == 0xbf)
    what = "the file begins with a byte-order mark; save it without the mark";
  else if (n == 0 && s.peek() >= 0 && !isdigit(s.peekat(s.peek() == '+' || s.peek() == '-')))
    what = "the first line is not a record, for it begins with " + quotedfield(s) +
           "; if it is a header line, remove it";
  else
    what = "the first line begins with " +
           (n > maxcol ? "more than " + std::to_string(maxcol) + " integers"
                       : std::to_string(n) + (n == 1 ? " integer" : " integers")) +
           ", not an even number from " + std::to_string(count(0)) + " to " + std::to_string(count(maxmark)) +
           "; give it with --markers N";
  *why = "sibexpand: pedin.dat:" + std::to_string(line) + ": cannot tell the number of markers: " + what;
  return std::nullopt;
}

void line(outstream& out, const std::string& text) {
  writetext(out, text);
  endline(out);
}

std::string plural(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

bool readpedin(filesystem& fs, int markers, pedinput& peds, pedwatch& watch,
               std::string* message, bool pre) {
  instream pedfile(&fs);
  openread(pedfile, pedinname);
  try {
    if (markers < 0) {
      std::optional<int> n = workoutmarkers(pedfile, pre, message);
      if (!n) return false;
      markers = *n;
    }
    peds.nmark = static_cast<int8_t>(markers);
    peds.prelink = pre;
    peds.data.keeppairs = false;
    readrecords(pedfile, nullptr, peds, &watch);
  } catch (const std::bad_alloc&) {
    pedfile.fail(pedfile.line, "cannot allocate memory", true);
  }
  return true;
}


namespace {

constexpr const char* nomemory = "sibexpand: cannot allocate memory";

int check(filesystem& fs, outstream& out, int markers, std::string* message, bool tsv, int maxalleles) {
  listing found(out, tsv);
  checker checks(found, pedinname, "standard input", maxalleles);
  try {
    const bool given = markers >= 0;
    pedinput peds;
    if (!readpedin(fs, markers, peds, checks, message)) return 2;
    markers = peds.nmark;

    const studycounts& n = checks.counts();
    if (tsv) {
      found.header();
      out.flush();
      return found.count == 0 ? 0 : 1;
    }
    found.summary(n.withfindings, n.pedigrees);
    line(out, "pedin.dat: " + plural(n.pedigrees, "pedigree", "pedigrees") + ", " +
                  plural(n.records, "record", "records") + ", " +
                  plural(n.affected, "affected non-founder", "affected non-founders") + ", " +
                  plural(n.pairs, "sib pair", "sib pairs"));
    line(out, "a run writes " + plural(16 * n.pairs, "expanded pedigree", "expanded pedigrees") +
                  " to pedfile.dat: " + plural(n.lines, "line", "lines") + ", " +
                  plural(n.bytes, "byte", "bytes"));
    line(out, plural(markers, "marker", "markers") +
                  (given ? ", as --markers gives" : ", worked out from the first line"));
    std::vector<int> unused;  // the markers with numbers below the largest that no record uses
    for (int m = 1; m <= markers; ++m) {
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
    return 2;
  }
  return 1;
}

// checkstudy, or with tsv checktsv.
int checkmode(filesystem& fs, outstream& out, int markers, std::string* message, bool tsv, int maxalleles) {
  try {
    return check(fs, out, markers, message, tsv, maxalleles);
  } catch (const std::bad_alloc&) {
    *message = nomemory;
    return 2;
  }
}

// filllinks, or with pre fillprelink.
int fillmode(filesystem& fs, outstream& out, int markers, std::string* message, bool pre) {
  return guarded(message, [&] {
    pedinput peds;
    fillwriter writer;
    if (!readpedin(fs, markers, peds, writer, message, pre)) return 2;
    putheld(writer.text(), out);
    out.flush();
    return 0;
  });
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

int recodealleles(filesystem& fs, outstream& out, int markers, bool fill, bool pre, int maxalleles,
                  std::string* table, std::string* message) {
  try {
    // One reading, for pedin.dat may be a pipe: the text of --fill-links
    // is held, its alleles raw, and written renumbered once the numbers in
    // use are known.
    pedinput peds;
    recodescan scan;
    fillwriter writer(fill || pre, true);
    bothwatch both(scan, writer);
    if (!readpedin(fs, markers, peds, both, message, pre)) return 2;
    const int nmark = peds.nmark;
    const recoding map(scan.use(), nmark);
    // The table is worded before a byte is written: memory that runs out
    // then leaves standard output untouched, not whole beside a failure.
    std::string said = recodetable(map, nmark, maxalleles);
    writerawrecoded(writer.text(), nmark, map, out);
    out.flush();
    *table = std::move(said);
    return 0;
  } catch (const runfailure& f) {
    *message = f.what();
  } catch (const std::bad_alloc&) {
    *message = nomemory;
  }
  return 1;
}

int filllinks(filesystem& fs, outstream& out, int markers, std::string* message) {
  return fillmode(fs, out, markers, message, false);
}

int fillprelink(filesystem& fs, outstream& out, int markers, std::string* message) {
  return fillmode(fs, out, markers, message, true);
}

}  // namespace sibexpand
