/*
 * Classifies by length first: empty and one-byte texts are settled without decoding, so a lone
 * byte passes unchanged whatever utf8_text says.
 */
#include "separators.h"

#include "codepage.h"

#include <cstddef>

namespace numtext {
namespace {

// The code point of `text` if it is exactly one well-formed UTF-8 sequence.
bool single_utf8_character(std::string_view text, char32_t& code_point) {
    const auto lead = static_cast<unsigned char>(text.empty() ? 0 : text[0]);
    std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (lead >= 0xF5) length = 0;
    if (length == 0 || text.size() != length) return false;
    // The mask keeps the lead byte's payload bits. For E2 80 99 the length is 3, the mask 0x0F,
    // and value goes 2, 0x80, 0x2019.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) return false;
        value = (value << 6) | (c & 0x3Fu);
    }
    constexpr char32_t smallest_of_length[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses characters written longer than needed, such as E0 80 80, and values past Unicode's
    // end, such as F4 90 80 80.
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

}  // namespace numtext
