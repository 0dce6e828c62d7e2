// The locale number settings on POSIX systems.
#include "locale_settings.h"

#include "numtext/separators.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace flinear {

numtext::separators load_locale_separators() {
    using numtext::default_separators;
    using numtext::separator_from_locale_text;
    // Resolved as setlocale(LC_ALL, "") would: all categories or none, and
    // the C locale when the environment names one that is not installed.
    locale_t user_locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (user_locale == static_cast<locale_t>(nullptr)) user_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (user_locale == static_cast<locale_t>(nullptr)) return default_separators;
    const char* codeset = nl_langinfo_l(CODESET, user_locale);
    const bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    const numtext::separators result{
        separator_from_locale_text(nl_langinfo_l(RADIXCHAR, user_locale), utf8, default_separators.decimal),
        separator_from_locale_text(nl_langinfo_l(THOUSEP, user_locale), utf8, default_separators.thousands)};
    freelocale(user_locale);
    return result;
}

}  // namespace flinear
