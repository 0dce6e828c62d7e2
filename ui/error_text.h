// Texts of the error report that do not depend on any toolkit: the message
// as the dialog shows it, the dialog's whole text, and the application
// title derived from the executable's path.
#pragma once

#include <string>
#include <string_view>

namespace ui {

// Well-formed UTF-8 (Unicode table 3-7): no byte that cannot begin a
// sequence, no missing or wrong continuation byte, no sequence cut off by
// the end, no overlong form, no surrogate, nothing beyond U+10FFFF.
bool is_valid_utf8(std::string_view bytes) noexcept;

// The error's message as the dialog shows it: bytes that are not UTF-8 are
// read as Windows-1252 (the 8-bit code page of the separators), and a
// message that does not end with "." gets one; an empty message stays empty.
std::string dialog_message(std::string_view message_bytes);

// Line break of the dialog text: carriage return, line feed.
inline constexpr std::string_view dialog_line_break = "\r\n";

// "<message>\r\n\r\nPress OK to ignore and risk data corruption.\r\n
// Press Cancel to kill the program." for a message already passed through
// dialog_message.
std::string dialog_text(std::string_view message);

// Longest text, in characters, that a dialog lays out in full.
inline constexpr std::size_t dialog_display_limit = 1000;

// `text` (UTF-8) as a dialog can show it at once: a text of more than
// dialog_display_limit characters keeps its first and last halves of the
// limit, joined by "…". Laying out a pasted text of megabytes would
// hold the program for minutes and size the dialog far beyond the screen.
std::string elided_for_display(std::string_view text);

// The executable's file name without folder (cut after the last "\", "/"
// or ":") and without its last extension, if the name has a ".".
std::string title_from_executable_path(std::string_view path);

}  // namespace ui
