#include "page/drawing.h"

#include <algorithm>
#include <charconv>

namespace sibexpand {
namespace {

void putint(std::string* out, int64_t v) {
  char buf[24];
  out->append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Node n of a person named as a parent: a new node after the records
// where none has its number yet.
int parent(drawing* d, int32_t id, int32_t sex) {
  if (id == 0) return -1;
  int n = d->nodeof(id);
  if (n < 0) {
    n = static_cast<int>(d->ids.size());
    d->ids.push_back(id);
    d->sexes.push_back(sex);
    d->nodes.push_back({});
  } else if (n >= d->records && d->sexes[static_cast<std::size_t>(n)] != sex) {
    d->sexes[static_cast<std::size_t>(n)] = 0;  // named as a father and as a mother
  }
  return n;
}

// The genotypes of r, two markers a line, each with its number: "1: 3/5
// 2: 1/1" (two blanks apart), "-" for an untyped one (both alleles 0).
void genotypes(std::string* out, const person& r, int nmark) {
  for (int m = 1; m <= nmark; ++m) {
    out->append(m % 2 == 1 ? "\n" : "  ");
    putint(out, m);
    out->append(": ");
    const int32_t a = alleleof(r, m, 1), b = alleleof(r, m, 2);
    if (a == 0 && b == 0) {
      *out += '-';
      continue;
    }
    putint(out, a);
    *out += '/';
    putint(out, b);
  }
}

}  // namespace

int drawing::nodeof(int32_t id) const {
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == id) return static_cast<int>(i);
  return -1;
}

void drawpedigree(const studyfacts& s, std::size_t p, std::span<const std::size_t> found, drawing* d) {
  const std::size_t from = s.first[p], to = s.end(p);
  d->records = static_cast<int>(to - from);
  d->ids.clear();
  d->sexes.clear();
  d->affected.clear();
  d->nodes.assign(static_cast<std::size_t>(d->records), {});
  // Numbers name the first record with them.
  for (std::size_t i = from; i < to; ++i) {
    d->ids.push_back(idof(s.recs[i]));
    d->sexes.push_back(sexof(s.recs[i]));
    if (affectednonfounder(s.recs[i])) d->affected.push_back(idof(s.recs[i]));
  }
  for (int i = 0; i < d->records; ++i) {
    const person& r = s.recs[from + static_cast<std::size_t>(i)];
    const int f = parent(d, fatherof(r), 1), m = parent(d, motherof(r), 2);
    d->nodes[static_cast<std::size_t>(i)] = {f, m};
  }

  d->marks.resize(d->nodes.size());
  for (std::string& m : d->marks) m.clear();
  for (std::size_t k : found) {
    const finding& f = s.findings[k];
    const std::string line = std::to_string(f.line);
    for (int32_t id : f.persons) {
      const int n = d->nodeof(id);
      if (n < 0) continue;
      std::string& m = d->marks[static_cast<std::size_t>(n)];
      if (m == line || m.ends_with(" " + line)) continue;
      if (!m.empty()) m += ' ';
      m += line;
    }
  }

  d->labels.resize(d->nodes.size());
  d->labellines = 1 + (s.nmark + 1) / 2;
  std::size_t widest = 2;
  for (std::size_t n = 0; n < d->nodes.size(); ++n) {
    std::string& l = d->labels[n];
    l.clear();
    putint(&l, d->ids[n]);
    if (n < static_cast<std::size_t>(d->records)) genotypes(&l, s.recs[from + n], s.nmark);
    for (std::size_t at = 0; at < l.size();) {
      const std::size_t end = std::min(l.find('\n', at), l.size());
      widest = std::max(widest, end - at);
      at = end + 1;
    }
  }
  // Wide enough for the labels of two neighbours, in characters of 6 pixels.
  const int slot = std::max(48, static_cast<int>(widest) * 6 + 18) & ~1;
  layoutpedigree(d->nodes, slot, d->labellines, &d->layout);
}

}  // namespace sibexpand
