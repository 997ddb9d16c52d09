#include "handover/outfile.h"

#include <gtest/gtest.h>

#include <string>

namespace sibexpand::handover {
namespace {

// The digits-only reading of a value and the conversion agree on every
// form, and both say what the value is.
TEST(outfile, value_read_from_its_digits_as_by_conversion) {
  const struct {
    const char* text;
    bool number, finite, belowmark;
  } cases[] = {
      {"-25.213764", true, true, false},
      {"0", true, true, false},
      {"-0.000000", true, true, false},
      {"3.5", true, true, false},
      {"-9999999999999999999.5", true, true, false},  // 19 integer digits: above -1e20
      {"-100000000000000000000.000000", true, true, true},   // -1e20, linkmap's mark
      {"-100000000000000000000", true, true, true},
      {"-00000000000000000000000012.5", true, true, false},  // leading zeros are no magnitude
      {"-123456789012345678901.5", true, true, true},
      {"100000000000000000000.000000", true, true, false},
      {"-1e20", true, true, true},
      {"-1e19", true, true, false},
      {"+3.5", true, true, false},
      {"-1e-400", true, true, false},
      {"nan", true, false, false},
      {"-inf", true, false, true},
      {"-1e9999", true, false, true},
      {"1.", true, true, false},  // not the common form: converted
      {".5", true, true, false},
      {"-", false, false, false},
      {"", false, false, false},
      {"12a", false, false, false},
      {"1.2.3", false, false, false},
      {"--1", false, false, false},
  };
  for (const auto& c : cases) {
    for (bool plain : {false, true}) {
      valuekind k;
      EXPECT_EQ(readvalue(c.text, &k, plain), c.number) << c.text << (plain ? " plain" : "");
      if (!c.number) continue;
      EXPECT_EQ(k.finite, c.finite) << c.text << (plain ? " plain" : "");
      // Only a finite value is marked impossible by collect; an infinite
      // one is below the mark too, and is named as not finite.
      EXPECT_EQ(k.belowmark, c.belowmark) << c.text << (plain ? " plain" : "");
    }
  }
}

}  // namespace
}  // namespace sibexpand::handover
