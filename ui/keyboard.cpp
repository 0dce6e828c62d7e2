#include "keyboard.h"

#include "layout.h"

#include <utility>

namespace ui {

namespace {

// Holds `slot` at `value` while it lives, an exception passing included,
// and then puts back what the slot held before.
template <typename T>
class Holding {
public:
    Holding(T& slot, T value) noexcept : slot_(slot), before_(std::exchange(slot, value)) {}
    ~Holding() { slot_ = before_; }
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;

private:
    T& slot_;
    T before_;
};

bool is_button(const Control* control) noexcept { return control && control->is_button(); }

bool is_edit(const Control* control) noexcept { return control && control->kind() == ControlKind::Edit; }

constexpr char ctrl_a_character = 0x01;
constexpr char escape_character = 0x1B;

KeyDecision pass_on(KeyboardCues cues = KeyboardCues::None) { return {KeyAction::PassOn, nullptr, nullptr, cues}; }
KeyDecision consume() { return {KeyAction::Consume}; }

}  // namespace

// Shift is not looked at, so Shift+B finds the same button as B. When two buttons share a letter,
// the first in form.controls() wins.
Button* accelerator_button(const Form& form, char letter, KeyModifiers modifiers, const Control* focused) {
    if (modifiers.control) return nullptr;
    if (!modifiers.alt && !is_button(focused)) return nullptr;
    // ASCII letters only, whatever the C locale says of other bytes.
    const bool ascii_letter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
    if (!ascii_letter) return nullptr;
    // Setting this bit turns an ASCII capital into its small letter, 'B' 0x42 into 'b' 0x62; other
    // characters it would garble, hence the test above.
    const char wanted = static_cast<char>(letter | 0x20);
    for (const auto& control : form.controls()) {
        auto* button = dynamic_cast<Button*>(control.get());
        if (button && button->accelerator() == wanted) return button;
    }
    return nullptr;
}

// The form is held by reference and the chain holds plain pointers, so the form and its controls
// must outlive this object.
WindowInput::WindowInput(const Form& form) : form_(form), chain_(form.tab_chain()) {}

bool WindowInput::takes_focus(const Control& control) const noexcept {
    for (const Control* each : chain_)
        if (each == &control) return true;
    return false;
}

KeyDecision WindowInput::key(const KeyEvent& event, Control* focused) {
    switch (event.phase) {
    case KeyPhase::Down: return key_down(event, focused);
    case KeyPhase::Up: return key_up(event, focused);
    case KeyPhase::Typed: return character_typed(event, focused);
    }
    return pass_on();
}

bool WindowInput::apply(const KeyEvent& event, Control* focused, FormPeer& target) {
    const KeyDecision decision = key(event, focused);
    if (decision.cues != KeyboardCues::None) target.show_cues(decision.cues);
    switch (decision.action) {
    case KeyAction::PassOn: return false;
    case KeyAction::Consume: break;
    case KeyAction::PressButton: decision.button->press(); break;
    case KeyAction::MoveFocus: give_focus(*decision.focus, FocusEntry::Keyboard, target); break;
    case KeyAction::SelectAll: target.select_all(*focused); break;
    }
    return true;
}

// An empty chain has no neighbour, and the key is swallowed. With a single control in the chain,
// the neighbour is that control itself.
KeyDecision WindowInput::move_focus(const Control* from, bool forward) const {
    Control* next = tab_neighbour(chain_, from, forward);
    if (!next) return consume();
    return {KeyAction::MoveFocus, nullptr, next, KeyboardCues::Focus};
}

KeyDecision WindowInput::key_down(const KeyEvent& event, Control* focused) {
    const KeyModifiers& held = event.modifiers;
    switch (event.key) {
    case Key::Escape:
        // No cancel button, and nothing goes into a field; with Alt it is
        // the system's (it switches windows).
        return held.alt ? pass_on() : consume();
    // Repeats are not recorded: an Enter held down while the focus moves here did not go down
    // here.
    case Key::Enter:
        // No default button: a button acts on the release, a field takes
        // nothing.
        if (!event.auto_repeat) enter_down_ = {focused, held};
        return consume();
    case Key::Tab:
        if (held.control || held.alt) return pass_on();
        return move_focus(focused, !held.shift);
    case Key::Left:
    case Key::Up:
    case Key::Right:
    case Key::Down:
        // In a field the arrows move the caret.
        if (!is_button(focused)) return pass_on();
        if (!held.none()) return consume();
        return move_focus(focused, event.key == Key::Right || event.key == Key::Down);
    case Key::A:
        if (is_edit(focused) && held.control && !held.alt) return {KeyAction::SelectAll};
        break;
    case Key::Alt:
        return pass_on(KeyboardCues::Accelerators);
    case Key::Other:
        break;
    }
    if (Button* pressed = accelerator_button(form_, event.character, held, focused))
        return {KeyAction::PressButton, pressed};
    return pass_on();
}

KeyDecision WindowInput::key_up(const KeyEvent& event, Control* focused) {
    switch (event.key) {
    case Key::Enter: {
        // A repeat's release leaves enter_down_ alone, so the final release can still press the
        // button.
        if (event.auto_repeat) return consume();
        const bool down_here =
            enter_down_.control && enter_down_.control == focused && enter_down_.modifiers == event.modifiers;
        enter_down_ = {};
        // Shift held at both ends matches the recorded press but still presses nothing, since no
        // modifier may be down.
        if (down_here && event.modifiers.none() && is_button(focused))
            return {KeyAction::PressButton, static_cast<Button*>(focused)};
        return consume();
    }
    case Key::Escape:
        return event.modifiers.alt ? pass_on() : consume();
    default:
        return pass_on();
    }
}

KeyDecision WindowInput::character_typed(const KeyEvent& event, const Control* focused) const {
    switch (event.character) {
    case '\r':
    case '\n':
    case '\t':
    case escape_character:
        // What these keys do was decided when they went down.
        return consume();
    case ctrl_a_character:
        // Selected when Ctrl+A went down; the character would only beep.
        return is_edit(focused) ? consume() : pass_on();
    default:
        break;
    }
    if (Button* pressed = accelerator_button(form_, event.character, event.modifiers, focused))
        return {KeyAction::PressButton, pressed};
    return pass_on();
}

void WindowInput::give_focus(Control& control, FocusEntry entry, FormPeer& target) {
    const GivenFocus given{&control, entry};
    const Holding<const GivenFocus*> giving(giving_, &given);
    target.focus(control, entry);
}

bool WindowInput::give_focus_back(FormPeer& target) {
    if (focused_) give_focus(*focused_, FocusEntry::Restore, target);
    else if (!chain_.empty()) give_focus(*chain_.front(), FocusEntry::Keyboard, target);
    else return false;
    return true;
}

void WindowInput::window_activated(FormPeer& target) { give_focus_back(target); }

void WindowInput::focus_entered(Control& control, FocusEntry entry, FormPeer& target) {
    // The one place where a focus that these rules give comes back to
    // them: the toolkit reports its arrival before FormPeer::focus returns
    // (Win32's SetFocus sends WM_SETFOCUS at once, and cannot say how the
    // focus was given), and it counts as the rules gave it.
    if (giving_ && giving_->control == &control) entry = giving_->entry;
    if (!takes_focus(control)) {
        if (!give_focus_back(target)) target.focus_window();
        return;
    }
    focused_ = &control;
    // The focus given back unchanged: a field entered before stays
    // entered, with whatever its mouse button still awaits.
    if (entry == FocusEntry::Restore && entered_.field == &control) return;
    entered_ = {};
    if (!is_edit(&control)) return;
    switch (entry) {
    case FocusEntry::Keyboard:
        entered_ = {&control, EntrySelection::Done};
        target.select_all(control);
        break;
    case FocusEntry::Mouse: entered_ = {&control, EntrySelection::AwaitingPress}; break;
    // No new entry: the field counts as entered, and nothing is selected.
    case FocusEntry::Restore: entered_ = {&control, EntrySelection::Done}; break;
    }
}

void WindowInput::focus_left(const Control& control, FocusExit exit, const Control* next) noexcept {
    if (exit == FocusExit::ToAnotherControl && next && !takes_focus(*next)) return;
    // Enter must go down anew on the control that has the focus.
    if (enter_down_.control == &control) enter_down_ = {};
    // Leaving the window keeps focused_ and entered_ for the return, but the Enter press is
    // already dropped: released after a dialog closes, it presses nothing.
    if (exit == FocusExit::AwayFromWindow) return;
    // The new control's arrival may be reported first; focused_ then names that one already and
    // must stay.
    if (focused_ == &control) focused_ = nullptr;
    if (entered_.field == &control) entered_ = {};
}

void WindowInput::mouse_pressed(Control& control, MouseButton button, FormPeer& target) {
    if (entered_.field != &control || entered_.selection != EntrySelection::AwaitingPress) return;
    // The left button selects when it is released; any other at once.
    if (button == MouseButton::Left) {
        entered_.selection = EntrySelection::AwaitingLeftRelease;
        return;
    }
    entered_.selection = EntrySelection::Done;
    target.select_all(control);
}

void WindowInput::mouse_released(Control& control, MouseButton button, FormPeer& target) {
    if (entered_.field != &control || entered_.selection != EntrySelection::AwaitingLeftRelease ||
        button != MouseButton::Left)
        return;
    entered_.selection = EntrySelection::Done;
    target.select_all(control);
}

}  // namespace ui
