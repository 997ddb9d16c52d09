// The numbers of a row of likelihoods.tsv, read as std::from_chars reads
// them, with a short path for the forms --collect writes: a million rows
// of eleven numbers each cost more in from_chars than in all else the
// reading does.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

namespace sibexpand::mls {

// True where f is wholly a number of T as std::from_chars reads it (and
// in range), its value in *v; false, *v undefined, otherwise.
template <class T>
bool plainnumber(std::string_view f, T* v) {
  const auto [end, err] = std::from_chars(f.data(), f.data() + f.size(), *v);
  return !f.empty() && err == std::errc() && end == f.data() + f.size();
}

// As plainnumber<int32_t>; an optional '-' and at most nine digits are
// read here, anything else by from_chars.
bool readnumber(std::string_view f, int32_t* v);

// As plainnumber<double>; the plain form below is read here when it
// fills f, anything else by from_chars.
bool readnumber(std::string_view f, double* v);

// The plain form of a number at p, before end: an optional '-', then
// digits, fifteen at most, with an optional point followed by at least one
// more digit. Read as the whole number of digits over a power of ten, both
// exact in a double, so that the one division rounds as from_chars does.
// Returns the byte after it, *v its value (the value readnumber gives the
// same bytes as a field); nullptr, *v undefined, where no number of that
// form begins at p (none, more digits, or a point without one after it).
// The byte it stops at is the caller's to check.
const char* readplain(const char* p, const char* end, double* v);

}  // namespace sibexpand::mls
