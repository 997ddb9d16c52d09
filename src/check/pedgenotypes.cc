// The checks of the genotypes: each record's against its parents', and
// the families' where parents are untyped; and the walk of the records.
#include "check/pedview.h"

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
#include "expand/pedformat.h"

namespace sibexpand::pedchecks {

// Genotypes of record i at marker m: the finding for a malformed genotype,
// or for a typed one that the typed parents f and mo (-1: none) cannot
// have passed on, if any.
[[gnu::noinline]] void genotype(const pedview& p, int i, int f, int mo, int m,
                                std::vector<finding>* out) {
  static const person untyped{};
  const person& fr = f >= 0 ? p.r[f] : untyped;
  const person& mr = mo >= 0 ? p.r[mo] : untyped;
  const int32_t a = p.r[i].allele(m, 1), b = p.r[i].allele(m, 2);
  auto head = [&] { return who(p, i) + "marker " + num(m) + " genotype " + genotype(p, i, m); };
  if (a <= 0 || b <= 0) {
    if (a < 0 || b < 0) {
      sees(p, effect::fails);
      add(p, i, findingkind::genotypes,
          head() + " has an allele below 0; unknown stops at it (\"Illegal allele number\")" + std::string(failstail),
          out, m);
    } else if (a != 0 || b != 0) {
      sees(p, effect::fails);
      add(p, i, findingkind::genotypes,
          head() + " has one allele 0, where untyped is 0/0; unknown stops at it (\"One 0 allele\")" +
              std::string(failstail),
          out, m);
    }
    return;
  }
  // A parent that is untyped (or names nobody) holds every allele.
  const int32_t f1 = fr.allele(m, 1), f2 = fr.allele(m, 2), m1 = mr.allele(m, 1), m2 = mr.allele(m, 2);
  const int fany = (f1 <= 0) | (f2 <= 0), many = (m1 <= 0) | (m2 <= 0);
  const int fa = fany | (f1 == a) | (f2 == a), fb = fany | (f1 == b) | (f2 == b);
  const int ma = many | (m1 == a) | (m2 == a), mb = many | (m1 == b) | (m2 == b);
  if ((fa & mb) | (fb & ma)) return;
  sees(p, effect::impossible);
  if (!shows(p, findingkind::genotypes)) return addunworded(p, findingkind::genotypes);

  // A parent that holds neither allele is named alone; two parents that
  // each hold one but not one each are named together.
  const bool fok = fa | fb, mok = ma | mb;
  const bool namef = !fok || mok, namem = !mok || fok;
  std::string from;
  if (namef) from = "the father " + num(p.id(f)) + " (" + genotype(p, f, m) + ")";
  if (namef && namem) from += " and ";
  if (namem) from += "the mother " + num(p.id(mo)) + " (" + genotype(p, mo, m) + ")";
  add(p, i, findingkind::genotypes, head() + " cannot come from " + from + std::string(incompatibletail), out, m,
      {namef ? p.id(f) : 0, namem ? p.id(mo) : 0});
}

// The alleles from 1 to 63 that a parent can pass on, one set per marker,
// bit x for allele x: its own two, or every allele where it is untyped (an
// allele 0 or below) and for a parent that is nobody. Bit 0 is never set,
// for 0 is no allele, and alleles above 63 are in no set: a child that
// carries either goes to genotype().
using alleleset = uint64_t;
using heldsets = std::array<alleleset, maxmark>;
constexpr alleleset everyallele = ~alleleset{1};

// *untyped is set where the parent is untyped at some marker.
heldsets held(const person& r, int nmark, bool* untyped) {
  heldsets h;
  h.fill(everyallele);
  const auto bit = [](int32_t x) { return x < 64 ? alleleset{1} << x : 0; };
  for (int m = 1; m <= nmark; ++m) {
    const int32_t x = r.allele(m, 1), y = r.allele(m, 2);
    if ((x > 0) & (y > 0))
      h[m - 1] = bit(x) | bit(y);
    else
      *untyped = true;
  }
  return h;
}

// The genotype a/b (as unsigned) of record i at marker m, found not to
// come from its parents, and not 0/0: its finding. Alleles below 64 that
// fail make one finding for certain (a 0 beside an allele, or a genotype
// that the parents cannot give), which is counted unworded where no more
// are shown; the others genotype() decides and words.
inline void notfine(const pedview& p, int i, int m, uint32_t a, uint32_t b, std::vector<finding>* out) {
  if ((a | b) < 64 && !shows(p, findingkind::genotypes)) {
    // a/b is typed, so one allele 0 makes it half-typed.
    sees(p, a == 0 || b == 0 ? effect::fails : effect::impossible);
    addunworded(p, findingkind::genotypes);
    return;
  }
  genotype(p, i, p.fa[i], p.mo[i], m, out);
}

// Genotypes of record i, once per marker, fh and mh the sets its father
// and mother hold. The common cases, an untyped genotype and a typed one
// of alleles below 64 that its parents hold, are decided here; anything
// else in genotype().
// The loop over the markers is compiled for each number of markers, which
// unrolls it: it runs for every record.
template <int nmark>
void genotypes(const pedview& p, int i, const heldsets& fh, const heldsets& mh, std::vector<finding>* out) {
  const int32_t* c = p.r[i].from(column::allele(1, 1));
  for (int m = 0; m < nmark; ++m, c += 2) {
    const auto a = static_cast<uint32_t>(c[0]), b = static_cast<uint32_t>(c[1]);
    if ((a | b) < 32 ? fromparentspacked(packsets(fh[m], mh[m]), a, b)
                     : (a | b) < 64 && fromparents(fh[m], mh[m], a, b))
      continue;
    if ((a | b) == 0) continue;
    notfine(p, i, m + 1, a, b, out);
  }
}

#if SIBEXPAND_GENOBYTES
// Genotypes of record i at the markers whose bits of markerlanes are in
// `failing`, where the test of all markers at once found them not fine:
// what genotypes() makes of them, without the test that they failed. The
// other markers it found fine, which genotypes() passes over too.
void genotypesat(const pedview& p, int i, unsigned failing, std::vector<finding>* out) {
  for (; failing != 0; failing &= failing - 1) {
    const int m = std::countr_zero(failing) / 2;
    notfine(p, i, m, static_cast<uint32_t>(p.r[i].allele(m, 1)), static_cast<uint32_t>(p.r[i].allele(m, 2)), out);
  }
}
#endif

// Genotypes of the nuclear families and of the pedigree as a whole, where
// a parent is untyped: found first, then worded only where they are shown.
// They come after the records' findings (from `start` in *out) but stand
// at lines among theirs, and the sink shows the first of a kind in line
// order; so one is worded where fewer than the room's Genotypes findings
// come before it in that order, and counted otherwise. The records' ones
// before it are all in *out, for they are worded in line order until the
// room is full: where it was full before this one, so is it after.
void familychecks(const pedview& p, std::size_t start, std::vector<finding>* out) {
  std::array<mendelfault, maxmendelfaults> found;
  const int n = mendelfaults(p.r.first(static_cast<std::size_t>(p.n)), p.fa.data(), p.mo.data(), p.nmark,
                             found.data());
  if (n == 0) return;
  sees(p, effect::impossible);
  constexpr auto g = static_cast<std::size_t>(findingkind::genotypes);
  const std::size_t end = out->size();
  int64_t worded = 0;  // the records' Genotypes findings
  for (std::size_t k = start; k < end; ++k) worded += (*out)[k].kind == findingkind::genotypes;
  const int64_t left = p.room ? p.room->left[g] : INT64_MAX;
  int64_t shown = 0;
  const auto lineof = [&](int j) { return p.r[found[static_cast<std::size_t>(j)].first].line; };
  for (int j = 0; j < n; ++j) {
    const long line = lineof(j);
    if (p.room) {
      // Its place among the pedigree's Genotypes findings in line order; at
      // one line the records' come first, then these in the order found.
      int64_t before = 0;
      for (std::size_t k = start; k < end; ++k)
        before += (*out)[k].kind == findingkind::genotypes && (*out)[k].line <= line;
      for (int i = 0; i < n; ++i) before += i != j && (lineof(i) < line || (lineof(i) == line && i < j));
      if (before - worded >= left) {
        addunworded(p, findingkind::genotypes);
        continue;
      }
    }
    const mendelfault& x = found[static_cast<std::size_t>(j)];
    const person& r = p.r[x.first];
    finding& f = fresh(p, out);
    f.line = line;
    f.kind = findingkind::genotypes;
    f.pedigree = r.pedno();
    f.person = r.id();
    f.marker = x.marker;
    mendeltext(p.r, x, &f.text, &f.persons);
    ++shown;
  }
  if (p.room) p.room->left[g] = std::max<int64_t>(0, left - shown);
}

// Every record once, in file order: its individual number, parents, sexes,
// links and genotypes. plain: every genotype marker by marker, as the
// test of all markers at once stands for. The records whose genotypes are
// each untyped or two alleles of their parents, both before them and
// typed at every marker, are set in *inherited (none with plain).
void records(const pedview& p, std::vector<finding>* out, [[maybe_unused]] bool plain, uint32_t* inherited) {
  const std::size_t start = out->size();
  std::array<heldsets, maxmem + 1> sets;  // by record, for parents; the last for nobody
  constexpr int nobody = maxmem;
  bool untypedparent = false;
  // Nearly every record's genotypes are all fine, which one test of the
  // record's bytes tells; it tells too which markers of the others are
  // fine. The parents' sets serve where the bytes do not hold every allele.
  bool bytes = false;
#if SIBEXPAND_GENOBYTES
  std::array<genobytes, maxmem + 1> g;
  const unsigned lanes = markerlanes(p.nmark);
  uint32_t typed = 0;  // the records typed at every marker
  if (genobytesfit && !plain) {
    __m128i at127 = _mm_setzero_si128();
    uint32_t parents = 0;
    for (int i = 0; i < p.n; ++i) {
      g[i] = packgeno(p.r[i]);
      at127 = _mm_or_si128(at127, _mm_cmpeq_epi8(g[i].alleles, _mm_set1_epi8(127)));
      typed |= static_cast<uint32_t>((bytemask(g[i].untyped) & lanes) == 0) << i;
      parents |= static_cast<uint32_t>((p.fakids[i] | p.mokids[i]) != 0) << i;
    }
    g[nobody] = nobodygeno();
    bytes = heldexactly(p.r.first(static_cast<std::size_t>(p.n)), p.nmark, at127);
    untypedparent = (parents & ~typed) != 0;
  }
#endif
  if (!bytes) {
    sets[nobody].fill(everyallele);
    for (int i = 0; i < p.n; ++i)
      if ((p.fakids[i] | p.mokids[i]) != 0) sets[i] = held(p.r[i], p.nmark, &untypedparent);
  }
  uint32_t known = 0;
  for (int i = 0; i < p.n; ++i) {
    personchecks(p, i, out);
    const int f = p.fa[i] >= 0 ? p.fa[i] : nobody, m = p.mo[i] >= 0 ? p.mo[i] : nobody;
#if SIBEXPAND_GENOBYTES
    if (bytes) {
      const unsigned fine = genotypesfine(g[i], g[f], g[m]) & lanes;
      // Parents typed at every marker hold no allele but their own: the
      // child's are theirs.
      if (fine == lanes) known |= static_cast<uint32_t>(f < i && m < i && (typed >> f & typed >> m & 1)) << i;
      else genotypesat(p, i, lanes & ~fine, out);
      continue;
    }
#endif
    const heldsets &fh = sets[f], &mh = sets[m];
    static_assert(maxmark == 5, "a case for each number of markers");
    switch (p.nmark) {
      case 0: break;
      case 1: genotypes<1>(p, i, fh, mh, out); break;
      case 2: genotypes<2>(p, i, fh, mh, out); break;
      case 3: genotypes<3>(p, i, fh, mh, out); break;
      case 4: genotypes<4>(p, i, fh, mh, out); break;
      default: genotypes<maxmark>(p, i, fh, mh, out); break;
    }
  }
  if (inherited) *inherited = known;
  // The elimination finds nothing where every parent is typed at every
  // marker, which it tests first itself: the parents' sets, or their
  // bytes, have told it already.
  if (untypedparent) familychecks(p, start, out);
}

}  // namespace sibexpand::pedchecks
