// How flinear-cli shows a text of its input or its arguments in a message,
// on standard output or standard error: in double quotes, one line of
// printable text, whatever bytes the text holds, so that no input can move
// the cursor, set a terminal's title or split a line of a log.
//
//   quoted("1,5")          -> "1,5"            printable UTF-8 as it is
//   quoted("\x1b]0;x\a")   -> "\033]0;x\a"     control characters escaped
//   quoted("a\"b\\")       -> "a\"b\\"         the quote and the backslash too
//   quoted("\xff")         -> "\377"           bytes that are not UTF-8
//   a text of 300 "0"      -> "0000...0000"... its first 256 bytes, then "..."
//
// The escapes are those of C, as `ls --quoting-style=c` writes them: \a, \b,
// \t, \n, \v, \f and \r, and three octal digits for any other byte
// escaped. Escaped are the C0 and C1 control characters, DEL, bytes that
// do not form UTF-8, and the characters that separate lines or turn the
// direction of text (U+2028, U+2029, U+061C, U+200E, U+200F, U+202A to
// U+202E, U+2066 to U+2069).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace flinear::cli {

// At most this many bytes of a text are shown; a longer text is cut at a
// character's boundary before it and marked by "..." after the quotes.
inline constexpr std::size_t shown_text_limit = 256;

std::string quoted(std::string_view text);

}  // namespace flinear::cli
