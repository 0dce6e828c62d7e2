// The Qt realisation of the windowing layer: the application object's
// event dispatch, the windows, the error dialog and the end of the process.
#pragma once

#include "form_window.h"
#include "ui/application.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>
#include <string>
#include <vector>

namespace ui::qt {

// The stored layout is in logical pixels, and the desktop's scale factor
// (Xft.dpi, QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, a Wayland output's
// scale) enlarges the whole window by exactly that factor, fractional ones
// included, as Windows enlarges a program without DPI awareness: at 150 %
// the window is 1.5 times as large, laid out as at 100 %. At factor 1 one
// stored pixel is one screen pixel. Call before QtApplication exists.
void scale_window_by_desktop_factor();

// What the desktop tells a starting program about itself, from its
// environment and command line.
struct DesktopSession {
    std::string chosen_platform{};           // QT_QPA_PLATFORM
    bool platform_on_command_line = false;  // -platform
    std::string session_type{};              // XDG_SESSION_TYPE
    std::string current_desktop{};           // XDG_CURRENT_DESKTOP
    std::string session_desktop{};           // XDG_SESSION_DESKTOP
    std::string x_display{};                 // DISPLAY
};

// The Qt platform (plugin list) that the program asks for in `session`,
// or empty for Qt's own choice.
//
// GNOME's Wayland compositor (mutter 43) gives a native Wayland client's
// dialog no modality over its owner and no server-side decorations: the
// error dialog opens beside the main window with Qt's own title bar, a
// click on the main window takes the keyboard from it, and afterwards
// the activation does not come back to the control that had it. The same
// mutter keeps an X client's dialog modal, centred over its owner and
// decorated by itself. So on GNOME's Wayland session, with its XWayland
// display at hand, the program runs through XWayland, as Qt 5 programs do
// there by default, and falls back to Wayland if XWayland cannot be
// reached. A platform the user chose, in QT_QPA_PLATFORM or by -platform,
// is left alone; so are other desktops' Wayland sessions (KWin, weston),
// whose dialogs are modal and placed over their owners natively.
std::string platform_for_session(const DesktopSession& session);

// The session of this process. Call before QtApplication exists.
DesktopSession this_desktop_session(int argc, char** argv);

// QApplication whose dispatch of every event runs in the error trap
// (ui/error_trap.h): whatever escapes the handling of an event never
// reaches Qt.
class QtApplication : public QApplication {
public:
    QtApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The error dialog built from its description (ui/dialog.h): the buttons
// in their order with their captions, the default button, the first focus,
// and the answer of each way to end it.
class ErrorDialog : public QMessageBox {
public:
    ErrorDialog(ui::DialogDescription description, QWidget* parent);
    // The button that gives `answer`, or none.
    QPushButton* button(ui::DialogAnswer answer) const noexcept;
    // What the dialog answered: the clicked button's answer, or Escape's.
    ui::DialogAnswer answer() const noexcept;

protected:
    void showEvent(QShowEvent* event) override;
    // Escape, Alt+F4 and the close box end the dialog without a button,
    // and so with Escape's answer, whether or not a button gives it too;
    // QMessageBox would leave them to a button it guesses, or to none.
    // Ctrl+C copies the dialog as Windows' message boxes copy themselves.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    const ui::DialogDescription description_;
    std::vector<QPushButton*> buttons_;  // as the description orders them
};

class QtPlatform : public ui::Platform {
public:
    // Resources (form descriptions, pictures) are read under
    // `resource_prefix`; empty for those built into the program (":/").
    // `application` is the one the platform owns, if it is the platform's
    // to own (a test makes its own).
    explicit QtPlatform(QString resource_prefix = {}, std::unique_ptr<QtApplication> application = nullptr);
    ~QtPlatform() override;

    std::optional<std::string> find_resource(std::string_view resource_name) override;
    std::string executable_path() const override;
    void start_windowing(const std::string& title) override;
    std::unique_ptr<ui::FormPeer> realize(ui::Form& form) override;
    void run_event_loop() override;
    void quit_event_loop() override;
    void cancel_mouse_capture() override;
    ui::DialogAnswer show_error_dialog(const ui::DialogDescription& dialog, const ui::Form* main_form) override;
    [[noreturn]] void end_process(int exit_code) override;

    // The window realised for `form`, if any.
    static FormWindow* window(const ui::Form& form);

    // The application icon in every size it is drawn in.
    QIcon application_icon() const;

private:
    // First, so that it goes last.
    std::unique_ptr<QtApplication> application_;
    QString resource_prefix_;
};

}  // namespace ui::qt
