// Text into the report's HTML. Every byte that comes from the input (the
// text after a record, the texts of findings and failure messages, which
// quote it) goes into the page through htmltext and nothing else, so that
// no byte of pedin.dat becomes markup.
#pragma once

#include <string>
#include <string_view>

namespace sibexpand {

// Appends `bytes` to *out as HTML text, fit for an element's content and
// for a quoted attribute value: & < > " ' as character references; each
// maximal part of a byte sequence that is not UTF-8 (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate, a code point
// above U+10FFFF) as one U+FFFD; and the control characters that HTML
// does not take as text (C0 but tab, and DEL) as U+FFFD too. Everything
// else is copied as it is.
void htmltext(std::string* out, std::string_view bytes);

}  // namespace sibexpand
