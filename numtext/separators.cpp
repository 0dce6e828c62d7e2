/*
 * Reduces a locale's separator text to one byte, decoding only multi-byte text.
 */
#include "separators.h"

#include "codepage.h"

namespace numtext {

char separator_from_locale_text(std::string_view text, bool utf8_text, char fallback) {
    if (text.empty()) return '\0';
    // Returned undecoded, so even a byte above 0x7F passes unchanged.
    if (text.size() == 1) return text[0];
    // Exactly one character.
    if (const Utf8Character character = decode_utf8(text); utf8_text && character.length == text.size()) {
        if (const auto byte = windows1252_byte(character.code_point)) return static_cast<char>(*byte);
    }
    // Multi-byte text always ends here when utf8_text is false.
    return fallback;
}

}  // namespace numtext
