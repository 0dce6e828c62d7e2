// The locale number settings: the user's decimal and thousands separators,
// read once at start-up.
#pragma once

#include "numtext.h"

#include <string_view>

namespace numtext {

// Reads the separators from the user's regional settings. On Windows from
// the user's default locale (customisations included); elsewhere from the
// locale that setlocale(LC_ALL, "") would select, which is the C locale
// when the environment names one that is not installed. A setting that
// cannot be had, or has no Windows-1252 byte, gives the default separator.
// Leaves the process's own locale untouched.
separators load_locale_separators();

// One separator from the text a POSIX locale gives for it: one byte is that
// byte, the empty text is the byte 0, a single character of `utf8_text`
// that Windows-1252 holds is that byte, anything else is `fallback`.
char separator_from_locale_text(std::string_view text, bool utf8_text, char fallback);

}  // namespace numtext
