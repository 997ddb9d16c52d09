#include "page/layout.h"

#include <algorithm>
#include <numeric>

namespace sibexpand {
namespace {

constexpr int half = symbolsize / 2;
constexpr int gap = 40;       // from a row's labels to the next row's symbols
constexpr int levels = 5;     // heights a horizontal line can take in a gap
constexpr int levelstep = 5;  // between two of them
constexpr int top = 4;        // above the first row

// A couple (or a single parent) and the children it has in the file.
struct family {
  int father, mother;     // -1 where the children name none
  std::vector<int> kids;  // in node order
  int row = 0;            // where the parents stand side by side
  int a = -1, b = -1;     // the elements of the parents in that row
  int dropx = 0, dropy = 0, level = 0;
  bool stub = false;      // a single parent: a short line from its side
  int stubx = 0;          // where that line leaves the symbol
};

// A place in a row: a person's symbol (solid or repeat), or a column that
// a line to a lower row passes through.
struct element {
  int node;               // -1 for a passing line
  bool repeat = false;
  int x = 0;
  int desired = 0;        // where it would stand, under its parents
  bool wants = false;     // desired is set
  int row = 0;
  int nb[2] = {-1, -1};   // its neighbours in a row of partners
  int degree = 0;
};

struct builder {
  std::span<const layoutnode> nodes;
  int n, slot, band;
  std::vector<int> fa, mo, gen, solid;
  std::vector<family> fams;
  std::vector<int> famof;  // the family each node is a child of, or -1
  std::vector<element> els;
  std::vector<int> uf;     // union-find over elements: rows of partners
  // the passing columns of each family's child, rows famrow+1 .. gen-1
  std::vector<std::vector<std::vector<int>>> passes;
  // the rows of partners in each row, left to right
  std::vector<std::vector<std::vector<int>>> blocksof;
  std::vector<char> seen;  // elements of a row already in a row of partners
  pedlayout* out = nullptr;

  int rowtop(int r) const { return top + r * (band + gap); }
  int levely(int r, int k) const { return rowtop(r) + band + 8 + (k % levels) * levelstep; }

  int find(int e) {
    while (uf[static_cast<std::size_t>(e)] != e) e = uf[static_cast<std::size_t>(e)] = uf[static_cast<std::size_t>(uf[static_cast<std::size_t>(e)])];
    return e;
  }
  element& el(int e) { return els[static_cast<std::size_t>(e)]; }
  int current = 0;  // the row being laid out
  int add(int node, bool repeat) {
    els.push_back(element{node, repeat});
    els.back().row = current;
    uf.push_back(static_cast<int>(uf.size()));
    return static_cast<int>(els.size()) - 1;
  }
  // The neighbour of cur in its row of partners other than prev, or -1.
  int step(int cur, int prev) {
    const element& x = el(cur);
    for (int k = 0; k < x.degree; ++k)
      if (x.nb[k] != prev) return x.nb[k];
    return -1;
  }
  void link(int a, int b) {
    el(a).nb[el(a).degree++] = b;
    el(b).nb[el(b).degree++] = a;
    uf[static_cast<std::size_t>(find(a))] = find(b);
  }

  void parents();
  void families();
  void generations();
  void rows();
  void drops(int r);
  void centre(int last);
  void couples(int r);
  void lines();
};

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Parent links as given, but for a parent outside the list, a person its
// own parent, and any link that would make a person its own ancestor.
void builder::parents() {
  fa.assign(at(n), -1);
  mo.assign(at(n), -1);
  for (int i = 0; i < n; ++i) {
    const layoutnode& p = nodes[at(i)];
    if (p.father >= 0 && p.father < n && p.father != i) fa[at(i)] = p.father;
    if (p.mother >= 0 && p.mother < n && p.mother != i && p.mother != p.father) mo[at(i)] = p.mother;
  }
  // Depth-first over the parent links: a link to a person still on the
  // path closes a loop of descent and is dropped.
  std::vector<int8_t> state(at(n), 0);  // 0 unseen, 1 on the path, 2 done
  std::vector<std::pair<int, int>> stack;
  for (int s = 0; s < n; ++s) {
    if (state[at(s)]) continue;
    stack.push_back({s, 0});
    state[at(s)] = 1;
    while (!stack.empty()) {
      auto& [v, k] = stack.back();
      if (k == 2) {
        state[at(v)] = 2;
        stack.pop_back();
        continue;
      }
      int& p = k++ == 0 ? fa[at(v)] : mo[at(v)];
      if (p < 0) continue;
      if (state[at(p)] == 1)
        p = -1;
      else if (state[at(p)] == 0) {
        state[at(p)] = 1;
        stack.push_back({p, 0});
      }
    }
  }
}

void builder::families() {
  famof.assign(at(n), -1);
  for (int i = 0; i < n; ++i) {
    if (fa[at(i)] < 0 && mo[at(i)] < 0) continue;
    int f = 0;
    while (f < static_cast<int>(fams.size()) &&
           !(fams[at(f)].father == fa[at(i)] && fams[at(f)].mother == mo[at(i)]))
      ++f;
    if (f == static_cast<int>(fams.size())) fams.push_back(family{fa[at(i)], mo[at(i)], {}});
    fams[at(f)].kids.push_back(i);
    famof[at(i)] = f;
  }
}

// Each child a row below its lower parent; two parents in one row where
// that can be had (it cannot where a person has children with a
// descendant of its own: then the rows follow descent alone and the
// partner in the upper row appears again, as a repeat); founders as low
// as their children and partners let them stand.
void builder::generations() {
  gen.assign(at(n), 0);
  bool equal = true;
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = 0; i < n; ++i) {
      int g = gen[at(i)];
      if (fa[at(i)] >= 0) g = std::max(g, gen[at(fa[at(i)])] + 1);
      if (mo[at(i)] >= 0) g = std::max(g, gen[at(mo[at(i)])] + 1);
      if (g != gen[at(i)]) gen[at(i)] = g, changed = true;
    }
    if (!equal) continue;
    for (const family& f : fams) {
      if (f.father < 0 || f.mother < 0) continue;
      const int g = std::max(gen[at(f.father)], gen[at(f.mother)]);
      if (gen[at(f.father)] != g || gen[at(f.mother)] != g)
        gen[at(f.father)] = gen[at(f.mother)] = g, changed = true;
    }
    if (std::any_of(gen.begin(), gen.end(), [&](int g) { return g > n; })) {
      // Rows that grow without end: a partner in a line of descent.
      equal = false;
      std::fill(gen.begin(), gen.end(), 0);
      changed = true;
    }
  }
  // Founders whose partners are founders too move down as a group, to the
  // row above their highest child.
  std::vector<int> group(at(n));
  std::iota(group.begin(), group.end(), 0);
  auto root = [&](int v) {
    while (group[at(v)] != v) v = group[at(v)];
    return v;
  };
  auto founder = [&](int v) { return fa[at(v)] < 0 && mo[at(v)] < 0; };
  std::vector<int> lowest(at(n), n + 1);  // per group: its highest child's row
  std::vector<bool> held(at(n), false);   // per group: a partner who is not a founder
  for (const family& f : fams)
    if (f.father >= 0 && f.mother >= 0 && founder(f.father) && founder(f.mother))
      group[at(root(f.father))] = root(f.mother);
  for (const family& f : fams) {
    for (int p : {f.father, f.mother}) {
      if (p < 0 || !founder(p)) continue;
      const int other = p == f.father ? f.mother : f.father;
      if (other >= 0 && !founder(other)) held[at(root(p))] = true;
      for (int k : f.kids) lowest[at(root(p))] = std::min(lowest[at(root(p))], gen[at(k)]);
    }
  }
  for (int i = 0; i < n; ++i)
    if (founder(i) && !held[at(root(i))] && lowest[at(root(i))] <= n)
      gen[at(i)] = std::max(gen[at(i)], lowest[at(root(i))] - 1);
  for (family& f : fams)
    f.row = std::max(f.father >= 0 ? gen[at(f.father)] : 0, f.mother >= 0 ? gen[at(f.mother)] : 0);
}

// The partners of the families whose parents stand in row r, joined into
// rows of partners; where a person has no free side left, or its partner
// stands in another row, a repeat takes the partner's side.
void builder::couples(int r) {
  for (family& f : fams) {
    if (f.row != r || f.father < 0 || f.mother < 0) continue;
    const int p = f.father, q = f.mother;
    const bool prow = gen[at(p)] == r, qrow = gen[at(q)] == r;
    int a = -1, b = -1;
    if (prow && qrow) {
      const int ep = solid[at(p)], eq = solid[at(q)];
      if (el(ep).degree < 2 && el(eq).degree < 2 && find(ep) != find(eq)) {
        a = ep, b = eq;
      } else if (el(eq).degree < 2) {
        a = add(p, true), b = eq;
      } else if (el(ep).degree < 2) {
        a = ep, b = add(q, true);
      } else {
        a = add(p, true), b = add(q, true);
      }
    } else {
      const int deep = prow ? p : q, shallow = prow ? q : p;
      const int e = solid[at(deep)];
      const int d = el(e).degree < 2 ? e : add(deep, true);
      a = add(shallow, true), b = d;
    }
    link(a, b);
    f.a = a, f.b = b;
  }
}

void builder::rows() {
  const int last = n == 0 ? -1 : *std::max_element(gen.begin(), gen.end());
  solid.assign(at(n), -1);
  passes.assign(fams.size(), {});
  for (std::size_t f = 0; f < fams.size(); ++f) passes[f].assign(fams[f].kids.size(), {});
  for (int r = 0; r <= last; ++r) {
    current = r;
    const int first = static_cast<int>(els.size());
    for (int i = 0; i < n; ++i)
      if (gen[at(i)] == r) solid[at(i)] = add(i, false);
    // Columns for the lines that pass this row to a child further down.
    for (std::size_t f = 0; f < fams.size(); ++f) {
      const family& fm = fams[f];
      for (std::size_t k = 0; k < fm.kids.size(); ++k) {
        if (fm.row < r && r < gen[at(fm.kids[k])]) {
          const int e = add(-1, false);
          const std::vector<int>& up = passes[f][k];
          el(e).wants = true;
          el(e).desired = up.empty() ? fm.dropx : el(up.back()).x;
          passes[f][k].push_back(e);
        }
      }
    }
    couples(r);
    // Where each child would stand: under its parents' line, or under the
    // column that brings that line down.
    for (int i = 0; i < n; ++i) {
      if (gen[at(i)] != r || famof[at(i)] < 0) continue;
      const family& fm = fams[at(famof[at(i)])];
      const auto k = static_cast<std::size_t>(
          std::find(fm.kids.begin(), fm.kids.end(), i) - fm.kids.begin());
      const std::vector<int>& up = passes[at(famof[at(i)])][k];
      element& e = el(solid[at(i)]);
      e.wants = true;
      e.desired = up.empty() ? fm.dropx : el(up.back()).x;
    }
    // Rows of partners, each in order along its links, then all of them
    // by where they would stand; those that would stand nowhere last.
    struct block {
      std::vector<int> members;
      long key;
      bool keyed;
    };
    std::vector<block> blocks;
    seen.assign(els.size(), 0);
    for (int e = first; e < static_cast<int>(els.size()); ++e) {
      if (seen[at(e)]) continue;
      // From one end, which is e itself unless e stands between two
      // partners: so that partners stand in the order they were read.
      int end = e;
      if (el(e).degree == 2)
        for (int prev = -1, next; (next = step(end, prev)) >= 0;) prev = end, end = next;
      block b{{}, 0, false};
      for (int v = end, prev = -1; v >= 0;) {
        b.members.push_back(v);
        seen[at(v)] = true;
        const int next = step(v, prev);
        prev = v, v = next;
      }
      long sum = 0, count = 0;
      int firstwant = -1, lastwant = -1;
      for (int v : b.members) {
        if (!el(v).wants) continue;
        sum += el(v).desired, ++count;
        if (firstwant < 0) firstwant = v;
        lastwant = v;
      }
      if (count > 0) {
        b.keyed = true;
        b.key = sum / count;
        if (el(firstwant).desired > el(lastwant).desired) std::reverse(b.members.begin(), b.members.end());
      }
      blocks.push_back(std::move(b));
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](const block& x, const block& y) {
      return x.keyed != y.keyed ? x.keyed : x.keyed && x.key < y.key;
    });
    long cursor = slot / 2;
    blocksof.emplace_back();
    for (const block& b : blocks) {
      long start = cursor;
      if (b.keyed)
        start = std::max(cursor, b.key - static_cast<long>(b.members.size() - 1) * (slot / 2));
      for (std::size_t i = 0; i < b.members.size(); ++i)
        el(b.members[i]).x = static_cast<int>(start + static_cast<long>(i) * slot);
      cursor = start + static_cast<long>(b.members.size()) * slot;
      blocksof.back().push_back(b.members);
    }
    drops(r);
  }
  centre(last);
}

// Where each family of row r drops its line, and at which height its
// sibship line runs in the gap below.
void builder::drops(int r) {
  {
    int level = 0;
    const int middle = rowtop(r) + half;
    for (family& fm : fams) {
      if (fm.row != r) continue;
      fm.level = level++;
      if (fm.a >= 0) {
        fm.dropx = (el(fm.a).x + el(fm.b).x) / 2;
        fm.dropy = middle;
        continue;
      }
      const element& e = el(solid[at(fm.father >= 0 ? fm.father : fm.mother)]);
      bool right = true, left = true;  // sides without a partner
      for (int k = 0; k < e.degree; ++k) (el(e.nb[k]).x > e.x ? right : left) = false;
      fm.stub = true;
      fm.dropy = middle;
      if (right) {
        fm.dropx = e.x + slot / 2, fm.stubx = e.x + half;
      } else if (left) {
        fm.dropx = e.x - slot / 2, fm.stubx = e.x - half;
      } else {
        // Partners on both sides: below their line.
        fm.dropx = e.x + slot / 3, fm.stubx = e.x + half, fm.dropy = middle + 6;
      }
    }
  }
}

// From the lowest row of parents up: each row of partners that stands
// left of the children it has moves right, over them, as far as the next
// row of partners leaves room. Nothing moves left, so no two places
// come nearer than a slot, and the children, placed already, stay put.
void builder::centre(int last) {
  for (int r = last - 1; r >= 0; --r) {
    std::vector<std::vector<int>>& row = blocksof[at(r)];
    for (std::size_t k = row.size(); k-- > 0;) {
      const std::vector<int>& b = row[k];
      long drop = 0, hang = 0, count = 0;
      for (std::size_t f = 0; f < fams.size(); ++f) {
        const family& fm = fams[f];
        const int single = fm.a < 0 ? solid[at(fm.father >= 0 ? fm.father : fm.mother)] : -1;
        const bool ours = std::find_if(b.begin(), b.end(), [&](int e) {
                            return e == fm.a || e == fm.b || e == single;
                          }) != b.end();
        if (fm.row != r || !ours) continue;
        for (std::size_t c = 0; c < fm.kids.size(); ++c) {
          const std::vector<int>& cols = passes[f][c];
          hang += el(cols.empty() ? solid[at(fm.kids[c])] : cols.front()).x;
          drop += fm.dropx;
          ++count;
        }
      }
      if (count == 0 || hang <= drop) continue;
      long shift = (hang - drop) / count;
      if (k + 1 < row.size()) shift = std::min<long>(shift, el(row[k + 1].front()).x - slot - el(b.back()).x);
      for (int e : b) el(e).x += static_cast<int>(shift);
    }
    drops(r);
  }
}

void builder::lines() {
  std::vector<segment>& ls = out->lines;
  auto line = [&](int x1, int y1, int x2, int y2) {
    if (x1 != x2 || y1 != y2) ls.push_back({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
  };
  std::vector<int> used(at(n) + 1, 0);  // levels taken in each gap by passing lines
  for (std::size_t f = 0; f < fams.size(); ++f) {
    const family& fm = fams[f];
    if (fm.a >= 0) {
      const int xa = el(fm.a).x, xb = el(fm.b).x;
      line(std::min(xa, xb) + half, fm.dropy, std::max(xa, xb) - half, fm.dropy);
    } else {
      line(fm.stubx, fm.dropy, fm.dropx, fm.dropy);
    }
    const int sib = levely(fm.row, fm.level);
    line(fm.dropx, fm.dropy, fm.dropx, sib);
    int lo = fm.dropx, hi = fm.dropx;
    for (std::size_t k = 0; k < fm.kids.size(); ++k) {
      const std::vector<int>& cols = passes[f][k];
      const int x = el(cols.empty() ? solid[at(fm.kids[k])] : cols.front()).x;
      lo = std::min(lo, x), hi = std::max(hi, x);
    }
    line(lo, sib, hi, sib);
    for (std::size_t k = 0; k < fm.kids.size(); ++k) {
      const int kid = fm.kids[k];
      int y = sib, x = -1;
      int r = fm.row + 1;
      for (int c : passes[f][k]) {
        const int cx = el(c).x;
        if (x >= 0) line(x, y, cx, y);
        const int down = levely(r, static_cast<int>(fams.size()) + used[at(r)]++);
        line(cx, y, cx, down);
        x = cx, y = down, ++r;
      }
      const int cx = el(solid[at(kid)]).x;
      if (x >= 0) line(x, y, cx, y);
      line(cx, y, cx, rowtop(gen[at(kid)]));
    }
  }
}

}  // namespace

void layoutpedigree(std::span<const layoutnode> nodes, int slot, int labels, pedlayout* out) {
  // Its storage is kept from one pedigree to the next.
  static thread_local builder b;
  b.nodes = nodes;
  b.n = static_cast<int>(nodes.size());
  b.slot = slot;
  b.band = symbolsize + 4 + labels * labelline;
  b.fams.clear();
  b.els.clear();
  b.uf.clear();
  b.blocksof.clear();
  b.out = out;
  out->symbols.clear();
  out->lines.clear();
  out->width = out->height = 0;
  b.parents();
  b.families();
  b.generations();
  b.rows();
  b.lines();
  int last = 0;
  for (int i = 0; i < b.n; ++i) {
    const element& e = b.el(b.solid[at(i)]);
    out->symbols.push_back({i, e.x, b.rowtop(b.gen[at(i)]), false});
    last = std::max(last, b.gen[at(i)]);
  }
  for (std::size_t e = 0; e < b.els.size(); ++e)
    if (b.els[e].repeat)
      out->symbols.push_back({b.els[e].node, b.els[e].x, b.rowtop(b.els[e].row), true});
  for (const element& e : b.els) out->width = std::max(out->width, e.x + slot / 2);
  out->height = b.n == 0 ? 0 : b.rowtop(last) + b.band + 4;
}

pedlayout layoutpedigree(std::span<const layoutnode> nodes, int slot, int labels) {
  pedlayout out;
  layoutpedigree(nodes, slot, labels, &out);
  return out;
}

}  // namespace sibexpand
