// libFuzzer target: the number-style text of any float, by numtext (both
// both ways of forming the integer levels) and by the yardstick, which shares no
// code with numtext.
//
// Input layout (missing bytes read as 0): bytes 0-3 the float's bit
// pattern (little end first), byte 4 the digits as -1 + byte % 14, so
// -1 to 12, bytes 5 and 6 the decimal and the thousands separator.

#include "fuzz_check.h"
#include "numtext/format_by_levels.h"
#include "numtext/numtext.h"
#include "numtext/yardstick/yardstick.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The text's value with the thousands separator dropped and the decimal
// separator read as the point; for '.' and ',' only.
double value_of(std::string_view text, numtext::separators seps) {
    std::string plain;
    for (char c : text) {
        if (c == seps.thousands) continue;
        plain += c == seps.decimal ? '.' : c;
    }
    return std::strtod(plain.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t in[7] = {};
    for (std::size_t i = 0; i < sizeof in && i < size; ++i) in[i] = data[i];
    const std::uint32_t bits = std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 |
                               std::uint32_t{in[3]} << 24;
    const float value = std::bit_cast<float>(bits);
    const int digits = -1 + in[4] % 14;
    const numtext::separators seps{static_cast<char>(in[5]), static_cast<char>(in[6])};
    const int decimals = digits == -1 ? 2 : digits > 10 ? 10 : digits;

    char expected_text[numtext::max_formatted_length];
    const std::string_view expected(expected_text, numtext_yardstick::format(value, digits, seps, expected_text));

    char buffer[numtext::max_formatted_length];
    std::feclearexcept(FE_ALL_EXCEPT);
    const std::size_t length = numtext::format_number(value, digits, seps, buffer);
    FUZZ_CHECK(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID) == 0);
    FUZZ_CHECK(length <= numtext::max_formatted_length);
    const std::string_view text(buffer, length);

    std::feclearexcept(FE_ALL_EXCEPT);
    const std::string text_string = numtext::format_number(value, digits, seps);
    FUZZ_CHECK(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID) == 0);
    FUZZ_CHECK(text_string == text);
    FUZZ_CHECK(text == expected);

    char by_levels[numtext::max_formatted_length];
    std::feclearexcept(FE_ALL_EXCEPT);
    const std::size_t by_levels_length = numtext::detail::format_number_by_levels(value, digits, seps, by_levels);
    FUZZ_CHECK(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID) == 0);
    FUZZ_CHECK(std::string_view(by_levels, by_levels_length) == expected);

    if (std::isnan(value)) {
        FUZZ_CHECK(text == "Nan");
        return 0;
    }
    if (std::isinf(value)) {
        FUZZ_CHECK(text == (value < 0 ? "-Inf" : "+Inf"));
        return 0;
    }

    FUZZ_CHECK(length >= 1);
    for (char c : text)
        FUZZ_CHECK(is_digit(c) || c == '-' || c == 'E' || c == '+' || c == seps.decimal || c == seps.thousands);
    const bool separators_plain = seps.decimal != seps.thousands && !is_digit(seps.decimal) &&
                                  !is_digit(seps.thousands) && seps.decimal != '-' && seps.thousands != '-' &&
                                  seps.decimal != 'E' && seps.thousands != 'E' && seps.decimal != '+' &&
                                  seps.thousands != '+';
    if (separators_plain) {
        // One sign at most, in front; a minus only on a text that shows a
        // digit other than 0.
        FUZZ_CHECK(text.find('-', 1) == std::string_view::npos);
        if (text[0] == '-') {
            FUZZ_CHECK(std::signbit(value));
            FUZZ_CHECK(text.find_first_of("123456789") != std::string_view::npos);
        }
        const bool exponent_form = text.find('E') != std::string_view::npos;
        if (exponent_form) {
            FUZZ_CHECK(std::fabs(value) >= 1e35f);
        } else {
            FUZZ_CHECK(std::fabs(value) < 1.1e36f);
            const std::size_t point = text.find(seps.decimal);
            if (decimals > 0) {
                FUZZ_CHECK(point != std::string_view::npos);
                const std::string_view fraction = text.substr(point + 1);
                FUZZ_CHECK(fraction.size() == static_cast<std::size_t>(decimals));
                for (char c : fraction) FUZZ_CHECK(is_digit(c));
            } else {
                FUZZ_CHECK(point == std::string_view::npos);
            }
            // Groups of three between thousands separators; the byte 0
            // means no grouping at all.
            const std::string_view integer = text.substr(0, point == std::string_view::npos ? text.size() : point);
            if (seps.thousands == '\0') {
                FUZZ_CHECK(integer.find('\0') == std::string_view::npos);
            } else {
                std::size_t run = 0;
                for (std::size_t i = integer.size(); i-- > 0;) {
                    const char c = integer[i];
                    if (c == seps.thousands) {
                        FUZZ_CHECK(run == 3);
                        run = 0;
                    } else if (is_digit(c)) {
                        ++run;
                    }
                }
                FUZZ_CHECK(run >= 1 && run <= 3);
            }
        }
    }

    // Close to the value: 2 decimals, and 10 significant digits (9 when an
    // extra top level holds a zero) once the integer part is long.
    const bool english = seps.decimal == '.' && seps.thousands == ',';
    const bool german = seps.decimal == ',' && seps.thousands == '.';
    const double exact = static_cast<double>(value);
    if ((english || german) && decimals == 2 && std::fabs(exact) < 1e15) {
        const double shown = value_of(text, seps);
        const double tolerance = std::fabs(exact) < 1e7 ? 0.006 : 0.006 + 2e-9 * std::fabs(exact);
        FUZZ_CHECK(std::fabs(shown - exact) <= tolerance);
    }
    return 0;
}
