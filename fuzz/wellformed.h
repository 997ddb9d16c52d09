// For the fuzz target's promises of the report page: whether a page is
// markup of the tool's own.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sibexpand {

// Whether page is markup of the page writer's own, with every element
// but HTML's void elements closed, in order: each "<" opens a tag (or the
// doctype) whose name is letters and digits, attributes of plain names
// and values without "<", quotes that pair; each "&" begins an entity;
// text between tags holds no ">" that stands alone. *why: the first fault.
inline bool wellformed(std::string_view page, std::string* why) {
  static const std::set<std::string_view> voids = {"area", "base", "br", "col", "embed", "hr", "img",
                                                   "input", "link", "meta", "source", "track", "wbr"};
  // Elements of an SVG drawing may close themselves ("<rect ... />").
  std::vector<std::string> open;
  std::size_t at = 0;
  const auto fail = [&](const std::string& what) {
    *why = what + " at byte " + std::to_string(at) + ": " + std::string(page.substr(at > 40 ? at - 40 : 0, 100));
    return false;
  };
  const auto alnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  bool raw = false;  // inside <style> or <script>: text up to its end tag
  while (at < page.size()) {
    const char c = page[at];
    if (raw) {
      const std::string end = "</" + open.back() + ">";
      const std::size_t e = page.find(end, at);
      if (e == std::string_view::npos) return fail("no end of <" + open.back() + ">");
      at = e;
      raw = false;
      continue;
    }
    if (c == '&') {
      std::size_t e = at + 1;
      if (e < page.size() && page[e] == '#') ++e;
      const std::size_t b = e;
      while (e < page.size() && alnum(page[e])) ++e;
      if (e == b || e >= page.size() || page[e] != ';') return fail("an & that begins no entity");
      at = e + 1;
      continue;
    }
    if (c == '>') return fail("a > outside a tag");
    if (c != '<') {
      ++at;
      continue;
    }
    if (page.substr(at, 9) == "<!DOCTYPE") {
      const std::size_t e = page.find('>', at);
      if (e == std::string_view::npos) return fail("an open doctype");
      at = e + 1;
      continue;
    }
    const bool closing = at + 1 < page.size() && page[at + 1] == '/';
    std::size_t e = at + 1 + closing;
    const std::size_t b = e;
    while (e < page.size() && alnum(page[e])) ++e;
    const std::string name(page.substr(b, e - b));
    if (name.empty()) return fail("a < that begins no tag");
    // The attributes: name, or name=value, value quoted or not.
    char quote = 0;
    std::size_t t = e;
    for (; t < page.size(); ++t) {
      const char d = page[t];
      if (quote) {
        if (d == quote) quote = 0;
        else if (d == '<') return fail("a < inside an attribute");
        continue;
      }
      if (d == '"' || d == '\'') quote = d;
      else if (d == '>') break;
      else if (d == '<') return fail("a < inside a tag");
      else if (static_cast<unsigned char>(d) >= 0x80) return fail("a byte above 127 inside a tag");
    }
    if (t >= page.size()) return fail("a tag without its end");
    const bool selfclosed = page[t - 1] == '/';
    at = t + 1;
    if (closing) {
      if (open.empty() || open.back() != name) return fail("</" + name + "> closes " + (open.empty() ? "nothing" : "<" + open.back() + ">"));
      open.pop_back();
    } else if (!voids.count(name) && !selfclosed) {
      open.push_back(name);
      raw = name == "style" || name == "script";
    }
  }
  if (!open.empty()) return at = page.size(), fail("<" + open.back() + "> is never closed");
  return true;
}

}  // namespace sibexpand
