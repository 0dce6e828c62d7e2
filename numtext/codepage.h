// The Windows-1252 code page: the 8-bit code page in which separators are
// held, and in which a message that is not UTF-8 is read; and the reading
// of UTF-8, which tells such a message apart.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace numtext {

// The byte that encodes `code_point`, if the code page has one.
std::optional<unsigned char> windows1252_byte(char32_t code_point);

// The text of `bytes` read as Windows-1252, in UTF-8. The five bytes the
// code page leaves unassigned stand for the control characters of the same
// value, as the Windows conversion maps them.
std::string windows1252_to_utf8(std::string_view bytes);

// The character that a well-formed UTF-8 sequence (Unicode table 3-7)
// encodes at the start of a text, and the sequence's length in bytes.
struct Utf8Character {
    std::size_t length;  // 0: the text does not start with one
    char32_t code_point;
};

// The character at the start of `text`; length 0 where the bytes there
// form none: the text is empty, a byte that cannot begin a sequence, a
// missing or wrong continuation byte, a sequence cut off by the end of the
// text, an overlong form, a surrogate, or beyond U+10FFFF.
Utf8Character decode_utf8(std::string_view text) noexcept;

}  // namespace numtext
