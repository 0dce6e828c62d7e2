// The error dialog's place among the program's windows, decided here for
// every toolkit: its parent is the active window, else the main window
// (none while that is being created), else the application's own; every
// window of the program is disabled while it is open; afterwards the
// window that was active gets its activation back, as far as it still
// exists, and with it the focus that its own rules (keyboard.h) remember.
//
// The parent is left to the dialog: a modal dialog disables its owner
// itself and enables it again before its own window goes. Were the owner
// still disabled then, the system would hand the activation to some other
// window, perhaps another program's, and the program could not take the
// foreground back afterwards.
#pragma once

#include "controls.h"
#include "dialog.h"

#include <concepts>
#include <type_traits>
#include <utility>

namespace ui {

// The handle of a toolkit's window, as active_window() gives it.
template <typename Windows>
using WindowHandle = decltype(std::declval<Windows&>().active_window());

// The toolkit's side, with its own handle type, which tests false for none:
//   active_window()                      what was active
//   window_of(const Form&)               a realised form's window, or none
//   application_window()                 the application's window, or none
//   disable_all_but(parent) -> token     every enabled window but `parent`
//                                        disabled
//   enable_again(token)                  those windows enabled again
//   exists(window)                       the window is still there
//   activate(window)
template <typename Windows>
concept DialogWindows = requires(Windows& windows, const Form& form, WindowHandle<Windows> window) {
    static_cast<bool>(window);
    { windows.window_of(form) } -> std::convertible_to<WindowHandle<Windows>>;
    { windows.application_window() } -> std::convertible_to<WindowHandle<Windows>>;
    windows.enable_again(windows.disable_all_but(window));
    { windows.exists(window) } -> std::convertible_to<bool>;
    windows.activate(window);
};

// `show(parent)` shows the dialog modally and returns the answer; when it
// throws, the windows are enabled again and the exception passes on.
template <DialogWindows Windows, typename Show>
    requires std::is_invocable_r_v<DialogAnswer, Show, WindowHandle<Windows>&>
DialogAnswer show_modal_dialog(Windows& windows, const Form* main_form, Show&& show) {
    const auto active = windows.active_window();
    auto parent = active;
    if (!parent && main_form) parent = windows.window_of(*main_form);
    if (!parent) parent = windows.application_window();

    auto disabled = windows.disable_all_but(parent);
    // A dialog that cannot be shown must not leave the program's windows
    // disabled: nothing could reach them any more.
    const DialogAnswer answer = [&] {
        try {
            return std::forward<Show>(show)(parent);
        } catch (...) {
            windows.enable_again(std::move(disabled));
            throw;
        }
    }();
    windows.enable_again(std::move(disabled));

    if (active && windows.exists(active)) windows.activate(active);
    return answer;
}

}  // namespace ui
