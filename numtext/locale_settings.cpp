/*
 * Turns the user's regional number settings into two single-byte separators, with one loader for
 * Windows and one for POSIX systems. The Windows loader takes the first byte of each setting; the
 * POSIX one passes each locale text through a conversion that decodes UTF-8 and maps the character
 * to Windows-1252. Each separator falls back to its default independently.
 */
#include "locale_settings.h"

#include "codepage.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#include <cstring>
#endif

namespace numtext {
namespace {

// The code point of `text` if it is exactly one well-formed UTF-8 sequence.
bool single_utf8_character(std::string_view text, char32_t& code_point) {
    const auto lead = static_cast<unsigned char>(text.empty() ? 0 : text[0]);
    std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    // Leads from 0xF5 up also pass the 0xE0 test above and would count as three bytes.
    if (lead >= 0xF5) length = 0;
    if (length == 0 || text.size() != length) return false;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. C2 A0
    // gives 0x02, then 0x02 << 6 | 0x20 = 0xA0.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) return false;
        value = (value << 6) | (c & 0x3Fu);
    }
    // Rejects overlong forms: E0 80 AF decodes to 0x2F, below the 0x800 that three bytes require.
    constexpr char32_t smallest_of_length[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest_of_length[length] || value > 0x10FFFF) return false;
    code_point = value;
    return true;
}

}  // namespace

char separator_from_locale_text(std::string_view text, bool utf8_text, char fallback) {
    if (text.empty()) return '\0';
    if (text.size() == 1) return text[0];
    char32_t code_point = 0;
    if (utf8_text && single_utf8_character(text, code_point)) {
        if (const auto byte = windows1252_byte(code_point)) return static_cast<char>(*byte);
    }
    return fallback;
}

#if defined(_WIN32)

separators load_locale_separators() {
    // The locale queries may change the x87 control word.
    unsigned short control_word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control_word));
    SetThreadLocale(GetUserDefaultLCID());
    const LCID locale = GetThreadLocale();
    auto query = [locale](LCTYPE item, char fallback) {
        char buffer[4] = {};
        // The returned count includes the terminating NUL, so an empty setting gives 1 and yields
        // byte 0; 0 means failure, including a text longer than three bytes.
        return GetLocaleInfoA(locale, item, buffer, sizeof buffer) > 0 ? buffer[0] : fallback;
    };
    const separators result{query(LOCALE_SDECIMAL, default_separators.decimal),
                            query(LOCALE_STHOUSAND, default_separators.thousands)};
    __asm__ volatile("fldcw %0" : : "m"(control_word));
    return result;
}

#else

separators load_locale_separators() {
    // Resolved as setlocale(LC_ALL, "") would: all categories or none, and
    // the C locale when the environment names one that is not installed.
    locale_t user_locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (user_locale == static_cast<locale_t>(nullptr)) user_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (user_locale == static_cast<locale_t>(nullptr)) return default_separators;
    const char* codeset = nl_langinfo_l(CODESET, user_locale);
    const bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    const separators result{
        separator_from_locale_text(nl_langinfo_l(RADIXCHAR, user_locale), utf8, default_separators.decimal),
        separator_from_locale_text(nl_langinfo_l(THOUSEP, user_locale), utf8, default_separators.thousands)};
    // The langinfo texts may belong to the locale, so it is freed only after both are reduced to
    // bytes.
    freelocale(user_locale);
    return result;
}

#endif

}  // namespace numtext
