// The Win32 realisation of a window and its controls: native static, edit
// and button controls at the stored places, in the stored fonts, and the
// window's focus and keyboard rules, which the event loop applies to each
// key message before Windows' own handling (translate).
#pragma once

#include "ui/controls.h"
#include "ui/layout.h"
#include "win32_platform.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui::win32 {

// A control font as stored: em height for a negative height, cell height
// for a positive one; the rest as every control font of the layout has
// it. The caller deletes it (DeleteObject).
HFONT create_font(const ui::Font& font);

// Text sizes in the fonts that create_font gives, on the screen.
class Win32TextMeasure : public ui::TextMeasure {
public:
    ui::Size text_size(const ui::Control& control, std::string_view utf8) const override;
};

class FormWindow;

// A native control; its window procedure is subclassed for the rules of
// the layout's edit fields and buttons.
class ControlWindow : public ui::ControlPeer {
public:
    ControlWindow(FormWindow& owner, ui::Control& control, HWND hwnd);
    ~ControlWindow() override;
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    std::string utf8_text() const override;
    void set_utf8_text(std::string_view utf8) override;

    HWND hwnd() const noexcept { return hwnd_; }
    ui::Control& control() const noexcept { return control_; }
    bool is_button() const noexcept;
    bool is_edit() const noexcept { return control_.kind() == ui::ControlKind::Edit; }
    void select_all() const noexcept;

    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

private:
    FormWindow& owner_;
    ui::Control& control_;
    HWND hwnd_;
    // Edit fields select their text when entered: at once, or, when
    // entered by a left-button press, on its release. Entered until the
    // focus moves to another control of the same window; a dialog taking
    // the focus and giving it back is no new entry.
    bool entered_ = false;
    bool pressing_ = false;
    bool select_on_release_ = false;
};

class FormWindow : public ui::FormPeer {
public:
    FormWindow(Win32Platform& platform, ui::Form& form);
    ~FormWindow() override;
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    void show_window() override;
    void hide_window() override;

    HWND hwnd() const noexcept { return hwnd_; }
    ui::Form& form() const noexcept { return form_; }
    Win32Platform& platform() const noexcept { return platform_; }

    // The window of ours that `any` (a control or the window) belongs to.
    static FormWindow* from(HWND any) noexcept;
    ControlWindow* control_window(HWND hwnd) const noexcept;

    // The keyboard rules for a key message bound for this window or one of
    // its controls; true when the message is used up.
    bool translate(const MSG& message);

    // Called by a control losing the focus: Enter must go down anew.
    void forget_enter(const ControlWindow& control) noexcept;

    // For the window procedure (window_procedure.h).
    void attach_window(HWND hwnd) noexcept { hwnd_ = hwnd; }
    template <typename Action>
    void guard(Action&& action) noexcept;
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

private:
    void create_controls(HINSTANCE instance);
    void move_focus(const ControlWindow* from, bool forward);
    void focus(const ui::Control* control);
    void show_cues(WORD cues);

    Win32Platform& platform_;
    ui::Form& form_;
    HWND hwnd_ = nullptr;
    std::vector<std::unique_ptr<ControlWindow>> controls_;
    std::vector<HFONT> fonts_;
    HICON glyph_ = nullptr;
    // The control that had the focus when the window was last deactivated.
    HWND last_focus_ = nullptr;
    // Enter went down on this control with these modifiers.
    const ControlWindow* enter_control_ = nullptr;
    ui::KeyModifiers enter_modifiers_;
};

template <typename Action>
void FormWindow::guard(Action&& action) noexcept {
    platform_.guard(std::forward<Action>(action));
}

}  // namespace ui::win32
