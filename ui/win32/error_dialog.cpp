#include "error_dialog.h"

#include "handles.h"

#include "runtime/utf16.h"
#include "ui/error_trap.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ui::win32 {

namespace {

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Looked up at run time: comctl32 before version 6 has no task dialog, and
// linking it would keep the program from starting there.
TaskDialogIndirectFunction find_task_dialog() {
    HMODULE comctl32 = GetModuleHandleW(L"comctl32.dll");
    if (!comctl32) return nullptr;
    return reinterpret_cast<TaskDialogIndirectFunction>(
        reinterpret_cast<void*>(GetProcAddress(comctl32, "TaskDialogIndirect")));
}

// ---------------------------------------------------------- the fallback

// An in-memory dialog template: the dialog, its icon, its text and its
// buttons; the places are set in WM_INITDIALOG, when the text can be
// measured.
class DialogTemplate {
public:
    DialogTemplate(const std::wstring& title) {
        align();
        const DWORD style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        put_dword(style);
        put_dword(0);  // extended style
        count_at_ = words_.size();
        put_word(0);  // number of items, counted below
        put_word(0);  // x
        put_word(0);  // y
        put_word(200);
        put_word(100);
        put_word(0);  // no menu
        put_word(0);  // the standard dialog class
        put_string(title);
        put_word(9);  // point size of the font
        put_string(L"Segoe UI");
    }

    void add(WORD id, WORD control_class, DWORD style, const std::wstring& text) {
        align();
        put_dword(style | WS_CHILD | WS_VISIBLE);
        put_dword(0);
        for (int i = 0; i < 4; ++i) put_word(0);  // x, y, cx, cy: laid out later
        put_word(id);
        put_word(0xFFFF);
        put_word(control_class);
        put_string(text);
        put_word(0);  // no creation data
        ++words_[count_at_];
    }

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void align() {
        if (words_.size() % 2) words_.push_back(0);
    }
    void put_word(WORD word) { words_.push_back(word); }
    void put_dword(DWORD dword) {
        put_word(LOWORD(dword));
        put_word(HIWORD(dword));
    }
    void put_string(const std::wstring& text) {
        for (const wchar_t c : text) put_word(static_cast<WORD>(c));
        put_word(0);
    }

    std::vector<WORD> words_;
    std::size_t count_at_ = 0;
};

constexpr WORD icon_id = 100;
constexpr WORD text_id = 101;
constexpr WORD button_class = 0x0080;
constexpr WORD static_class = 0x0082;

// Icon left, the text beside it, the buttons below on the right in their
// order; the dialog centred over its parent.
void lay_out(HWND dialog, std::size_t button_count) {
    constexpr int margin = 12, icon_size = 32, gap = 12, button_width = 88, button_height = 26, button_gap = 8,
                  max_text = 480;
    HWND text = GetDlgItem(dialog, text_id);
    const int length = GetWindowTextLengthW(text);
    std::wstring content(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(text, content.data(), length + 1);
    RECT bounds{0, 0, max_text, 0};
    {
        const ScreenContext screen;
        const SelectedObject font(screen.get(), reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
        DrawTextW(screen.get(), content.c_str(), length, &bounds, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    }

    const int count = static_cast<int>(button_count);
    const int buttons_width = count * button_width + std::max(count - 1, 0) * button_gap;
    const int text_left = margin + icon_size + gap;
    const int text_height = std::max<int>(bounds.bottom, icon_size);
    const int buttons_top = margin + text_height + gap;
    const int client_width = std::max<int>(text_left + bounds.right + margin, margin + buttons_width + margin);
    const int client_height = buttons_top + button_height + margin;
    MoveWindow(GetDlgItem(dialog, icon_id), margin, margin, icon_size, icon_size, FALSE);
    MoveWindow(text, text_left, margin, bounds.right, text_height, FALSE);
    for (int i = 0; i < count; ++i)
        MoveWindow(GetDlgItem(dialog, fallback_button_id(static_cast<std::size_t>(i))),
                   client_width - margin - buttons_width + i * (button_width + button_gap), buttons_top, button_width,
                   button_height, FALSE);

    RECT frame{0, 0, client_width, client_height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT area{};
    HWND parent = GetWindow(dialog, GW_OWNER);
    if (!parent || !IsWindowVisible(parent) || !GetWindowRect(parent, &area) || IsRectEmpty(&area))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    SetWindowPos(dialog, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The index of the button that a WM_COMMAND from the dialog manager ends
// the dialog with; buttons.size() for none (Escape); nothing for a command
// that does not end it.
std::optional<std::size_t> command_button(const ui::DialogDescription& description, WORD id) noexcept {
    if (id == IDCANCEL) return description.buttons.size();
    // Enter where no button is the default.
    if (id == IDOK) return description.index_of(description.default_answer);
    for (std::size_t i = 0; i < description.buttons.size(); ++i)
        if (id == fallback_button_id(i)) return i;
    return std::nullopt;
}

// DialogBox's result for the button at `index` (or none): from 1 on, apart
// from its 0 and -1 for a dialog that could not be made.
INT_PTR dialog_result(std::size_t index) noexcept { return 1 + static_cast<INT_PTR>(index); }

// The button index of a result of DialogBox; none for a failure.
std::size_t result_button(INT_PTR result) noexcept {
    return result > 0 ? static_cast<std::size_t>(result - 1) : static_cast<std::size_t>(-1);
}

INT_PTR handle_fallback(HWND dialog, UINT message, WPARAM wparam, const ErrorDialogRequest& request) {
    const ui::DialogDescription& description = *request.description;
    switch (message) {
    case WM_INITDIALOG: {
        SendDlgItemMessageW(dialog, icon_id, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_ERROR)), 0);
        SetDlgItemTextW(dialog, text_id, flinear::to_utf16(description.text).c_str());
        lay_out(dialog, description.buttons.size());
        MessageBeep(MB_ICONERROR);
        const std::size_t first = description.index_of(description.first_focus);
        if (first < description.buttons.size()) SetFocus(GetDlgItem(dialog, fallback_button_id(first)));
        return FALSE;  // the focus is set
    }
    case WM_COMMAND:
        if (const std::optional<std::size_t> button = command_button(description, LOWORD(wparam))) {
            EndDialog(dialog, dialog_result(*button));
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, dialog_result(description.buttons.size()));
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK fallback_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    const auto* request = reinterpret_cast<const ErrorDialogRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Messages before WM_INITDIALOG (the font, the frame) are the system's.
    if (!request) return FALSE;
    INT_PTR result = FALSE;
    ui::run_trapped([&] { result = handle_fallback(dialog, message, wparam, *request); });
    return result;
}

// ------------------------------------------------------- Ctrl+C, copy

// `text` on the clipboard as Unicode text, owned by `owner`; false when
// the clipboard could not be opened or took nothing.
bool put_on_clipboard(HWND owner, const std::wstring& text) {
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return false;
    if (void* target = GlobalLock(memory)) {
        std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(target));
        GlobalUnlock(memory);
    } else {
        GlobalFree(memory);
        return false;
    }
    bool taken = false;
    if (OpenClipboard(owner)) {
        // Once SetClipboardData succeeds the memory is the clipboard's.
        taken = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
    }
    if (!taken) GlobalFree(memory);
    return taken;
}

// While it lives, Ctrl+C in a modal dialog of this thread (the task dialog
// or the fallback, whose message loops pass every message through the
// message filter hook first) copies `description` as Windows' message
// boxes copy themselves, and goes no further: the task dialog's own copy,
// in a form of its own, does not run. A hook has no data of its own, hence
// the one dialog per thread that it serves.
class CopyOnCtrlC {
public:
    explicit CopyOnCtrlC(const ui::DialogDescription& description) noexcept
        : previous_(std::exchange(copied_, &description)),
          hook_(SetWindowsHookExW(WH_MSGFILTER, filter, nullptr, GetCurrentThreadId())) {}
    ~CopyOnCtrlC() {
        if (hook_) UnhookWindowsHookEx(hook_);
        copied_ = previous_;
    }
    CopyOnCtrlC(const CopyOnCtrlC&) = delete;
    CopyOnCtrlC& operator=(const CopyOnCtrlC&) = delete;

private:
    static bool is_ctrl_c(const MSG& message) noexcept {
        return message.message == WM_KEYDOWN && message.wParam == 'C' && GetKeyState(VK_CONTROL) < 0 &&
               GetKeyState(VK_MENU) >= 0 && GetKeyState(VK_SHIFT) >= 0;
    }

    static LRESULT CALLBACK filter(int code, WPARAM wparam, LPARAM lparam) {
        const auto* message = reinterpret_cast<const MSG*>(lparam);
        if (code == MSGF_DIALOGBOX && copied_ && is_ctrl_c(*message)) {
            bool copied = false;
            ui::run_trapped([&] {
                copied = put_on_clipboard(GetAncestor(message->hwnd, GA_ROOT),
                                          flinear::to_utf16(ui::clipboard_text(*copied_)));
            });
            // Nothing may be raised while the dialog is open: a second
            // error would end the program. The failed copy is heard.
            if (!copied) MessageBeep(MB_ICONERROR);
            return TRUE;  // handled: the dialog does not see the key
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    static thread_local const ui::DialogDescription* copied_;
    const ui::DialogDescription* previous_;
    HHOOK hook_;
};

thread_local const ui::DialogDescription* CopyOnCtrlC::copied_ = nullptr;

// Whether the task dialog can show `description` as it stands: it returns
// IDCANCEL for Escape and the close box, which must then be no button's
// identifier or one with Escape's answer, and it gives the first focus to
// the default button.
bool task_dialog_fits(const ui::DialogDescription& description) noexcept {
    if (description.first_focus != description.default_answer) return false;
    for (std::size_t i = 0; i < description.buttons.size(); ++i)
        if (task_dialog_button_id(i) == IDCANCEL && description.buttons[i].answer != description.escape_answer)
            return false;
    return description.index_of(description.default_answer) < description.buttons.size();
}

}  // namespace

int task_dialog_button_id(std::size_t index) noexcept { return static_cast<int>(index) + 1; }

std::size_t task_dialog_button_index(int id) noexcept {
    return id > 0 ? static_cast<std::size_t>(id - 1) : static_cast<std::size_t>(-1);
}

int fallback_button_id(std::size_t index) noexcept { return 1000 + static_cast<int>(index); }

ui::DialogAnswer show_fallback_dialog(const ErrorDialogRequest& request) {
    const ui::DialogDescription& description = *request.description;
    DialogTemplate dialog(flinear::to_utf16(description.title));
    dialog.add(icon_id, static_class, SS_ICON, L"");
    dialog.add(text_id, static_class, SS_LEFT | SS_NOPREFIX, L"");
    for (std::size_t i = 0; i < description.buttons.size(); ++i) {
        const bool is_default = description.buttons[i].answer == description.default_answer;
        const DWORD style = (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
        dialog.add(static_cast<WORD>(fallback_button_id(i)), button_class, style,
                   flinear::to_utf16(description.buttons[i].caption));
    }
    const CopyOnCtrlC copy(description);
    // A dialog that could not be made answers as Escape does.
    return description.answer_at(result_button(DialogBoxIndirectParamW(
        request.instance, dialog.get(), request.parent, fallback_procedure, reinterpret_cast<LPARAM>(&request))));
}

ui::DialogAnswer show_task_dialog_or_fallback(const ErrorDialogRequest& request, bool own_dialog) {
    const ui::DialogDescription& description = *request.description;
    const TaskDialogIndirectFunction task_dialog =
        own_dialog || !task_dialog_fits(description) ? nullptr : find_task_dialog();
    if (!task_dialog) return show_fallback_dialog(request);

    std::vector<std::wstring> captions;
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (const ui::DialogButton& each : description.buttons) captions.push_back(flinear::to_utf16(each.caption));
    for (std::size_t i = 0; i < captions.size(); ++i)
        buttons.push_back({task_dialog_button_id(i), captions[i].c_str()});
    const std::wstring title = flinear::to_utf16(description.title);
    const std::wstring text = flinear::to_utf16(description.text);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = request.parent;
    config.hInstance = request.instance;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszMainInstruction = nullptr;
    config.pszContent = text.c_str();
    config.dwCommonButtons = 0;
    config.pButtons = buttons.data();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.nDefaultButton = task_dialog_button_id(description.index_of(description.default_answer));
    int pressed = 0;
    const HRESULT shown = [&] {
        const CopyOnCtrlC copy(description);
        return task_dialog(&config, &pressed, nullptr, nullptr);
    }();
    if (FAILED(shown)) return show_fallback_dialog(request);
    // IDCANCEL for Escape and the close box: a button's identifier only
    // where that button has Escape's answer (task_dialog_fits).
    return description.answer_at(task_dialog_button_index(pressed));
}

}  // namespace ui::win32
