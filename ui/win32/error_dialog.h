// The error dialog on Windows, built from its description (ui/dialog.h):
// the task dialog of the common controls version 6 where the system has
// it, else a dialog of our own with the same title, icon, text, buttons,
// default and Escape answer. Either disables its owner while it is open
// and enables it again before its window goes.
#pragma once

#include "ui/dialog.h"

#include <windows.h>

#include <string>

namespace ui::win32 {

struct ErrorDialogRequest {
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;
    const ui::DialogDescription* description = nullptr;
};

// The task dialog's identifier of the button at `index`: its position
// counted from 1.
int task_dialog_button_id(std::size_t index) noexcept;
// The fallback dialog's, apart from IDOK and IDCANCEL, which the dialog
// manager sends for Enter without a default button and for Escape.
int fallback_button_id(std::size_t index) noexcept;

// Shows the dialog modally and waits for the answer: the task dialog where
// the system offers one and the description fits it, unless `own_dialog`;
// otherwise the dialog of our own.
ui::DialogAnswer show_task_dialog_or_fallback(const ErrorDialogRequest& request, bool own_dialog);

// The dialog of our own alone.
ui::DialogAnswer show_fallback_dialog(const ErrorDialogRequest& request);

}  // namespace ui::win32
