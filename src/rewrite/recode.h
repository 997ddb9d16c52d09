// `sibexpand --recode-alleles`: the allele numbers that each marker of
// pedin.dat uses, found as the file is read, and the text of
// --fill-links written again with them renumbered.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "check/alleles.h"
#include "pedigree/readpedigrees.h"
#include "run/stream/textstream.h"

namespace sibexpand {

// Watches the reading of pedin.dat: records each allele in use(), and
// ends the reading at a record with an allele below 0, as a run ends at a
// fault of the file.
class recodescan : public pedwatch {
 public:
  void markers(instream&) override {}
  void record(const pedinput& peds, bool begins, instream& pedfile) override;
  void end(const pedinput& peds) override;

  // The alleles of every record, as alleleuse::see of each record would
  // have them: complete once end() is told.
  const alleleuse& use() const { return use_; }

 private:
  [[noreturn]] void below0(const pedinput& peds, instream& pedfile) const;

  // Which allele numbers each marker uses, a byte each, for a record takes
  // a store per allele here; use_ is made from it at the end.
  std::array<std::array<uint8_t, maxallele + 1>, maxmark + 1> seen_{};
  alleleuse use_;
};

// Two watches of one reading, told in turn: `first` must read nothing of
// the stream, for `second` reads on in the record's line.
class bothwatch : public pedwatch {
 public:
  bothwatch(pedwatch& first, pedwatch& second) : first_(first), second_(second) {}
  void markers(instream& input) override {
    first_.markers(input);
    second_.markers(input);
  }
  void record(const pedinput& peds, bool begins, instream& pedfile) override {
    first_.record(peds, begins, pedfile);
    second_.record(peds, begins, pedfile);
  }
  void end(const pedinput& peds) override {
    first_.end(peds);
    second_.end(peds);
  }

 private:
  pedwatch &first_, &second_;
};

// The lines that --recode-alleles writes on standard error: the table of
// each marker, "marker 1: 3=1 7=2 99=3", then a warning for each marker
// that uses more distinct alleles than maxalleles.
std::string recodetable(const recoding& map, int nmark, int maxalleles);

// Writes `text`, records as --fill-links writes them (nmark markers, the
// integers one blank apart, then a blank and the text after the record,
// if any, and a line end), to `out` with the alleles of each marker
// renumbered by `map`.
void writerecoded(std::string_view text, int nmark, const recoding& map, outstream& out);

// writerecoded's fast form: the same bytes, from `text` held by a
// fillwriter with raw alleles (see fillwriter), each allele's new number
// taken from a table, without a number read back from text.
void writerawrecoded(std::string_view text, int nmark, const recoding& map, outstream& out);

}  // namespace sibexpand
