// The separators a locale gives as text, read as the single bytes that
// numtext works with.
//
//   separator_from_locale_text(",", true, '.')            -> ','
//   separator_from_locale_text("", true, '.')             -> '\0'
//   separator_from_locale_text("\xE2\x80\x99", true, ',') -> '\x92'  (U+2019)
//   separator_from_locale_text("\xE2\x80\xAF", true, ',') -> ','     (U+202F)
#pragma once

#include <string_view>

namespace numtext {

// One separator from the text a locale gives for it: one byte is that
// byte, the empty text is the byte 0, a single character of `utf8_text`
// that Windows-1252 holds is that byte, anything else is `fallback`.
char separator_from_locale_text(std::string_view text, bool utf8_text, char fallback);

}  // namespace numtext
