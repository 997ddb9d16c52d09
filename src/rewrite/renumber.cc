#include "rewrite/renumber.h"

#include <array>
#include <cstddef>
#include <new>
#include <string_view>

#include "pedigree/readpedin.h"
#include "rewrite/fillwriter.h"
#include "rewrite/guarded.h"
#include "rewrite/recode.h"

namespace sibexpand {
namespace {

// The new number of old, the place of its record in recs counted from 1;
// 0 for 0 and for a number that no record has.
int32_t newnumber(std::span<const person> recs, int32_t old) {
  if (old == 0) return 0;
  for (std::size_t j = 0; j < recs.size(); ++j)
    if (recs[j].id() == old) return static_cast<int32_t>(j + 1);
  return 0;
}

constexpr int linkcolumns[] = {column::firstoffspring, column::nextpaternal, column::nextmaternal};

}  // namespace

void renumbering::pedigree(std::span<person> recs, bool filled) {
  if (recs.empty()) return;
  if (!filled) {
    for (const person& r : recs)
      for (const int c : linkcolumns)
        if (r[c] != 0 && newnumber(recs, r[c]) == 0)
          throw runfailure("sibexpand: pedin.dat:" + std::to_string(r.line) + ": pedigree " +
                           std::to_string(r.pedno()) + ", person " + std::to_string(r.id()) + ": column " +
                           std::to_string(c) + " names " + std::to_string(r[c]) +
                           ", who is not in the pedigree; the persons cannot be renumbered (with --fill-links "
                           "the links are filled anew)");
  }
  // The new numbers of every record's columns 3 to 7 first, for they are
  // looked up by the old individual numbers. A fillwriter holds at most
  // maxmem records of a pedigree, as the pedigree table does.
  std::array<std::array<int32_t, 5>, maxmem> mapped;
  if (recs.size() > mapped.size())
    throw runfailure("sibexpand: pedin.dat:" + std::to_string(recs[0].line) + ": pedigree " +
                     std::to_string(recs[0].pedno()) + " has more than " + std::to_string(maxmem) + " records");
  for (std::size_t i = 0; i < recs.size(); ++i)
    for (int c = column::father; c <= column::nextmaternal; ++c)
      mapped[i][static_cast<std::size_t>(c - column::father)] = newnumber(recs, recs[i][c]);
  table_ += "pedigree " + std::to_string(recs[0].pedno()) + ":";
  for (std::size_t i = 0; i < recs.size(); ++i) {
    person& r = recs[i];
    table_ += " " + std::to_string(r.id()) + "=" + std::to_string(i + 1);
    r[column::id] = static_cast<int32_t>(i + 1);
    for (int c = column::father; c <= column::nextmaternal; ++c)
      r[c] = mapped[i][static_cast<std::size_t>(c - column::father)];
  }
  table_ += '\n';
}

int renumber(filesystem& fs, outstream& out, const renumberasked& asked, std::string* table,
             std::string* message) {
  return guarded(message, [&] {
    // One reading, as for --recode-alleles: the text of --fill-links is
    // held, renumbered pedigree by pedigree, its alleles raw where they
    // are renumbered too once the numbers in use are known.
    pedinput peds;
    renumbering persons;
    recodescan scan;
    fillwriter writer(asked.fill || asked.pre, asked.recode, &persons);
    bothwatch both(scan, writer);
    if (!readpedin(fs, asked.markers, peds, asked.recode ? static_cast<pedwatch&>(both) : writer, message,
                   asked.pre))
      return 2;
    std::string said = persons.table();
    if (asked.recode) {
      const recoding map(scan.use(), peds.nmark);
      said += recodetable(map, peds.nmark, asked.maxalleles);
      writerawrecoded(writer.text(), peds.nmark, map, out);
    } else {
      putheld(writer.text(), out);
    }
    out.flush();
    *table = std::move(said);
    return 0;
  });
}

}  // namespace sibexpand
