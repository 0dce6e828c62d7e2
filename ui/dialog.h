// The error dialog as every toolkit shows it, described once: its title,
// text, buttons with their captions in their order, the default
// button, what Escape (and Alt+F4 and the close box) answers, and the
// button that has the focus first. A toolkit builds its dialog from this
// description, with the system's error icon, and adds no caption or
// button rule of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum class DialogAnswer { Ok, Cancel };

struct DialogButton {
    DialogAnswer answer = DialogAnswer::Ok;
    // UTF-8; "&" marks the access key, "&&" is a literal "&".
    std::string caption;
};

struct DialogDescription {
    std::string title;
    std::string text;  // lines broken with CR LF
    std::vector<DialogButton> buttons;  // left to right
    DialogAnswer default_answer = DialogAnswer::Ok;  // Enter presses it; it is drawn as the default
    DialogAnswer escape_answer = DialogAnswer::Cancel;  // Escape, Alt+F4, the close box
    DialogAnswer first_focus = DialogAnswer::Ok;

    // The position of the button that gives `answer`; buttons.size() when
    // none does.
    std::size_t index_of(DialogAnswer answer) const noexcept;
    // What the dialog answers when it ends with the button at `index`; any
    // other index (Escape, Alt+F4, the close box, a dialog that could not
    // be shown) gives Escape's answer.
    DialogAnswer answer_at(std::size_t index) const noexcept;
};

// The caption as it reads without its access-key marks: each "&" that marks
// a key is dropped, and "&&" reads "&".
std::string caption_without_access_keys(std::string_view caption);

// What Ctrl+C in the dialog puts on the clipboard, as Windows' message
// boxes copy themselves: the title, the text and the buttons' captions
// (without their access-key marks, three blanks between two), each block
// between lines of 27 dashes, every line ended with CR LF.
std::string clipboard_text(const DialogDescription& dialog);

// The error dialog with `title` and `text`: error icon, "&OK" then
// "Cancel", OK the default button and first in focus, Escape answering
// Cancel.
DialogDescription error_dialog(std::string title, std::string text);

}  // namespace ui
