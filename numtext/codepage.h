// The Windows-1252 code page: the 8-bit code page in which separators are
// held, and in which a message that is not UTF-8 is read.
#pragma once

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

}  // namespace numtext
