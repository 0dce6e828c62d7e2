/*
 * Describes the error dialog for a toolkit and interprets its outcome: error_dialog fills the
 * description, index_of and answer_at translate between answers and button positions, and
 * clipboard_text renders the whole as plain text.
 */
#include "dialog.h"

#include <utility>

namespace ui {

std::size_t DialogDescription::index_of(DialogAnswer answer) const noexcept {
    std::size_t index = 0;
    while (index < buttons.size() && buttons[index].answer != answer) ++index;
    return index;
}

DialogAnswer DialogDescription::answer_at(std::size_t index) const noexcept {
    return index < buttons.size() ? buttons[index].answer : escape_answer;
}

// Dropping one "&" and copying whatever follows it covers both cases: "&OK" gives "OK", and "A &&
// B" gives "A & B", because the second "&" is copied without being tested as a mark.
std::string caption_without_access_keys(std::string_view caption) {
    std::string plain;
    plain.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // A last "&" marks nothing and stays.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        plain += caption[i];
    }
    return plain;
}

std::string clipboard_text(const DialogDescription& dialog) {
    constexpr std::string_view rule = "---------------------------\r\n";
    std::string buttons;
    for (const DialogButton& each : dialog.buttons) {
        if (!buttons.empty()) buttons += "   ";
        buttons += caption_without_access_keys(each.caption);
    }
    std::string text;
    // The rule precedes each of the three blocks and follows the last, so four are written. The
    // buttons' block of the error dialog reads "OK   Cancel".
    for (const std::string_view block : {std::string_view(dialog.title), std::string_view(dialog.text),
                                         std::string_view(buttons)}) {
        text += rule;
        text += block;
        text += "\r\n";
    }
    text += rule;
    return text;
}

DialogDescription error_dialog(std::string title, std::string text) {
    DialogDescription dialog;
    dialog.title = std::move(title);
    dialog.text = std::move(text);
    dialog.buttons = {{DialogAnswer::Ok, "&OK"}, {DialogAnswer::Cancel, "Cancel"}};
    dialog.default_answer = DialogAnswer::Ok;
    dialog.escape_answer = DialogAnswer::Cancel;
    dialog.first_focus = DialogAnswer::Ok;
    return dialog;
}

}  // namespace ui
