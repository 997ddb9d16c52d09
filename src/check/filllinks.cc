#include "check/filllinks.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace sibexpand {
namespace {

using std::size_t;

// The first record from index `from` on whose column c is x, or -1.
long find(std::span<const checkrec> recs, size_t from, int c, int32_t x) {
  for (size_t j = from; j < recs.size(); ++j)
    if (recs[j].col[c] == x) return static_cast<long>(j);
  return -1;
}

// The first record before index `to` whose column c is x, or -1.
long findbefore(std::span<const checkrec> recs, size_t to, int c, int32_t x) {
  for (size_t j = 0; j < to; ++j)
    if (recs[j].col[c] == x) return static_cast<long>(j);
  return -1;
}

bool refuse(const checkrec& r, const std::string& what, long* line, std::string* why) {
  *line = r.line;
  *why = "pedigree " + std::to_string(r.col[1]) + ", person " + std::to_string(r.col[2]) + ": " + what +
         "; the links cannot be filled";
  return false;
}

// A pedigree whose every record passes may still go round: true, with
// the refusal, where it does.
bool goesround(std::span<const checkrec> recs, long* line, std::string* why) {
  std::string what;
  const int i = parentcycle(recs, &what);
  if (i < 0) return false;
  refuse(recs[static_cast<size_t>(i)], what, line, why);
  return true;
}

// Individual numbers below this one are looked up in tables: most
// pedigrees number their persons from 1.
constexpr int32_t smallid = 64;

bool small(std::span<const checkrec> recs) {
  if (recs.size() > 127) return false;  // record indexes are kept in 8 bits
  for (const checkrec& r : recs)
    for (int c = 2; c <= 4; ++c)
      if (r.col[c] < 0 || r.col[c] >= smallid) return false;
  return true;
}

// filllinks for a pedigree whose numbers are all small, in time linear in
// its records: what the scans of filllinks find, found in tables.
bool fillsmall(std::span<checkrec> recs, long* line, std::string* why) {
  const int n = static_cast<int>(recs.size());
  std::array<int8_t, smallid> person, asfather, asmother;  // first record with the number
  person.fill(-1);
  asfather.fill(-1);
  asmother.fill(-1);
  for (int i = n - 1; i >= 0; --i)
    person[static_cast<size_t>(recs[static_cast<size_t>(i)].col[2])] = static_cast<int8_t>(i);
  for (int i = 0; i < n; ++i) {
    const checkrec& r = recs[static_cast<size_t>(i)];
    const int32_t id = r.col[2], f = r.col[3], m = r.col[4];
    if (id <= 0) return refuse(r, "an individual number must be above 0", line, why);
    if (const int j = person[static_cast<size_t>(id)]; j < i)
      return refuse(
          r, "the same individual number as the record at line " + std::to_string(recs[static_cast<size_t>(j)].line),
          line, why);
    if (f != 0 && person[static_cast<size_t>(f)] < 0)
      return refuse(r, "the father column names " + std::to_string(f) + ", who is not in the pedigree", line, why);
    if (m != 0 && person[static_cast<size_t>(m)] < 0)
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
  // Parents that all stand before their children in the file cannot go
  // round: the common case needs no search.
  bool forward = true;
  for (int i = 0; i < n && forward; ++i) {
    const checkrec& r = recs[static_cast<size_t>(i)];
    forward = person[static_cast<size_t>(r.col[3])] < i && person[static_cast<size_t>(r.col[4])] < i;
  }
  if (!forward && goesround(recs, line, why)) return false;
  // From the last record back: the next child of each father and mother
  // after the record at hand, and each person's first child: numbers below
  // smallid, in a byte each.
  std::array<int8_t, smallid> nextoffather{}, nextofmother{}, firstchild{};
  for (int i = n - 1; i >= 0; --i) {
    checkrec& r = recs[static_cast<size_t>(i)];
    const auto f = static_cast<size_t>(r.col[3]), m = static_cast<size_t>(r.col[4]);
    r.col[6] = f != 0 ? nextoffather[f] : 0;
    r.col[7] = m != 0 ? nextofmother[m] : 0;
    const auto id = static_cast<int8_t>(r.col[2]);
    if (f != 0) nextoffather[f] = firstchild[f] = id;
    if (m != 0) nextofmother[m] = firstchild[m] = id;
  }
  for (checkrec& r : recs) r.col[5] = firstchild[static_cast<size_t>(r.col[2])];
  return true;
}

}  // namespace

bool filllinks(std::span<checkrec> recs, long* line, std::string* why) {
  if (small(recs)) return fillsmall(recs, line, why);
  const std::span<const checkrec> rs = recs;
  for (size_t i = 0; i < rs.size(); ++i) {
    const checkrec& r = rs[i];
    const int32_t id = r.col[2], f = r.col[3], m = r.col[4];
    if (id <= 0) return refuse(r, "an individual number must be above 0", line, why);
    if (const long j = findbefore(rs, i, 2, id); j >= 0)
      return refuse(r, "the same individual number as the record at line " + std::to_string(rs[j].line), line, why);
    if (f != 0 && find(rs, 0, 2, f) < 0)
      return refuse(r, "the father column names " + std::to_string(f) + ", who is not in the pedigree", line, why);
    if (m != 0 && find(rs, 0, 2, m) < 0)
      return refuse(r, "the mother column names " + std::to_string(m) + ", who is not in the pedigree", line, why);
    if (f != 0 && f == m) return refuse(r, "the father and mother columns both name " + std::to_string(f), line, why);
    if (const long j = f != 0 ? findbefore(rs, i, 4, f) : -1; j >= 0)
      return refuse(r,
                    "the father column names " + std::to_string(f) + ", who is named as a mother at line " +
                        std::to_string(rs[j].line),
                    line, why);
    if (const long j = m != 0 ? findbefore(rs, i, 3, m) : -1; j >= 0)
      return refuse(r,
                    "the mother column names " + std::to_string(m) + ", who is named as a father at line " +
                        std::to_string(rs[j].line),
                    line, why);
  }
  if (goesround(recs, line, why)) return false;
  for (size_t i = 0; i < recs.size(); ++i) {
    checkrec& r = recs[i];
    const int32_t id = r.col[2], f = r.col[3], m = r.col[4];
    long first = -1;
    for (size_t j = 0; j < rs.size() && first < 0; ++j)
      if (rs[j].col[3] == id || rs[j].col[4] == id) first = static_cast<long>(j);
    r.col[5] = first < 0 ? 0 : rs[first].col[2];
    const long nf = f != 0 ? find(rs, i + 1, 3, f) : -1;
    r.col[6] = nf < 0 ? 0 : rs[nf].col[2];
    const long nm = m != 0 ? find(rs, i + 1, 4, m) : -1;
    r.col[7] = nm < 0 ? 0 : rs[nm].col[2];
  }
  return true;
}

}  // namespace sibexpand
