#include "error_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace ui::win32 {

namespace {

constexpr int ok_button = 1;
constexpr int cancel_button = 2;
constexpr wchar_t ok_caption[] = L"&OK";
constexpr wchar_t cancel_caption[] = L"Cancel";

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

// An in-memory dialog template: the dialog and its four controls; the
// places are set in WM_INITDIALOG, when the text can be measured.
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

    void add(WORD id, WORD control_class, DWORD style, const wchar_t* text) {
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

struct FallbackState {
    const ErrorDialogRequest* request;
};

// Icon left, the text beside it, the buttons below on the right; the
// dialog centred over its parent.
void lay_out(HWND dialog) {
    constexpr int margin = 12, icon_size = 32, gap = 12, button_width = 88, button_height = 26, max_text = 480;
    HWND text = GetDlgItem(dialog, text_id);
    HDC dc = GetDC(text);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    const int length = GetWindowTextLengthW(text);
    std::wstring content(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(text, content.data(), length + 1);
    RECT bounds{0, 0, max_text, 0};
    DrawTextW(dc, content.c_str(), length, &bounds, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, previous);
    ReleaseDC(text, dc);

    const int text_left = margin + icon_size + gap;
    const int text_height = std::max<int>(bounds.bottom, icon_size);
    const int buttons_top = margin + text_height + gap;
    const int client_width = std::max<int>(text_left + bounds.right + margin, margin + 2 * button_width + 8 + margin);
    const int client_height = buttons_top + button_height + margin;
    MoveWindow(GetDlgItem(dialog, icon_id), margin, margin, icon_size, icon_size, FALSE);
    MoveWindow(text, text_left, margin, bounds.right, text_height, FALSE);
    MoveWindow(GetDlgItem(dialog, ok_button), client_width - margin - 2 * button_width - 8, buttons_top, button_width,
               button_height, FALSE);
    MoveWindow(GetDlgItem(dialog, cancel_button), client_width - margin - button_width, buttons_top, button_width,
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

INT_PTR CALLBACK fallback_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    INT_PTR result = FALSE;
    auto handle = [&] {
        switch (message) {
        case WM_INITDIALOG: {
            const auto* request = reinterpret_cast<const ErrorDialogRequest*>(lparam);
            SetWindowLongPtrW(dialog, DWLP_USER, lparam);
            SendDlgItemMessageW(dialog, icon_id, STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_ERROR)), 0);
            SetDlgItemTextW(dialog, text_id, request->text.c_str());
            lay_out(dialog);
            MessageBeep(MB_ICONERROR);
            SetFocus(GetDlgItem(dialog, ok_button));
            result = FALSE;  // the focus is set
            break;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == ok_button || LOWORD(wparam) == cancel_button) {
                EndDialog(dialog, LOWORD(wparam));
                result = TRUE;
            }
            break;
        case WM_CLOSE:
            EndDialog(dialog, cancel_button);
            result = TRUE;
            break;
        default:
            break;
        }
    };
    const auto* request = reinterpret_cast<const ErrorDialogRequest*>(
        message == WM_INITDIALOG ? lparam : GetWindowLongPtrW(dialog, DWLP_USER));
    if (request && request->guard) request->guard(handle);
    else handle();
    return result;
}

}  // namespace

ui::DialogAnswer show_fallback_dialog(const ErrorDialogRequest& request) {
    DialogTemplate dialog(request.title);
    dialog.add(icon_id, static_class, SS_ICON, L"");
    dialog.add(text_id, static_class, SS_LEFT | SS_NOPREFIX, L"");
    dialog.add(ok_button, button_class, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, ok_caption);
    dialog.add(cancel_button, button_class, BS_PUSHBUTTON | WS_TABSTOP, cancel_caption);
    const INT_PTR answer = DialogBoxIndirectParamW(request.instance, dialog.get(), request.parent, fallback_procedure,
                                                   reinterpret_cast<LPARAM>(&request));
    return answer == ok_button ? ui::DialogAnswer::Ok : ui::DialogAnswer::Cancel;
}

ui::DialogAnswer show_task_dialog_or_fallback(const ErrorDialogRequest& request, bool force_fallback) {
    const TaskDialogIndirectFunction task_dialog = force_fallback ? nullptr : find_task_dialog();
    if (!task_dialog) return show_fallback_dialog(request);

    const std::array<TASKDIALOG_BUTTON, 2> buttons{{{ok_button, ok_caption}, {cancel_button, cancel_caption}}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = request.parent;
    config.hInstance = request.instance;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = request.title.c_str();
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszMainInstruction = nullptr;
    config.pszContent = request.text.c_str();
    config.dwCommonButtons = 0;
    config.pButtons = buttons.data();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.nDefaultButton = ok_button;
    int pressed = 0;
    if (FAILED(task_dialog(&config, &pressed, nullptr, nullptr))) return show_fallback_dialog(request);
    return pressed == ok_button ? ui::DialogAnswer::Ok : ui::DialogAnswer::Cancel;
}

}  // namespace ui::win32
