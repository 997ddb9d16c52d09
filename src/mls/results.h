// What --mls writes of a fitted study: DIR/mls-pairs.tsv (each pair's
// LODs under the models), DIR/mls.tsv (the models) and the table a person
// reads.
#pragma once

#include <string>
#include <vector>

#include "mls/models.h"
#include "mls/tables.h"
#include "mls/weights.h"
#include "run/stream/files.h"
#include "run/stream/textstream.h"

namespace sibexpand::mls {

// Writes the table `name`: a row for each pair marked kept, in order, with
// its weight and its LODs under models[1] to models[4] from e (which holds
// the kept pairs in that order), published whole; ends the run
// (runfailure) where it cannot be written.
void writepairs(filesystem& fs, const std::string& name, const std::vector<pairrow>& pairs,
                const evidence& e, const std::vector<model>& models);

// Writes the table `name` of the models, published whole; ends the run
// where it cannot be written.
void writemodels(filesystem& fs, const std::string& name, const std::vector<model>& models);

// The table a person reads of the models fitted to the evidence e of the
// table `name`, read as t says, weighted by w, the genes at recombination
// fractions thm (male) and thf (female), their priors z0.
std::string report(const std::string& name, const evidence& e, const tally& t, weighting w,
                   double thm, double thf, const classtable& z0, const std::vector<model>& models);

}  // namespace sibexpand::mls
