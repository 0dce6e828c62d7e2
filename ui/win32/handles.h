// Owners of the system's handles: each handle is released once, by the
// one object that holds it, also when a constructor gives up half-way.
#pragma once

#include <windows.h>

#include <utility>

namespace ui::win32 {

template <typename Handle, typename Release>
class Owned {
public:
    Owned() noexcept = default;
    explicit Owned(Handle handle) noexcept : handle_(handle) {}
    ~Owned() { reset(); }
    Owned(Owned&& other) noexcept : handle_(other.release()) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }
    // Lets go of the handle without releasing it.
    Handle release() noexcept { return std::exchange(handle_, nullptr); }
    // The holder is empty while the old handle goes, so that what its
    // release sets off finds nothing to release twice.
    void reset(Handle handle = nullptr) noexcept {
        if (Handle old = std::exchange(handle_, handle)) Release{}(old);
    }

private:
    Handle handle_ = nullptr;
};

struct DeleteGdiObject {
    void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
struct DestroyIconHandle {
    void operator()(HICON icon) const noexcept { DestroyIcon(icon); }
};
// A window whose procedure reaches a C++ object through its user data
// (window_procedure.h): the object is cut off first, so that the messages
// of the destruction reach none that is itself being destroyed.
struct DestroyObjectWindow {
    void operator()(HWND hwnd) const noexcept {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }
};

using OwnedFont = Owned<HFONT, DeleteGdiObject>;
using OwnedIcon = Owned<HICON, DestroyIconHandle>;
using OwnedObjectWindow = Owned<HWND, DestroyObjectWindow>;

// What an object's attach_window does with its holder (window_procedure.h):
// takes the window at its first message, and lets go of it at its last,
// when the window is going already.
inline void attach_to_holder(OwnedObjectWindow& holder, HWND hwnd) noexcept {
    if (hwnd) holder.reset(hwnd);
    else holder.release();
}

// The screen's device context, borrowed for measuring.
class ScreenContext {
public:
    ScreenContext() noexcept : dc_(GetDC(nullptr)) {}
    ~ScreenContext() {
        if (dc_) ReleaseDC(nullptr, dc_);
    }
    ScreenContext(const ScreenContext&) = delete;
    ScreenContext& operator=(const ScreenContext&) = delete;
    HDC get() const noexcept { return dc_; }

private:
    HDC dc_;
};

// An object selected into a device context until the end of the scope.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~SelectedObject() { SelectObject(dc_, previous_); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace ui::win32
