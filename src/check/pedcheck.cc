// The checks walk the records in file order and append their findings,
// each kind in the order of the records; the findings of one pedigree are
// then sorted by line and, at one line, by kind. The texts share one
// form: "pedigree P, person I: what is wrong; what follows downstream".
#include "check/pedcheck.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "check/downstream.h"
#include "check/elimination.h"
#include "check/genobytes.h"
#include "check/heldalleles.h"
#include "check/inherit.h"
#include "check/pedview.h"
#include "expand/pedformat.h"

namespace sibexpand {

using namespace pedchecks;

namespace {

void check(std::span<const person> recs, int nmark, int64_t firstcopy, std::vector<finding>* out, bool whole,
           findingroom* room, bool plain, uint32_t* inherited) {
  if (inherited) *inherited = 0;
  if (recs.empty()) return;
  pedview p;
  build(p, recs, nmark, whole);
  p.room = room;
  const std::size_t start = out->size();
  records(p, out, plain, inherited);
  loops(p, cycles(p, out), out);
  pairs(p, firstcopy, out);
  // A finding whose effect is milder than another's of the pedigree says
  // what the worse one makes of it.
  if (p.worst != effect::computed)
    for (std::size_t i = start; i < out->size(); ++i) {
      std::string& text = (*out)[i].text;
      for (const tailof& t : milder)
        if (t.is < p.worst && text.ends_with(t.text)) {
          text.erase(text.size() - t.text.size());
          text += othertail(p.worst);
          break;
        }
    }
  // The records' findings come in the order of their lines, so that an
  // insertion sort, stable and without a buffer of its own, has little to
  // move: the pairs' findings, each at its second member's line.
  const auto before = [](const finding& x, const finding& y) {
    return x.line < y.line || (x.line == y.line && x.kind < y.kind);
  };
  for (std::size_t i = start + 1; i < out->size(); ++i) {
    std::size_t j = i;
    if (!before((*out)[i], (*out)[j - 1])) continue;
    finding moving = std::move((*out)[i]);
    for (; j > start && before(moving, (*out)[j - 1]); --j) (*out)[j] = std::move((*out)[j - 1]);
    (*out)[j] = std::move(moving);
  }
}

}  // namespace

void checkpedigree(std::span<const person> recs, int nmark, int64_t firstcopy, std::vector<finding>* out,
                   bool whole, findingroom* room, uint32_t* inherited) {
  check(recs, nmark, firstcopy, out, whole, room, false, inherited);
}

void checkpedigreeplain(std::span<const person> recs, int nmark, int64_t firstcopy, std::vector<finding>* out,
                        bool whole, findingroom* room) {
  check(recs, nmark, firstcopy, out, whole, room, true, nullptr);
}

}  // namespace sibexpand
