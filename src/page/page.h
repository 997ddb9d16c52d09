// The report page of `sibexpand --report FILE`: one self-contained HTML5
// page of a study (styles inline, drawings as inline SVG with their labels
// as HTML over them, no request to any other file or host, nothing that
// needs a script), written from what readstudy gathered.
#pragma once

#include <string_view>

#include "check/finding.h"
#include "page/study.h"
#include "run/stream/textstream.h"

namespace sibexpand {

// Writes the page of `study` on `out`, in this order: where a fault of
// the data ended the reading, its message; an index of every pedigree
// number, in file order, linked to the drawings; the study (what
// --check's summary says, the findings by kind with what the linkage
// programs do with each, and, where the whole of pedin.dat was read, what
// a run writes and in how many runs of a linkage program of the default
// limits it goes); each marker; each pedigree, most
// findings first; then every pedigree's drawing in file order (id
// "ped" and its number, "-2" after it for the second pedigree of that
// number, and so on), with its pairs beside it (and their copies, where
// the whole was read) and its findings and the text after its records
// under it; last an element of id "end", which the page's rendering
// waits for. A failing write ends it as it ends a run.
void writepage(const studyfacts& study, outstream& out);

// What the linkage programs do with a finding of kind k, in a sentence; ""
// for a kind without one.
std::string_view downstream(findingkind k);

}  // namespace sibexpand
