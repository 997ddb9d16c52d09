#include "page/html.h"

#include <gtest/gtest.h>

#include <string>

namespace sibexpand {
namespace {

std::string html(std::string_view bytes) {
  std::string out;
  htmltext(&out, bytes);
  return out;
}

const std::string fffd = "\xEF\xBF\xBD";

TEST(HtmlText, MarkupBecomesText) {
  EXPECT_EQ(html("<script>alert('x&y')</script>"),
            "&lt;script&gt;alert(&#39;x&amp;y&#39;)&lt;/script&gt;");
  EXPECT_EQ(html("a=\"1\" b"), "a=&quot;1&quot; b");
  EXPECT_EQ(html("Ped: 5 Per: 3\tok"), "Ped: 5 Per: 3\tok");
  EXPECT_EQ(html(std::string("a\0b\x1b\x7f", 5)), "a" + fffd + "b" + fffd + fffd);
}

TEST(HtmlText, Utf8KeptAndFaultsReplaced) {
  struct {
    std::string in, out;
  } cases[] = {
      {"M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80", "M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},                  // U+D7FF, below the surrogates
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},          // U+10FFFF
      {"a\x80" "b", "a" + fffd + "b"},                    // a stray continuation byte
      {"\xC3", fffd},                                     // cut short at the end
      {"\xE2\x82" "x", fffd + "x"},                       // cut short: one U+FFFD for both
      {"\xC0\xAF", fffd + fffd},                          // overlong: no sequence begins with C0
      {"\xE0\x80\x80", fffd + fffd + fffd},               // overlong three bytes
      {"\xED\xA0\x80", fffd + fffd + fffd},               // a surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},    // above U+10FFFF
      {"\xFF<", fffd + "&lt;"},
      {"\xF0\x9F\x98<", fffd + "&lt;"},                   // the markup after a cut sequence
  };
  for (const auto& c : cases) EXPECT_EQ(html(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace sibexpand
