/*
 * Pins the exact output of both functions: a table of text, bound and expected result for the
 * quoted form, then three direct checks of the unquoted one.
 */
#include "run/stream/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace sibexpand {
namespace {

TEST(quoted, escapes_and_cuts) {
  // Exactly as long as the bound, so it comes back whole; one byte more brings the dots.
  const std::string forty(40, 'a');
  const struct {
    std::string text;
    std::size_t most;
    std::string want;
  } cases[] = {
      {"", 40, "\"\""},
      {"x1", 40, "\"x1\""},
      {"say \"hi\" \\ there", 40, "\"say \\\"hi\\\" \\\\ there\""},
      {"\x1b]0;title\x07", 40, "\"\\x1b]0;title\\x07\""},
      {"\x1b[2J\r\t", 40, "\"\\x1b[2J\\x0d\\x09\""},
      {std::string("a\0b", 3), 40, "\"a\\x00b\""},
      {"\x7f\x80\xff", 40, "\"\\x7f\\x80\\xff\""},
      {forty, 40, "\"" + forty + "\""},
      {forty + "b", 40, "\"" + forty + "...\""},
      // The cut counts the bytes of the text, not of their escapes.
      {std::string(41, '\x1b'), 2, "\"\\x1b\\x1b...\""},
      {"abcd", 3, "\"abc...\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted(c.text, c.most), c.want) << c.text;
}

TEST(escaped, as_quoted_without_the_quotes) {
  // Double quotes stay bare here, while the backslash is still doubled and control bytes become
  // hex.
  EXPECT_EQ(escaped("say \"hi\" \\ \x1b[2J\x9b"), "say \"hi\" \\\\ \\x1b[2J\\x9b");
  EXPECT_EQ(escaped("abcdef", 4), "abcd...");
  EXPECT_EQ(escaped("abcd", 4), "abcd");
}

}  // namespace
}  // namespace sibexpand
