/*
 * Prepares the strings of the error report. A raw message goes through dialog_message, which makes
 * it UTF-8 and ends it with a full stop, and then through dialog_text, which adds the two choices.
 * elided_for_display finds characters by their first bytes, so it relies on UTF-8 input.
 */
#include "error_text.h"

#include "numtext/codepage.h"

namespace ui {

namespace {

bool is_continuation(unsigned char byte) noexcept { return (byte & 0xC0u) == 0x80u; }

}  // namespace

bool is_valid_utf8(std::string_view bytes) noexcept {
    for (std::size_t i = 0; i < bytes.size();) {
        // Length 0 is taken as malformed input; returning on it also keeps the loop from standing
        // still.
        const std::size_t length = numtext::decode_utf8(bytes.substr(i)).length;
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string dialog_message(std::string_view message_bytes) {
    std::string message =
        is_valid_utf8(message_bytes) ? std::string(message_bytes) : numtext::windows1252_to_utf8(message_bytes);
    if (!message.empty() && message.back() != '.') message.push_back('.');
    return message;
}

std::string dialog_text(std::string_view message) {
    std::string text(message);
    text.append(dialog_line_break).append(dialog_line_break);
    text.append("Press OK to ignore and risk data corruption.");
    text.append(dialog_line_break);
    text.append("Press Cancel to kill the program.");
    return text;
}

std::string elided_for_display(std::string_view text) {
    auto starts_character = [&](std::size_t i) { return !is_continuation(static_cast<unsigned char>(text[i])); };
    const std::size_t head_characters = dialog_display_limit / 2;
    const std::size_t tail_characters = dialog_display_limit - head_characters;
    std::size_t characters = 0;
    std::size_t head_end = 0;
    // Counting stops at the 1001st character, which is enough to know that the text is too long.
    // head_end is then the offset of the 501st, where the first 500 end.
    for (std::size_t i = 0; i < text.size() && characters <= dialog_display_limit; ++i) {
        if (!starts_character(i)) continue;
        if (characters == head_characters) head_end = i;
        ++characters;
    }
    if (characters <= dialog_display_limit) return std::string(text);

    std::size_t tail_begin = text.size();
    // More than 1000 characters were counted, so 500 first bytes exist and tail_begin cannot run
    // below 0; it stops on a first byte, not inside a sequence.
    for (std::size_t kept = 0; kept < tail_characters;) {
        if (starts_character(--tail_begin)) ++kept;
    }
    std::string shown(text.substr(0, head_end));
    shown.append("\u2026");
    shown.append(text.substr(tail_begin));
    return shown;
}

std::string title_from_executable_path(std::string_view path) {
    const std::size_t folder_end = path.find_last_of("\\/:");
    std::string_view name = folder_end == std::string_view::npos ? path : path.substr(folder_end + 1);
    // Searched after the folder is cut off, so a dot in a folder's name does not count.
    // "tool.tar.exe" gives "tool.tar".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

}  // namespace ui
