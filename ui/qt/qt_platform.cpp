#include "qt_platform.h"

#include "ui/error_trap.h"
#include "ui/modal_dialog.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFontInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ui::qt {

void scale_window_by_desktop_factor() {
    // Rounding the factor to a whole one would show a 150 % desktop the
    // window at 200 % or 100 %.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

namespace {

std::string lower_case(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string environment_variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string platform_for_session(const DesktopSession& session) {
    if (!session.chosen_platform.empty() || session.platform_on_command_line) return {};
    // The rule by which Qt 5 recognised GNOME's Wayland session.
    const bool gnome = lower_case(session.current_desktop).find("gnome") != std::string::npos ||
                       lower_case(session.session_desktop).find("gnome") != std::string::npos;
    if (!gnome || session.session_type != "wayland" || session.x_display.empty()) return {};
    return "xcb;wayland";
}

DesktopSession this_desktop_session(int argc, char** argv) {
    DesktopSession session{.chosen_platform = environment_variable("QT_QPA_PLATFORM"),
                           .session_type = environment_variable("XDG_SESSION_TYPE"),
                           .current_desktop = environment_variable("XDG_CURRENT_DESKTOP"),
                           .session_desktop = environment_variable("XDG_SESSION_DESKTOP"),
                           .x_display = environment_variable("DISPLAY")};
    // Qt takes its options with one dash or two.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform") session.platform_on_command_line = true;
    }
    return session;
}

QtApplication::QtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QtApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    ui::run_trapped([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

namespace {

// The family the dialog falls back on: a proportional sans-serif that the
// Debian package depends on (fonts-liberation), the one the main window's
// Arial resolves to.
constexpr auto fallback_dialog_family = "Liberation Sans";

// The desktop's font for message boxes, unless it resolves to a fixed-pitch
// face: where fontconfig knows no more fonts than the package's, its
// generic "sans-serif" and Qt's default family both come out as Liberation
// Mono. Then the same size and weight in the fallback family.
QFont dialog_font(const QFont& desktop_font) {
    if (!QFontInfo(desktop_font).fixedPitch()) return desktop_font;
    QFont font = desktop_font;
    font.setFamilies({QString::fromLatin1(fallback_dialog_family)});
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

ErrorDialog::ErrorDialog(ui::DialogDescription description, QWidget* parent)
    : QMessageBox(QMessageBox::Critical, from_utf8(description.title),
                  from_utf8(description.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  QMessageBox::NoButton, parent),
      description_(std::move(description)) {
    setTextFormat(Qt::PlainText);
    // Its label and buttons take it from the dialog.
    setFont(dialog_font(font()));
    // The same role for every button keeps them in the described order
    // whatever button order the desktop prefers.
    for (const ui::DialogButton& each : description_.buttons)
        buttons_.push_back(addButton(from_utf8(each.caption), QMessageBox::ActionRole));
    setDefaultButton(button(description_.default_answer));
    setWindowModality(Qt::ApplicationModal);
}

QPushButton* ErrorDialog::button(ui::DialogAnswer answer) const noexcept {
    const std::size_t index = description_.index_of(answer);
    return index < buttons_.size() ? buttons_[index] : nullptr;
}

ui::DialogAnswer ErrorDialog::answer() const noexcept {
    const auto clicked = std::find(buttons_.begin(), buttons_.end(), clickedButton());
    return description_.answer_at(static_cast<std::size_t>(clicked - buttons_.begin()));
}

void ErrorDialog::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    if (QPushButton* first = button(description_.first_focus)) first->setFocus(Qt::OtherFocusReason);
}

void ErrorDialog::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) reject();
    else if (event->matches(QKeySequence::Copy))
        QGuiApplication::clipboard()->setText(from_utf8(ui::clipboard_text(description_)));
    else QMessageBox::keyPressEvent(event);
}

void ErrorDialog::closeEvent(QCloseEvent* event) { QDialog::closeEvent(event); }

QtPlatform::QtPlatform(QString resource_prefix, std::unique_ptr<QtApplication> application)
    : application_(std::move(application)),
      resource_prefix_(resource_prefix.isEmpty() ? QStringLiteral(":/") : std::move(resource_prefix)) {}

QtPlatform::~QtPlatform() = default;

std::optional<std::string> QtPlatform::find_resource(std::string_view resource_name) {
    QFile file(resource_prefix_ + from_utf8(resource_name));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string QtPlatform::executable_path() const {
    return to_utf8(QCoreApplication::applicationFilePath());
}

QIcon QtPlatform::application_icon() const {
    QIcon icon;
    for (const int size : std::array{16, 32, 48, 64, 128, 256})
        icon.addFile(resource_prefix_ + QStringLiteral("MAINICON/%1.png").arg(size), QSize(size, size));
    return icon;
}

void QtPlatform::start_windowing(const std::string& title) {
    // The taskbar entry and the window class carry the application title,
    // not the main window's caption.
    const QString name = from_utf8(title);
    QCoreApplication::setApplicationName(name);
    QGuiApplication::setDesktopFileName(name);
    QGuiApplication::setWindowIcon(application_icon());
    // The end of the program is the application object's decision.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

std::unique_ptr<ui::FormPeer> QtPlatform::realize(ui::Form& form) { return build_form_window(form, resource_prefix_); }

void QtPlatform::run_event_loop() { QApplication::exec(); }

void QtPlatform::quit_event_loop() { QCoreApplication::quit(); }

FormWindow* QtPlatform::window(const ui::Form& form) { return dynamic_cast<FormWindow*>(form.peer()); }

void QtPlatform::cancel_mouse_capture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

namespace {

// The program's windows as the error dialog's rule (ui/modal_dialog.h)
// sees them on Qt.
struct QtWindows {
    static QPointer<QWidget> active_window() { return QApplication::activeWindow(); }
    static QWidget* window_of(const ui::Form& form) { return QtPlatform::window(form); }
    // Qt has no window of the application's own: the dialog then stands
    // alone.
    static QWidget* application_window() { return nullptr; }
    // The dialog is application modal: Qt itself keeps every other window
    // from input while it is open.
    struct NoneDisabled {};
    static NoneDisabled disable_all_but(QWidget* /*parent*/) { return {}; }
    static void enable_again(NoneDisabled) {}
    static bool exists(const QPointer<QWidget>& widget) { return !widget.isNull(); }
    static void activate(const QPointer<QWidget>& window) { window->activateWindow(); }
};

}  // namespace

ui::DialogAnswer QtPlatform::show_error_dialog(const ui::DialogDescription& description, const ui::Form* main_form) {
    QtWindows windows;
    return ui::show_modal_dialog(windows, main_form, [&](QWidget* parent) {
        ErrorDialog dialog(description, parent);
        dialog.exec();
        return dialog.answer();
    });
}

void QtPlatform::end_process(int exit_code) {
    // At once, from inside the event in progress: nothing of Qt may run on.
    std::fflush(nullptr);
    std::_Exit(exit_code);
}

}  // namespace ui::qt

std::unique_ptr<ui::Platform> ui::start_platform(int& argc, char** argv, const PlatformOptions& options) {
    // Before QApplication exists, which reads the scaling and the
    // platform once. The platform reaches Qt through its own variable: Qt
    // has no other way to be told it but the command line, which is the
    // user's. The program starts no other programs that could inherit it.
    qt::scale_window_by_desktop_factor();
    if (const std::string platform = qt::platform_for_session(qt::this_desktop_session(argc, argv)); !platform.empty())
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
    auto application = std::make_unique<qt::QtApplication>(argc, argv);
    return std::make_unique<qt::QtPlatform>(qt::from_utf8(options.resource_prefix), std::move(application));
}
