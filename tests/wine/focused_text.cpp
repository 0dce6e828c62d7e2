// Prints the text of the edit field that has the keyboard focus in the
// foreground window, as UTF-8, and exits with 0; with 1 when no edit field
// has it. The end-to-end tests under Wine read the fields with it: through
// the X clipboard, a copy waits on Wine's clipboard owner in another
// process, which under load may answer late or not at all.
#include <windows.h>

#include <string>

int wmain() {
    HWND foreground = GetForegroundWindow();
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!foreground || !GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &info) || !info.hwndFocus)
        return 1;
    wchar_t class_name[16] = {};
    GetClassNameW(info.hwndFocus, class_name, 16);
    if (lstrcmpiW(class_name, L"Edit") != 0) return 1;

    const auto length = static_cast<int>(SendMessageW(info.hwndFocus, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = static_cast<int>(
        SendMessageW(info.hwndFocus, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), copied, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), copied, utf8.data(), bytes, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    return 0;
}
