// What the checks of a pedigree share: the pedigree as they see it, and
// how a finding is worded and added. The checks themselves stand by job:
// the records' columns (pedrecords.cc), the genotypes (pedgenotypes.cc),
// parentage and loops (pedparentage.cc), the pairs (pedpairs.cc); the walk
// that runs them, in pedcheck.cc. Only those files include this.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check/downstream.h"
#include "check/pedcheck.h"

namespace sibexpand::pedchecks {

// The pedigree as the checks see it, worked out once per pedigree.
struct pedview {
  std::span<const person> r;
  int n = 0;
  int nmark = 0;
  bool whole = true;  // false: records after these are unknown
  findingroom* room = nullptr;  // as for checkpedigree
  // The worst that the linkage programs make of the pedigree, by the
  // findings so far, shown or only counted.
  mutable effect worst = effect::computed;
  std::array<int8_t, maxmem> first{};      // the first record with this one's individual number
  std::array<int8_t, maxmem> fa{}, mo{};   // whom the father and mother columns name; -1 for 0 or nobody
  std::array<uint32_t, maxmem> fakids{}, mokids{};  // the records naming this one as father, mother
  std::array<int8_t, maxmem> next6{}, next7{};      // whom the sib links name; -1 for 0 or nobody

  int32_t id(int i) const { return r[i].id(); }
  bool founder(int i) const { return r[i].founder(); }
  // The person that a parent or link column names: the first record with
  // that individual number; -1 for 0 or a number that nobody has.
  int personof(int32_t x) const {
    if (static_cast<uint32_t>(x) < smallids) return byid[x];
    for (int i = 0; i < n; ++i)
      if (id(i) == x) return i;
    return -1;
  }
  // By individual number below smallids: its first record, or -1 (always
  // at 0, which names nobody). Most pedigrees number their persons from 1,
  // so most look-ups are one load.
  static constexpr int smallids = 64;
  std::array<int8_t, smallids> byid;
};

// A record's index in a byte, a set of records in a word.
static_assert(maxmem <= INT8_MAX && maxmem <= 32);

inline void build(pedview& p, std::span<const person> recs, int nmark, bool whole = true) {
  p.r = recs;
  p.whole = whole;
  p.n = recs.size() < maxmem ? static_cast<int>(recs.size()) : maxmem;
  p.nmark = std::clamp(nmark, 0, maxmark);
  p.byid.fill(-1);
  for (int i = 0; i < p.n; ++i) {
    const int32_t x = p.id(i);
    if (x >= 1 && x < pedview::smallids) {  // the table says it, whether i is the first or not
      if (p.byid[x] < 0) p.byid[x] = static_cast<int8_t>(i);
      p.first[i] = p.byid[x];
    } else {
      int f = 0;
      while (p.id(f) != x) ++f;
      p.first[i] = static_cast<int8_t>(f);
    }
  }
  for (int i = 0; i < p.n; ++i) {
    p.fa[i] = static_cast<int8_t>(p.personof(p.r[i].father()));
    p.mo[i] = static_cast<int8_t>(p.personof(p.r[i].mother()));
    p.next6[i] = static_cast<int8_t>(p.personof(p.r[i][column::nextpaternal]));
    p.next7[i] = static_cast<int8_t>(p.personof(p.r[i][column::nextmaternal]));
    if (p.fa[i] >= 0) p.fakids[p.fa[i]] |= 1u << i;
    if (p.mo[i] >= 0) p.mokids[p.mo[i]] |= 1u << i;
  }
}

inline std::string num(int64_t v) { return std::to_string(v); }

// Appends each piece to s: text as it stands, an integer in decimal. A
// file whose every pedigree has a fault words tens of thousands of
// findings, so the texts that such files repeat are put together on the
// stack and appended in one piece. What would run past the 512 bytes of
// the stack is cut, which no finding's text comes near.
struct piecebuffer {
  std::array<char, 512> text;
  std::size_t size = 0;
  void put(std::string_view piece) {
    const std::size_t n = std::min(piece.size(), text.size() - size);
    std::memcpy(text.data() + size, piece.data(), n);
    size += n;
  }
  // A literal, or a constant array that holds its text whole: its length
  // is known here, and the copy is compiled to a few moves.
  template <std::size_t N>
  void put(const char (&piece)[N]) {
    if (N - 1 <= text.size() - size) {
      std::memcpy(text.data() + size, piece, N - 1);
      size += N - 1;
    } else {
      put(std::string_view(piece, N - 1));
    }
  }
  void put(int64_t v) {  // to_chars inline: a call to formatint per number costs here
    if (const auto [end, fault] = std::to_chars(text.data() + size, text.data() + text.size(), v);
        fault == std::errc{}) {
      size = static_cast<std::size_t>(end - text.data());
      return;
    }
    char digits[24];  // the end of the room: what fits of the number
    const char* const end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  std::string_view view() const { return {text.data(), size}; }
};
template <typename... Pieces>
void append(std::string& s, const Pieces&... pieces) {
  piecebuffer b;
  (b.put(pieces), ...);
  s.append(b.text.data(), b.size);
}

// "pedigree P, person I: " and the pieces after it, put together in b in
// one piece: the whole text of a finding. It stays on the caller's stack
// until a finding takes it, and one kept for reuse holds it without an
// allocation.
template <typename... Pieces>
void said(piecebuffer& b, const pedview& p, int i, const Pieces&... pieces) {
  b.size = 0;
  b.put("pedigree ");
  b.put(p.r[i].pedno());
  b.put(", person ");
  b.put(p.id(i));
  b.put(": ");
  (b.put(pieces), ...);
}

// "pedigree P, person I: ", with room for the rest of a finding's text.
inline std::string who(const pedview& p, int i) {
  std::string s;
  s.reserve(256);
  append(s, "pedigree ", p.r[i].pedno(), ", person ", p.id(i), ": ");
  return s;
}

inline std::string genotype(const pedview& p, int i, int m) {
  return num(p.r[i].allele(m, 1)) + "/" + num(p.r[i].allele(m, 2));
}

// A finding appended to *out, taken from room->spare where it holds one:
// every field is to be set.
inline finding& fresh(const pedview& p, std::vector<finding>* out) {
  std::vector<finding>* const spare = p.room ? p.room->spare : nullptr;
  if (!spare || spare->empty()) return out->emplace_back();
  finding& f = out->emplace_back(std::move(spare->back()));
  spare->pop_back();
  return f;
}

// A finding at record i, about `marker` (0: none), naming person i and
// each of `others` that is not 0 (numbers from parent and link columns,
// some of them of nobody in the pedigree), each once. A finding that
// comes after those of the records, out of the order of the lines, is
// worded whatever the room: the shown ones keep their text.
// Every field is set: a finding taken from room->spare holds another's.
inline void addworded(const pedview& p, int i, findingkind k, std::string_view text, std::vector<finding>* out,
               int marker = 0, std::initializer_list<int32_t> others = {}) {
  finding& f = fresh(p, out);
  f.line = p.r[i].line;
  f.kind = k;
  f.text.assign(text);
  f.pedigree = p.r[i].pedno();
  f.person = p.id(i);
  f.marker = marker;
  f.persons.clear();
  f.persons.reserve(1 + others.size());
  f.persons.push_back(p.id(i));
  for (const int32_t x : others)
    if (x != 0 && std::find(f.persons.begin(), f.persons.end(), x) == f.persons.end()) f.persons.push_back(x);
}
// Findings of the checks of each record, which come in the order of the
// records and so of their lines: past the room of their kind they are
// counted with an empty text. A check whose text costs more than the
// test asks shows() first.
inline bool shows(const pedview& p, findingkind k) { return !p.room || p.room->left[static_cast<std::size_t>(k)] > 0; }
inline void add(const pedview& p, int i, findingkind k, std::string_view text, std::vector<finding>* out, int marker = 0,
         std::initializer_list<int32_t> others = {}) {
  if (p.room) {
    const auto x = static_cast<std::size_t>(k);
    if (p.room->left[x] == 0) {
      ++p.room->unworded[x];
      return;
    }
    --p.room->left[x];
  }
  addworded(p, i, k, text, out, marker, others);
}
inline void addunworded(const pedview& p, findingkind k) { ++p.room->unworded[static_cast<std::size_t>(k)]; }

inline void sees(const pedview& p, effect e) { p.worst = std::max(p.worst, e); }

// The ends of the texts of the kinds whose effect is not that the whole
// run fails, with their effect: where another finding of the pedigree
// has a worse one, the end is worded by that instead.
inline constexpr std::string_view mothersextail =
    "; linkmap gives every copy of the pedigree an ln-likelihood of -1e20, as though it could not be inherited";
inline constexpr std::string_view bothtail =
    "; unknown and linkmap take the pedigree without a word, and what linkmap computes of it means nothing";
struct tailof {
  std::string_view text;
  effect is;
};
inline constexpr std::array<tailof, 4> milder{{{incompatibletail, effect::impossible},
                                        {mothersextail, effect::impossible},
                                        {linkstail, effect::misread},
                                        {bothtail, effect::misread}}};

// The checks by job, each appending its findings to *out.

// Individuals, parents, sexes and links of record i (pedrecords.cc).
void personchecks(const pedview& p, int i, std::vector<finding>* out);
// Every record once, in file order, its columns and genotypes, then the
// genotypes of the families (pedgenotypes.cc).
void records(const pedview& p, std::vector<finding>* out, bool plain, uint32_t* inherited);
// Parentage and loops (pedparentage.cc): each cycle of parentage, whether
// there was one, and the loops of the pedigree.
bool cycles(const pedview& p, std::vector<finding>* out);
void loops(const pedview& p, bool parentage, std::vector<finding>* out);
bool parentsfirst(const pedview& p);
std::array<uint32_t, maxmem> ancestors(const pedview& p);
uint32_t cycleof(const std::array<uint32_t, maxmem>& anc, int i);
std::string cycletext(const pedview& p, int i, uint32_t cycle);
// The pairs, at the record of each pair's second member (pedpairs.cc).
void pairs(const pedview& p, int64_t firstcopy, std::vector<finding>* out);

}  // namespace sibexpand::pedchecks
