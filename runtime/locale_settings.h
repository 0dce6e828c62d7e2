// The locale number settings: the user's decimal and thousands separators,
// read once at start-up.
#pragma once

#include "numtext/numtext.h"

namespace flinear {

// Reads the separators from the user's regional settings (one source per
// platform). On Windows from the user's default locale, customisations
// included, with the x87 control word restored afterwards; elsewhere from the
// locale that setlocale(LC_ALL, "") would select, which is the C locale
// when the environment names one that is not installed. A setting that
// cannot be had, or has no Windows-1252 byte, gives the default separator.
// Leaves the process's own locale untouched.
numtext::separators load_locale_separators();

}  // namespace flinear
