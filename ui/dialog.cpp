/*
 * Describes the error dialog as data and maps between an answer and its button's position, so that
 * a toolkit can work with plain indexes.
 */
#include "dialog.h"

#include <utility>

namespace ui {

std::size_t DialogDescription::index_of(DialogAnswer answer) const noexcept {
    std::size_t index = 0;
    while (index < buttons.size() && buttons[index].answer != answer) ++index;
    // With no match this is buttons.size(), which answer_at turns into escape_answer.
    return index;
}

DialogAnswer DialogDescription::answer_at(std::size_t index) const noexcept {
    return index < buttons.size() ? buttons[index].answer : escape_answer;
}

DialogDescription error_dialog(std::string title, std::string text) {
    DialogDescription dialog;
    dialog.title = std::move(title);
    dialog.text = std::move(text);
    dialog.icon = DialogIcon::Error;
    dialog.buttons = {{DialogAnswer::Ok, "&OK"}, {DialogAnswer::Cancel, "Cancel"}};
    dialog.default_answer = DialogAnswer::Ok;
    dialog.escape_answer = DialogAnswer::Cancel;
    dialog.first_focus = DialogAnswer::Ok;
    return dialog;
}

}  // namespace ui
