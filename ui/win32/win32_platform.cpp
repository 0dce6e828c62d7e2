/*
 * Runs the process-wide side of the Windows interface: the application window behind the taskbar
 * entry, the resources, the event loop and the error dialog. start_platform only prepares the
 * common controls and makes the platform object; start_windowing then creates the application
 * window, and it has to precede realize, because each form takes its owner window and icons from
 * here. The event loop offers key messages to the form they belong to and dispatches what the form
 * does not use up. Closing or activating the application window is passed on to the main form.
 */
#include "win32_platform.h"

#include "error_dialog.h"
#include "form_window.h"
#include "window_procedure.h"

#include "runtime/utf16.h"
#include "ui/error_trap.h"
#include "ui/modal_dialog.h"

#include <commctrl.h>

#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ui::win32 {

namespace {

constexpr wchar_t application_class_name[] = L"FlinearApplication";

// The taskbar entry's window: never drawn itself (size 0 at the origin),
// minimisable through the taskbar.
constexpr DWORD application_style = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;

// The program's windows as the error dialog's rule (ui/modal_dialog.h)
// sees them on Windows.
struct Win32Windows {
    HWND application;

    static HWND active_window() noexcept { return GetActiveWindow(); }
    static HWND window_of(const ui::Form& form) noexcept {
        // A form without a peer, or with one of another kind, gives nullptr.
        const auto* window = dynamic_cast<const FormWindow*>(form.peer());
        return window ? window->hwnd() : nullptr;
    }
    HWND application_window() const noexcept { return application; }
    // The thread's enabled top-level windows but `parent`, disabled; the
    // dialog takes care of its parent itself.
    static std::vector<HWND> disable_all_but(HWND parent) {
        // The callback can capture nothing if it is to be a plain function pointer, so its state
        // travels through the LPARAM.
        struct Found {
            HWND parent;
            std::vector<HWND> windows;
            bool complete = true;
        } enumerated{parent, {}, true};
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hwnd, LPARAM context) -> BOOL {
                auto& found = *reinterpret_cast<Found*>(context);
                // Windows that are disabled already are left out, so that enable_again does not
                // enable one that was disabled before the dialog. With A enabled, B disabled and P
                // the parent, the list holds A alone.
                if (hwnd == found.parent || !IsWindowEnabled(hwnd)) return TRUE;
                // Nothing may be thrown through the system's frame.
                try {
                    found.windows.push_back(hwnd);
                } catch (...) {
                    found.complete = false;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&enumerated));
        // Listing comes before disabling, so when memory runs out no window has been disabled yet.
        if (!enumerated.complete) throw std::bad_alloc();
        for (HWND hwnd : enumerated.windows) EnableWindow(hwnd, FALSE);
        // A member of a local object is not moved on return by itself; without the move the list
        // would be copied, which could throw after the windows were disabled.
        return std::move(enumerated.windows);
    }
    // A window may have been destroyed while the dialog was open, so each is tested first.
    static void enable_again(const std::vector<HWND>& windows) noexcept {
        for (HWND hwnd : windows)
            if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
    }
    static bool exists(HWND hwnd) noexcept { return IsWindow(hwnd) != FALSE; }
    static void activate(HWND window) noexcept { SetActiveWindow(window); }
};

}  // namespace

Win32Platform::Win32Platform(HINSTANCE instance, std::string resource_prefix, ErrorDialogs dialogs)
    : instance_(instance), resource_prefix_(std::move(resource_prefix)), dialogs_(dialogs) {}

Win32Platform::~Win32Platform() {
    // A class cannot be unregistered while one of its windows exists, so the window goes first.
    application_window_.reset();
    // The class holds the icons, which go after it; a later platform in
    // the same process registers it anew with its own.
    UnregisterClassW(application_class_name, instance_);
}

// Looks up the prefix and the name joined: with the prefix P_ the name OK finds P_OK. The bytes
// are copied with their full size, zeros included, and the loaded resource needs no release. A
// missing resource gives nullopt.
std::optional<std::string> Win32Platform::find_resource(std::string_view resource_name) {
    std::string name = resource_prefix_;
    name.append(resource_name);
    HRSRC found = FindResourceW(instance_, flinear::to_utf16(name).c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) return std::nullopt;
    HGLOBAL loaded = LoadResource(instance_, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return std::nullopt;
    return std::string(static_cast<const char*>(bytes), SizeofResource(instance_, found));
}

std::string Win32Platform::executable_path() const {
    // Paths may exceed MAX_PATH; grow until the name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A name that was cut off returns the full buffer size, so only a smaller length is
        // complete. A path of 300 characters fills the first 260, the buffer doubles to 520, and
        // the second call returns 300.
        if (length < path.size()) {
            path.resize(length);
            return flinear::to_utf8(path);
        }
        path.resize(path.size() * 2);
    }
}

HICON Win32Platform::application_icon(int metric) const noexcept {
    // Every metric other than SM_CXSMICON gives the big icon. The handle remains the platform's
    // and must not be destroyed by the caller.
    return metric == SM_CXSMICON ? small_icon_.get() : big_icon_.get();
}

void Win32Platform::start_windowing(const std::string& title) {
    // Loaded without LR_SHARED, so the icons must be destroyed by their holder. If the resource is
    // missing the handle is null and start-up goes on without an icon.
    big_icon_.reset(static_cast<HICON>(LoadImageW(instance_, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                  GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR)));
    small_icon_.reset(static_cast<HICON>(LoadImageW(instance_, L"MAINICON", IMAGE_ICON,
                                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                    LR_DEFAULTCOLOR)));
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure<Win32Platform>;
    window_class.hInstance = instance_;
    window_class.hIcon = big_icon_.get();
    window_class.hIconSm = small_icon_.get();
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = application_class_name;
    // Registration fails if the class still exists in this process, which is why the destructor
    // unregisters it.
    if (!RegisterClassExW(&window_class)) throw std::runtime_error("cannot register the application window class");

    const std::wstring caption = flinear::to_utf16(title);
    // attach_window takes the window with its first message.
    CreateWindowExW(0, application_class_name, caption.c_str(), application_style, 0, 0, 0, 0, nullptr, nullptr,
                    instance_, this);
    if (!application_window_) throw std::runtime_error("cannot create the application window");
    SendMessageW(application_window(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_.get()));
    SendMessageW(application_window(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.get()));
    // Neither moved nor sized nor maximised: it has no place of its own.
    HMENU system_menu = GetSystemMenu(application_window(), FALSE);
    // Close stays in the menu and arrives in handle as WM_SYSCOMMAND.
    for (const UINT command : {UINT{SC_MAXIMIZE}, UINT{SC_SIZE}, UINT{SC_MOVE}}) DeleteMenu(system_menu, command, MF_BYCOMMAND);
}

void Win32Platform::show_application_window() noexcept {
    // Forms call this at each showing, so it does nothing once the window is visible. Showing it
    // without activation leaves the active window as it is.
    if (application_window_ && !IsWindowVisible(application_window()))
        ShowWindow(application_window(), SW_SHOWNOACTIVATE);
}

LRESULT Win32Platform::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    // The application window represents the application object's main window.
    const ui::Application* application = ui::current_application();
    ui::Form* main_form = application ? application->main_form() : nullptr;
    auto* main_window = main_form ? dynamic_cast<FormWindow*>(main_form->peer()) : nullptr;
    switch (message) {
    case WM_CLOSE:
        // Closing the program from the taskbar closes the main window.
        if (main_form) main_form->close();
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits for itself: 0xF063 masked gives 0xF060, which is
        // SC_CLOSE. Returning 0 even without a main form keeps DefWindowProcW from destroying the
        // application window.
        if ((wparam & 0xFFF0) == SC_CLOSE) {
            if (main_form) main_form->close();
            return 0;
        }
        break;
    case WM_ACTIVATE:
        // Activated through the taskbar: the main window takes over.
        if (LOWORD(wparam) != WA_INACTIVE && main_window && IsWindowVisible(main_window->hwnd()) &&
            IsWindowEnabled(main_window->hwnd())) {
            // A main window disabled by an open dialog does not get here, so the taskbar cannot
            // activate it past the dialog.
            SetActiveWindow(main_window->hwnd());
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(application_window(), message, wparam, lparam);
}

std::unique_ptr<ui::FormPeer> Win32Platform::realize(ui::Form& form) { return std::make_unique<FormWindow>(*this, form); }

void Win32Platform::run_event_loop() {
    // Cleared at the start, so the loop can run again after an earlier quit. It also ends at
    // WM_QUIT (0) and when GetMessageW fails (-1).
    quit_ = false;
    MSG message;
    while (!quit_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
        bool used = false;
        if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) {
            // Key messages for dialogs and for the application window find no form and are
            // dispatched as usual. `used` stays false when the rules do not run to their end.
            if (FormWindow* window = FormWindow::from(message.hwnd))
                ui::run_trapped([&] { used = window->apply_keyboard_rules(message); });
        }
        if (used) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Win32Platform::quit_event_loop() {
    // The message goes to the calling thread's queue, so this must be called on the thread that
    // runs the loop.
    quit_ = true;
    // Wakes the loop, which ends after the message in progress.
    PostMessageW(nullptr, WM_NULL, 0, 0);
}

void Win32Platform::cancel_mouse_capture() { ReleaseCapture(); }

ui::DialogAnswer Win32Platform::show_error_dialog(const ui::DialogDescription& dialog, const ui::Form* main_form) {
    ErrorDialogRequest request;
    request.instance = instance_;
    request.description = &dialog;
    Win32Windows windows{application_window()};
    // The parent is known only when show_modal_dialog calls back, so the request is completed
    // there. It points to the caller's description, which is enough because the call returns only
    // after the answer.
    return ui::show_modal_dialog(windows, main_form, [&](HWND parent) {
        request.parent = parent;
        return show_task_dialog_or_fallback(request, dialogs_ == ErrorDialogs::OwnDialog);
    });
}

// Ends the process without unwinding the stack, so destructors of objects still in scope do not
// run. An exit code of -1 is reported as 4294967295.
void Win32Platform::end_process(int exit_code) { ExitProcess(static_cast<UINT>(exit_code)); }

}  // namespace ui::win32

std::unique_ptr<ui::Platform> ui::start_platform(int& /*argc*/, char** /*argv*/, const PlatformOptions& options) {
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    // The control classes must be registered before the first control is created. The module
    // handle below is the executable's, so resources are looked up there.
    InitCommonControlsEx(&classes);
    return std::make_unique<win32::Win32Platform>(GetModuleHandleW(nullptr), options.resource_prefix);
}
