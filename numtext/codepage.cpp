/*
 * Maps Windows-1252 bytes to Unicode code points and back, and decodes single UTF-8 characters.
 * Both directions of the code page rest on one byte-to-code-point mapping, which the reverse
 * lookup searches and the text conversion applies to each byte before encoding it. The decoder
 * uses neither the table nor any shared state.
 */
#include "codepage.h"

#include <array>

namespace numtext {
namespace {

// 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr std::array<char16_t, 32> upper_controls_block{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t code_point_of(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? upper_controls_block[byte - 0x80u] : byte;
}

// Three bytes are enough for the code points of this page, the largest being U+2122; one above
// U+FFFF would come out wrong.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::optional<unsigned char> windows1252_byte(char32_t code_point) {
    // The counter is wider than a byte, since an unsigned char would wrap before reaching 256.
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (code_point_of(static_cast<unsigned char>(byte)) == code_point) return static_cast<unsigned char>(byte);
    }
    return std::nullopt;
}

std::string windows1252_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char byte : bytes) append_utf8(out, code_point_of(static_cast<unsigned char>(byte)));
    return out;
}

Utf8Character decode_utf8(std::string_view text) noexcept {
    constexpr Utf8Character none{0, 0};
    if (text.empty()) return none;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {1, lead};
    std::size_t length = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, smallest = 0x10000;
    } else {
        return none;
    }
    // Must precede the loop, which reads text[i] up to length - 1.
    if (text.size() < length) return none;
    // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    char32_t code_point = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) return none;
        code_point = code_point << 6 | (byte & 0x3Fu);
    }
    // The lead byte alone cannot rule these out: E0 80 80 yields 0, below 0x800, and F4 90 80 80
    // yields 0x110000.
    if (code_point < smallest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return none;
    return {length, code_point};
}

}  // namespace numtext
