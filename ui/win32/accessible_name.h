// A control's name for screen readers. Without one of its own, Windows
// names an edit field after the static text before it and a button after
// its caption; a control that answers WM_GETOBJECT with the system's
// standard accessible object, wrapped to give the name of the form
// description, is read by that name and otherwise as the system reads it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace ui::win32 {

class NamedAccessible;

class AccessibleName {
public:
    explicit AccessibleName(std::wstring name) : name_(std::move(name)) {}
    ~AccessibleName();
    AccessibleName(const AccessibleName&) = delete;
    AccessibleName& operator=(const AccessibleName&) = delete;

    // The answer to WM_GETOBJECT sent to `hwnd`; nullopt leaves the
    // request to the control. The object is made at the first request, so
    // that a program nobody reads starts no COM.
    std::optional<LRESULT> answer(HWND hwnd, WPARAM flags, LPARAM object_id);

private:
    std::wstring name_;
    NamedAccessible* object_ = nullptr;  // one reference, ours
    bool apartment_entered_ = false;
};

}  // namespace ui::win32
