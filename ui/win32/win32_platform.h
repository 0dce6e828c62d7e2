// The Win32 realisation of the windowing layer: the hidden application
// window with the taskbar entry, the event loop with the window's keyboard
// rules, the error dialog and the end of the process.
#pragma once

#include "handles.h"
#include "ui/application.h"

#include <windows.h>

#include <string>

namespace ui::win32 {

// Which error dialog the platform shows: the system's task dialog where
// comctl32 offers one (version 6, Windows Vista and later), otherwise the
// dialog of our own, which older systems get; or the dialog of our own on
// every system.
enum class ErrorDialogs { TaskDialogWhereOffered, OwnDialog };

class Win32Platform : public ui::Platform {
public:
    // Resources are read from the executable's resources under their
    // names, each preceded by `resource_prefix`.
    Win32Platform(HINSTANCE instance, std::string resource_prefix,
                  ErrorDialogs dialogs = ErrorDialogs::TaskDialogWhereOffered);
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    std::optional<std::string> find_resource(std::string_view resource_name) override;
    std::string executable_path() const override;
    void start_windowing(const std::string& title) override;
    std::unique_ptr<ui::FormPeer> realize(ui::Form& form) override;
    void run_event_loop() override;
    void quit_event_loop() override;
    void cancel_mouse_capture() override;
    ui::DialogAnswer show_error_dialog(const ui::DialogDescription& dialog, const ui::Form* main_form) override;
    [[noreturn]] void end_process(int exit_code) override;

    HINSTANCE instance() const noexcept { return instance_; }
    HWND application_window() const noexcept { return application_window_.get(); }
    // The application icon in the system's size for `metric` (SM_CXICON,
    // SM_CXSMICON); owned by the platform.
    HICON application_icon(int metric) const noexcept;
    // Makes the application window, and so the taskbar entry, visible.
    void show_application_window() noexcept;

    // The application window's, for its window procedure (window_procedure.h):
    // the window is the platform's from its first message to its last.
    void attach_window(HWND hwnd) noexcept { attach_to_holder(application_window_, hwnd); }
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

private:
    HINSTANCE instance_;
    std::string resource_prefix_;
    OwnedIcon big_icon_;
    OwnedIcon small_icon_;
    OwnedObjectWindow application_window_;
    bool quit_ = false;
    ErrorDialogs dialogs_;
};

}  // namespace ui::win32
