// The floor for the start-up benchmark on Windows: the same native controls
// with the same places, fonts, colour, picture and icon, built directly in
// code, with nothing of the program around them: no form description, no
// component layer, no fault conversion, no keyboard rules.
#include <windows.h>
#include <commctrl.h>

namespace {

// Registers a window class, creates a top-level window and its child controls from a table, then
// pumps messages until WM_QUIT. The controls ask their parent for colours while painting, so
// window_procedure decides how the labels look. It recognises the heading by the handle in label1,
// which wWinMain stores while creating the children, before the window is shown.
HFONT arial(int height) {
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_DONTCARE, L"Arial");
}

HWND label1 = nullptr;

LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CTLCOLORSTATIC:
        // Without this the text would be drawn on boxes of the device context's own background
        // colour.
        SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
        SetTextColor(reinterpret_cast<HDC>(wparam),
                     reinterpret_cast<HWND>(lparam) == label1 ? RGB(0, 0, 255) : GetSysColor(COLOR_WINDOWTEXT));
        // The same system brush as the window class uses, so labels blend into the window. System
        // brushes are shared and must not be deleted.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CLOSE:
        // Ends the message loop. The window is not destroyed here, as DefWindowProcW would do; it
        // goes when the process ends.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, L"MAINICON");
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window_class.lpszClassName = L"BareWindow";
    RegisterClassExW(&window_class);

    // The wanted client area, 418 by 307. The next call grows it outwards by the frame and
    // caption, so frame.left ends up at or below 643 while the client area keeps its size.
    RECT frame{643, 262, 643 + 418, 262 + 307};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND window = CreateWindowExW(0, L"BareWindow", L"L\u00f6sen linearer Gleichungen",
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, frame.left, frame.top,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                                  nullptr);
    // A negative height asks for the character height without internal leading; a positive 24
    // would mean the cell height and give smaller letters.
    HFONT heading = arial(-24);
    HFONT text = arial(-19);
    struct Child {
        const wchar_t* window_class;
        const wchar_t* text;
        DWORD style;
        DWORD ex_style;
        int left, top, width, height;
        HFONT font;
    };
    // Order matters: the first row becomes label1 and is drawn blue, and the rows' order is the
    // order of creation.
    const Child children[] = {
        {L"STATIC", L"L\u00f6sung einer linearen Gleichung der Form 0 = ax + b", SS_LEFT, 0, 33, 13, 368, 51, heading},
        {L"STATIC", L"Eingabe der Koeffizienten a und b :", SS_LEFTNOWORDWRAP, 0, 32, 88, 296, 22, text},
        {L"STATIC", L"L\u00f6sung : ", SS_LEFTNOWORDWRAP, 0, 33, 168, 78, 22, text},
        {L"EDIT", L"0", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 33, 123, 87, 30, text},
        {L"EDIT", L"0", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 138, 123, 88, 30, text},
        {L"EDIT", L"0", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 32, 200, 367, 30, text},
        {L"BUTTON", L"Berechnen", WS_TABSTOP | BS_PUSHBUTTON, 0, 248, 123, 152, 32, text},
        {L"BUTTON", L"&Close", WS_TABSTOP | BS_PUSHBUTTON, 0, 248, 248, 153, 34, text},
    };
    HWND first_field = nullptr;
    for (const Child& child : children) {
        HWND hwnd = CreateWindowExW(child.ex_style, child.window_class, child.text, WS_CHILD | WS_VISIBLE | child.style,
                                    child.left, child.top, child.width, child.height, window, nullptr, instance,
                                    nullptr);
        // No redraw is asked for, since the parent is still hidden. The control keeps using this
        // handle, so the font must outlive it.
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(child.font), FALSE);
        if (!label1) label1 = hwnd;
        // Only the EDIT rows carry WS_EX_CLIENTEDGE, so this picks the field at 33, 123.
        if (!first_field && child.ex_style == WS_EX_CLIENTEDGE) first_field = hwnd;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    SetFocus(first_field);
    // From 0 to -1 selects the whole text, so typing replaces the "0".
    SendMessageW(first_field, EM_SETSEL, 0, -1);

    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on failure; the comparison ends the loop on both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
