// The Win32 realisation of a window and its controls: native static, edit
// and button controls at the stored places, in the stored fonts, and the
// translation of their key, focus and mouse messages for the window's
// rules; the event loop hands each key message to apply_keyboard_rules
// before Windows' own handling.
#pragma once

#include "accessible_name.h"
#include "handles.h"
#include "ui/controls.h"
#include "ui/keyboard.h"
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
// for a positive one; the rest as every control font of the layout has it.
OwnedFont create_font(const ui::Font& font);

class FormWindow;

// A native control, whose window the form's window owns and destroys. Its
// window procedure is subclassed while this object lives, to translate
// its focus and mouse messages for the window's rules.
class ControlWindow : public ui::ControlPeer {
public:
    ControlWindow(FormWindow& owner, ui::Control& control, HWND hwnd);
    // Lets go of the control (keeping its last text) and of the procedure.
    ~ControlWindow() override;
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    std::string utf8_text() const override;
    void set_utf8_text(std::string_view utf8) override;

    HWND hwnd() const noexcept { return hwnd_; }
    ui::Control& control() const noexcept { return control_; }
    void select_all() const noexcept;

    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

private:
    FormWindow& owner_;
    ui::Control& control_;
    HWND hwnd_;
    std::optional<AccessibleName> accessible_name_;
    // Windows gives the focus inside the handling of the left button's
    // press without telling why; the press in progress tells it.
    bool in_left_press_ = false;
};

// A top-level window and its controls. Each handle has its owner here, so
// that a construction that fails half-way leaves nothing behind.
class FormWindow : public ui::FormPeer {
public:
    FormWindow(Win32Platform& platform, ui::Form& form);
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    void show_window() override;
    void hide_window() override;
    void focus(ui::Control& control, ui::FocusEntry entry) override;
    void focus_window() override;
    void select_all(ui::Control& field) override;
    void show_cues(ui::KeyboardCues cues) override;
    // In the fonts that create_font gives, on the screen.
    ui::Size text_size(const ui::Control& control, std::string_view utf8) const override;

    HWND hwnd() const noexcept { return window_.get(); }
    ui::Form& form() const noexcept { return form_; }
    Win32Platform& platform() const noexcept { return platform_; }

    // The window's rules, which carry out what they decide through this
    // window.
    ui::WindowInput& input() noexcept { return input_; }

    // The window of ours that `any` (a control or the window) belongs to.
    static FormWindow* from(HWND any) noexcept;
    ControlWindow* control_window(HWND hwnd) const noexcept;

    // Carries out the keyboard rules for a key message bound for this
    // window or one of its controls, before Windows' own handling; true
    // when the message is used up.
    bool apply_keyboard_rules(const MSG& message);

    // For the window procedure (window_procedure.h): the window is ours
    // from its first message to its last.
    void attach_window(HWND hwnd) noexcept { attach_to_holder(window_, hwnd); }
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

private:
    void create_controls(HINSTANCE instance);

    Win32Platform& platform_;
    ui::Form& form_;
    ui::WindowInput input_;
    // Destroyed from the last up: the controls let go of their windows,
    // the window goes with its children, and then the pictures and fonts
    // they were drawn with.
    std::vector<OwnedFont> fonts_;
    std::vector<OwnedIcon> glyphs_;
    OwnedObjectWindow window_;
    std::vector<std::unique_ptr<ControlWindow>> controls_;
    bool shown_ = false;
};

}  // namespace ui::win32
