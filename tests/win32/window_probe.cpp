// Reads the foreground window of the program under test, and the clipboard,
// from inside its Wine session, for the end-to-end tests and the monkey;
// prints UTF-8 on standard output.
//
//   window_probe clipboard      the clipboard's text; exit code 1 when it
//                               holds none
//   window_probe set-clipboard  puts standard input (UTF-8) on the
//                               clipboard
//   (both exit with 3 when another program has the clipboard open)
//   window_probe layout         one line per control: its text, a tab,
//                               left, top, width and height in the client
//                               area
//   window_probe extent H TEXT  width and height of TEXT in the layout's
//                               font (Arial, ANSI, variable pitch, draft)
//                               of height H; a program's fonts are its own
//   window_probe names          one line per control: its text, and its
//                               name and value as a screen reader asks
//                               for them (AccessibleObjectFromWindow),
//                               separated by tabs
//
// The tests use the session's clipboard rather than the X clipboard: a copy
// there waits on Wine's clipboard owner in another process, which under
// load may answer late or not at all. Controls are no X windows.
#include "runtime/utf16.h"

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int clipboard_busy = 3;

std::wstring text_of(HWND hwnd) {
    const auto length = static_cast<std::size_t>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    const auto copied = static_cast<std::size_t>(
        SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    text.resize(copied);
    return text;
}

void print(const std::string& bytes) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

int clipboard_text() {
    if (!OpenClipboard(nullptr)) return clipboard_busy;
    int status = 1;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            print(flinear::to_utf8(text));
            GlobalUnlock(data);
            status = 0;
        }
    }
    CloseClipboard();
    return status;
}

std::string standard_input() {
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    return bytes;
}

// Says on standard error which step failed, with the system's error code.
int failed(const char* step) {
    std::fprintf(stderr, "window_probe: %s failed, error %lu\n", step, GetLastError());
    return 1;
}

int set_clipboard_text(const std::wstring& text) {
    // The data needs an owner window: after OpenClipboard(nullptr),
    // EmptyClipboard leaves the clipboard without an owner and
    // SetClipboardData fails on Windows.
    HWND owner = CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!owner) return failed("CreateWindowExW");
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!data) {
        const int status = failed("GlobalAlloc");
        DestroyWindow(owner);
        return status;
    }
    std::memcpy(GlobalLock(data), text.c_str(), bytes);
    GlobalUnlock(data);
    if (!OpenClipboard(owner)) {
        GlobalFree(data);
        DestroyWindow(owner);
        return clipboard_busy;
    }
    int status = 0;
    if (!EmptyClipboard()) status = failed("EmptyClipboard");
    // On success the clipboard owns the memory.
    else if (!SetClipboardData(CF_UNICODETEXT, data)) status = failed("SetClipboardData");
    if (status != 0) GlobalFree(data);
    CloseClipboard();
    DestroyWindow(owner);
    return status;
}

int layout(HWND foreground) {
    for (HWND child = GetWindow(foreground, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT bounds{};
        GetWindowRect(child, &bounds);
        MapWindowPoints(nullptr, foreground, reinterpret_cast<POINT*>(&bounds), 2);
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "\t%ld %ld %ld %ld\n", bounds.left, bounds.top,
                      bounds.right - bounds.left, bounds.bottom - bounds.top);
        print(flinear::to_utf8(text_of(child)) + numbers);
    }
    return 0;
}

// A text property of an accessible object; `fallback` when it has none.
template <typename Getter>
std::wstring accessible_text(IAccessible& accessible, Getter getter, const wchar_t* fallback) {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if ((accessible.*getter)(self, &text) != S_OK || !text) return fallback;
    std::wstring copy(text, SysStringLen(text));
    SysFreeString(text);
    return copy;
}

// "name<TAB>value" of the control's accessible object.
std::wstring accessible_name_and_value(HWND control) {
    IAccessible* accessible = nullptr;
    // The identifier from the header: oleacc's import library resolves
    // IID_IAccessible to an import thunk.
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible))))
        return L"<no accessible object>";
    const std::wstring name = accessible_text(*accessible, &IAccessible::get_accName, L"<no name>");
    const std::wstring value = accessible_text(*accessible, &IAccessible::get_accValue, L"");
    accessible->Release();
    return name + L"\t" + value;
}

int names(HWND foreground) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    for (HWND child = GetWindow(foreground, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        print(flinear::to_utf8(text_of(child) + L"\t" + accessible_name_and_value(child) + L"\n"));
    CoUninitialize();
    return 0;
}

int extent(int height, const std::wstring& text) {
    HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_DONTCARE, L"Arial");
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%ld %ld\n", size.cx, size.cy);
    print(numbers);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"extent" && argc == 4) return extent(_wtoi(argv[2]), argv[3]);
    if (command == L"clipboard" && argc == 2) return clipboard_text();
    if (command == L"set-clipboard" && argc == 2) return set_clipboard_text(flinear::to_utf16(standard_input()));
    if (argc != 2 || (command != L"layout" && command != L"names")) {
        std::fprintf(stderr, "window_probe: unknown command\n");
        return 2;
    }
    HWND foreground = GetForegroundWindow();
    if (!foreground) {
        std::fprintf(stderr, "window_probe: no foreground window\n");
        return 2;
    }
    return command == L"layout" ? layout(foreground) : names(foreground);
}
