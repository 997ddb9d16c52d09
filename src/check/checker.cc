#include "check/checker.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "check/trailer.h"
#include "expand/pedformat.h"

namespace sibexpand {
namespace {

// The next field of the stream's line, as typed, without taking it.
std::string nextfield(instream& s) {
  std::string text;
  for (std::size_t i = 0; i < 30; ++i) {
    const int c = s.peekat(i);
    if (c < 0 || isblankbyte(static_cast<char>(c))) return text;
    text += static_cast<char>(c);
  }
  return text + "...";
}

// The text from the read position to the end of its line, without the
// blanks (space, tab, CR) that end it, as typed: its first 40 bytes and
// "..." where it is longer. Takes nothing; the line end is not read past.
std::string resttext(instream& s) {
  std::string text;
  std::size_t i = 0, kept = 0;
  for (int c; (c = s.peekat(i)) >= 0 && c != '\n' && i < 4096; ++i) {
    if (text.size() < 41) text += static_cast<char>(c);
    if (c != ' ' && c != '\t' && c != '\r') kept = std::min<std::size_t>(i + 1, 41);
  }
  text.resize(kept);
  if (text.size() > 40) text = text.substr(0, 40) + "...";
  return text;
}

// The width that writeint gives value in a field of at least `width`.
int64_t shown(int64_t value, int width) {
  // Nearly every field: a number of up to three digits, in 3 or more. The
  // count below gives the same; this spares a division per digit.
  if (width >= 3 && static_cast<uint64_t>(value) < 1000) return width;
  int64_t n = value < 0 ? 2 : 1;
  for (int64_t v = value < 0 ? -value : value; v >= 10; v /= 10) ++n;
  return std::max<int64_t>(n, width);
}

// The bytes of value's field in pedfile.dat after the field before it,
// with the blank that keeps a number that fills its field apart.
int64_t apart(int64_t value, int width) {
  if (width >= 3 && static_cast<uint64_t>(value) < 100) return width;
  int64_t n = value < 0 ? 2 : 1;
  for (int64_t v = value < 0 ? -value : value; v >= 10; v /= 10) ++n;
  return pedformat::apartsize(n, width);
}

std::string real(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string who(const person& r) {
  return "pedigree " + std::to_string(r.pedno()) + ", person " + std::to_string(r.id());
}

const char* sexname(sex s) { return s == sex::male ? "male" : "female"; }

// A finding of the reader's at record r.
finding readerfinding(const person& r, findingkind kind, std::string text) {
  finding f;
  f.line = r.line;
  f.kind = kind;
  f.text = std::move(text);
  f.pedigree = r.pedno();
  f.person = r.id();
  f.persons.push_back(r.id());
  return f;
}

enum class told { yes, no, unknown };

// Whether a number that readreal would take follows on the line at the
// read position of the console, told from the bytes already buffered
// alone, so that nothing waits for more input: unknown where they end
// first. Passes over the blanks before it, and on yes gives the field as
// typed (its first 30 bytes, "..." where it is longer) in *shown.
told numberbuffered(instream& input, std::string* shown) {
  const std::string_view w = input.buffered();
  std::size_t i = 0;
  while (i < w.size() && (w[i] == ' ' || w[i] == '\t' || w[i] == '\r')) ++i;
  input.advance(i, 0);
  const std::string_view v = w.substr(i);
  const auto digit = [&v](std::size_t k) { return v[k] >= '0' && v[k] <= '9'; };
  const std::size_t sign = !v.empty() && (v[0] == '+' || v[0] == '-');
  if (v.size() <= sign) return told::unknown;
  if (!digit(sign)) {
    if (v[sign] != '.') return told::no;  // a line end, or text
    if (v.size() <= sign + 1) return told::unknown;
    if (!digit(sign + 1)) return told::no;
  }
  std::size_t end = 0;
  while (end < v.size() && end <= 30 && !isblankbyte(v[end])) ++end;
  if (end == v.size()) return told::unknown;  // its end is still to come
  *shown = end > 30 ? std::string(v.substr(0, 30)) + "..." : std::string(v.substr(0, end));
  return told::yes;
}

}  // namespace

checker::checker(findingsink& out, std::string pedin, std::string answers, int maxalleles)
    : out_(out), pedin_(std::move(pedin)), answers_(std::move(answers)), alleles_(maxalleles) {
  found_.reserve(64);
  own_.reserve(2 * maxmem);
  seen_.reserve(maxped);
}

void checker::answer(long line, std::string text) {
  finding f;
  f.line = line;
  f.kind = findingkind::answers;
  f.text = std::move(text);
  out_.take(answers_, f);
}

void checker::markers(instream& input) {
  if (numberfollows(input, true))
    answer(input.tokenline, "a number (" + nextfield(input) +
                                ") follows the number of markers on this line; it is dropped");
  else if (const std::string rest = resttext(input); !rest.empty())
    answer(input.tokenline, "the rest of the line after the number of markers, \"" + rest +
                                "\", is dropped");
}

void checker::record(const pedinput& peds, bool begins, instream& pedfile) {
  nmark_ = peds.nmark;
  if (begins) beginpedigree(peds.tmp);

  assert(nrec_ < maxmem);  // the reader refuses a 21st record first
  person& r = recs_[static_cast<std::size_t>(nrec_++)];
  r = peds.tmp;

  const long last = peds.tmpline[column::count(nmark_)];
  if (last != r.line) {
    overlines(r, last);
  } else if (const std::string_view w = pedfile.buffered(); w.empty() || w[0] != '\n') {
    // Nearly always the line ends right after the record: the rest is
    // looked at out of line, which keeps its string off this path.
    trailing(r, pedfile);
  }
}

void checker::trailing(const person& r, instream& pedfile) {
  if (std::string shown; integerfollows(pedfile, &shown)) overlong(r, shown);
}

// Called once per record, record() keeps to the copy and the tests; what
// a pedigree's start or a finding costs is paid out of line.
void checker::beginpedigree(const person& first) {
  finishpedigree();
  const int32_t pedno = first.pedno();
  const long line = first.line;
  const auto below = [](const begun& b, int32_t p) { return b.pedno < p; };
  auto at = seen_.empty() || seen_.back().pedno < pedno ? seen_.end()
                                                        : std::lower_bound(seen_.begin(), seen_.end(), pedno, below);
  if (at == seen_.end() || at->pedno != pedno) {
    seen_.insert(at, {pedno, line});
    return;
  }
  // The first line of each stretch of the number, this one last.
  std::vector<long> starts{at->line};
  for (const begun& b : again_)
    if (b.pedno == pedno) starts.push_back(b.line);
  starts.push_back(line);
  again_.push_back({pedno, line});
  std::string lines;
  for (std::size_t k = 0; k < starts.size(); ++k)
    lines += (k == 0 ? "" : k + 1 == starts.size() ? " and " : ", ") + std::to_string(starts[k]);
  own_.push_back(readerfinding(
      first, findingkind::pedigrees,
      "pedigree " + std::to_string(pedno) +
          " comes back after other pedigrees: stretches of its records begin at lines " + lines +
          " (here), and the run and the linkage programs take each as a pedigree of its own, so that " +
          std::to_string(starts.size()) +
          " pedigrees have that number; if they are one family, keep its records together; if they are "
          "different families, give each family a number of its own"));
}

bool checker::shows(findingkind k) {
  const auto pending = std::count_if(own_.begin(), own_.end(), [k](const finding& f) { return f.kind == k; });
  if (out_.room(k) > pending) return true;
  ++ownunworded_[static_cast<std::size_t>(k)];  // handed on after those pending
  return false;
}

void checker::overlines(const person& r, long last) {
  if (!shows(findingkind::layout)) return;
  own_.push_back(readerfinding(r, findingkind::layout,
                               who(r) + ": the record runs over lines " + std::to_string(r.line) + " to " +
                                   std::to_string(last) +
                                   "; a record short of columns takes numbers from the next line, so "
                                   "check this record and the number of markers"));
}

void checker::overlong(const person& r, const std::string& number) {
  if (!shows(findingkind::layout)) return;
  own_.push_back(readerfinding(r, findingkind::layout,
                               who(r) + ": a number (" + number + ") follows the record's " +
                                   std::to_string(column::count(nmark_)) +
                                   " integers on this line and is dropped; a long record or a wrong number "
                                   "of markers misreads the records after it"));
}

void checker::finishpedigree(bool whole) {
  if (nrec_ == 0) return;
  const std::span<const person> recs(recs_.data(), static_cast<std::size_t>(nrec_));
  // The findings handed on are kept, their text and persons written over
  // by the next pedigree's: a study whose every pedigree has a finding
  // then allocates for the largest pedigree's findings alone.
  for (finding& f : found_) spare_.push_back(std::move(f));
  found_.clear();
  // Findings past what the sink shows are counted, not worded: a file
  // whose every record is at fault costs little more than a clean one.
  findingroom room;
  room.spare = &spare_;
  for (int k = 0; k < nkinds; ++k) room.left[static_cast<std::size_t>(k)] = out_.room(static_cast<findingkind>(k));
  uint32_t inherited = 0;
  checkpedigree(recs, nmark_, pedformat::copies * counts_.pairs + 1, &found_, whole, &room, &inherited);

  // The alleles are noted here, once per pedigree, not as each record
  // comes: the record was written by the reader's scanner a moment before,
  // and loads from it then wait for those stores, where here it is long
  // in the cache. The order of the records, and so which is the first
  // with an allele above the limit, is the same. A record whose alleles
  // are its parents' adds none, nor is it the first to carry one: a
  // parent before it carries it too.
  for (int i = 0; i < nrec_; ++i)
    if (!(inherited >> i & 1)) alleles_.see(recs[static_cast<std::size_t>(i)], nmark_);

  // The reader's findings and the pedigree's, in line order; at one line
  // in the order of the kinds, which puts the reader's first.
  // A pedigree counted among those with a finding also for one past the
  // room, and for the Alleles finding that stands at one of its records
  // (listed once the file is read).
  bool any = !own_.empty() || !found_.empty();
  for (std::size_t k = 0; k < room.unworded.size(); ++k) any |= room.unworded[k] + ownunworded_[k] > 0;
  const int overs = alleles_.overs(nmark_);
  any |= overs != overs_;
  overs_ = overs;
  counts_.withfindings += any;
  auto a = own_.begin(), b = found_.begin();
  while (a != own_.end() || b != found_.end()) {
    const bool owns = b == found_.end() ||
                      (a != own_.end() && (a->line < b->line ||
                                           (a->line == b->line && a->kind <= b->kind)));
    out_.take(pedin_, owns ? *a++ : *b++);
  }
  own_.clear();
  for (std::size_t k = 0; k < room.unworded.size(); ++k)
    if (const int64_t n = room.unworded[k] + ownunworded_[k]; n > 0) out_.unworded(pedin_, static_cast<findingkind>(k), n);
  ownunworded_.fill(0);

  // What a run makes of the pedigree: each pair of affected non-founders
  // gives sixteen copies of every member line.
  std::array<int32_t, maxmem> aff{};
  int naff = 0;
  for (const person& r : recs)
    if (r.affectednonfounder()) aff[static_cast<std::size_t>(naff++)] = r.id();
  ++counts_.pedigrees;
  counts_.records += nrec_;
  counts_.affected += naff;
  counts_.pairs += naff * (naff - 1) / 2;
  if (!foresee) {  // what is left is the copies' lines and bytes
    nrec_ = 0;
    return;
  }
  // A copy of a pair holds every member line: its fields, the same in
  // every copy, and the dummy sets that the pair's sibs choose. Only the
  // lines with a sib's number carry other sets than they would in a copy
  // of no pair.
  namespace pf = pedformat;
  if (naff >= 2) {
    int64_t nopair = 0;  // a copy of a pair that no line's number is in
    for (const person& r : recs) {
      int64_t w = pf::pnwidth + static_cast<int64_t>(pf::label.size()) + shown(r.pedno(), pf::pednowidth) + 1;
      // Nearly always every column and allele is a number of up to two
      // digits, which takes its field's width: one test for the record,
      // where the loops below test each.
      static_assert(pf::colwidth >= 3 && pf::allelewidth[0] >= 3 && pf::allelewidth[1] >= 3);
      uint32_t widest = 0;
      for (int c = column::id; c <= column::count(nmark_); ++c) widest = std::max(widest, static_cast<uint32_t>(r[c]));
      if (widest < 100) {
        w += (column::proband - column::id + 1) * pf::colwidth + nmark_ * (pf::allelewidth[0] + pf::allelewidth[1]);
      } else {
        for (int c = column::id; c <= column::proband; ++c) w += apart(r[c], pf::colwidth);
        for (int m = 1; m <= nmark_; ++m)
          w += apart(r.allele(m, 1), pf::allelewidth[0]) + apart(r.allele(m, 2), pf::allelewidth[1]);
      }
      nopair += w + pf::setwidth * pf::sets(pf::tests(r, false, false));
    }
    for (int i = 0; i < naff; ++i) {
      for (int j = i + 1; j < naff; ++j) {
        const int32_t first = aff[static_cast<std::size_t>(i)], second = aff[static_cast<std::size_t>(j)];
        int64_t copy = nopair;
        for (const person& r : recs)
          if (r.id() == first || r.id() == second)
            copy += pf::setwidth * (pf::sets(pf::tests(r, first, second)) - pf::sets(pf::tests(r, false, false)));
        counts_.bytes += pf::copies * copy;
        counts_.lines += pf::copies * nrec_;
      }
    }
  }
  nrec_ = 0;
}

// The findings about the file as a whole, once it is read (or the run
// has ended early).
void checker::finishpedin(bool whole) {
  finishpedigree(whole);
  std::vector<finding> found;
  alleles_.findings(nmark_, &found);
  for (const finding& f : found) out_.take(pedin_, f);
  pedindone_ = true;
  out_.done(pedin_, false);
}

void checker::end(const pedinput&) { finishpedin(); }

void checker::order(const ordertable& order, int nloci, long first, instream& input) {
  std::array<int, maxmark + 3> times{};
  bool once = true;
  std::string typed, missing, twice, strays;
  // Appends l to a list, after a separator where it holds some already.
  const auto list = [](std::string& s, const char* separator, int32_t l) {
    if (!s.empty()) s += separator;
    s += std::to_string(l);
  };
  for (int k = 1; k <= nloci; ++k) {
    const int32_t l = order[static_cast<std::size_t>(k)];
    list(typed, " ", l);
    if (l < 1 || l > nloci) {
      list(strays, ", ", l);
      once = false;
    } else if (++times[static_cast<std::size_t>(l)] == 2) {
      list(twice, ", ", l);
      once = false;
    }
  }
  for (int l = 1; l <= nloci; ++l)
    if (times[static_cast<std::size_t>(l)] == 0) list(missing, ", ", l);
  if (!once) {
    std::string what;
    if (!missing.empty()) what += "; missing: " + missing;
    if (!twice.empty()) what += "; twice: " + twice;
    if (!strays.empty()) what += "; no such locus: " + strays;
    answer(first, "the locus order " + typed + " does not name the loci 1 to " +
                      std::to_string(nloci) + " once each" + what +
                      "; datafile.dat carries it as typed, and the linkage programs read a wrong "
                      "map from it");
  }
  // The run reads on after the order only once it has asked for the
  // first fraction, so what follows the order on its line is looked at
  // here only in the bytes already read; where they cannot tell, the
  // first fraction does, by its line.
  std::string number;
  switch (numberbuffered(input, &number)) {
    case told::yes:
      orderfollowed(nloci, input.tokenline, number);
      break;
    case told::no:
      break;
    case told::unknown:
      orderline_ = input.line;
      orderloci_ = nloci;
      break;
  }
}

void checker::orderfollowed(int nloci, long line, const std::string& number) {
  answer(line, "a number (" + number + ") follows the " + std::to_string(nloci) +
                   " loci of the order on this line: it is read as the first male recombination "
                   "fraction, and every fraction after it moves by one");
}

void checker::fraction(sex s, int i, double value, instream& input) {
  if (orderline_ != 0) {
    if (input.tokenline == orderline_) orderfollowed(orderloci_, orderline_, real(value));
    orderline_ = 0;
  }
  const std::string what = std::string("the ") + sexname(s) + " recombination fraction of interval " +
                           std::to_string(i);
  if (!(value >= 0 && value <= 0.5))
    answer(input.tokenline, what + " is " + real(value) +
                                ", outside 0 to 0.5; datafile.dat carries it as typed, and the "
                                "linkage programs refuse it or compute on a wrong map");
  if (numberfollows(input, true))
    answer(input.tokenline, "a number (" + nextfield(input) + ") follows " + what +
                                " on this line; it is dropped");
  else if (const std::string rest = resttext(input); !rest.empty())
    answer(input.tokenline, what + " is read as " + real(value) + "; the rest of the line, \"" + rest +
                                "\", is dropped" +
                                (rest.size() > 1 && rest[0] == ',' && rest[1] >= '0' && rest[1] <= '9'
                                     ? "; decimals take a point"
                                     : ""));
}

void checker::answersdone() {
  if (answersdone_) return;
  answersdone_ = true;
  out_.done(answers_, true);
}

void checker::stop() {
  if (!pedindone_) finishpedin(false);  // the reading ended inside the pedigree begun last
  answersdone();
}

}  // namespace sibexpand
