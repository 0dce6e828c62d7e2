#include "quoting.h"

#include "numtext/codepage.h"

#include <algorithm>

namespace flinear::cli {

namespace {

// Characters that a terminal takes for a command, or that break or turn
// the line they stand in.
bool shown_escaped(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C || c == 0x200E ||
           c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Printable ASCII other than the quote and the backslash.
bool is_plain(char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

void append_escaped(std::string& out, unsigned char byte) {
    static constexpr char named[] = "abtnvfr";  // the escapes of the bytes 7 to 13
    out.push_back('\\');
    if (byte >= 7 && byte <= 13) {
        out.push_back(named[byte - 7]);
        return;
    }
    out.push_back(static_cast<char>('0' + (byte >> 6)));
    out.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
    out.push_back(static_cast<char>('0' + (byte & 7)));
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(std::min(text.size(), shown_text_limit) + 5);
    out.push_back('"');
    std::size_t shown = 0;
    while (shown < text.size()) {
        // A stretch of printable ASCII, the most of what is shown, as it is.
        const std::size_t plain_end = std::min(text.size(), shown_text_limit);
        std::size_t plain = shown;
        while (plain < plain_end && is_plain(text[plain])) ++plain;
        out.append(text, shown, plain - shown);
        shown = plain;
        if (shown == plain_end) break;
        const numtext::Utf8Character decoded = numtext::decode_utf8(text.substr(shown));
        const std::size_t length = decoded.length == 0 ? 1 : decoded.length;
        if (shown + length > shown_text_limit) break;
        const std::string_view character = text.substr(shown, length);
        if (decoded.length == 0 || shown_escaped(decoded.code_point)) {
            for (const char byte : character) append_escaped(out, static_cast<unsigned char>(byte));
        } else if (character == "\"" || character == "\\") {
            out.push_back('\\');
            out.append(character);
        } else {
            out.append(character);
        }
        shown += length;
    }
    out.push_back('"');
    if (shown < text.size()) out.append("...");
    return out;
}

}  // namespace flinear::cli
