#include "quoting.h"

#include <algorithm>
#include <cstdint>

namespace flinear::cli {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 sequence at the start of `text` and the
// character it encodes; length 0 where the bytes there form none (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate,
// beyond U+10FFFF).
struct Decoded {
    std::size_t length;
    char32_t character;
};

Decoded decode(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {1, lead};
    std::size_t length = 0;
    char32_t character = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, character = lead & 0x1Fu, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, character = lead & 0x0Fu, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, character = lead & 0x07u, smallest = 0x10000;
    } else {
        return {0, 0};
    }
    if (text.size() < length) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!is_continuation(byte)) return {0, 0};
        character = character << 6 | (byte & 0x3Fu);
    }
    if (character < smallest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) return {0, 0};
    return {length, character};
}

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
        const Decoded decoded = decode(text.substr(shown));
        const std::size_t length = decoded.length == 0 ? 1 : decoded.length;
        if (shown + length > shown_text_limit) break;
        const std::string_view character = text.substr(shown, length);
        if (decoded.length == 0 || shown_escaped(decoded.character)) {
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
