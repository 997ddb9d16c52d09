// What the linkage programs downstream, Debian's `unknown` and then
// `linkmap` as a split's run calls them, make of a pedigree with a fault:
// the words that end a finding's text. They were measured on the programs
// themselves (tests/checklinkage.sh holds them to it). One run of the
// programs holds many pedigrees, and a fault that makes one program stop
// or crash takes every pedigree of that run with it.
#pragma once

#include <cstdint>
#include <string_view>

namespace sibexpand {

// The outcomes, from the mildest: a worse one of the same pedigree is what
// the programs do with it, and a finding of a milder one is then worded by
// it (othertail) so that no two findings of a pedigree disagree.
enum class effect : uint8_t {
  computed,    // linkmap computes the copies
  impossible,  // linkmap gives every copy of the pedigree ln-likelihood -1e20
  misread,     // a program crashes on some such faults, and on others linkmap computes what means nothing
  fails,       // unknown or linkmap stops or crashes: the whole run fails
};

// The ends of the texts, each with the effect it says.
inline constexpr std::string_view failstail = ": the whole run of the linkage programs that holds it fails";
inline constexpr std::string_view incompatibletail =
    "; unknown reports an incompatibility, and linkmap gives every copy of the pedigree an ln-likelihood of "
    "-1e20";
inline constexpr std::string_view linkstail =
    "; linkmap follows these links, and crashes (the whole run of the linkage programs that holds the "
    "pedigree fails) or misreads the pedigree";

// The end of a finding's text where another finding of its pedigree has
// the worse effect `worst`: what the programs do then. Empty for computed.
constexpr std::string_view othertail(effect worst) {
  switch (worst) {
    case effect::computed: break;
    case effect::impossible:
      return "; with another finding of the pedigree, linkmap gives every copy of it an ln-likelihood of -1e20";
    case effect::misread:
      return "; another finding of the pedigree makes the linkage programs crash on it or misread it, so that "
             "what linkmap computes of it means nothing";
    case effect::fails:
      return "; the linkage programs get no further: another finding of the pedigree makes the whole run "
             "that holds it fail";
  }
  return "";
}

}  // namespace sibexpand
