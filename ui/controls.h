// The control model: the window class and the controls that a form
// description creates, as the program's own code sees them. The toolkit
// that draws them attaches a peer to each control; without a peer a
// control still holds its stored values, so the model runs without any
// toolkit (that is how it is tested).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Form;
class Label;

enum class ControlKind { Label, Edit, Button, BitBtn };

// The keyword of a control kind in the form description.
std::string_view kind_keyword(ControlKind kind) noexcept;

// Modal results: none, cancel (what a modal window's close sets), close.
inline constexpr int mrNone = 0;
inline constexpr int mrCancel = 2;
inline constexpr int mrClose = 11;

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Font {
    std::string name;
    // Negative: the character height (em height) in pixels; positive: the
    // cell height; 0: the toolkit's default.
    int height = 0;
    std::optional<Rgb> color;  // none: the system colour of the control's kind
};

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// What the toolkit realises of a control at run time.
class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual std::string utf8_text() const = 0;
    virtual void set_utf8_text(std::string_view utf8) = 0;
};

class Control {
public:
    Control(Form& owner, ControlKind kind, std::string name);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form& owner() const noexcept { return owner_; }
    ControlKind kind() const noexcept { return kind_; }
    const std::string& name() const noexcept { return name_; }

    Bounds bounds;
    Font font;
    bool parent_font = true;
    int tab_order = -1;          // -1: takes no part in the tab order
    std::string accessible_name;
    // A label that a screen reader reads the control with, besides the one
    // that is its own (Label::focus_control): a label may name several
    // controls, but belongs to one only.
    const Label* labelled_by = nullptr;

    bool can_focus() const noexcept { return kind_ != ControlKind::Label; }
    // Whether the control takes the focus at all, by the keyboard or the
    // mouse: a kind that can, with a place in the tab order. Read once,
    // when the window is realised: the window's rules (WindowInput) keep
    // the answer, and every toolkit is set up from theirs.
    bool takes_focus() const noexcept { return can_focus() && tab_order >= 0; }
    // A Button or a BitBtn: the kinds that are pressed.
    bool is_button() const noexcept { return kind_ == ControlKind::Button || kind_ == ControlKind::BitBtn; }

    // The caption of labels and buttons, the text of edit fields (UTF-8),
    // read from and written to the toolkit's control once it is realised.
    std::string text() const;
    void set_text(std::string_view utf8);

    // Detaching keeps the peer's last text as the stored one.
    void attach(ControlPeer* peer);
    // Detaches `peer` if it is the control's.
    void detach(const ControlPeer* peer);

private:
    Form& owner_;
    ControlKind kind_;
    std::string name_;
    std::string stored_text_;
    ControlPeer* peer_ = nullptr;
};

class Label : public Control {
public:
    Label(Form& owner, std::string name) : Control(owner, ControlKind::Label, std::move(name)) {}
    bool auto_size = true;  // sized to its one-line caption
    bool word_wrap = false;
    // The control that the label belongs to: a screen reader reads the
    // label as that control's label. A control of the same window.
    Control* focus_control = nullptr;
};

class Edit : public Control {
public:
    Edit(Form& owner, std::string name) : Control(owner, ControlKind::Edit, std::move(name)) {}
};

// A click handler bound by name: a published method of the window class.
using Method = void (*)(Form& form, Control& sender);

class Button : public Control {
public:
    Button(Form& owner, std::string name) : Button(owner, ControlKind::Button, std::move(name)) {}

    int modal_result = mrNone;
    Method on_click = nullptr;

    // Every way of pressing the button (mouse, Space, Enter, accelerator)
    // arrives here: runs click() inside the error trap of the dispatch
    // (error_trap.h), so no error leaves it.
    void press();

    // What pressing does; errors travel on to the caller.
    virtual void click();

    // The letter after "&" in the caption, lower case; 0 when none.
    char accelerator() const;

protected:
    Button(Form& owner, ControlKind kind, std::string name) : Control(owner, kind, std::move(name)) {}
};

enum class BitBtnKind { Custom, Close };

class BitBtn : public Button {
public:
    BitBtn(Form& owner, std::string name) : Button(owner, ControlKind::BitBtn, std::move(name)) {}

    BitBtnKind button_kind = BitBtnKind::Custom;
    bool default_caption = false;

    // A close-kind button closes its window unless its modal result asks
    // the modal window that shows it to end with that result.
    void click() override;
};

// The labels that a screen reader reads `control` with: the one that stands
// for it, then the one stored as its own, each once.
std::vector<const Label*> labels_of(const Form& form, const Control& control);
// The controls that `label` is read with, in the order of the description.
std::vector<const Control*> labelled_controls(const Form& form, const Label& label);

// The standard caption and picture (resource name) of a button kind.
std::string_view standard_caption(BitBtnKind kind) noexcept;
std::string_view standard_glyph(BitBtnKind kind) noexcept;

struct Size {
    int width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// How a control receives the focus: by a mouse button going down on it;
// given back unchanged when its window is activated again (after another
// window, such as the error dialog, was active), which is no new entry; or
// in any other way (first focus, Tab, arrows, the program).
enum class FocusEntry { Keyboard, Mouse, Restore };

// Where the system hides the underlines of accelerators and the focus
// rectangle until the keyboard is used, the ones that a key shows.
enum class KeyboardCues { None, Focus, Accelerators };

// What the toolkit realises of a window: what the window's rules
// (keyboard.h, layout.h) and the application object ask of it. The window
// owns it; destroying it destroys the toolkit's window and controls.
class FormPeer {
public:
    virtual ~FormPeer() = default;
    virtual void show_window() = 0;
    virtual void hide_window() = 0;

    // Gives `control` the focus; the toolkit then reports its arrival to
    // WindowInput::focus_entered, where the rules take `entry` for it.
    virtual void focus(Control& control, FocusEntry entry) = 0;
    // Gives the window itself the focus, which none of its controls then has.
    virtual void focus_window() = 0;
    virtual void select_all(Control& field) = 0;
    virtual void show_cues(KeyboardCues cues) = 0;

    // Width and height in pixels of `utf8` drawn as one line in the font
    // of `control`; the height is that of a line, whatever the characters.
    virtual Size text_size(const Control& control, std::string_view utf8) const = 0;
};

// The application object that owns the windows (application.h): a window
// asks it whether it is the main window, and ends it.
class Application;

class Form {
public:
    explicit Form(Application& owner) : owner_(owner) {}
    // The toolkit's window goes before the controls that it draws.
    virtual ~Form() { release_peer(); }
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    Application& owner() const noexcept { return owner_; }

    std::string name;
    std::string caption;
    Bounds bounds;           // screen position of the frame and its stored size
    int client_width = 0;
    int client_height = 0;
    std::string lib_version;
    int modal_result = mrNone;
    bool showing_modal = false;

    // The controls in the order of the description.
    std::vector<std::unique_ptr<Control>>& controls() noexcept { return controls_; }
    const std::vector<std::unique_ptr<Control>>& controls() const noexcept { return controls_; }
    Control* find_control(std::string_view control_name) const noexcept;
    // The controls that take the focus, by tab order.
    std::vector<Control*> tab_chain() const;

    // The window's close operation: a modal window only ends with cancel;
    // otherwise the window closes (nothing can refuse) and, as the main
    // window, ends the application.
    void close();

    // Shows the realised window; nothing without one.
    void show();

    // Takes the toolkit's window, whose controls are attached already; a
    // window is realised once.
    void attach(std::unique_ptr<FormPeer> peer) noexcept { peer_ = std::move(peer); }
    FormPeer* peer() const noexcept { return peer_.get(); }
    // Destroys the toolkit's window; the controls keep their last texts.
    void release_peer();

private:
    Application& owner_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::unique_ptr<FormPeer> peer_;
};

// The published part of a window class: the controls bound to fields by
// name, and the methods that the description may bind to events.
struct FieldEntry {
    std::string_view name;
    ControlKind kind;
    void (*bind)(Form& form, Control* control);
};

struct MethodEntry {
    std::string_view name;
    Method method;
};

struct FormClass {
    std::string_view name;
    std::span<const FieldEntry> fields;
    std::span<const MethodEntry> methods;
};

}  // namespace ui
