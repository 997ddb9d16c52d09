// The layout of a pedigree drawing, computed as plain data before any
// markup: where each symbol stands and which lines join them. Generations
// stand in rows, founders at the top; a line joins two parents, a line
// drops from it (or from the side of a single parent) to a sibship line
// in the gap below their row, and each child hangs from that. A person
// whose place the rows cannot give it twice over (children by a third
// partner, a marriage across generations, a loop) appears a second time,
// as a repeat, beside the partner; a child whose row lies more than one
// below its parents is reached by a line that passes the rows between in
// columns of its own. No symbol overlaps another, no line crosses a symbol,
// every child stands below its parents and every line ends at a symbol or
// at another line.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sibexpand {

// A person of the drawing: its parents as indices into the same list, or
// -1 where it has none there.
struct layoutnode {
  int father = -1, mother = -1;
};

constexpr int symbolsize = 24;  // the box of a symbol: symbolsize square
constexpr int labelline = 12;   // the height of a line of text under it

struct placedsymbol {
  int node;     // index of the person
  int x, y;     // centre of the box's top edge
  bool repeat;  // the second appearance of a person
};

// An axis-parallel line from (x1, y1) to (x2, y2).
struct segment {
  int x1, y1, x2, y2;
};

struct pedlayout {
  std::vector<placedsymbol> symbols;  // one solid symbol per node, in node order, then repeats
  std::vector<segment> lines;
  int width = 0, height = 0;  // of the whole drawing, labels included
};

// Lays out the persons `nodes`. slot: the distance between the centres of
// two neighbours in a row, even and at least 48 (wide enough for the
// labels, which stand centred under each symbol and are at most
// slot - 16 wide); labels: the lines of text under each symbol. Parent
// links that make a person its own ancestor are not drawn.
pedlayout layoutpedigree(std::span<const layoutnode> nodes, int slot, int labels);
// The same into *out, whose storage it reuses.
void layoutpedigree(std::span<const layoutnode> nodes, int slot, int labels, pedlayout* out);

}  // namespace sibexpand
