// Fuzz target: the whole run, in memory, on arbitrary bytes.
//
// The input is pedin.dat, the bytes "\n%%\n", then the console input; the
// first such separator splits them, and without one all of it is pedin.dat
// and the console input is empty. (A pedin.dat that ends with a line end
// thus stands before a blank line and "%%".) Each input runs twice:
//
//   run A  the console yields all it holds at each read;
//   run B  the console yields one byte at a time or all at once, pedin.dat
//          yields from 1 to 8 bytes at a time, and when run A completed,
//          one output (pedfile.dat, datafile.dat, pedcount.dat or standard
//          output) accepts fewer bytes than run A wrote to it and then
//          fails as a full disk does. The input's length chooses among
//          these, so that mutations try them all.
//
// Beyond what the sanitizers catch, the target aborts when a run breaks
// one of the promises the tool makes whatever it is given: exit status 0
// or 1; on status 1 one message line "sibexpand: FILE..." and no
// pedcount.dat unless that file itself failed; on status 0 a 22-byte pedcount.dat that counts the pairs
// and a datafile.dat of 3*nmark+14 lines; run B the same as run A up to
// the byte where its output failed, and then failing naming that output.
//
// Each run goes once as with --quiet and once with the checks: the two
// must match in message, console and files, and the warnings must be lines
// of the warning form at lines that the input has, followed by the closing
// line exactly where the run completed; run A's checks are --strict, so
// that it exits 3 exactly then, run B's are not, so that it exits as with
// --quiet. The warnings
// about pedin.dat must be findings that --check lists, with the run's
// number of markers, in its order; and where the run completed, the
// summary of --check must give the pairs and the size of its pedfile.dat.
//
// The report page of the same pedin.dat must have --check's status, one
// drawing per pedigree and one solid symbol per record, and no markup
// from the file; published over an earlier page into too little room, it
// leaves the earlier page as it was.
//
// Then --check and --fill-links run on the same pedin.dat, with the
// markers worked out, with the run's number and with one that the bytes
// choose. Neither may create or change a file. --check exits 0 (no
// finding, no message), 1 (findings, or a fault of the data with its
// message) or 2 (a message: the markers not worked out, the report not
// writable); its findings are "sibexpand: pedin.dat:LINE: warning: "
// lines at lines of the input, and it says the same whatever pieces it
// reads pedin.dat in; --check --tsv gives the same findings, a row each.
// --fill-links either refuses (status not 0, one
// message line, nothing written) or writes every integer of the input in
// order, columns 5 to 7 aside: one line per record, its integers one blank
// apart and then the rest of its line, without the blanks around it,
// which begins with no integer; read back as pedin.dat with the same
// markers, they hold the same integers but for columns 5 to 7, fault no
// run and draw no Links finding; those lines without columns 5, 6, 7 and
// 9 come back from --fill-links --pre the same, but for 0 in column 9. A
// mode opens pedin.dat once, and what
// cannot tell the markers reads no further than 4096 bytes into the first
// line. --fill-links --pre on the input itself refuses or writes records
// whose columns but 5, 6, 7 and 9 are the input's; --recode-alleles
// refuses or writes every integer of the input, each marker's alleles
// mapped one to one and in order onto 1, 2, ...; --renumber refuses what
// --fill-links refuses, and otherwise writes as many lines, the same as
// --renumber on what --fill-links wrote where it fills the links too, and
// text that it takes back unchanged, its table then numbering each
// pedigree's persons as they are.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/checker.h"
#include "check/modes.h"
#include "page/page.h"
#include "page/study.h"
#include "pedigree/readpedigrees.h"
#include "rewrite/modes.h"
#include "rewrite/renumber.h"
#include "testing/memrun.h"
#include "wellformed.h"

namespace sibexpand {
namespace {

constexpr std::string_view separator = "\n%%\n";

struct outcome {
  int status = 0;
  std::string message;
  std::string console;
  std::string errors;  // the warnings, for a run with the checks
  memfiles files;
  int nmark = 0;
  int64_t pairs = 0;  // pairs of affected sibs in the pedigree table
};

[[noreturn]] void broken(const char* what, int status, const std::string& message,
                         const std::string& more = "") {
  std::fprintf(stderr, "broken promise: %s\nstatus %d, message: %s\n%s%s", what, status,
               message.c_str(), more.c_str(), more.empty() || more.back() == '\n' ? "" : "\n");
  std::abort();
}

void check(bool ok, const char* what, const outcome& o) {
  if (!ok) broken(what, o.status, o.message, o.errors);
}

// Runs the program on pedin and answers. A nonempty `full` names the output
// that takes only `room` bytes. warn: with the checks, as without --quiet;
// strict: as with --strict.
void runonce(outcome& o, std::string_view pedin, std::size_t pedinchunk, std::string_view answers,
             std::size_t chunk, const std::string& full, std::size_t room, bool warn,
             bool strict = false) {
  std::size_t consoleroom = full == "standard output" ? room : std::string::npos;
  memrun m(std::string(answers), chunk, consoleroom);
  if (warn) m.warn();
  m.io.strict = strict;
  m.files.files["pedin.dat"] = std::string(pedin);
  m.files.chunk = pedinchunk;
  if (!full.empty() && full != "standard output") m.files.room[full] = room;
  o.status = m.run(&o.message);
  o.console = m.console;
  o.errors = m.errors;
  o.files = m.files;
  const pedinput& peds = m.io.peds;
  o.nmark = peds.nmark;
  for (int p = 1; p <= peds.ped; ++p) {
    int64_t a = peds.data[p].naff;
    o.pairs += a * (a - 1) / 2;
  }
}

std::size_t lines(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// The lines of text, a last one without a line end counting.
std::size_t linesof(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n + (!text.empty() && text.back() != '\n');
}

// The lines of text, without their line ends; text ends with one, or is empty.
std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

bool integer(std::string_view field, int64_t* v) {
  if (field.empty()) return false;
  if (field[0] == '+') return false;
  auto r = std::from_chars(field.data(), field.data() + field.size(), *v);
  return r.ec == std::errc() && r.ptr == field.data() + field.size();
}

// True when line is "sibexpand: FILE:LINE: warning: TEXT" with LINE from 1
// to `last`; or, when summary is allowed, "sibexpand: FILE: warning: TEXT".
bool warningform(std::string_view line, std::string_view file, std::size_t last, bool summary) {
  const std::string head = "sibexpand: " + std::string(file) + ":";
  if (line.substr(0, head.size()) != head) return false;
  line.remove_prefix(head.size());
  if (summary && line.substr(0, 10) == " warning: ") return line.size() > 10;
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 12) return false;
  for (std::size_t i = 0; i < colon; ++i)
    if (line[i] < '0' || line[i] > '9') return false;
  int64_t at = 0;
  if (!integer(line.substr(0, colon), &at) || at < 1 || static_cast<std::size_t>(at) > last)
    return false;
  return line.substr(colon, 11) == ": warning: " && line.size() > colon + 11;
}

bool has(const memfiles& f, const std::string& name) { return f.files.count(name) != 0; }
const std::string& body(const memfiles& f, const std::string& name) { return f.files.at(name); }

void promises(const outcome& o) {
  check(o.status == 0 || o.status == 1, "exit status neither 0 nor 1", o);
  if (o.status == 1) {
    check(o.message.rfind("sibexpand: ", 0) == 0, "message does not begin with sibexpand:", o);
    check(o.message.find('\n') == std::string::npos, "message of more than one line", o);
    // Only a failure of pedcount.dat itself may leave it behind.
    check(!has(o.files, "pedcount.dat") || o.message.find("pedcount.dat") != std::string::npos,
          "pedcount.dat written by a run that failed elsewhere", o);
    return;
  }
  check(o.message.empty(), "message from a complete run", o);
  check(has(o.files, "pedcount.dat"), "complete run without pedcount.dat", o);
  const std::string& count = body(o.files, "pedcount.dat");
  char want[64];
  std::snprintf(want, sizeof want, "pedcount = %10lld\n", static_cast<long long>(o.pairs));
  check(count == want, "pedcount.dat does not count the pairs", o);
  check(has(o.files, "datafile.dat") &&
            lines(body(o.files, "datafile.dat")) == static_cast<std::size_t>(3 * o.nmark + 14),
        "datafile.dat of the wrong length", o);
  const std::string& ped = body(o.files, "pedfile.dat");
  check(ped.empty() || ped.back() == '\n', "pedfile.dat ends inside a line", o);
}

// True when line is the closing line of a run's warnings: "sibexpand: N
// warning: ..." or "sibexpand: N warnings: ...".
bool closingform(std::string_view line) {
  const std::string_view head = "sibexpand: ";
  if (line.substr(0, head.size()) != head) return false;
  line.remove_prefix(head.size());
  const std::size_t digits = line.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string_view::npos) return false;
  line.remove_prefix(digits);
  return line.substr(0, 10) == " warning: " || line.substr(0, 11) == " warnings: ";
}

// A run with the checks against the same run without: the same in all but
// standard error, which holds only warnings and the closing line, and, for
// a strict run, the status.
void samequiet(const outcome& quiet, const outcome& warned, std::string_view pedin,
               std::string_view answers, bool strict = false) {
  check(warned.errors.empty() || warned.errors.back() == '\n', "warnings end inside a line",
        warned);
  std::vector<std::string_view> ls = split(warned.errors);
  const bool closes = quiet.status == 0 && !ls.empty();
  check(warned.status == (closes && strict ? 3 : quiet.status) && warned.message == quiet.message &&
            warned.console == quiet.console && warned.files.files == quiet.files.files,
        "a run with the checks differs from the same run with --quiet", warned);
  if (closes) {
    check(closingform(ls.back()), "a complete run that drew warnings without the closing line", warned);
    ls.pop_back();
  }
  const std::size_t pedlines = linesof(pedin), answerlines = linesof(answers);
  for (std::string_view l : ls)
    check(warningform(l, "pedin.dat", pedlines, true) ||
              warningform(l, "standard input", answerlines, true),
          "a warning not of the warning form, or at a line the input does not have", warned);
}

// What a mode did: its status, its message and what it wrote.
struct modeout {
  int status = 0;
  std::string message, out;
};

void check(bool ok, const char* what, const modeout& o) {
  if (!ok) broken(what, o.status, o.message, o.out.substr(0, 4000));
}

// In-memory files that count how often each is opened for reading, and
// the bytes read from them.
struct countedfiles : memfiles {
  std::map<std::string, int> opened;
  std::size_t bytesread = 0;
  std::unique_ptr<source> openread(const std::string& name, std::string* err) override {
    ++opened[name];
    struct counted : source {
      std::unique_ptr<source> inner;
      std::size_t* n;
      long read(char* buf, std::size_t k, std::string* e) override {
        const long got = inner->read(buf, k, e);
        if (got > 0) *n += static_cast<std::size_t>(got);
        return got;
      }
    };
    auto src = memfiles::openread(name, err);
    if (!src) return src;
    auto c = std::make_unique<counted>();
    c->inner = std::move(src);
    c->n = &bytesread;
    return c;
  }
};

// --check (or --fill-links) on pedin, read `chunk` bytes at a time, its
// report taking `room` bytes; tsv: --check --tsv; pre: --fill-links --pre.
modeout runmode(bool checking, std::string_view pedin, int markers, std::size_t chunk,
                std::size_t room = std::string::npos, bool tsv = false, bool pre = false) {
  countedfiles fs;
  fs.files["pedin.dat"] = std::string(pedin);
  fs.chunk = chunk;
  const auto before = fs.files;
  modeout o;
  {
    outstream out(memsink(&o.out, room), "standard output", 1 << 16);
    const auto mode = checking ? (tsv ? checktsv : checkstudy) : (pre ? fillprelink : filllinks);
    o.status = mode(fs, out, markers, &o.message);
  }
  check(fs.files == before, checking ? "--check created or changed a file"
                                     : "--fill-links created or changed a file",
        o);
  check(fs.opened["pedin.dat"] <= 1, checking ? "--check opened pedin.dat twice" : "--fill-links opened pedin.dat twice",
        o);
  // Markers that cannot be worked out are told from the blank lines and
  // the first 4096 bytes of the first line, read in pieces of `chunk`.
  std::size_t blanks = 0;
  while (blanks < pedin.size() && isblankbyte(pedin[blanks])) ++blanks;
  check(markers >= 0 || o.status != 2 || o.message.find("cannot tell the number of markers") == std::string::npos ||
            chunk > 8 || fs.bytesread <= blanks + 4096 + 2 * chunk,
        "a mode read on to work out the markers", o);
  return o;
}

bool onemessage(const std::string& m) {
  return m.rfind("sibexpand: ", 0) == 0 && m.find('\n') == std::string::npos;
}

bool startswith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// The finding lines of a --check report; the promises of its form.
std::vector<std::string_view> checkpromises(const modeout& o, std::string_view pedin, int markers) {
  check(o.status >= 0 && o.status <= 2, "--check exit status not 0, 1 or 2", o);
  check(o.out.empty() || o.out.back() == '\n', "--check report ends inside a line", o);
  std::vector<std::string_view> found;
  if (o.status == 2) {
    check(onemessage(o.message), "--check status 2 without one message line", o);
    check(o.out.empty(), "--check status 2 wrote a report", o);
    check(markers < 0, "--check status 2 with markers given and pedin.dat readable", o);
    return found;
  }
  const std::size_t last = linesof(pedin);
  const std::vector<std::string_view> ls = split(o.out);
  std::size_t i = 0;
  for (; i < ls.size() && startswith(ls[i], "sibexpand: "); ++i) {
    check(warningform(ls[i], "pedin.dat", last, false),
          "--check finding not of the pedin.dat warning form or at a line pedin.dat does not have",
          o);
    found.push_back(ls[i]);
  }
  if (!o.message.empty()) {
    // A fault of the data: what was read before it, and no summary.
    check(o.status == 1, "--check with a data fault not status 1", o);
    check(onemessage(o.message), "--check data fault not one message line", o);
    check(i == ls.size(), "--check with a data fault wrote more than findings", o);
    return found;
  }
  check(i + 4 + static_cast<std::size_t>(markers < 0 ? 0 : markers) <= ls.size() ||
            markers < 0,
        "--check summary too short", o);
  if (!found.empty()) {
    // The findings summed up: by kind and pedigree, and by marker where
    // some are of Genotypes.
    check(i + 1 < ls.size() && startswith(ls[i], "findings by kind: ") &&
              startswith(ls[i + 1], "pedigrees with a finding: "),
          "--check findings without their summary by kind and pedigree", o);
    i += 2;
    if (i < ls.size() && startswith(ls[i], "Genotypes findings by marker: ")) ++i;
  }
  check(i < ls.size() && startswith(ls[i], "pedin.dat: "), "--check summary missing", o);
  const std::string tail = found.empty() ? "no findings"
                           : found.size() == 1
                               ? "1 finding"
                               : std::to_string(found.size()) + " findings";
  check(ls.back() == tail, "--check summary does not count its findings", o);
  check((o.status == 0) == found.empty(), "--check status does not say whether it found any", o);
  return found;
}

// --check --tsv against the text listing of the same check: the same
// status and message, a header row, then one row of six fields per finding
// listed, each with the finding's line and its text, escaped.
void tsvpromises(const modeout& t, const modeout& c, const std::vector<std::string_view>& found) {
  check(t.status == c.status && t.message == c.message, "--check --tsv exits otherwise than --check", t);
  if (t.status == 2) {
    check(t.out.empty(), "--check --tsv status 2 wrote rows", t);
    return;
  }
  const std::vector<std::string_view> rows = split(t.out);
  check(!rows.empty() && rows[0] == "line\tkind\tpedigree\tperson\tmarker\tmessage",
        "--check --tsv without its header row", t);
  check(rows.size() == found.size() + 1, "--check --tsv rows not one per finding", t);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    std::vector<std::string_view> fields;
    std::string_view row = rows[r];
    for (std::size_t tab; (tab = row.find('\t')) != std::string_view::npos; row.remove_prefix(tab + 1))
      fields.push_back(row.substr(0, tab));
    fields.push_back(row);
    check(fields.size() == 6, "--check --tsv row not of six fields", t);
    std::string text;
    for (std::size_t k = 0; k < fields[5].size(); ++k) {
      const char ch = fields[5][k];
      if (ch == '\\' && k + 1 < fields[5].size()) {
        const char e = fields[5][++k];
        text += e == 't' ? '\t' : e == 'n' ? '\n' : e;
      } else {
        text += ch;
      }
    }
    const std::string want = "sibexpand: pedin.dat:" + std::string(fields[0]) + ": warning: " + text;
    check(found[r - 1] == want, "--check --tsv row not the finding that --check lists", t);
  }
}

// The integers of the records of pedin, as a run reads them, and the rest
// of each record's line, which the run drops.
struct collector : pedwatch {
  int ncol = 10;
  std::vector<std::vector<int32_t>> recs;
  std::vector<std::string> rests;
  void markers(instream&) override {}
  void record(const pedinput& peds, bool, instream& pedfile) override {
    recs.emplace_back(peds.tmp.cols.begin(), peds.tmp.cols.begin() + ncol);
    std::string rest;
    for (int c; (c = pedfile.peek()) >= 0 && c != '\n'; pedfile.take()) rest += static_cast<char>(c);
    rests.push_back(rest);
  }
  void end(const pedinput&) override {}
};

bool blankbyte(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The rest of a record's line as --fill-links keeps it: without the
// blanks that begin and end it.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blankbyte(s.front())) s.remove_prefix(1);
  while (!s.empty() && blankbyte(s.back())) s.remove_suffix(1);
  return s;
}

// True when text begins with an integer token: an optional sign and
// digits, ended by a blank or the end.
bool integerfirst(std::string_view text) {
  std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-');
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i > digits && (i == text.size() || blankbyte(text[i]) || text[i] == '\n');
}

// The kinds of finding that the checks report, and whether reading ended.
struct kindsink : findingsink {
  bool links = false, alleles = false;
  std::string first, firstalleles;
  void take(std::string_view, const finding& f) override {
    if (f.kind == findingkind::links && !links) {
      links = true;
      first = f.text;
    }
    if (f.kind == findingkind::alleles && !alleles) {
      alleles = true;
      firstalleles = f.text;
    }
  }
  void done(std::string_view, bool) override {}
};

std::string pedread(std::string_view text, int markers, pedwatch* watch) {
  memfiles fs;
  fs.files["pedin.dat"] = std::string(text);
  instream pedfile(&fs);
  openread(pedfile, "pedin.dat");
  auto peds = std::make_unique<pedinput>();
  peds->nmark = static_cast<int8_t>(markers);
  try {
    readrecords(pedfile, nullptr, *peds, watch);
  } catch (const runfailure& f) {
    return f.what();
  }
  return "";
}

// The markers that a written line of integers one blank apart tells: 10
// integers and two a marker, -1 for a count that tells none.
int firstlinemarkers(std::string_view l) {
  int n = 0;
  int64_t v;
  for (std::size_t at = 0; at <= l.size();) {
    std::size_t end = l.find(' ', at);
    if (end == std::string_view::npos) end = l.size();
    if (!integer(l.substr(at, end - at), &v)) break;
    ++n;
    at = end + 1;
  }
  return n >= 10 && n <= 20 && n % 2 == 0 ? (n - 10) / 2 : -1;
}

void fillpromises(const modeout& o, std::string_view pedin, int markers) {
  if (o.status != 0) {
    check(onemessage(o.message), "--fill-links refused without one message line", o);
    check(o.out.empty(), "--fill-links refused but wrote", o);
    check(o.status == 1 || (o.status == 2 && markers < 0),
          "--fill-links refused with a status not 1 (or 2 for markers not worked out)", o);
    return;
  }
  check(o.message.empty(), "--fill-links wrote a message and succeeded", o);
  check(o.out.empty() || o.out.back() == '\n', "--fill-links output ends inside a line", o);
  const std::vector<std::string_view> ls = split(o.out);
  // The markers: given, or as many as the first line's integers tell.
  int m = markers;
  if (m < 0) {
    if (ls.empty()) return;  // nothing to read back
    m = firstlinemarkers(ls[0]);
    check(m >= 0, "--fill-links worked out markers it cannot have", o);
  }
  const int ncol = 2 * m + 10;
  collector orig;
  orig.ncol = ncol;
  check(pedread(pedin, m, &orig).empty(), "--fill-links wrote a file that a run cannot read", o);
  check(orig.recs.size() == ls.size(), "--fill-links wrote not one line per record", o);
  for (std::size_t r = 0; r < ls.size(); ++r) {
    std::string_view l = ls[r];
    for (int c = 1; c <= ncol; ++c) {
      std::size_t end = l.find(' ');
      if (end == std::string_view::npos) end = l.size();
      int64_t v = 0;
      check(integer(l.substr(0, end), &v), "--fill-links record short of integers", o);
      check(c == 5 || c == 6 || c == 7 || v == orig.recs[r][static_cast<std::size_t>(c - 1)],
            "--fill-links changed a column other than 5 to 7", o);
      l.remove_prefix(end == l.size() ? end : end + 1);
      check(c == ncol || end < ls[r].size(), "--fill-links record short of integers", o);
    }
    // Every integer of the input in order: the rest of the line is
    // written whole but for its blanks, and does not begin with one.
    const std::string_view rest = trimmed(orig.rests[r]);
    check(!integerfirst(rest), "--fill-links dropped an integer after a record's last column", o);
    check(l == rest, "--fill-links changed the text after a record's last column", o);
  }
  // Read back as pedin.dat: the same records, no fault, no Links finding.
  collector back;
  back.ncol = ncol;
  check(pedread(o.out, m, &back).empty(), "--fill-links output faults a run", o);
  check(back.recs.size() == orig.recs.size(), "--fill-links output reads back as other records",
        o);
  kindsink kinds;
  checker checks(kinds, "pedin.dat", "standard input");
  check(pedread(o.out, m, &checks).empty(), "--fill-links output faults the checks", o);
  if (kinds.links) broken("--fill-links output draws a Links finding", 0, kinds.first);
  const modeout again = runmode(true, o.out, m, 1 << 16);
  check(again.status != 2 && again.message.empty(),
        "--check cannot read the output of --fill-links", again);

  // Without columns 5, 6, 7 and 9, as the pre-link layout has it, the
  // records come back from --fill-links --pre as they are, but for 0 in
  // column 9.
  std::string pre, want;
  for (std::string_view l : ls) {
    for (int c = 1; c <= ncol; ++c) {
      const std::size_t end = std::min(l.find(' '), l.size());
      const std::string_view field = l.substr(0, end);
      if (c < 5 || c == 8 || c >= 10) pre += std::string(field) + (c == ncol ? "" : " ");
      want += c == 9 ? std::string("0") : std::string(field);
      want += c == ncol ? "" : " ";
      l.remove_prefix(std::min(end + 1, l.size()));
    }
    if (!l.empty()) {
      pre += " " + std::string(l);
      want += " " + std::string(l);
    }
    pre += '\n';
    want += '\n';
  }
  const modeout prefilled = runmode(false, pre, m, 1 << 16, std::string::npos, false, true);
  check(prefilled.status == 0 && prefilled.out == want,
        "--fill-links --pre does not give back the records without columns 5 to 7 and 9", prefilled);

  // --recode-alleles joins --fill-links --pre in one pass: what it writes
  // and tells is what --recode-alleles makes of the filled records.
  const auto recode = [m](const std::string& text, bool fill, bool prelinked, std::string* table) {
    memfiles fs;
    fs.files["pedin.dat"] = text;
    modeout r;
    {
      outstream out(memsink(&r.out), "standard output", 1 << 16);
      r.status = recodealleles(fs, out, m, fill, prelinked, defaultmaxalleles, table, &r.message);
    }
    return r;
  };
  std::string pretable, table;
  const modeout prerecoded = recode(pre, true, true, &pretable), recoded = recode(want, false, false, &table);
  check(prerecoded.status == recoded.status && prerecoded.out == recoded.out && pretable == table,
        "--recode-alleles --fill-links --pre differs from --recode-alleles on the filled records", prerecoded);
}

// The integers of --recode-alleles (o) against those of --fill-links (f)
// on the same input, line by line: every one written, the columns but the
// alleles those of --fill-links (columns 5 to 7 those of the input without
// `fill`), the same text after them, and each marker's alleles mapped one
// to one and in order onto 1, 2, ... (0 staying 0).
void recodedintegers(const modeout& o, const modeout& f, std::string_view pedin, int markers,
                     bool fill) {
  const std::vector<std::string_view> rl = split(o.out), fl = split(f.out);
  if (fl.empty()) return;
  const int m = markers >= 0 ? markers : firstlinemarkers(fl[0]);
  check(m >= 0, "--fill-links wrote a first line that tells no markers", f);
  const int ncol = 2 * m + 10;
  collector orig;
  orig.ncol = ncol;
  check(pedread(pedin, m, &orig).empty() && orig.recs.size() == rl.size(),
        "--recode-alleles wrote other than one line per record of the input", o);
  std::vector<std::map<int64_t, int64_t>> to(static_cast<std::size_t>(m) + 1);
  for (std::size_t r = 0; r < rl.size(); ++r) {
    std::string_view a = rl[r], b = fl[r];
    for (int c = 1; c <= ncol; ++c) {
      const std::size_t ea = std::min(a.find(' '), a.size()), eb = std::min(b.find(' '), b.size());
      int64_t va = 0, vb = 0;
      check(integer(a.substr(0, ea), &va) && integer(b.substr(0, eb), &vb),
            "--recode-alleles record short of integers", o);
      if (c <= 10) {
        const int64_t want = !fill && c >= 5 && c <= 7 ? orig.recs[r][static_cast<std::size_t>(c - 1)] : vb;
        check(va == want, "--recode-alleles changed a column that is not an allele", o);
      } else {
        auto& map = to[static_cast<std::size_t>((c - 11) / 2 + 1)];
        const auto [it, fresh] = map.emplace(vb, va);
        check(fresh || it->second == va, "--recode-alleles gave one allele two numbers", o);
      }
      a.remove_prefix(std::min(ea + 1, a.size()));
      b.remove_prefix(std::min(eb + 1, b.size()));
    }
    check(a == b, "--recode-alleles changed the text after a record", o);
  }
  for (int k = 1; k <= m; ++k) {
    int64_t next = 1;
    for (const auto& [old, now] : to[static_cast<std::size_t>(k)]) {
      if (old == 0) {
        check(now == 0, "--recode-alleles renumbered allele 0", o);
        continue;
      }
      check(now == next++, "--recode-alleles did not map a marker's alleles in order onto 1, 2, ...", o);
    }
  }
}

// --recode-alleles with and without --fill-links beside --fill-links: it
// refuses where --fill-links does (and where an allele is below 0), writes
// as many lines, and its output draws no Alleles finding from the checks
// unless its table warns of a marker beyond the limit.
void recodepromises(const modeout& f, std::string_view pedin, int markers) {
  for (const bool fill : {false, true}) {
    memfiles fs;
    fs.files["pedin.dat"] = std::string(pedin);
    const auto before = fs.files;
    modeout o;
    std::string table;
    {
      outstream out(memsink(&o.out), "standard output", 1 << 16);
      o.status = recodealleles(fs, out, markers, fill, false, defaultmaxalleles, &table, &o.message);
    }
    check(fs.files == before, "--recode-alleles created or changed a file", o);
    if (f.status != 0) check(o.status != 0, "--recode-alleles wrote what --fill-links refuses", o);
    if (o.status != 0) {
      check(onemessage(o.message) && o.out.empty() && table.empty(),
            "--recode-alleles refused without one message, or wrote", o);
      continue;
    }
    check(f.status == 0 && lines(o.out) == lines(f.out), "--recode-alleles and --fill-links differ in lines", o);
    recodedintegers(o, f, pedin, markers, fill);
    if (table.find("warning") != std::string::npos) continue;
    kindsink kinds;
    checker checks(kinds, "pedin.dat", "standard input");
    if (o.out.empty()) continue;
    const int m = markers >= 0 ? markers : firstlinemarkers(split(o.out)[0]);
    check(m >= 0 && pedread(o.out, m, &checks).empty(),
          "--recode-alleles output faults the checks", o);
    if (kinds.alleles) broken("--recode-alleles output draws an Alleles finding", 0, kinds.firstalleles);
  }
}

// --renumber of pedin with the given markers, links filled or not.
modeout renumbered(std::string_view pedin, int markers, bool fill, std::string* table) {
  memfiles fs;
  fs.files["pedin.dat"] = std::string(pedin);
  const auto before = fs.files;
  modeout o;
  renumberasked asked;
  asked.markers = markers;
  asked.fill = fill;
  {
    outstream out(memsink(&o.out), "standard output", 1 << 16);
    o.status = renumber(fs, out, asked, table, &o.message);
  }
  check(fs.files == before, "--renumber created or changed a file", o);
  if (o.status != 0)
    check(onemessage(o.message) && o.out.empty() && table->empty(), "--renumber refused without one message, or wrote", o);
  return o;
}

// f: --fill-links on the same input.
void renumberpromises(const modeout& f, std::string_view pedin, int markers) {
  for (const bool fill : {false, true}) {
    std::string table;
    const modeout o = renumbered(pedin, markers, fill, &table);
    if (f.status != 0) check(o.status != 0, "--renumber wrote what --fill-links refuses", o);
    if (o.status != 0 || o.out.empty()) continue;
    check(f.status == 0 && lines(o.out) == lines(f.out), "--renumber and --fill-links differ in lines", o);
    const int m = markers >= 0 ? markers : firstlinemarkers(split(o.out)[0]);
    if (m < 0) continue;
    std::string again;
    const modeout twice = renumbered(fill ? f.out : o.out, m, false, &again);
    check(twice.status == 0 && twice.out == o.out,
          fill ? "--renumber --fill-links differs from --renumber after --fill-links"
               : "--renumber changes what it wrote", twice);
    if (fill) {
      check(again == table, "--renumber --fill-links and --renumber after --fill-links differ in tables", twice);
      continue;
    }
    // Renumbered once, each pedigree's persons are 1, 2, ... already.
    for (std::string_view l : split(again)) {
      const std::size_t colon = l.find(": ");
      bool same = colon != std::string_view::npos;
      int k = 0;
      for (std::size_t at = colon + 2; same && at < l.size();) {
        const std::size_t end = std::min(l.find(' ', at), l.size());
        ++k;
        const std::string pair = std::to_string(k) + "=" + std::to_string(k);
        same = l.substr(at, end - at) == pair;
        at = end + 1;
      }
      check(same, "--renumber's table of what it wrote is not 1=1 2=2 ...", twice);
    }
  }
}

// --fill-links --pre on the input itself, read as the pre-link layout: it
// refuses (one message, nothing written) or writes one post-link record a
// line whose columns other than 5, 6, 7 and 9 are the input's integers in
// order, 0 in column 9, and then the text that followed the record. The
// input's records are told here by a reading of its own, of tokens between
// blanks, which gives way (no check) at a token that is not plainly an
// integer where a record's next column stands.
void prelinkpromises(std::string_view pedin, int markers) {
  const modeout o = runmode(false, pedin, markers, 1 << 16, std::string::npos, false, true);
  if (o.status != 0) {
    check(onemessage(o.message) && o.out.empty(), "--fill-links --pre refused without one message, or wrote", o);
    return;
  }
  const std::vector<std::string_view> ls = split(o.out);
  if (ls.empty()) return;
  const int m = markers >= 0 ? markers : firstlinemarkers(ls[0]);
  check(m >= 0, "--fill-links --pre wrote a first line that tells no markers", o);
  const std::size_t width = static_cast<std::size_t>(2 * m + 6);
  std::vector<std::vector<int64_t>> recs;
  std::vector<std::string> texts;
  std::vector<int64_t> cur;
  for (std::string_view line = pedin; !line.empty();) {
    const std::size_t nl = std::min(line.find('\n'), line.size());
    std::string_view rest = line.substr(0, nl);
    line.remove_prefix(std::min(nl + 1, line.size()));
    while (!rest.empty()) {
      rest = trimmed(rest);
      if (rest.empty()) break;
      std::size_t end = 0;
      while (end < rest.size() && !blankbyte(rest[end])) ++end;
      const std::string_view token = rest.substr(0, end);
      const std::size_t digits = token.size() - (token[0] == '-');
      int64_t v = 0;
      if (digits == 0 || digits > 9 || !integer(token, &v)) return;  // not plainly an integer
      cur.push_back(v);
      rest.remove_prefix(end);
      if (cur.size() == width) {
        recs.push_back(cur);
        texts.emplace_back(trimmed(rest));
        cur.clear();
        break;
      }
    }
  }
  if (!cur.empty()) return;
  check(recs.size() == ls.size(), "--fill-links --pre wrote not one line per record", o);
  for (std::size_t r = 0; r < ls.size(); ++r) {
    std::string_view l = ls[r];
    for (std::size_t c = 1; c <= width + 4; ++c) {
      const std::size_t end = std::min(l.find(' '), l.size());
      int64_t v = 0;
      check(integer(l.substr(0, end), &v), "--fill-links --pre record short of integers", o);
      const std::size_t from = c <= 4 ? c : c == 8 ? 5 : c == 10 ? 6 : c > 10 ? c - 4 : 0;
      check(c == 9 ? v == 0 : from == 0 || v == recs[r][from - 1],
            "--fill-links --pre changed a column of the input, or wrote column 9 other than 0", o);
      l.remove_prefix(std::min(end + 1, l.size()));
    }
    check(l == texts[r], "--fill-links --pre changed the text after a record", o);
  }
}

// The report page of pedin, with the markers worked out: --check's status
// (c), one drawing per pedigree and one solid symbol per record read, no
// markup from the file, and the whole page; written where it fills up, an
// earlier page as it was.
void reportpromises(std::string_view pedin, const modeout& c) {
  memfiles fs;
  fs.files["pedin.dat"] = std::string(pedin);
  studyfacts study;
  modeout o;
  o.status = readstudy(fs, -1, &study, &o.message);
  check(o.status == c.status, "--report and --check differ in status", o);
  if (o.status == 2) return;
  {
    outstream out(memsink(&o.out), "report.html", 1 << 16);
    writepage(study, out);
  }
  // Occurrences inside a tag: escaped text holds no "<", so text taken
  // from the file that reads like an attribute is not counted.
  auto count = [&](std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = o.out.find(what); at != std::string::npos; at = o.out.find(what, at + 1)) {
      const std::size_t open = o.out.rfind('<', at), close = o.out.rfind('>', at);
      n += open != std::string::npos && (close == std::string::npos || open > close || open == at);
    }
    return n;
  };
  check(count("<svg ") == study.first.size() && count("<section id=p") == study.first.size(),
        "--report draws other than one drawing per pedigree", o);
  check(count(" data-line=") == study.recs.size(), "--report draws other than one solid symbol per record", o);
  check(count("<script") == 0, "--report lets markup through", o);
  check(o.out.ends_with("</body></html>\n"), "--report page is not whole", o);
  // No byte of the file outside escaped text, every element but the void
  // ones closed.
  std::string why;
  if (!wellformed(o.out, &why)) broken("--report page not well formed", o.status, why);

  // The page is published whole: written over an earlier page into room
  // for some eighths of it, it is there whole or the earlier page is.
  memfiles pages;
  const std::string earlier = "an earlier page\n";
  pages.files["report.html"] = earlier;
  const std::size_t room = o.out.size() * (o.out.size() / 3 % 9) / 8;
  pages.room["report.html"] = room;
  bool failed = false;
  {
    outstream out(&pages, std::size_t{1} << 20, true);
    openwhole(out, "report.html");
    try {
      writepage(study, out);
      out.close();
    } catch (const runfailure&) {
      failed = true;
    }
  }
  check(failed == (room < o.out.size()), "--report page that filled up did not fail, or one that fit did", o);
  check(pages.files["report.html"] == (failed ? earlier : o.out),
        "--report page that failed is not the earlier page, or one that fit is not the page", o);
}

}  // namespace
}  // namespace sibexpand

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace sibexpand;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string_view pedin = all, answers;
  if (std::size_t at = all.find(separator); at != std::string_view::npos) {
    pedin = all.substr(0, at);
    answers = all.substr(at + separator.size());
  }

  outcome a, aw;
  runonce(a, pedin, 1 << 16, answers, 1 << 16, "", 0, false);
  promises(a);
  runonce(aw, pedin, 1 << 16, answers, 1 << 16, "", 0, true, true);
  samequiet(a, aw, pedin, answers, true);

  // Run B: one console byte per read, and one output that fills up.
  std::string full;
  std::size_t room = 0;
  if (a.status == 0) {
    static const char* const outputs[] = {"pedfile.dat", "datafile.dat", "pedcount.dat",
                                          "standard output"};
    full = outputs[size % 4];
    std::size_t wrote = full == "standard output" ? a.console.size() : body(a.files, full).size();
    if (wrote == 0) full.clear();
    else room = wrote * (size / 4 % 8) / 8;
  }
  const std::size_t pedinchunk = 1 + size / 64 % 8;
  const std::size_t chunk = size / 32 % 2 ? std::size_t{1} << 16 : 1;
  outcome b, bw;
  runonce(b, pedin, pedinchunk, answers, chunk, full, room, false);
  promises(b);
  runonce(bw, pedin, pedinchunk, answers, chunk, full, room, true);
  samequiet(b, bw, pedin, answers);

  if (full.empty()) {
    check(b.status == a.status && b.message == a.message && b.console == a.console &&
              b.files.files == a.files.files,
          "a run reading its input in other pieces differs", b);
  } else {
    check(b.status == 1, "a run whose output filled up completed", b);
    check(b.message.find(full) != std::string::npos, "the message does not name the full output",
          b);
    check(a.console.compare(0, b.console.size(), b.console) == 0,
          "console output of a failed run is not a prefix of the complete run's", b);
    for (const auto& [name, text] : b.files.files) {
      check(has(a.files, name), "a failed run created a file the complete run did not", b);
      check(body(a.files, name).compare(0, text.size(), text) == 0,
            "a file of a failed run is not a prefix of the complete run's", b);
    }
    if (full != "standard output")
      check(body(b.files, full).size() == room,
            "the full output did not take all it had room for", b);
  }

  // The modes, with the markers worked out, the run's and the bytes' own.
  int bytesum = 0;
  for (std::size_t i = 0; i < size; ++i) bytesum += data[i];
  const int tries[] = {-1, a.nmark >= 0 && a.nmark <= maxmark ? a.nmark : 0, bytesum % 6};
  for (std::size_t t = 0; t < 3; ++t) {
    const int markers = tries[t];
    if (t == 2 && markers == tries[1]) break;
    const modeout c = runmode(true, pedin, markers, 1 << 16);
    const std::vector<std::string_view> found = checkpromises(c, pedin, markers);
    tsvpromises(runmode(true, pedin, markers, pedinchunk, std::string::npos, true), c, found);
    if (t == 0) reportpromises(pedin, c);
    const modeout cb = runmode(true, pedin, markers, pedinchunk);
    check(cb.status == c.status && cb.message == c.message && cb.out == c.out,
          "--check reading pedin.dat in other pieces differs", cb);
    if (!c.out.empty()) {
      const std::size_t r = c.out.size() * (size / 8 % 8) / 8;
      const modeout cf = runmode(true, pedin, markers, 1 << 16, r);
      check(cf.status == 2 && onemessage(cf.message) &&
                cf.message.find("standard output") != std::string::npos,
            "--check whose report filled up did not exit 2 naming standard output", cf);
      check(c.out.compare(0, cf.out.size(), cf.out) == 0,
            "--check report that filled up is not a prefix of the whole", cf);
    }
    if (t == 1 && a.status == 0 && c.message.empty()) {
      // The run's warnings about pedin.dat are findings of --check, in order.
      std::size_t k = 0;
      for (std::string_view l : split(aw.errors)) {
        if (!warningform(l, "pedin.dat", linesof(pedin), false)) continue;
        while (k < found.size() && found[k] != l) ++k;
        check(k < found.size(), "a warning of the run that --check does not list", aw);
        ++k;
      }
      // Its summary gives what the run wrote.
      const std::string& ped = body(a.files, "pedfile.dat");
      char want[160];
      std::snprintf(want, sizeof want, "a run writes %lld expanded pedigree", 16LL * a.pairs);
      std::size_t at = c.out.find(want);
      check(at != std::string::npos, "--check summary does not give the run's copies", c);
      std::string_view summary(c.out);
      summary = summary.substr(at, summary.find('\n', at) - at);
      std::snprintf(want, sizeof want, ": %zu line", lines(ped));
      check(summary.find(want) != std::string_view::npos,
            "--check summary does not give the lines of pedfile.dat", c);
      std::snprintf(want, sizeof want, ", %zu byte", ped.size());
      check(summary.find(want) != std::string_view::npos,
            "--check summary does not give the size of pedfile.dat", c);
    }
    const modeout f = runmode(false, pedin, markers, t == 0 ? 1 << 16 : pedinchunk);
    fillpromises(f, pedin, markers);
    recodepromises(f, pedin, markers);
    renumberpromises(f, pedin, markers);
    prelinkpromises(pedin, markers);
    if (!c.message.empty()) check(f.status != 0, "--fill-links wrote a file that a run refuses", f);
  }
  return 0;
}
