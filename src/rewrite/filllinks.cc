#include "rewrite/filllinks.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace sibexpand {
namespace {

using std::size_t;

// The first record from index `from` on whose column c is x, or -1.
long find(std::span<const person> recs, size_t from, int c, int32_t x) {
  for (size_t j = from; j < recs.size(); ++j)
    if (recs[j][c] == x) return static_cast<long>(j);
  return -1;
}

// The first record before index `to` whose column c is x, or -1.
long findbefore(std::span<const person> recs, size_t to, int c, int32_t x) {
  for (size_t j = 0; j < to; ++j)
    if (recs[j][c] == x) return static_cast<long>(j);
  return -1;
}

bool refuse(const person& r, const std::string& what, long* line, std::string* why) {
  *line = r.line;
  // filllinks adds the words that say what cannot be done.
  *why = "pedigree " + std::to_string(r.pedno()) + ", person " + std::to_string(r.id()) + ": " + what + "; ";
  return false;
}

// A pedigree whose every record passes may still go round: true, with
// the refusal, where it does.
bool goesround(std::span<const person> recs, long* line, std::string* why) {
  std::string what;
  const int i = parentcycle(recs, &what);
  if (i < 0) return false;
  refuse(recs[static_cast<size_t>(i)], what, line, why);
  return true;
}

// Individual numbers below this one are looked up in tables: most
// pedigrees number their persons from 1.
constexpr int32_t smallid = 64;

bool small(std::span<const person> recs) {
  if (recs.size() > 127) return false;  // record indexes are kept in 8 bits
  for (const person& r : recs)
    for (const int32_t x : {r.id(), r.father(), r.mother()})
      if (x < 0 || x >= smallid) return false;
  return true;
}

// filllinks for a pedigree whose numbers are all small, in time linear in
// its records: what the scans of filllinks find, found in tables.
bool fillsmall(std::span<person> recs, long* line, std::string* why) {
  const int n = static_cast<int>(recs.size());
  std::array<int8_t, smallid> byid, asfather, asmother;  // first record with the number
  byid.fill(-1);
  asfather.fill(-1);
  asmother.fill(-1);
  for (int i = n - 1; i >= 0; --i)
    byid[static_cast<size_t>(recs[static_cast<size_t>(i)].id())] = static_cast<int8_t>(i);
  // Parents that all stand before their children in the file cannot go
  // round: the common case needs no search. (byid of 0 is -1.)
  bool forward = true;
  for (int i = 0; i < n; ++i) {
    const person& r = recs[static_cast<size_t>(i)];
    const int32_t id = r.id(), f = r.father(), m = r.mother();
    forward &= byid[static_cast<size_t>(f)] < i && byid[static_cast<size_t>(m)] < i;
    if (id <= 0) return refuse(r, "an individual number must be above 0", line, why);
    if (const int j = byid[static_cast<size_t>(id)]; j < i)
      return refuse(
          r, "the same individual number as the record at line " + std::to_string(recs[static_cast<size_t>(j)].line),
          line, why);
    if (f != 0 && byid[static_cast<size_t>(f)] < 0)
      return refuse(r, "the father column names " + std::to_string(f) + ", who is not in the pedigree", line, why);
    if (m != 0 && byid[static_cast<size_t>(m)] < 0)
      return refuse(r, "the mother column names " + std::to_string(m) + ", who is not in the pedigree", line, why);
    if (f != 0 && f == m) return refuse(r, "the father and mother columns both name " + std::to_string(f), line, why);
    if (const int j = f != 0 ? asmother[static_cast<size_t>(f)] : -1; j >= 0)
      return refuse(r,
                    "the father column names " + std::to_string(f) + ", who is named as a mother at line " +
                        std::to_string(recs[static_cast<size_t>(j)].line),
                    line, why);
    if (const int j = m != 0 ? asfather[static_cast<size_t>(m)] : -1; j >= 0)
      return refuse(r,
                    "the mother column names " + std::to_string(m) + ", who is named as a father at line " +
                        std::to_string(recs[static_cast<size_t>(j)].line),
                    line, why);
    if (f != 0 && asfather[static_cast<size_t>(f)] < 0) asfather[static_cast<size_t>(f)] = static_cast<int8_t>(i);
    if (m != 0 && asmother[static_cast<size_t>(m)] < 0) asmother[static_cast<size_t>(m)] = static_cast<int8_t>(i);
  }
  if (!forward && goesround(recs, line, why)) return false;
  // From the last record back: the next child of each father and mother
  // after the record at hand, and each person's first child: numbers below
  // smallid, in a byte each.
  std::array<int8_t, smallid> nextoffather{}, nextofmother{}, firstchild{};
  for (int i = n - 1; i >= 0; --i) {
    person& r = recs[static_cast<size_t>(i)];
    const auto f = static_cast<size_t>(r.father()), m = static_cast<size_t>(r.mother());
    r[column::nextpaternal] = f != 0 ? nextoffather[f] : 0;
    r[column::nextmaternal] = m != 0 ? nextofmother[m] : 0;
    const auto id = static_cast<int8_t>(r.id());
    if (f != 0) nextoffather[f] = firstchild[f] = id;
    if (m != 0) nextofmother[m] = firstchild[m] = id;
  }
  for (person& r : recs) r[column::firstoffspring] = firstchild[static_cast<size_t>(r.id())];
  return true;
}

// filllinks for any pedigree.
bool fillany(std::span<person> recs, long* line, std::string* why) {
  const std::span<const person> rs = recs;
  for (size_t i = 0; i < rs.size(); ++i) {
    const person& r = rs[i];
    const int32_t id = r.id(), f = r.father(), m = r.mother();
    if (id <= 0) return refuse(r, "an individual number must be above 0", line, why);
    if (const long j = findbefore(rs, i, column::id, id); j >= 0)
      return refuse(r, "the same individual number as the record at line " + std::to_string(rs[j].line), line, why);
    if (f != 0 && find(rs, 0, column::id, f) < 0)
      return refuse(r, "the father column names " + std::to_string(f) + ", who is not in the pedigree", line, why);
    if (m != 0 && find(rs, 0, column::id, m) < 0)
      return refuse(r, "the mother column names " + std::to_string(m) + ", who is not in the pedigree", line, why);
    if (f != 0 && f == m) return refuse(r, "the father and mother columns both name " + std::to_string(f), line, why);
    if (const long j = f != 0 ? findbefore(rs, i, column::mother, f) : -1; j >= 0)
      return refuse(r,
                    "the father column names " + std::to_string(f) + ", who is named as a mother at line " +
                        std::to_string(rs[j].line),
                    line, why);
    if (const long j = m != 0 ? findbefore(rs, i, column::father, m) : -1; j >= 0)
      return refuse(r,
                    "the mother column names " + std::to_string(m) + ", who is named as a father at line " +
                        std::to_string(rs[j].line),
                    line, why);
  }
  if (goesround(recs, line, why)) return false;
  for (size_t i = 0; i < recs.size(); ++i) {
    person& r = recs[i];
    const int32_t id = r.id(), f = r.father(), m = r.mother();
    long first = -1;
    for (size_t j = 0; j < rs.size() && first < 0; ++j)
      if (rs[j].father() == id || rs[j].mother() == id) first = static_cast<long>(j);
    r[column::firstoffspring] = first < 0 ? 0 : rs[first].id();
    const long nf = f != 0 ? find(rs, i + 1, column::father, f) : -1;
    r[column::nextpaternal] = nf < 0 ? 0 : rs[nf].id();
    const long nm = m != 0 ? find(rs, i + 1, column::mother, m) : -1;
    r[column::nextmaternal] = nm < 0 ? 0 : rs[nm].id();
  }
  return true;
}

}  // namespace

bool filllinks(std::span<person> recs, long* line, std::string* why, std::string_view cannot) {
  if (small(recs) ? fillsmall(recs, line, why) : fillany(recs, line, why)) return true;
  *why += cannot;
  return false;
}

}  // namespace sibexpand
