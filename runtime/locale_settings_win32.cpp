// The locale number settings on Windows.
#include "locale_settings.h"

#include "fpu_registers.h"

#include <windows.h>

namespace flinear {

numtext::separators load_locale_separators() {
    // The locale services may change the x87 control word.
    const std::uint16_t control_word = fpu::x87_control_word();
    SetThreadLocale(GetUserDefaultLCID());
    const LCID locale = GetThreadLocale();
    auto query = [locale](LCTYPE item, char fallback) {
        char buffer[4] = {};
        return GetLocaleInfoA(locale, item, buffer, sizeof buffer) > 0 ? buffer[0] : fallback;
    };
    numtext::separators result{};
    result.thousands = query(LOCALE_STHOUSAND, numtext::default_separators.thousands);
    result.decimal = query(LOCALE_SDECIMAL, numtext::default_separators.decimal);
    fpu::set_x87_control_word(control_word);
    return result;
}

}  // namespace flinear
