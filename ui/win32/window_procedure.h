// The window procedure of the window classes of ours. The C++ object behind
// a window comes as CreateWindowEx's parameter and is kept in the window's
// user data from WM_NCCREATE to WM_NCDESTROY; in between it handles every
// message inside the error trap (ui/error_trap.h), so that no exception
// crosses a Win32 frame. T provides:
//   void attach_window(HWND hwnd) noexcept   the window, nullptr at its end
//   LRESULT handle(UINT, WPARAM, LPARAM)     the messages
#pragma once

#include "ui/error_trap.h"

#include <windows.h>

namespace ui::win32 {

template <typename T>
LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* object = static_cast<T*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        object->attach_window(hwnd);
    }
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO) find no object yet.
    if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->attach_window(nullptr);
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    LRESULT result = 0;
    ui::run_trapped([&] { result = self->handle(message, wparam, lparam); });
    return result;
}

}  // namespace ui::win32
