#include "handover/runplan.h"

#include <charconv>

#include "handover/bounds.h"
#include "run/stream/numberfield.h"
#include "run/stream/textstream.h"

namespace sibexpand::handover {
namespace {

void putnumber(std::string& out, long v) {
  char b[24];
  const auto r = std::to_chars(b, b + sizeof b, v);
  out.append(b, r.ptr);
}

// The next line of s, without its line end, in *line; false at the end.
// A line longer than any that --split writes ends the reading.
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

std::vector<std::string_view> columns(std::string_view line) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t at = line.find('\t');
    out.push_back(line.substr(0, at));
    if (at == std::string_view::npos) return out;
    line.remove_prefix(at + 1);
  }
}

}  // namespace

std::string runstable(const runplan& plan) {
  std::string text = std::string(runshead) + "\ttask\n";
  for (const plannedrun& r : plan) {
    text += r.name;
    for (long v : {static_cast<long>(r.first), static_cast<long>(r.last), r.pairs, r.pedigrees, r.persons, r.task}) {
      text += '\t';
      putnumber(text, v);
    }
    text += '\n';
  }
  return text;
}

runplan readruns(filesystem& fs, const std::string& name) {
  instream s(&fs);
  openread(s, name);
  runplan runs;
  long line = 0;
  bool tasks = false;
  std::string text;
  while (nextline(s, &text)) {
    const std::string_view l = text;
    ++line;
    if (line == 1) {
      tasks = l == std::string(runshead) + "\ttask";
      if (l != runshead && !tasks) refuse(name + ":1", "expected the head of the table of runs");
      continue;
    }
    const std::vector<std::string_view> f = columns(l);
    plannedrun r;
    // Each run holds a pair at least, so a study within the tool's limits
    // makes no more runs than pairs, nor copies beyond bounds::copies.
    if (runs.size() == bounds::copies / 16)
      refuse(name + ":" + std::to_string(line),
             "more than " + std::to_string(bounds::copies / 16) +
                 " runs, more than a split of a study within sibexpand's limits makes");
    if (f.size() != (tasks ? 7u : 6u) || !f[0].starts_with("run") || !wholenumber(f[0].substr(3), &r.number) ||
        r.number != static_cast<long>(runs.size()) + 1 || !wholenumber(f[1], &r.first) ||
        !wholenumber(f[2], &r.last) || r.last < r.first || r.last > bounds::copies ||
        r.first != (runs.empty() ? 1 : runs.back().last + 1) ||
        (tasks && (!wholenumber(f[6], &r.task) || r.task < 1 || (!runs.empty() && r.task < runs.back().task))))
      refuse(name + ":" + std::to_string(line),
             "expected run " + std::to_string(runs.size() + 1) +
                 ": its name, first and last copy, pairs, pedigrees and persons" +
                 (tasks ? ", and its task" : ""));
    if (!tasks) r.task = r.number;
    // The counts are the split's own, read as they stand where they are
    // numbers; nothing reads them but what shows them.
    wholenumber(f[3], &r.pairs);
    wholenumber(f[4], &r.pedigrees);
    wholenumber(f[5], &r.persons);
    r.name = std::string(f[0]);
    runs.push_back(std::move(r));
  }
  if (runs.empty()) refuse(name + ":2", "expected a run, found the end of the file");
  return runs;
}

}  // namespace sibexpand::handover
