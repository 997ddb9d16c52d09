#include "page/page.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <string>
#include <vector>

#include "page/draw.h"
#include "page/html.h"
#include "page/layout.h"

namespace sibexpand {

std::string_view downstream(findingkind k) {
  switch (k) {
    case findingkind::layout:
      return "A record short of columns or long, or a wrong number of markers: every record after "
             "it is misread.";
    case findingkind::pedigrees:
      return "The run begins a new pedigree where the number comes back, and the linkage programs "
             "see two pedigrees of that number.";
    case findingkind::individuals:
      return "unknown stops or crashes, and the whole run of the linkage programs that holds the "
             "pedigree fails.";
    case findingkind::parents:
      return "unknown stops or crashes, or linkmap crashes: the whole run of the linkage programs "
             "that holds the pedigree fails.";
    case findingkind::sexes:
      return "A sex other than 1 or 2 stops unknown, a father of another sex crashes linkmap: the "
             "whole run fails. A mother of another sex gives every copy ln-likelihood -1e20.";
    case findingkind::links:
      return "linkmap follows columns 5 to 7, and crashes (the whole run fails) or misreads the "
             "pedigree.";
    case findingkind::genotypes:
      return "unknown reports an incompatibility and linkmap gives every copy of the pedigree "
             "ln-likelihood -1e20; an allele below 0 or one allele 0 stops unknown, and the whole "
             "run fails.";
    case findingkind::pairs:
      return "linkmap gives the copies that cannot be inherited ln-likelihood -1e20 and computes "
             "the rest as though the two were full sibs, unless another finding of the pedigree "
             "stops it.";
    case findingkind::alleles:
      return "The linkage programs hold a limited number of alleles per locus and stop with errors "
             "that point elsewhere; --recode-alleles renumbers the alleles used 1, 2, ...";
    case findingkind::answers:
      return "datafile.dat carries the answers as typed.";
    case findingkind::loops:
      return "unknown stops at the pedigree (\"appears to have an unbroken loop\"), and the whole "
             "run of the linkage programs that holds it fails.";
    default:
      return "";
  }
}

namespace {

// The kinds, as many as have a name.
int kindcount() {
  int k = 0;
  while (!kindname(static_cast<findingkind>(k)).empty()) ++k;
  return k;
}

constexpr std::string_view head =
    "<!DOCTYPE html>\n"
    "<html lang=en><head><meta charset=utf-8>\n"
    "<meta http-equiv=Content-Security-Policy content=\"default-src 'none'; style-src "
    "'unsafe-inline'\">\n"
    "<meta name=viewport content=\"width=device-width\">\n"
    "<title>sibexpand report: pedin.dat</title>\n"
    "<style>\n"
    "body{font:14px/1.4 sans-serif;margin:1em 2em;color:#111}\n"
    "table{border-collapse:collapse;margin:.5em 0}\n"
    "td,th{border:1px solid #ccc;padding:2px 6px;text-align:left;vertical-align:top}\n"
    ".fail{border:2px solid #c00;padding:.5em;background:#fee}\n"
    "section{border-top:1px solid #ccc;margin-top:1em}\n"
    ".d{display:flex;flex-wrap:wrap;gap:1em;align-items:flex-start}\n"
    "svg{flex:none}\n"
    "svg text{font:10px monospace;text-anchor:middle}\n"
    ".p{fill:#fff;stroke:#000;stroke-width:1.5}\n"
    ".p.a{fill:#000}\n"
    ".p.r{stroke-dasharray:4 3}\n"
    ".p.x{stroke:#999;stroke-dasharray:1 3}\n"
    ".p.f{stroke:#d00;stroke-width:3}\n"
    ".l{fill:none;stroke:#000}\n"
    ".q{font-weight:bold}\n"
    ".fd li{color:#900}\n"
    "</style></head><body>\n"
    "<h1>sibexpand report: pedin.dat</h1>\n";

// The text of the page, handed to the stream in large pieces.
class pagetext {
 public:
  explicit pagetext(outstream& out) : out_(out) {}
  markup* buf() { return &buf_; }
  pagetext& operator<<(std::string_view s) {
    buf_.put(s);
    return *this;
  }
  pagetext& operator<<(char c) {
    buf_.put(c);
    return *this;
  }
  pagetext& operator<<(int64_t v) {
    buf_.putint(v);
    return *this;
  }
  // Text from the input: escaped.
  pagetext& text(std::string_view s) {
    escaped_.clear();
    htmltext(&escaped_, s);
    buf_.put(escaped_);
    return *this;
  }
  void spill() {
    if (buf_.size() >= (1 << 16)) flush();
  }
  void flush() {
    out_.put(buf_.text());
    buf_.clear();
  }

 private:
  outstream& out_;
  markup buf_;
  std::string escaped_;
};

std::string plural(int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// What the page needs of each pedigree before it writes anything.
struct pedfacts {
  int affected = 0;
  int findings = 0;
};

// One pedigree's drawing, its pairs, its findings and its texts.
class pedigreepage {
 public:
  pedigreepage(const studyfacts& s, pagetext& page) : s_(s), page_(page) {}

  void write(std::size_t p, int64_t* copy, std::span<const std::size_t> found,
             std::vector<std::pair<std::size_t, std::string>>::const_iterator* trailer);

 private:
  int nodeof(int32_t id) const {
    for (std::size_t i = 0; i < ids_.size(); ++i)
      if (ids_[i] == id) return static_cast<int>(i);
    return -1;
  }
  int parent(int32_t id, int32_t sex) {
    if (id == 0) return -1;
    int n = nodeof(id);
    if (n < 0) {
      n = static_cast<int>(ids_.size());
      ids_.push_back(id);
      sexes_.push_back(sex);
      nodes_.push_back({});
    } else if (n >= nrec_ && sexes_[static_cast<std::size_t>(n)] != sex) {
      sexes_[static_cast<std::size_t>(n)] = 0;  // named as a father and as a mother
    }
    return n;
  }

  // The genotypes of markers 2g+1 and 2g+2 of r into label_: "1/2 3/4".
  void genotypes(const person& r, int g) {
    label_.clear();
    for (int m = 2 * g + 1; m <= std::min(2 * g + 2, s_.nmark); ++m) {
      if (m % 2 == 0) label_.put(' ');
      label_.putint(alleleof(r, m, 1));
      label_.put('/');
      label_.putint(alleleof(r, m, 2));
    }
  }

  const studyfacts& s_;
  pagetext& page_;
  int nrec_ = 0;
  std::vector<int32_t> ids_, sexes_;  // per node: its number and sex
  std::vector<layoutnode> nodes_;
  std::vector<std::string> marks_;    // per node: the lines of the findings that name it
  markup label_;
  pedlayout lay_;
};

void pedigreepage::write(std::size_t p, int64_t* copy, std::span<const std::size_t> found,
                         std::vector<std::pair<std::size_t, std::string>>::const_iterator* trailer) {
  const std::size_t from = s_.first[p], to = s_.end(p);
  nrec_ = static_cast<int>(to - from);
  ids_.clear();
  sexes_.clear();
  nodes_.assign(static_cast<std::size_t>(nrec_), {});
  // Numbers name the first record with them; the persons named as parents
  // but absent from the file follow the records.
  for (std::size_t i = from; i < to; ++i) {
    ids_.push_back(idof(s_.recs[i]));
    sexes_.push_back(sexof(s_.recs[i]));
  }
  for (int i = 0; i < nrec_; ++i) {
    const person& r = s_.recs[from + static_cast<std::size_t>(i)];
    const int f = parent(fatherof(r), 1), m = parent(motherof(r), 2);
    nodes_[static_cast<std::size_t>(i)] = {f, m};
  }
  const int32_t pedno = pednoof(s_.recs[from]);
  marks_.assign(nodes_.size(), {});
  for (std::size_t k : found) {
    const finding& f = s_.findings[k];
    for (int32_t id : f.persons) {
      const int n = nodeof(id);
      if (n < 0) continue;
      std::string& m = marks_[static_cast<std::size_t>(n)];
      std::string line = std::to_string(f.line);
      if (m == line || m.ends_with(" " + line)) continue;
      if (!m.empty()) m += ' ';
      m += line;
    }
  }

  // Labels: the number, then the genotypes two markers a line.
  const int genolines = (s_.nmark + 1) / 2;
  std::size_t widest = 2;
  for (int i = 0; i < nrec_; ++i)
    for (int g = 0; g < genolines; ++g) {
      genotypes(s_.recs[from + static_cast<std::size_t>(i)], g);
      widest = std::max(widest, label_.size());
    }
  for (int32_t id : ids_) {
    label_.clear();
    label_.putint(id);
    widest = std::max(widest, label_.size());
  }
  const int slot = std::max(48, static_cast<int>(widest) * 6 + 18) & ~1;
  layoutpedigree(nodes_, slot, 1 + genolines, &lay_);
  const pedlayout& lay = lay_;

  pagetext& o = page_;
  o << "<section id=p" << static_cast<int64_t>(p + 1) << "><h3>Pedigree " << int64_t{pedno}
    << "</h3><p>Lines " << int64_t{s_.recs[from].line} << " to " << int64_t{s_.recs[to - 1].line}
    << " of pedin.dat, " << plural(nrec_, "person", "persons") << ".</p><div class=d><svg width="
    << int64_t{lay.width} << " height=" << int64_t{lay.height} << " viewBox=\"0 0 " << int64_t{lay.width}
    << ' ' << int64_t{lay.height} << "\" role=img aria-label=\"pedigree " << int64_t{pedno} << "\">";
  drawlines(o.buf(), lay.lines);
  for (const placedsymbol& at : lay.symbols) {
    const auto n = static_cast<std::size_t>(at.node);
    const bool record = at.node < nrec_;
    const person* r = record ? &s_.recs[from + n] : nullptr;
    symbolmark m{sexes_[n], record ? affectionof(*r) : 1,
                 at.repeat ? symbolmark::repeat : record ? symbolmark::solid : symbolmark::absent,
                 pedno, ids_[n], record ? r->line : 0, at.repeat ? std::string_view{} : marks_[n]};
    drawsymbol(o.buf(), at, m);
    label_.clear();
    label_.putint(ids_[n]);
    int y = at.y + symbolsize + 11;
    drawlabel(o.buf(), at.x, y, label_.text());
    if (record && !at.repeat)
      for (int g = 0; g < genolines; ++g) {
        genotypes(*r, g);
        y += labelline;
        drawlabel(o.buf(), at.x, y, label_.text());
      }
  }
  o << "</svg>";

  // The pairs, in the order the run expands them, with their copies.
  std::vector<int32_t> aff;
  for (std::size_t i = from; i < to; ++i)
    if (affectednonfounder(s_.recs[i])) aff.push_back(idof(s_.recs[i]));
  if (aff.size() >= 2) {
    o << "<div><h4>Affected sib pairs</h4><ul>";
    for (std::size_t a = 0; a + 1 < aff.size(); ++a)
      for (std::size_t b = a + 1; b < aff.size(); ++b) {
        o << "<li>" << int64_t{aff[a]} << " and " << int64_t{aff[b]} << ": copies " << *copy << " to "
          << *copy + 15 << "</li>";
        *copy += 16;
      }
    o << "</ul></div>";
  }
  o << "</div>";
  if (!found.empty()) {
    o << "<ol class=fd>";
    for (std::size_t k : found) {
      const finding& f = s_.findings[k];
      // The persons it names, for scripts that read the page.
      o << "<li data-names=\"";
      for (std::size_t i = 0; i < f.persons.size(); ++i) o << (i > 0 ? " " : "") << int64_t{f.persons[i]};
      o << "\">line " << int64_t{f.line} << ": " << kindname(f.kind) << ": ";
      o.text(f.text);
      o << "</li>";
    }
    o << "</ol>";
  }
  auto& t = *trailer;
  if (t != s_.trailers.end() && t->first < to) {
    o << "<table><tr><th>Person</th><th>Its record's line</th><th>Text after the record</th></tr>";
    for (; t != s_.trailers.end() && t->first < to; ++t) {
      const person& r = s_.recs[t->first];
      o << "<tr><td>" << int64_t{idof(r)} << "</td><td>" << int64_t{r.line} << "</td><td>";
      o.text(t->second);
      o << "</td></tr>";
    }
    o << "</table>";
  }
  o << "</section>\n";
}

}  // namespace

void writepage(const studyfacts& s, outstream& out) {
  pagetext o(out);
  const int kinds = kindcount();
  const std::size_t npeds = s.first.size();

  // Each finding goes with the pedigree whose lines hold it; one before
  // the first record goes with the study.
  std::vector<long> firstline(npeds);
  for (std::size_t p = 0; p < npeds; ++p) firstline[p] = s.recs[s.first[p]].line;
  std::vector<std::size_t> bypedigree(s.findings.size());
  std::vector<long> pedof(s.findings.size());
  for (std::size_t k = 0; k < s.findings.size(); ++k) {
    bypedigree[k] = k;
    pedof[k] = static_cast<long>(std::upper_bound(firstline.begin(), firstline.end(), s.findings[k].line) -
                                 firstline.begin()) - 1;
  }
  std::stable_sort(bypedigree.begin(), bypedigree.end(),
                   [&](std::size_t a, std::size_t b) { return pedof[a] < pedof[b]; });
  std::vector<pedfacts> peds(npeds);
  std::vector<int> bykind(npeds * static_cast<std::size_t>(kinds) + static_cast<std::size_t>(kinds), 0);
  std::vector<int64_t> total(static_cast<std::size_t>(kinds), 0);
  std::array<int64_t, maxmark + 1> genotypes{};
  for (std::size_t k = 0; k < s.findings.size(); ++k) {
    const finding& f = s.findings[k];
    const auto kind = static_cast<std::size_t>(f.kind);
    if (kind < total.size()) ++total[kind];
    if (f.kind == findingkind::genotypes && f.marker >= 1 && f.marker <= maxmark)
      ++genotypes[static_cast<std::size_t>(f.marker)];
    // Pedigree -1, the study, counts in the last row.
    const std::size_t row = pedof[k] < 0 ? npeds : static_cast<std::size_t>(pedof[k]);
    if (row < npeds) ++peds[row].findings;
    if (kind < total.size()) ++bykind[row * static_cast<std::size_t>(kinds) + kind];
  }
  // Per marker: the alleles used and the persons typed.
  std::array<std::bitset<maxallele + 1>, maxmark + 1> used{};
  std::array<int64_t, maxmark + 1> typed{};
  for (std::size_t p = 0; p < npeds; ++p)
    for (std::size_t i = s.first[p]; i < s.end(p); ++i) {
      const person& r = s.recs[i];
      peds[p].affected += affectednonfounder(r);
      for (int m = 1; m <= s.nmark; ++m) {
        const int32_t a = alleleof(r, m, 1), b = alleleof(r, m, 2);
        if (a >= 1 && a <= maxallele) used[static_cast<std::size_t>(m)].set(static_cast<std::size_t>(a));
        if (b >= 1 && b <= maxallele) used[static_cast<std::size_t>(m)].set(static_cast<std::size_t>(b));
        typed[static_cast<std::size_t>(m)] += a != 0 && b != 0;
      }
    }
  // The runs of a linkage program that holds 150 pedigrees and 1000
  // persons, each taking whole pairs (16 copies) in file order.
  int64_t runs = 0, inpeds = 0, inpersons = 0;
  for (std::size_t p = 0; p < npeds; ++p) {
    const int64_t a = peds[p].affected, persons = 16 * static_cast<int64_t>(s.end(p) - s.first[p]);
    for (int64_t pair = 0; pair < a * (a - 1) / 2; ++pair) {
      if (inpeds == 0 || inpeds + 16 > 150 || inpersons + persons > 1000) ++runs, inpeds = 0, inpersons = 0;
      inpeds += 16;
      inpersons += persons;
    }
  }
  auto kindlist = [&](std::size_t row) {
    std::string l;
    for (int k = 0; k < kinds; ++k) {
      const int c = bykind[row * static_cast<std::size_t>(kinds) + static_cast<std::size_t>(k)];
      if (c == 0) continue;
      if (!l.empty()) l += ", ";
      l += std::to_string(c) + " " + std::string(kindname(static_cast<findingkind>(k)));
    }
    return l;
  };

  o << head;
  if (!s.failure.empty()) {
    o << "<p class=fail><b>The reading stopped:</b> ";
    o.text(s.failure);
    o << "<br>What was read before is shown below.</p>\n";
  }
  const studycounts& n = s.counts;
  o << "<h2>Study</h2>\n<table>"
    << "<tr><th>Pedigrees</th><td>" << n.pedigrees << "</td></tr><tr><th>Records</th><td>" << n.records
    << "</td></tr><tr><th>Affected non-founders</th><td>" << n.affected << "</td></tr><tr><th>Sib pairs</th><td>" << n.pairs
    << "</td></tr><tr><th>Markers</th><td>" << int64_t{s.nmark}
    << (s.given ? ", as --markers gives" : ", worked out from the first line")
    << "</td></tr><tr><th>Findings</th><td>" << static_cast<int64_t>(s.findings.size()) << "</td></tr></table>\n";
  o << "<p>A run writes " << plural(16 * n.pairs, "expanded pedigree", "expanded pedigrees")
    << " (16 copies of its pedigree per pair) to pedfile.dat: " << plural(n.lines, "line", "lines")
    << ", " << plural(n.bytes, "byte", "bytes") << ". A linkage program that holds 150 pedigrees "
    << "and 1000 persons a run takes them in " << plural(runs, "run", "runs")
    << ", each of whole pairs (16 consecutive copies).</p>\n";
  o << "<h3>Findings by kind</h3>\n<table><tr><th>Kind</th><th>Findings</th><th>What the linkage programs do</th></tr>";
  for (int k = 0; k < kinds; ++k) {
    const auto kind = static_cast<findingkind>(k);
    o << "<tr><td>" << kindname(kind) << "</td><td>" << total[static_cast<std::size_t>(k)] << "</td><td>"
      << downstream(kind) << "</td></tr>";
  }
  o << "</table>\n";
  std::vector<std::size_t> studywide;
  for (std::size_t k : bypedigree)
    if (pedof[k] < 0) studywide.push_back(k);
  if (!studywide.empty()) {
    o << "<p>Findings about the file as a whole:</p><ol class=fd>";
    for (std::size_t k : studywide) {
      o << "<li>line " << int64_t{s.findings[k].line} << ": " << kindname(s.findings[k].kind) << ": ";
      o.text(s.findings[k].text);
      o << "</li>";
    }
    o << "</ol>\n";
  }

  o << "<h2>Markers</h2>\n<table><tr><th>Marker</th><th>Largest allele number</th><th>Alleles used"
       "</th><th>Persons typed</th><th>Genotypes findings</th></tr>";
  for (int m = 1; m <= s.nmark; ++m) {
    const auto i = static_cast<std::size_t>(m);
    o << "<tr><td>" << int64_t{m} << "</td><td>" << int64_t{s.markall[i]} << "</td><td>"
      << static_cast<int64_t>(used[i].count()) << "</td><td>" << typed[i] << "</td><td>" << genotypes[i] << "</td></tr>";
  }
  o << "</table>\n";

  o << "<h2>Pedigrees</h2>\n<p>Most findings first; each links to its drawing.</p>\n"
       "<table><tr><th>Pedigree</th><th>Line</th><th>Persons</th><th>Affected non-founders</th><th>Pairs</th><th>Findings</th></tr>\n";
  std::vector<std::size_t> order(npeds);
  for (std::size_t p = 0; p < npeds; ++p) order[p] = p;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return peds[a].findings > peds[b].findings; });
  for (std::size_t p : order) {
    const int64_t a = peds[p].affected;
    o << "<tr><td><a href=#p" << static_cast<int64_t>(p + 1) << '>' << int64_t{pednoof(s.recs[s.first[p]])}
      << "</a></td><td>" << int64_t{firstline[p]} << "</td><td>" << static_cast<int64_t>(s.end(p) - s.first[p])
      << "</td><td>" << a << "</td><td>" << a * (a - 1) / 2 << "</td><td>" << kindlist(p) << "</td></tr>\n";
    o.spill();
  }
  o << "</table>\n<h2>Drawings</h2>\n";

  pedigreepage draw(s, o);
  int64_t copy = 1;
  auto trailer = s.trailers.cbegin();
  std::size_t at = 0;
  while (at < bypedigree.size() && pedof[bypedigree[at]] < 0) ++at;
  for (std::size_t p = 0; p < npeds; ++p) {
    const std::size_t begin = at;
    while (at < bypedigree.size() && pedof[bypedigree[at]] == static_cast<long>(p)) ++at;
    draw.write(p, &copy, std::span<const std::size_t>(bypedigree).subspan(begin, at - begin), &trailer);
    o.spill();
  }
  o << "</body></html>\n";
  o.flush();
  out.flush();
}

}  // namespace sibexpand
