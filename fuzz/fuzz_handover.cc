// Fuzz target: --split and --collect, in memory, on the files of a run
// and the linkage program's tables, arbitrary bytes all.
//
// The input is sections joined by "\n%%\n" (as fuzz/fuzz_run.cc joins
// pedin.dat and the answers): pedfile.dat, datafile.dat, pedcount.dat,
// then one outfile.dat per run of the split in order, the last one given
// standing for the runs after it; a section of "-" alone is an outfile.dat
// that is missing. Without outfile sections every run gets tables made
// here from its copies, so that the seeds reach a whole collect. A
// missing section leaves that file missing. The input's length chooses
// the limits of a run and, in a second split and collect, one output that
// fills up after some of what the first wrote to it.
//
// Beyond what the sanitizers catch, the target aborts where a mode breaks
// one of its promises:
//   --split  changes none of the files it reads and creates nothing
//            outside DIR; exits 0 or 1; on 1 its message lines begin
//            "sibexpand: " and DIR is left as it found it (nothing in it,
//            so no runs.tsv that --collect would take); on 0 DIR holds
//            runs.tsv, copies.tsv, pairs.tsv, Makefile, slurm.sh and each run's
//            pedfile.dat and datafile.dat and nothing else, the runs'
//            pedfile.dat joined in order are the original, each
//            datafile.dat is the original, each run keeps to the limits,
//            copies.tsv has a row per copy, and a second split into the
//            same DIR is refused without touching it; a second split that
//            starts once the first has claimed DIR is refused with
//            "another --split is writing into it" and removes nothing, the
//            first going on as if alone;
//   --collect  creates nothing but DIR/likelihoods.tsv and changes no
//            file; exits 0, 1 or 2; on 2 its message lines begin
//            "sibexpand: " and there is no likelihoods.tsv, or
//            an earlier likelihoods.tsv is as it was (a collect whose
//            table fills up too); on 0 or 1 likelihoods.tsv has twelve
//            fields a row, the first nine a row
//            of copies.tsv, every copy of copies.tsv in it, and each
//            ln_like and log10_like stands, with its copy, on a row of a
//            table of that copy's run's outfile.dat; on 1 each message
//            line names an outfile.dat of the split.
// Neither mode's message holds a control byte but its line ends: text
// from the files is quoted with such bytes escaped.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "handover/collect.h"
#include "handover/split.h"
#include "testing/testfolders.h"
#include "testing/memfiles.h"

namespace sibexpand::handover {
namespace {

constexpr std::string_view separator = "\n%%\n";
const std::string dir = "out";

[[noreturn]] void broken(const char* what, int status, const std::string& message) {
  std::fprintf(stderr, "broken promise: %s\nstatus %d, message: %s\n", what, status,
               message.c_str());
  std::abort();
}

void check(bool ok, const char* what, int status, const std::string& message) {
  if (!ok) broken(what, status, message);
}

std::vector<std::string_view> cut(std::string_view text, std::string_view by) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t at = text.find(by);
    if (at == std::string_view::npos) break;
    out.push_back(text.substr(0, at));
    text.remove_prefix(at + by.size());
  }
  out.push_back(text);
  return out;
}

// The lines of text without their line ends (a last line without one counts).
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out = cut(text, "\n");
  if (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    if (end > at) out.push_back(line.substr(at, end - at));
    at = end;
  }
  return out;
}

bool number(std::string_view s, long* v) {
  if (s.empty() || s.size() > 12) return false;
  long n = 0;
  std::size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    n = n * 10 + (s[i] - '0');
  }
  *v = s[0] == '-' ? -n : n;
  return true;
}

bool messagelines(const std::string& m) {
  if (m.empty()) return false;
  for (std::string_view l : cut(m, "\n"))
    if (l.substr(0, 11) != "sibexpand: ") return false;
  return true;
}

// No byte of the message but printable ASCII and its line ends.
bool plain(const std::string& m) {
  for (char c : m)
    if (c != '\n' && (c < 0x20 || c > 0x7e)) return false;
  return true;
}

bool under(const std::string& name, const std::string& d) { return name.starts_with(d + "/"); }

// The files of fs outside DIR: what neither mode may create or change.
std::map<std::string, std::string> outside(const memfiles& fs) {
  std::map<std::string, std::string> out;
  for (const auto& [name, text] : fs.files)
    if (!under(name, dir)) out[name] = text;
  return out;
}

struct runrow {
  std::string name;
  long first = 0, last = 0, pairs = 0, pedigrees = 0, persons = 0;
};

// One table of outfile.dat as the linkage program lays it out, a row per
// copy from first to last.
std::string table(long first, long last, int evaluation) {
  std::string t =
      "-----------------------------------\n"
      "-----------------------------------\n"
      "MALE THETAS    0.050 0.100\n"
      "FEMALE THETAS  0.070 0.140\n"
      "-----------------------------------\n"
      "PEDIGREE |  LN LIKE  | LOG 10 LIKE\n"
      "-----------------------------------\n";
  for (long c = first; c <= last; ++c) {
    char row[96];
    std::snprintf(row, sizeof row, "%9ld   -%ld.%06d   -%ld.%06d\n", c, 30 + c % 17,
                  evaluation * 1000 + static_cast<int>(c % 997), 13 + c % 7,
                  static_cast<int>(c % 991));
    t += row;
  }
  return t +
         "-----------------------------------\n"
         "TOTALS     -464.407985  -201.689396\n"
         "-2 LN(LIKE) =  9.28816e+02\n";
}

// The promises of a split that completed; its runs.
std::vector<runrow> splitpromises(const memfiles& fs, const limits& lim, const std::string& ped,
                                  const std::string& datafile) {
  const auto fail = [](const char* what) { broken(what, 0, ""); };
  const auto& f = fs.files;
  if (!f.count(dir + "/runs.tsv") || !f.count(dir + "/copies.tsv") || !f.count(dir + "/pairs.tsv") ||
      !f.count(dir + "/Makefile") || !f.count(dir + "/slurm.sh"))
    fail("--split completed without runs.tsv, copies.tsv, pairs.tsv, Makefile or slurm.sh");
  const std::vector<std::string_view> rl = lines(f.at(dir + "/runs.tsv"));
  if (rl.empty() || rl[0] != "run\tfirst_copy\tlast_copy\tpairs\tpedigrees\tpersons\ttask")
    fail("--split runs.tsv without its header");
  std::vector<runrow> runs;
  std::string joined;
  std::set<std::string> expected = {dir + "/runs.tsv", dir + "/copies.tsv", dir + "/pairs.tsv",
                                    dir + "/Makefile", dir + "/slurm.sh"};
  long next = 1;
  for (std::size_t i = 1; i < rl.size(); ++i) {
    const std::vector<std::string_view> w = cut(rl[i], "\t");
    runrow r;
    long task = 0;
    if (w.size() != 7 || !number(w[1], &r.first) || !number(w[2], &r.last) ||
        !number(w[3], &r.pairs) || !number(w[4], &r.pedigrees) || !number(w[5], &r.persons) ||
        !number(w[6], &task) || task < 1)
      fail("--split runs.tsv row not of seven fields");
    r.name = std::string(w[0]);
    char want[32];
    std::snprintf(want, sizeof want, "run%03zu", i);
    if (r.name != want) fail("--split runs not named run001, run002, ... in order");
    if (r.first != next || r.last < r.first || r.last - r.first + 1 != 16 * r.pairs ||
        r.pedigrees != 16 * r.pairs)
      fail("--split run not of whole pairs of 16 consecutive copies");
    if (r.pedigrees > lim.pedigrees || r.persons > lim.persons)
      fail("--split run beyond the limits");
    next = r.last + 1;
    const std::string folder = dir + "/" + r.name;
    if (!f.count(folder + "/pedfile.dat") || !f.count(folder + "/datafile.dat"))
      fail("--split run without pedfile.dat or datafile.dat");
    joined += f.at(folder + "/pedfile.dat");
    if (f.at(folder + "/datafile.dat") != datafile) fail("--split datafile.dat of a run changed");
    expected.insert(folder + "/pedfile.dat");
    expected.insert(folder + "/datafile.dat");
    runs.push_back(r);
  }
  if (joined != ped) fail("--split runs' pedfile.dat joined are not the original");
  std::set<std::string> made;
  for (const auto& [name, text] : f)
    if (under(name, dir)) made.insert(name);
  if (made != expected) fail("--split made files besides those it names");
  const std::vector<std::string_view> cl = lines(f.at(dir + "/copies.tsv"));
  if (cl.size() != static_cast<std::size_t>(next)) fail("--split copies.tsv not a row per copy");
  return runs;
}

// The promises of a collect that wrote likelihoods.tsv.
void collectpromises(const memfiles& fs, const std::vector<runrow>& runs, int status,
                     const std::string& message) {
  const auto fail = [&](const char* what) { broken(what, status, message); };
  const std::vector<std::string_view> copies = lines(fs.files.at(dir + "/copies.tsv"));
  const std::vector<std::string_view> table = lines(fs.files.at(dir + "/likelihoods.tsv"));
  if (table.empty() || copies.empty() ||
      std::string(table[0]) != std::string(copies[0]) + "\tevaluation\tln_like\tlog10_like")
    fail("--collect likelihoods.tsv without its header");
  std::map<std::string, std::vector<std::vector<std::string_view>>> rows;  // run -> outfile rows
  for (const runrow& r : runs) {
    auto it = fs.files.find(dir + "/" + r.name + "/outfile.dat");
    if (it == fs.files.end()) fail("--collect wrote a table for a run without outfile.dat");
    for (std::string_view l : lines(it->second)) rows[r.name].push_back(words(l));
  }
  std::set<std::string_view> seen;
  for (std::size_t i = 1; i < table.size(); ++i) {
    const std::vector<std::string_view> w = cut(table[i], "\t");
    if (w.size() != 12) fail("--collect row not of twelve fields");
    const std::string_view head = table[i].substr(0, table[i].size() - w[9].size() - w[10].size() -
                                                         w[11].size() - 3);
    bool found = false;
    for (std::size_t c = 1; c < copies.size() && !found; ++c) found = copies[c] == head;
    if (!found) fail("--collect row whose first nine fields are no row of copies.tsv");
    seen.insert(head);
    long copy = 0;
    number(w[0], &copy);
    bool stands = false;
    for (const auto& row : rows[std::string(w[1])]) {
      long c = 0;
      if (row.size() == 3 && number(row[0], &c) && c == copy && row[1] == w[10] && row[2] == w[11])
        stands = true;
    }
    if (!stands) fail("--collect value that stands in no table of the run's outfile.dat");
  }
  if (seen.size() + 1 != copies.size()) fail("--collect left out a copy of copies.tsv");
  if (status == 1)
    for (std::string_view l : cut(message, "\n"))
      if (!l.starts_with("sibexpand: " + dir + "/run") && !l.starts_with("sibexpand: and ") &&
          !l.starts_with("sibexpand: " + dir + "/likelihoods.tsv: "))
        fail("--collect status 1 with a line that names no run, pair or table");
}

// Collects DIR of fs, `room` naming likelihoods.tsv's room (npos: none),
// over an earlier table where one is given; returns the status after
// holding it to its promises.
int collectonce(memfiles fs, const std::vector<runrow>& runs, std::size_t room,
                const std::string* earlier = nullptr) {
  memfolders dirs(fs);
  if (room != std::string::npos) fs.room[dir + "/likelihoods.tsv"] = room;
  if (earlier) fs.files[dir + "/likelihoods.tsv"] = *earlier;
  auto before = fs.files;
  before.erase(dir + "/likelihoods.tsv");
  std::string message;
  const int status = collect(fs, dirs, dir, &message);
  auto after = fs.files;
  const auto table = after.find(dir + "/likelihoods.tsv");
  const bool wrote = table != after.end() && (!earlier || table->second != *earlier);
  const bool kept = earlier ? table != after.end() && table->second == *earlier : table == after.end();
  after.erase(dir + "/likelihoods.tsv");
  check(after == before, "--collect created or changed a file besides likelihoods.tsv", status,
        message);
  check(status >= 0 && status <= 2, "--collect status not 0, 1 or 2", status, message);
  check(plain(message), "--collect message holds a control byte", status, message);
  if (status == 2) {
    check(messagelines(message), "--collect refused without message lines", status, message);
    check(kept, "--collect refused and left likelihoods.tsv other than it found it", status, message);
    return status;
  }
  check(wrote, "--collect succeeded without likelihoods.tsv", status, message);
  check((status == 0) == message.empty(), "--collect status 0 with a message, or 1 without",
        status, message);
  collectpromises(fs, runs, status, message);
  return status;
}

}  // namespace
}  // namespace sibexpand::handover

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace sibexpand;
  using namespace sibexpand::handover;
  const std::vector<std::string_view> parts =
      cut(std::string_view(reinterpret_cast<const char*>(data), size), separator);
  memfiles fs;
  static const char* const inputs[] = {"pedfile.dat", "datafile.dat", "pedcount.dat"};
  for (std::size_t i = 0; i < 3 && i < parts.size(); ++i) fs.files[inputs[i]] = std::string(parts[i]);
  fs.chunk = 1 + size / 7 % 2 * 4095;

  limits lim;
  static const long peds[] = {150, 16, 32, 48}, persons[] = {1000, 90, 200};
  lim.pedigrees = peds[size % 4];
  lim.persons = persons[size / 4 % 3];
  lim.loci = size / 12 % 2 ? 7 : 6;

  const auto before = fs.files;
  std::string message;
  int status;
  {
    memfolders dirs(fs);
    // A second split into DIR once the first has claimed it.
    int second = -1;
    std::string said;
    dirs.onclaim = [&] {
      const auto held = fs.files;
      second = split(fs, dirs, dir, lim, &said);
      check(fs.files == held, "--split while another writes into DIR changed a file", second, said);
    };
    status = split(fs, dirs, dir, lim, &message);
    check(second == -1 || (second == 1 && said == "sibexpand: " + dir +
                                                       ": cannot make the directory: another --split is writing into it"),
          "--split while another writes into DIR was not refused as such", second, said);
    check(plain(message), "--split message holds a control byte", status, message);
    check(outside(fs) == before, "--split created or changed a file outside DIR", status, message);
    check(status == 0 || status == 1, "--split status neither 0 nor 1", status, message);
    if (status == 1) {
      check(messagelines(message), "--split refused without message lines", status, message);
      check(fs.files.size() == before.size() && dirs.dirs.empty(),
            "--split refused and left something of DIR", status, message);
      return 0;
    }
    check(message.empty(), "--split completed with a message", status, message);
  }
  const std::vector<runrow> runs =
      splitpromises(fs, lim, fs.files["pedfile.dat"], fs.files["datafile.dat"]);
  {
    // DIR is not empty now: a second split is refused and changes nothing.
    memfiles again = fs;
    memfolders dirs(again);
    dirs.dirs.insert(dir);
    std::string m;
    const int s = split(again, dirs, dir, lim, &m);
    check(s == 1 && messagelines(m) && again.files == fs.files,
          "--split into a DIR that is not empty was not refused, or touched it", s, m);
  }

  // The split again, with one of its outputs filling up.
  {
    memfiles full;
    full.files = before;
    full.chunk = fs.chunk;
    std::vector<std::string> names = {dir + "/copies.tsv", dir + "/.runs.tsv.part",
                                      dir + "/Makefile", dir + "/slurm.sh"};
    for (const runrow& r : runs) {
      names.push_back(dir + "/" + r.name + "/pedfile.dat");
      names.push_back(dir + "/" + r.name + "/datafile.dat");
    }
    const std::string& name = names[size / 24 % names.size()];
    const std::string final = name == dir + "/.runs.tsv.part" ? dir + "/runs.tsv" : name;
    full.room[name] = fs.files[final].size() * (size / 3 % 8) / 8;
    if (fs.files[final].size() > 0) {
      memfolders dirs(full);
      std::string m;
      const int s = split(full, dirs, dir, lim, &m);
      check(s == 1 && messagelines(m) && m.find(name) != std::string::npos,
            "--split whose output filled up did not refuse naming it", s, m);
      check(full.files == before && dirs.dirs.empty(),
            "--split whose output filled up left something of DIR", s, m);
    }
  }

  // The linkage program's tables: given, made here, or missing.
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::string name = dir + "/" + runs[r].name + "/outfile.dat";
    if (parts.size() <= 3) {
      fs.files[name] = table(runs[r].first, runs[r].last, 1) + table(runs[r].first, runs[r].last, 2);
      continue;
    }
    const std::string_view text = parts[std::min(3 + r, parts.size() - 1)];
    if (text != "-") fs.files[name] = std::string(text);
  }
  const int c = collectonce(fs, runs, std::string::npos);
  if (c != 2) {
    const std::size_t wrote = [&] {
      memfiles once = fs;
      memfolders dirs(once);
      std::string m;
      collect(once, dirs, dir, &m);
      return once.files[dir + "/likelihoods.tsv"].size();
    }();
    const int s = collectonce(fs, runs, wrote * (size / 5 % 8) / 8);
    check(s == 2, "--collect whose table filled up did not refuse", s, "");
    const std::string earlier = "an earlier table\n";
    const int t = collectonce(fs, runs, wrote * (size / 5 % 8) / 8, &earlier);
    check(t == 2, "--collect over an earlier table whose table filled up did not refuse", t, "");
  } else {
    const std::string earlier = "an earlier table\n";
    collectonce(fs, runs, std::string::npos, &earlier);
  }
  return 0;
}
