/*
 * Turns a form description into a native window with child controls, and turns Windows messages
 * into calls on the form's WindowInput. Messages reach the rules by three routes: key messages
 * through apply_keyboard_rules before they are dispatched, focus and mouse messages through the
 * subclass procedure of each control, and clicks, closing and activation through the form's own
 * handle. The rules answer by calling back into focus, select_all and show_cues, often while the
 * message that set them off is still being handled. The route from a bare HWND back to the C++
 * object is FormWindow::from, which relies on the class name and the window's user data.
 */
#include "form_window.h"

#include "win32_platform.h"
#include "window_procedure.h"

#include "runtime/utf16.h"
#include "ui/error_trap.h"

#include <commctrl.h>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace ui::win32 {

namespace {

// FormWindow::from compares this name with what it reads into a buffer of 32 characters, so it
// must stay below 32 characters or no window would be recognised.
constexpr wchar_t form_class_name[] = L"FlinearForm";
// Windows identifies a subclass by procedure and id together, so installing and removing must use
// the same pair.
constexpr UINT_PTR subclass_id = 1;

// The layout's pixels are the screen's: no scaling, and the frame goes
// around the stored client area.
constexpr DWORD form_style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// An icon of the PNG `bytes`, its alpha channel kept; nullptr when the
// bytes are no picture. An icon image may be a whole PNG file (since
// Windows Vista), which the system decodes with its alpha channel; the
// size is the picture's.
HICON icon_from_png(std::string_view bytes) noexcept {
    auto* data = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    // Zero width and height without LR_DEFAULTSIZE keep the picture's own size; with that flag the
    // system would scale it to its standard icon size.
    return CreateIconFromResourceEx(data, static_cast<DWORD>(bytes.size()), TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
}

// The high bit of the state means held, which makes the SHORT negative. GetKeyState reports the
// state as of the message last taken from the queue, so it matches the key message being
// translated, not the keyboard at this instant.
bool key_held(int virtual_key) noexcept { return GetKeyState(virtual_key) < 0; }

// Letter keys have the code of their ASCII capital whether or not Shift is held, so 'A' covers
// both cases.
ui::Key neutral_key(WPARAM virtual_key) noexcept {
    switch (virtual_key) {
    case VK_TAB: return ui::Key::Tab;
    case VK_RETURN: return ui::Key::Enter;
    case VK_ESCAPE: return ui::Key::Escape;
    case VK_LEFT: return ui::Key::Left;
    case VK_UP: return ui::Key::Up;
    case VK_RIGHT: return ui::Key::Right;
    case VK_DOWN: return ui::Key::Down;
    case 'A': return ui::Key::A;
    case VK_MENU: return ui::Key::Alt;
    default: return ui::Key::Other;
    }
}

// Windows reports a key going down and up, and the character it types
// (made by TranslateMessage) apart; with Alt they are system messages.
std::optional<ui::KeyEvent> neutral_key_event(const MSG& message) noexcept {
    ui::KeyEvent event;
    event.modifiers = {key_held(VK_SHIFT), key_held(VK_CONTROL), key_held(VK_MENU)};
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        event.phase = ui::KeyPhase::Down;
        event.key = neutral_key(message.wParam);
        // Bit 30: the key was down before, an auto-repeat.
        event.auto_repeat = (static_cast<unsigned long long>(message.lParam) & (1ULL << 30)) != 0;
        return event;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        event.phase = ui::KeyPhase::Up;
        event.key = neutral_key(message.wParam);
        return event;
    case WM_SYSCHAR:
        // The message kind itself says that Alt was down, so this overrides whatever the key state
        // gave above.
        event.modifiers.alt = true;
        [[fallthrough]];
    case WM_CHAR:
        event.phase = ui::KeyPhase::Typed;
        // Only ASCII is passed on: an 'a' (0x61) is stored, while an é (0xE9) yields a Typed event
        // whose character keeps its default.
        if (message.wParam < 0x80) event.character = static_cast<char>(message.wParam);
        return event;
    default:
        // Dead keys and everything else end here; apply_keyboard_rules then answers false and the
        // message takes its normal way.
        return std::nullopt;
    }
}

COLORREF to_colorref(const ui::Rgb& rgb) noexcept { return RGB(rgb.red, rgb.green, rgb.blue); }

// Stands in front of the native control's procedure; `data` is the ControlWindow that installed
// it. When the form's user data is already cut off, from gives nullptr and the message goes
// straight to the native control without touching the object. The subclass is removed at
// WM_NCDESTROY, the window's last message.
LRESULT CALLBACK control_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR /*id*/,
                                   DWORD_PTR data) {
    auto* control = reinterpret_cast<ControlWindow*>(data);
    FormWindow* owner = FormWindow::from(hwnd);
    if (message == WM_NCDESTROY || !owner) {
        if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, control_procedure, subclass_id);
        return DefSubclassProc(hwnd, message, wparam, lparam);
    }
    // Remains the answer when handle does not run to its end.
    LRESULT result = 0;
    ui::run_trapped([&] { result = control->handle(message, wparam, lparam); });
    return result;
}

}  // namespace

OwnedFont create_font(const ui::Font& font) {
    // The height keeps its sign, since the sign chooses between em and cell height. The converted
    // name is a temporary that lives until CreateFontW has returned.
    return OwnedFont(CreateFontW(font.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_DONTCARE,
                                 font.name.empty() ? L"Arial" : flinear::to_utf16(font.name).c_str()));
}

ui::Size FormWindow::text_size(const ui::Control& control, std::string_view utf8) const {
    const std::wstring text = flinear::to_utf16(utf8);
    // The declaration order matters: at the end the old object is selected back first, then the
    // device context is released, and the font is deleted last, when nothing has it selected. A
    // control with the parent's font, or a font that could not be made, is measured in the default
    // GUI font.
    const OwnedFont font = control.parent_font ? OwnedFont() : create_font(control.font);
    const ScreenContext screen;
    const SelectedObject selected(screen.get(), font ? static_cast<HGDIOBJ>(font.get()) : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    // Measures the text as one line: line breaks in it add no height. The size stays 0 by 0 if the
    // call fails.
    GetTextExtentPoint32W(screen.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

// The subclass stores the address of this object, so it must not move; FormWindow therefore holds
// it by unique_ptr. Subclassing comes last, so that the first message handled already finds the
// accessible name and the attached control.
ControlWindow::ControlWindow(FormWindow& owner, ui::Control& control, HWND hwnd)
    : owner_(owner), control_(control), hwnd_(hwnd) {
    if (!control.accessible_name.empty()) accessible_name_.emplace(flinear::to_utf16(control.accessible_name));
    control_.attach(this);
    SetWindowSubclass(hwnd_, control_procedure, subclass_id, reinterpret_cast<DWORD_PTR>(this));
}

// The native window still exists here, because FormWindow declares controls_ after window_ and
// members are destroyed in reverse. Removing the subclass first keeps later messages from reaching
// the dying object.
ControlWindow::~ControlWindow() {
    RemoveWindowSubclass(hwnd_, control_procedure, subclass_id);
    control_.detach(this);
}

std::string ControlWindow::utf8_text() const {
    const int length = GetWindowTextLengthW(hwnd_);
    // One more for the terminating null: for "abc" the length is 3, the buffer 4, and 3 characters
    // are copied. The reported length may exceed the real one, so the text is cut to what was
    // copied; an empty text gives an empty string.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(hwnd_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied));
    return flinear::to_utf8(text);
}

void ControlWindow::set_utf8_text(std::string_view utf8) { SetWindowTextW(hwnd_, flinear::to_utf16(utf8).c_str()); }

void ControlWindow::select_all() const noexcept { SendMessageW(hwnd_, EM_SETSEL, 0, -1); }

LRESULT ControlWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SETFOCUS: {
        // The native control handles the focus first, so that what the rules do next, such as
        // selecting the text, is not undone by it.
        const LRESULT result = DefSubclassProc(hwnd_, message, wparam, lparam);
        owner_.input().focus_entered(control_, in_left_press_ ? ui::FocusEntry::Mouse : ui::FocusEntry::Keyboard,
                                     owner_);
        return result;
    }
    case WM_KILLFOCUS: {
        // The window that gets the focus, or null when it belongs to no window of this thread's
        // input. If the form itself gets it, the exit counts as ToAnotherControl but names no next
        // control; a dialog has another root and counts as AwayFromWindow.
        const auto next = reinterpret_cast<HWND>(wparam);
        const bool within = next && GetAncestor(next, GA_ROOT) == GetAncestor(hwnd_, GA_ROOT);
        const ControlWindow* next_control = within ? owner_.control_window(next) : nullptr;
        owner_.input().focus_left(control_, within ? ui::FocusExit::ToAnotherControl : ui::FocusExit::AwayFromWindow,
                                  next_control ? &next_control->control() : nullptr);
        return DefSubclassProc(hwnd_, message, wparam, lparam);
    }
    case WM_LBUTTONDOWN: {
        // Clicking an edit field sends WM_SETFOCUS from within DefSubclassProc, and the nested
        // call sees the flag and reports Mouse. The flag is down again before the rules hear of
        // the press, so a focus they give then counts as Keyboard.
        in_left_press_ = true;
        const LRESULT result = DefSubclassProc(hwnd_, message, wparam, lparam);
        in_left_press_ = false;
        owner_.input().mouse_pressed(control_, ui::MouseButton::Left, owner_);
        return result;
    }
    case WM_LBUTTONUP: {
        // A native button sends its BN_CLICKED from within this call, so the press operation runs
        // before the rules hear of the release.
        const LRESULT result = DefSubclassProc(hwnd_, message, wparam, lparam);
        owner_.input().mouse_released(control_, ui::MouseButton::Left, owner_);
        return result;
    }
    case WM_GETOBJECT:
        if (accessible_name_)
            if (const std::optional<LRESULT> answer = accessible_name_->answer(hwnd_, wparam, lparam)) return *answer;
        return DefSubclassProc(hwnd_, message, wparam, lparam);
    default:
        return DefSubclassProc(hwnd_, message, wparam, lparam);
    }
}

FormWindow::FormWindow(Win32Platform& platform, ui::Form& form)
    : platform_(platform), form_(form), input_(form) {
    HINSTANCE instance = platform_.instance();
    WNDCLASSEXW window_class{};
    // The class is registered for the first form only; later ones find it and share it.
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
    // The stored place is the client area's. AdjustWindowRectEx grows the rectangle outward: a
    // client of 300 by 200 at (100, 100) starts as {100, 100, 400, 300}, and the frame then begins
    // further left and higher, leaving the client where it was.
    RECT frame{client.left, client.top, client.left + client.width, client.top + client.height};
    AdjustWindowRectEx(&frame, form_style, FALSE, 0);
    const std::wstring caption = flinear::to_utf16(form_.caption);
    // attach_window takes the window with its first message.
    CreateWindowExW(0, form_class_name, caption.c_str(), form_style, frame.left, frame.top, frame.right - frame.left,
                    frame.bottom - frame.top, platform_.application_window(), nullptr, instance, this);
    // The holder is tested instead of the returned handle: attach_window fills it during creation
    // and empties it again if the creation fails after the first message.
    if (!window_) throw std::runtime_error("cannot create the window " + form_.name);
    // The icons stay the platform's property, so the platform must outlive its forms.
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(platform_.application_icon(SM_CXICON)));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(platform_.application_icon(SM_CXSMICON)));
    create_controls(instance);
}

// Creates one native child for each control, in the form's order. The form's window must exist
// already, as the parent and for measuring texts. If a step throws, the children made so far go
// with that window.
void FormWindow::create_controls(HINSTANCE instance) {
    for (const auto& control : form_.controls()) {
        const wchar_t* window_class = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD ex_style = 0;
        switch (control->kind()) {
        case ui::ControlKind::Label:
            // SS_LEFT breaks lines at the label's width, SS_LEFTNOWORDWRAP cuts them off there.
            style |= static_cast<DWORD>(static_cast<const ui::Label&>(*control).word_wrap ? SS_LEFT : SS_LEFTNOWORDWRAP);
            break;
        case ui::ControlKind::Edit:
            window_class = L"EDIT";
            // Without ES_AUTOHSCROLL the field would accept no more text than fits its width.
            style |= ES_LEFT | ES_AUTOHSCROLL;
            ex_style = WS_EX_CLIENTEDGE;
            break;
        case ui::ControlKind::Button:
        case ui::ControlKind::BitBtn:
            window_class = L"BUTTON";
            style |= BS_PUSHBUTTON;
            break;
        }
        if (input_.takes_focus(*control)) style |= WS_TABSTOP;
        const ui::Bounds placed = ui::control_bounds(*control, *this);
        const std::wstring text = flinear::to_utf16(control->text());
        // A child window: the form's window destroys it with itself.
        HWND hwnd = CreateWindowExW(ex_style, window_class, text.c_str(), style, placed.left, placed.top, placed.width,
                                    placed.height, this->hwnd(), nullptr, instance, nullptr);
        if (!hwnd) throw std::runtime_error("cannot create the control " + control->name());
        auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        if (!control->parent_font) {
            // WM_SETFONT hands over no ownership, so the font must live as long as the control.
            // Moving the holder into fonts_ leaves the handle itself unchanged, and `font` stays
            // valid. The stock font is the system's and gets no holder.
            OwnedFont own = create_font(control->font);
            font = own.get();
            fonts_.push_back(std::move(own));
        }
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (control->kind() == ui::ControlKind::Edit) {
            // No length limit (0 is the largest the field takes).
            SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
        }
        // A button without a standard glyph, without its resource or with bytes that give no icon
        // simply keeps its text. The button only refers to the icon, which glyphs_ keeps alive.
        if (auto* bitbtn = dynamic_cast<ui::BitBtn*>(control.get())) {
            const std::string_view glyph = ui::standard_glyph(bitbtn->button_kind);
            if (!glyph.empty()) {
                if (const std::optional<std::string> png = platform_.find_resource(glyph)) {
                    if (OwnedIcon picture{icon_from_png(*png)}) {
                        SendMessageW(hwnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(picture.get()));
                        glyphs_.push_back(std::move(picture));
                    }
                }
            }
        }
        // Made last, so that the set-up messages above go to the native control alone.
        auto peer = std::make_unique<ControlWindow>(*this, *control, hwnd);
        controls_.push_back(std::move(peer));
    }
}

void FormWindow::show_window() {
    platform_.show_application_window();
    // Starts as TRUE so that a failed query leaves the cues visible.
    BOOL cues_always = TRUE;
    SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues_always, 0);
    // Only the first showing hides the cues; once the keyboard has brought them out, hiding and
    // showing the window keeps them. This comes before ShowWindow, so they do not flash up.
    if (!cues_always && !shown_) {
        // The underlines and the focus rectangle wait for the keyboard.
        SendMessageW(hwnd(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
    }
    shown_ = true;
    ShowWindow(hwnd(), SW_SHOWNORMAL);
    UpdateWindow(hwnd());
    SetForegroundWindow(hwnd());
}

void FormWindow::hide_window() { ShowWindow(hwnd(), SW_HIDE); }

FormWindow* FormWindow::from(HWND any) noexcept {
    // GA_ROOT follows parents, not owners, so a form owned by the application window is its own
    // root.
    HWND root = any ? GetAncestor(any, GA_ROOT) : nullptr;
    if (!root) return nullptr;
    wchar_t name[32] = {};
    // The class is checked before the user data is read, since in a foreign window, such as a
    // dialog, that value could be anything.
    if (!GetClassNameW(root, name, 32) || std::wstring_view(name) != form_class_name) return nullptr;
    return reinterpret_cast<FormWindow*>(GetWindowLongPtrW(root, GWLP_USERDATA));
}

// Gives nullptr for the form's own window and for a null handle, which the callers take to mean
// that no control is concerned.
ControlWindow* FormWindow::control_window(HWND hwnd) const noexcept {
    for (const auto& control : controls_)
        if (control->hwnd() == hwnd) return control.get();
    return nullptr;
}

void FormWindow::focus(ui::Control& control, ui::FocusEntry /*entry*/) {
    // The rules know how they gave it.
    for (const auto& each : controls_)
        if (&each->control() == &control) SetFocus(each->hwnd());
}

// If the form did not have the focus, this sends it WM_SETFOCUS, and handle calls window_activated
// before this returns.
void FormWindow::focus_window() { SetFocus(hwnd()); }

void FormWindow::select_all(ui::Control& field) {
    for (const auto& each : controls_)
        if (&each->control() == &field) each->select_all();
}

void FormWindow::show_cues(ui::KeyboardCues cues) {
    // The flags mean hidden, so clearing one shows the cue. Focus brings out the focus rectangle
    // and leaves the underlines as they are.
    WORD shown = 0;
    switch (cues) {
    case ui::KeyboardCues::None: return;
    case ui::KeyboardCues::Focus: shown = UISF_HIDEFOCUS; break;
    case ui::KeyboardCues::Accelerators: shown = UISF_HIDEACCEL; break;
    }
    SendMessageW(hwnd(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, shown), 0);
}

// A true answer makes the event loop skip TranslateMessage, so a key press used up here also
// produces no Typed event. The target is null when the form itself has the focus.
bool FormWindow::apply_keyboard_rules(const MSG& message) {
    const std::optional<ui::KeyEvent> event = neutral_key_event(message);
    if (!event) return false;
    ControlWindow* target = control_window(message.hwnd);
    return input_.apply(*event, target ? &target->control() : nullptr, *this);
}

LRESULT FormWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wparam) == BN_CLICKED) {
            // Controls are created without an identifier, so the click is matched by its window
            // handle. A menu command also has 0 in the high word, but its null handle finds no
            // control.
            if (ControlWindow* control = control_window(reinterpret_cast<HWND>(lparam)); control && control->control().is_button()) {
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
            // The system owns this brush, so it is not deleted. It has the colour of the form's
            // class background, which makes the label blend in.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        break;
    case WM_CLOSE:
        // The close box, Alt+F4 and Close in the system menu: the window's
        // close operation decides; the window is destroyed at the exit.
        form_.close();
        return 0;
    case WM_ACTIVATE:
        // The default handling of an activation would put the focus on the form itself, so neither
        // case goes on to DefWindowProcW.
        if (LOWORD(wparam) == WA_INACTIVE) return 0;
        [[fallthrough]];
    case WM_SETFOCUS:
        // Where the focus goes in the window is the rules' decision.
        input_.window_activated(*this);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd(), message, wparam, lparam);
}

}  // namespace ui::win32
