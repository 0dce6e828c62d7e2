#include "form_window.h"

#include "picture.h"
#include "win32_platform.h"
#include "window_procedure.h"

#include "runtime/utf16.h"

#include <commctrl.h>

#include <stdexcept>

namespace ui::win32 {

namespace {

constexpr wchar_t form_class_name[] = L"FlinearForm";
constexpr UINT_PTR subclass_id = 1;

// The layout's pixels are the screen's: no scaling, and the frame goes
// around the stored client area.
constexpr DWORD form_style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

bool key_held(int virtual_key) noexcept { return GetKeyState(virtual_key) < 0; }

ui::KeyModifiers held_modifiers() noexcept {
    return {key_held(VK_SHIFT), key_held(VK_CONTROL), key_held(VK_MENU)};
}

bool no_modifier(const ui::KeyModifiers& held) noexcept { return !held.shift && !held.control && !held.alt; }

bool same(const ui::KeyModifiers& l, const ui::KeyModifiers& r) noexcept {
    return l.shift == r.shift && l.control == r.control && l.alt == r.alt;
}

// Bit 30 of a key message: the key was down before, an auto-repeat.
bool repeated(LPARAM lparam) noexcept { return (static_cast<unsigned long long>(lparam) & (1ULL << 30)) != 0; }

COLORREF to_colorref(const ui::Rgb& rgb) noexcept { return RGB(rgb.red, rgb.green, rgb.blue); }

LRESULT CALLBACK control_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR /*id*/,
                                   DWORD_PTR data) {
    auto* control = reinterpret_cast<ControlWindow*>(data);
    FormWindow* owner = FormWindow::from(hwnd);
    if (message == WM_NCDESTROY || !owner) {
        if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, control_procedure, subclass_id);
        return DefSubclassProc(hwnd, message, wparam, lparam);
    }
    LRESULT result = 0;
    owner->platform().guard([&] { result = control->handle(message, wparam, lparam); });
    return result;
}

}  // namespace

HFONT create_font(const ui::Font& font) {
    return CreateFontW(font.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_DONTCARE,
                       font.name.empty() ? L"Arial" : flinear::to_utf16(font.name).c_str());
}

ui::Size Win32TextMeasure::text_size(const ui::Control& control, std::string_view utf8) const {
    HDC dc = GetDC(nullptr);
    HFONT font = control.parent_font ? nullptr : create_font(control.font);
    HGDIOBJ previous = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    const std::wstring text = flinear::to_utf16(utf8);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    if (font) DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

ControlWindow::ControlWindow(FormWindow& owner, ui::Control& control, HWND hwnd)
    : owner_(owner), control_(control), hwnd_(hwnd) {}

ControlWindow::~ControlWindow() = default;

std::string ControlWindow::utf8_text() const {
    const int length = GetWindowTextLengthW(hwnd_);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(hwnd_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied));
    return flinear::to_utf8(text);
}

void ControlWindow::set_utf8_text(std::string_view utf8) { SetWindowTextW(hwnd_, flinear::to_utf16(utf8).c_str()); }

bool ControlWindow::is_button() const noexcept {
    return control_.kind() == ui::ControlKind::Button || control_.kind() == ui::ControlKind::BitBtn;
}

void ControlWindow::select_all() const noexcept { SendMessageW(hwnd_, EM_SETSEL, 0, -1); }

LRESULT ControlWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SETFOCUS: {
        const LRESULT result = DefSubclassProc(hwnd_, message, wparam, lparam);
        if (is_edit() && !entered_) {
            entered_ = true;
            if (pressing_) select_on_release_ = true;
            else select_all();
        }
        return result;
    }
    case WM_KILLFOCUS: {
        const auto next = reinterpret_cast<HWND>(wparam);
        if (next && GetAncestor(next, GA_ROOT) == GetAncestor(hwnd_, GA_ROOT)) {
            entered_ = false;
            select_on_release_ = false;
        }
        owner_.forget_enter(*this);
        return DefSubclassProc(hwnd_, message, wparam, lparam);
    }
    case WM_LBUTTONDOWN: {
        pressing_ = GetFocus() != hwnd_;
        const LRESULT result = DefSubclassProc(hwnd_, message, wparam, lparam);
        pressing_ = false;
        return result;
    }
    case WM_LBUTTONUP: {
        const LRESULT result = DefSubclassProc(hwnd_, message, wparam, lparam);
        if (select_on_release_) {
            select_on_release_ = false;
            select_all();
        }
        return result;
    }
    default:
        return DefSubclassProc(hwnd_, message, wparam, lparam);
    }
}

FormWindow::FormWindow(Win32Platform& platform, ui::Form& form) : platform_(platform), form_(form) {
    HINSTANCE instance = platform_.instance();
    WNDCLASSEXW window_class{};
    if (!GetClassInfoExW(instance, form_class_name, &window_class)) {
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = window_procedure<FormWindow>;
        window_class.hInstance = instance;
        window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        window_class.lpszClassName = form_class_name;
        if (!RegisterClassExW(&window_class)) throw std::runtime_error("cannot register the window class");
    }

    const ui::Bounds client = ui::client_area(form_);
    RECT frame{client.left, client.top, client.left + client.width, client.top + client.height};
    AdjustWindowRectEx(&frame, form_style, FALSE, 0);
    CreateWindowExW(0, form_class_name, flinear::to_utf16(form_.caption).c_str(), form_style, frame.left, frame.top,
                    frame.right - frame.left, frame.bottom - frame.top, platform_.application_window(), nullptr,
                    instance, this);
    if (!hwnd_) throw std::runtime_error("cannot create the window " + form_.name);
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(platform_.application_icon(SM_CXICON)));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(platform_.application_icon(SM_CXSMICON)));
    create_controls(instance);
}

FormWindow::~FormWindow() {
    // The windows go first; their procedures still reach this object.
    if (hwnd_) DestroyWindow(hwnd_);
    for (HFONT font : fonts_) DeleteObject(font);
    if (glyph_) DestroyIcon(glyph_);
}

void FormWindow::create_controls(HINSTANCE instance) {
    const Win32TextMeasure measure;
    for (const auto& control : form_.controls()) {
        const wchar_t* window_class = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD ex_style = 0;
        switch (control->kind()) {
        case ui::ControlKind::Label:
            style |= static_cast<DWORD>(static_cast<const ui::Label&>(*control).word_wrap ? SS_LEFT : SS_LEFTNOWORDWRAP);
            break;
        case ui::ControlKind::Edit:
            window_class = L"EDIT";
            style |= WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
            ex_style = WS_EX_CLIENTEDGE;
            break;
        case ui::ControlKind::Button:
        case ui::ControlKind::BitBtn:
            window_class = L"BUTTON";
            style |= WS_TABSTOP | BS_PUSHBUTTON;
            break;
        }
        const ui::Bounds placed = ui::control_bounds(*control, measure);
        HWND hwnd = CreateWindowExW(ex_style, window_class, flinear::to_utf16(control->text()).c_str(), style, placed.left,
                                    placed.top, placed.width, placed.height, hwnd_, nullptr, instance, nullptr);
        if (!hwnd) throw std::runtime_error("cannot create the control " + control->name());
        if (!control->parent_font) {
            fonts_.push_back(create_font(control->font));
            SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.back()), FALSE);
        } else {
            SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        }
        if (control->kind() == ui::ControlKind::Edit) {
            // No length limit (0 is the largest the field takes).
            SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
        }
        if (auto* bitbtn = dynamic_cast<ui::BitBtn*>(control.get())) {
            const std::string_view glyph = ui::standard_glyph(bitbtn->button_kind);
            if (!glyph.empty()) {
                if (const std::optional<std::string> png = platform_.find_resource(glyph)) {
                    if (glyph_) DestroyIcon(glyph_);
                    glyph_ = icon_from_png(*png);
                    if (glyph_) SendMessageW(hwnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(glyph_));
                }
            }
        }
        controls_.push_back(std::make_unique<ControlWindow>(*this, *control, hwnd));
        control->attach(controls_.back().get());
        SetWindowSubclass(hwnd, control_procedure, subclass_id, reinterpret_cast<DWORD_PTR>(controls_.back().get()));
    }
}

void FormWindow::show_window() {
    platform_.show_application_window();
    BOOL cues_always = TRUE;
    SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues_always, 0);
    if (!cues_always && !last_focus_) {
        // The underlines and the focus rectangle wait for the keyboard.
        SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
    }
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    SetForegroundWindow(hwnd_);
}

void FormWindow::hide_window() { ShowWindow(hwnd_, SW_HIDE); }

FormWindow* FormWindow::from(HWND any) noexcept {
    HWND root = any ? GetAncestor(any, GA_ROOT) : nullptr;
    if (!root) return nullptr;
    wchar_t name[32] = {};
    if (!GetClassNameW(root, name, 32) || std::wstring_view(name) != form_class_name) return nullptr;
    return reinterpret_cast<FormWindow*>(GetWindowLongPtrW(root, GWLP_USERDATA));
}

ControlWindow* FormWindow::control_window(HWND hwnd) const noexcept {
    for (const auto& control : controls_)
        if (control->hwnd() == hwnd) return control.get();
    return nullptr;
}

void FormWindow::focus(const ui::Control* control) {
    for (const auto& each : controls_)
        if (&each->control() == control) SetFocus(each->hwnd());
}

void FormWindow::move_focus(const ControlWindow* from, bool forward) {
    focus(ui::tab_neighbour(form_, from ? &from->control() : nullptr, forward));
}

void FormWindow::show_cues(WORD cues) { SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, cues), 0); }

void FormWindow::forget_enter(const ControlWindow& control) noexcept {
    if (enter_control_ == &control) enter_control_ = nullptr;
}

bool FormWindow::translate(const MSG& message) {
    ControlWindow* target = control_window(message.hwnd);
    const bool on_button = target && target->is_button();
    const bool on_edit = target && target->is_edit();
    const ui::KeyModifiers held = held_modifiers();
    const auto key = message.wParam;
    switch (message.message) {
    case WM_KEYDOWN:
        switch (key) {
        case VK_TAB:
            if (held.control || held.alt) return false;
            show_cues(UISF_HIDEFOCUS);
            move_focus(target, !held.shift);
            return true;
        case VK_ESCAPE:
            // No cancel button: nothing happens, nowhere.
            return true;
        case VK_RETURN:
            // No default button; a button acts on the release.
            if (on_button && !repeated(message.lParam)) {
                enter_control_ = target;
                enter_modifiers_ = held;
            }
            return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (!on_button) return false;
            if (no_modifier(held)) {
                show_cues(UISF_HIDEFOCUS);
                move_focus(target, key == VK_RIGHT || key == VK_DOWN);
            }
            return true;
        case 'A':
            if (on_edit && held.control && !held.alt) {
                target->select_all();
                return true;
            }
            return false;
        default:
            return false;
        }
    case WM_KEYUP:
        if (key == VK_RETURN) {
            const bool pressed_here = target && enter_control_ == target && same(held, enter_modifiers_) &&
                                      no_modifier(held);
            enter_control_ = nullptr;
            if (pressed_here) static_cast<ui::Button&>(target->control()).press();
            return true;
        }
        return key == VK_ESCAPE;
    case WM_CHAR:
        // Enter, Escape and Tab were handled as keys; Ctrl+A's character
        // would only beep.
        if (key == L'\r' || key == L'\n' || key == 0x1B || key == L'\t') return true;
        if (key == 0x01 && on_edit) return true;
        if (on_button && key < 0x80 && !held.control && !held.alt) {
            if (ui::Button* pressed = ui::accelerator_button(form_, static_cast<char>(key), held, &target->control())) {
                pressed->press();
                return true;
            }
        }
        return false;
    case WM_SYSKEYDOWN:
        if (key == VK_MENU) show_cues(UISF_HIDEACCEL);
        return false;
    case WM_SYSCHAR:
        if (key < 0x80 && !held.control) {
            const ui::KeyModifiers with_alt{held.shift, false, true};
            if (ui::Button* pressed = ui::accelerator_button(form_, static_cast<char>(key), with_alt,
                                                             target ? &target->control() : nullptr)) {
                pressed->press();
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

LRESULT FormWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wparam) == BN_CLICKED) {
            if (ControlWindow* control = control_window(reinterpret_cast<HWND>(lparam)); control && control->is_button()) {
                static_cast<ui::Button&>(control->control()).press();
                return 0;
            }
        }
        break;
    case WM_CTLCOLORSTATIC:
        if (ControlWindow* control = control_window(reinterpret_cast<HWND>(lparam))) {
            // Labels paint no background of their own: the window's shows.
            auto dc = reinterpret_cast<HDC>(wparam);
            SetBkMode(dc, TRANSPARENT);
            const std::optional<ui::Rgb>& color = control->control().font.color;
            SetTextColor(dc, color ? to_colorref(*color) : GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
    case WM_CLOSE:
        // The close box, Alt+F4 and Close in the system menu: the window's
        // close operation decides; the window is destroyed at the exit.
        form_.close();
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wparam) == WA_INACTIVE) {
            HWND focused = GetFocus();
            if (focused && control_window(focused)) last_focus_ = focused;
            return 0;
        }
        [[fallthrough]];
    case WM_SETFOCUS:
        // The focus goes back to the control that had it; the first time
        // to the first control in tab order.
        if (last_focus_ && IsWindow(last_focus_)) {
            SetFocus(last_focus_);
        } else if (const ui::Control* first = ui::first_focus(form_)) {
            focus(first);
            if (HWND focused = GetFocus(); focused && control_window(focused)) last_focus_ = focused;
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace ui::win32
