// The error dialog on Windows: the task dialog of the common controls
// version 6 where the system has it, else a dialog of our own with the same
// title, icon, text, buttons and default.
#pragma once

#include "ui/application.h"

#include <windows.h>

#include <functional>
#include <string>

namespace ui::win32 {

struct ErrorDialogRequest {
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;
    std::wstring title;
    std::wstring text;  // lines broken with CR LF
    // The error trap for the fallback dialog's procedure.
    std::function<void(const std::function<void()>&)> guard;
};

// Shows the dialog modally and waits for the answer: OK (button 1) or
// Cancel (button 2, and Escape, Alt+F4 and the close box).
ui::DialogAnswer show_task_dialog_or_fallback(const ErrorDialogRequest& request, bool force_fallback);

// The dialog of our own alone.
ui::DialogAnswer show_fallback_dialog(const ErrorDialogRequest& request);

}  // namespace ui::win32
