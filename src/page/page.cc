#include "page/page.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "locus/linkagerun.h"
#include "page/draw.h"
#include "page/drawing.h"
#include "page/facts.h"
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
      return "unknown stops or crashes on a number of 0 or less or repeated, and the whole run of "
             "the linkage programs that holds the pedigree fails; on a number of 1000 or more it may "
             "crash or misread the pedigree (--renumber mends it).";
    case findingkind::parents:
      return "unknown stops or crashes, or linkmap crashes: the whole run of the linkage programs "
             "that holds the pedigree fails.";
    case findingkind::sexes:
      return "A sex other than 1 or 2 stops unknown, a father of another sex crashes linkmap: the "
             "whole run fails. A mother of another sex gives every copy ln-likelihood -1e20; what "
             "linkmap computes for one person as both parents means nothing.";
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

// The sections of the drawings are skipped by the browser until they
// come near the view, each taking the height it gives until then; and
// nothing is shown until the element "end" at the end is read, so that
// the browser lays the page out once, not over and over as it arrives.
// A section so skipped clips what overflows it, so a drawing wider than
// the window scrolls within its own box.
constexpr std::string_view head =
    "<!DOCTYPE html>\n"
    "<html lang=en><head><meta charset=utf-8>\n"
    "<meta http-equiv=Content-Security-Policy content=\"default-src 'none'; style-src "
    "'unsafe-inline'\">\n"
    "<meta name=viewport content=\"width=device-width\">\n"
    "<link rel=expect href=#end blocking=render>\n"
    "<title>sibexpand report: pedin.dat</title>\n"
    "<style>\n"
    "body{font:14px/1.4 sans-serif;margin:1em 2em;color:#111}\n"
    "table{border-collapse:collapse;margin:.5em 0}\n"
    "td,th{border:1px solid #ccc;padding:2px 6px;text-align:left;vertical-align:top}\n"
    ".fail{border:2px solid #c00;padding:.5em;background:#fee}\n"
    ".ix{max-height:6em;overflow:auto;border:1px solid #ccc;padding:2px 6px;word-spacing:.4em}\n"
    ".tc{content-visibility:auto}\n"
    ".tc table{margin:0}.tc+.tc tr:first-child>*{border-top:0}\n"
    ".pt{table-layout:fixed;width:52em}\n"
    ".pt tr>:nth-child(1){width:7em}.pt tr>:nth-child(2){width:5em}.pt tr>:nth-child(3){width:5em}\n"
    ".pt tr>:nth-child(4){width:11em}.pt tr>:nth-child(5){width:3.5em}\n"
    "section{border-top:1px solid #ccc;margin-top:1em;content-visibility:auto}\n"
    ".d{display:flex;flex-wrap:wrap;gap:1em;align-items:flex-start;overflow-x:auto}\n"
    ".g{flex:none;position:relative}\n"
    ".g svg{display:block}\n"
    ".g p{position:absolute;margin:0;transform:translateX(-50%);font:10px/12px monospace;white-space:pre;"
    "text-align:center}\n"
    "svg text{font:10px monospace;text-anchor:middle}\n"
    "rect,circle,.u{fill:#fff;stroke:#000;stroke-width:1.5}\n"
    "rect{width:24px;height:24px}\n"
    "circle{r:12px}\n"
    ".a{fill:#000}\n"
    ".r{stroke-dasharray:4 3}\n"
    ".x{stroke:#999;stroke-dasharray:1 3}\n"
    ".f{stroke:#d00;stroke-width:3}\n"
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
  // Callers convert to int64_t because a plain int would fit this overload and the char one
  // equally well, and the call would be ambiguous.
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
  // Called between table rows and between drawings, so the buffer can pass 65536 bytes by as much
  // as one of these.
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

// The finding kinds of a row of counts, "2 Parents, 1 Links".
std::string kindlist(std::span<const int> counts) {
  std::string l;
  for (std::size_t k = 0; k < counts.size(); ++k) {
    if (counts[k] == 0) continue;
    if (!l.empty()) l += ", ";
    l += std::to_string(counts[k]) + " " + std::string(kindname(static_cast<findingkind>(k)));
  }
  return l;
}

// The anchor of a pedigree's drawing: "ped2601", and "ped2601-2" for the
// second pedigree of that number in the file.
void anchor(pagetext& o, const pedigreefacts& ped) {
  o << "ped" << int64_t{ped.pedno};
  if (ped.occurrence > 1) o << '-' << int64_t{ped.occurrence};
}

// The height a drawing's section takes on the page, near enough, for the
// browser to hold in its place while it skips it: the heading and the
// line under it, the drawing or the list of pairs beside it, whichever
// is taller, the findings and the texts after its records, their lines
// of some 110 characters in a window 1000 pixels wide.
int64_t sectionheight(const studyfacts& s, const pedlayout& lay, int64_t pairs, std::span<const std::size_t> found,
                      std::span<const std::pair<std::size_t, std::string>> texts) {
  auto lines = [](std::size_t chars) { return 1 + static_cast<int64_t>(chars / 110); };
  int64_t h = 96 + std::max<int64_t>(lay.height, pairs > 0 ? 60 + 20 * pairs : 0);
  if (!found.empty()) {
    h += 28;
    for (std::size_t k : found) h += 20 * lines(s.findings[k].text.size() + 24);
  }
  if (!texts.empty()) {
    h += 40;
    for (const auto& t : texts) h += 6 + 20 * lines(t.second.size());
  }
  return h;
}

// One pedigree's drawing, its pairs, its findings and its texts.
void writepedigree(const studyfacts& s, const pagefacts& facts, std::size_t p, const drawing& d, pagetext& o) {
  const pedigreefacts& ped = facts.pedigrees[p];
  const std::size_t from = s.first[p], to = s.end(p);
  const pedlayout& lay = d.layout;
  const std::span<const std::size_t> found = facts.foundin(p);
  const auto texts = std::span(s.trailers).subspan(ped.textfrom, ped.textto - ped.textfrom);
  o << "<section id=";
  anchor(o, ped);
  o << " style=\"contain-intrinsic-size:auto "
    << sectionheight(s, lay, ped.pairs(), found, texts)
    << "px\"><h3>Pedigree " << int64_t{ped.pedno} << "</h3><p>Lines " << int64_t{ped.line} << " to "
    << int64_t{s.recs[to - 1].line} << " of pedin.dat, " << plural(d.records, "person", "persons")
    << ".</p><div class=d><div class=g><svg width=" << int64_t{lay.width} << " height=" << int64_t{lay.height}
    << " role=img aria-label=\"pedigree " << int64_t{ped.pedno} << "\">";
  drawlines(o.buf(), lay.lines);
  for (const placedsymbol& at : lay.symbols) {
    const auto n = static_cast<std::size_t>(at.node);
    const bool record = at.node < d.records;
    const person* r = record ? &s.recs[from + n] : nullptr;
    symbolmark m{d.sexes[n], record ? affectionof(*r) : 1,
                 at.repeat ? symbolmark::repeat : record ? symbolmark::solid : symbolmark::absent,
                 ped.pedno, d.ids[n], record ? r->line : 0, at.repeat ? std::string_view{} : d.marks[n]};
    drawsymbol(o.buf(), at, m);
  }
  o << "</svg>";
  for (const placedsymbol& at : lay.symbols) {
    // A repeat shows the number alone.
    std::string_view label = d.labels[static_cast<std::size_t>(at.node)];
    if (at.repeat) label = label.substr(0, label.find('\n'));
    drawlabel(o.buf(), at.x, at.y + symbolsize + 2, label);
  }
  o << "</div>";

  // The pairs, in the order the run expands them, with their copies
  // where the reading went to the end.
  if (d.affected.size() >= 2) {
    o << "<div><h4>Affected sib pairs</h4><ul>";
    int64_t copy = ped.firstcopy;
    for (std::size_t a = 0; a + 1 < d.affected.size(); ++a)
      for (std::size_t b = a + 1; b < d.affected.size(); ++b) {
        o << "<li>" << int64_t{d.affected[a]} << " and " << int64_t{d.affected[b]};
        if (s.failure.empty()) o << ": copies " << copy << " to " << copy + 15;
        o << "</li>";
        copy += 16;
      }
    o << "</ul></div>";
  }
  o << "</div>";
  if (!found.empty()) {
    o << "<ol class=fd>";
    for (std::size_t k : found) {
      const finding& f = s.findings[k];
      // The persons it names, for scripts that read the page.
      o << "<li data-names=\"";
      for (std::size_t i = 0; i < f.persons.size(); ++i) o << (i > 0 ? " " : "") << int64_t{f.persons[i]};
      o << "\">line " << int64_t{f.line} << ": " << kindname(f.kind) << ": ";
      o.text(f.text);
      o << "</li>";
    }
    o << "</ol>";
  }
  if (!texts.empty()) {
    o << "<table><tr><th>Person</th><th>Its record's line</th><th>Text after the record</th></tr>";
    for (const auto& [record, text] : texts) {
      const person& r = s.recs[record];
      o << "<tr><td>" << int64_t{idof(r)} << "</td><td>" << int64_t{r.line} << "</td><td>";
      o.text(text);
      o << "</td></tr>";
    }
    o << "</table>";
  }
  o << "</section>\n";
}

// The rows of one table of the pedigrees.
constexpr std::size_t tablerows = 250;

}  // namespace

void writepage(const studyfacts& s, outstream& out) {
  const pagefacts facts = gatherpage(s);
  std::vector<std::string> kinds;
  pagetext o(out);
  o << head;
  if (!s.failure.empty()) {
    o << "<p class=fail><b>The reading stopped:</b> ";
    o.text(s.failure);
    o << "<br>What was read before is shown below.</p>\n";
  }
  if (!facts.pedigrees.empty()) {
    o << "<nav class=ix aria-label=\"Pedigrees by number\"><strong>Pedigrees:</strong>";
    for (const pedigreefacts& ped : facts.pedigrees) {
      o << " <a href=#";
      anchor(o, ped);
      o << '>' << int64_t{ped.pedno};
      if (ped.occurrence > 1) o << '-' << int64_t{ped.occurrence};
      o << "</a>";
      o.spill();
    }
    o << "</nav>\n";
  }
  const studycounts& n = s.counts;
  o << "<h2>Study</h2>\n<table>"
    << "<tr><th>Pedigrees</th><td>" << n.pedigrees << "</td></tr><tr><th>Records</th><td>" << n.records
    << "</td></tr><tr><th>Affected non-founders</th><td>" << n.affected << "</td></tr><tr><th>Sib pairs</th><td>" << n.pairs
    << "</td></tr><tr><th>Markers</th><td>" << int64_t{s.nmark}
    << (s.given ? ", as --markers gives" : ", worked out from the first line")
    << "</td></tr><tr><th>Findings</th><td>" << static_cast<int64_t>(s.findings.size()) << "</td></tr></table>\n";
  // What a run writes only where the whole of pedin.dat was read.
  if (s.failure.empty())
    o << "<p>A run writes " << plural(16 * n.pairs, "expanded pedigree", "expanded pedigrees")
      << " (16 copies of its pedigree per pair) to pedfile.dat: " << plural(n.lines, "line", "lines")
      << ", " << plural(n.bytes, "byte", "bytes") << ". A linkage program that holds "
      << int64_t{defaultrunlimits.pedigrees} << " pedigrees and " << int64_t{defaultrunlimits.persons}
      << " persons a run takes them in " << plural(facts.runs, "run", "runs")
      << ", each of whole pairs (16 consecutive copies).</p>\n";
  else
    o << "<p>The reading stopped before the end of pedin.dat: this page does not say what a run "
         "would write.</p>\n";
  o << "<h3>Findings by kind</h3>\n<table><tr><th>Kind</th><th>Findings</th><th>What the linkage programs do</th></tr>";
  for (int k = 0; k < nkinds; ++k) {
    const auto kind = static_cast<findingkind>(k);
    o << "<tr><td>" << kindname(kind) << "</td><td>" << facts.bykind[static_cast<std::size_t>(k)] << "</td><td>"
      << downstream(kind) << "</td></tr>";
  }
  o << "</table>\n";
  if (facts.studywide > 0) {
    o << "<p>Findings about the file as a whole:</p><ol class=fd>";
    for (std::size_t i = 0; i < facts.studywide; ++i) {
      const finding& f = s.findings[facts.found[i]];
      o << "<li>line " << int64_t{f.line} << ": " << kindname(f.kind) << ": ";
      o.text(f.text);
      o << "</li>";
    }
    o << "</ol>\n";
  }

  o << "<h2>Markers</h2>\n<table><tr><th>Marker</th><th>Largest allele number</th><th>Alleles used"
       "</th><th>Persons typed</th><th>Genotypes findings</th></tr>";
  for (int m = 1; m <= s.nmark; ++m) {
    const markerfacts& mk = facts.markers[static_cast<std::size_t>(m - 1)];
    o << "<tr><td>" << int64_t{m} << "</td><td>" << int64_t{mk.largest} << "</td><td>" << int64_t{mk.used}
      << "</td><td>" << mk.typed << "</td><td>" << mk.genotypes << "</td></tr>";
  }
  o << "</table>\n";

  o << "<h2>Pedigrees</h2>\n<p>Most findings first; each links to its drawing.</p>\n";
  // In tables of `tablerows` rows, each a box the browser may skip as it
  // skips the drawings: one table of every pedigree took it longer to lay
  // out than all the drawings it shows. Their columns are of fixed widths,
  // so that they line up from one table to the next.
  for (std::size_t from = 0; from < facts.table.size(); from += tablerows) {
    const std::span<const std::size_t> rows =
        std::span(facts.table).subspan(from, std::min(tablerows, facts.table.size() - from));
    kinds.clear();
    int64_t height = from == 0 ? 30 : 0;
    for (std::size_t p : rows) {
      kinds.push_back(kindlist(facts.kindsof(p)));
      height += 24 * (1 + static_cast<int64_t>(kinds.back().size() / 36));
    }
    o << "<div class=tc style=\"contain-intrinsic-size:auto " << height << "px\"><table class=pt>";
    if (from == 0)
      o << "<tr><th>Pedigree</th><th>Line</th><th>Persons</th><th>Affected non-founders</th><th>Pairs</th>"
           "<th>Findings</th></tr>\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const pedigreefacts& ped = facts.pedigrees[rows[i]];
      o << "<tr><td><a href=#";
      anchor(o, ped);
      o << '>' << int64_t{ped.pedno} << "</a></td><td>" << int64_t{ped.line} << "</td><td>" << int64_t{ped.persons}
        << "</td><td>" << ped.affected << "</td><td>" << ped.pairs() << "</td><td>" << kinds[i] << "</td></tr>\n";
      o.spill();
    }
    o << "</table></div>\n";
  }
  o << "<h2>Drawings</h2>\n";

  drawing d;
  for (std::size_t p = 0; p < facts.pedigrees.size(); ++p) {
    drawpedigree(s, p, facts.foundin(p), &d);
    writepedigree(s, facts, p, d, o);
    o.spill();
  }
  o << "<p id=end>End of the report.</p>\n</body></html>\n";
  o.flush();
  out.flush();
}

}  // namespace sibexpand
