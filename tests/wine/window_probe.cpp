// Reads the foreground window of the program under test from inside its
// Wine session, for the end-to-end tests; prints UTF-8 on standard output.
//
//   window_probe focused-text   the text of the edit field that has the
//                               focus; exit code 1 when no field has it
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
// The tests read the fields with it rather than through the X clipboard: a
// copy there waits on Wine's clipboard owner in another process, which
// under load may answer late or not at all. Controls are no X windows.
#include "runtime/utf16.h"

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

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

int focused_text(HWND foreground) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &info) || !info.hwndFocus) return 1;
    wchar_t class_name[16] = {};
    GetClassNameW(info.hwndFocus, class_name, 16);
    if (lstrcmpiW(class_name, L"Edit") != 0) return 1;
    print(flinear::to_utf8(text_of(info.hwndFocus)));
    return 0;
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
    HWND foreground = GetForegroundWindow();
    if (!foreground || argc != 2) return 2;
    if (command == L"focused-text") return focused_text(foreground);
    if (command == L"layout") return layout(foreground);
    if (command == L"names") return names(foreground);
    return 2;
}
