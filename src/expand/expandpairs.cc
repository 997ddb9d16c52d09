#include "expand/expandpairs.h"

#include <cstring>
#include <string>
#include <vector>

namespace sibexpand {
namespace {

// pn is written in a field of 8 that never widens: the capacities allow at
// most this many expanded pedigrees.
static_assert(int64_t{maxped} * maxaff * (maxaff - 1) / 2 * 16 <= 99999999);

constexpr int pnwidth = 8;
constexpr std::size_t setwidth = 14;  // one dummy set: widths 4, 3, 4, 3

void appendint(std::string& out, int64_t value, int width) {
  char buf[64];
  out.append(buf, formatint(buf, value, width));
}

void appendset(std::string& out, int a1, int a2, int b1, int b2) {
  appendint(out, a1, 4);
  appendint(out, a2, 3);
  appendint(out, b1, 4);
  appendint(out, b2, 3);
}

// Adds one to the number written right-justified in the `width` bytes at
// field, widening it into a leading blank on a carry.
void countup(char* field, int width) {
  for (int i = width - 1; i >= 0; --i) {
    if (field[i] == ' ') {
      field[i] = '1';
      return;
    }
    if (field[i] != '9') {
      ++field[i];
      return;
    }
    field[i] = '0';
  }
}

}  // namespace

void expandpairs(runstate& rs) {
  rs.pn = 0;
  const int nmark = rs.nmark;
  char pntext[24];  // pn as its field shows it, counted along with pn
  formatint(pntext, rs.pn, pnwidth);

  // The sixteen sets of the second sib, formatted once.
  std::array<std::string, 17> genoset;
  for (int k = 1; k <= 16; ++k) {
    const auto& g = rs.geno[k];
    appendset(genoset[k], g[1], g[2], g[3], g[4]);
  }

  // Within one pair the sixteen copies differ only in pn and in the second
  // sib's set, so a pair's copy is laid out once and patched per copy.
  std::array<std::string, maxmem + 1> fixed;  // columns 2 to 9 and the alleles
  std::string copy;
  std::vector<std::size_t> pnat, genoat;
  copy.reserve(1 << 12);
  pnat.reserve(maxmem);
  genoat.reserve(maxmem);

  for (int p = 1; p <= rs.ped; ++p) {
    const pedrec& rec = rs.data[p];
    writetext(rs.output, "Processing pedigree number ");
    writeint(rs.output, rec.pedno, 8);
    writetext(rs.output, " with ");
    writeint(rs.output, rec.naff, 2);
    writetext(rs.output, " affected sibs");
    endline(rs.output);
    if (rec.naff < 2) continue;

    for (int n = 1; n <= rec.nmem; ++n) {
      std::string& f = fixed[n];
      f.clear();
      for (int c = 2; c <= 9; ++c) appendint(f, rec.member(n, c), 3);
      for (int m = 1; m <= nmark; ++m) {
        appendint(f, rec.member(n, 9 + 2 * m), 4);
        appendint(f, rec.member(n, 10 + 2 * m), 3);
      }
    }
    std::string tail = "  Original ped no. ";
    appendint(tail, rec.pedno, 6);
    tail += '\n';

    for (int n1 = 1; n1 <= rec.naff - 1; ++n1) {
      for (int n2 = n1 + 1; n2 <= rec.naff; ++n2) {
        const int32_t first = rec.affid[n1], second = rec.affid[n2];
        copy.clear();
        pnat.clear();
        genoat.clear();
        for (int n = 1; n <= rec.nmem; ++n) {
          const int32_t id = rec.member(n, 2), father = rec.member(n, 3), sex = rec.member(n, 8);
          pnat.push_back(copy.size());
          copy.append(pnwidth, ' ');
          copy += fixed[n];
          if (father == 0 && sex == 1) appendset(copy, 1, 2, 1, 2);
          if (father == 0 && sex == 2) appendset(copy, 3, 4, 3, 4);
          if (id == first) appendset(copy, 1, 3, 1, 3);
          if (id == second) {
            genoat.push_back(copy.size());
            copy.append(setwidth, ' ');
          }
          if (father != 0 && id != first && id != second) appendset(copy, 0, 0, 0, 0);
          copy += tail;
        }
        // Each copy is laid straight into the output buffer and patched
        // there: one pass over its bytes before the system takes them.
        const std::size_t size = copy.size();
        for (int k = 1; k <= 16; ++k) {
          ++rs.pn;
          countup(pntext, pnwidth);
          const char* num = pntext;
          char* out = rs.newpedfile.room(size);
          if (!out) {  // a copy larger than the whole buffer
            for (std::size_t at : pnat) copy.replace(at, pnwidth, num, pnwidth);
            for (std::size_t at : genoat) copy.replace(at, setwidth, genoset[k]);
            rs.newpedfile.put(copy);
            continue;
          }
          std::memcpy(out, copy.data(), size);
          for (std::size_t at : pnat) std::memcpy(out + at, num, pnwidth);
          for (std::size_t at : genoat) std::memcpy(out + at, genoset[k].data(), setwidth);
          rs.newpedfile.commit(size);
        }
      }
    }
  }
}

}  // namespace sibexpand
