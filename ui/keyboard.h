// The keyboard and focus rules of a window, decided here for every
// toolkit: what a key does on which control, which button an accelerator
// presses, and when an edit field selects its whole text. A toolkit
// translates its native events into the neutral ones below, carries out
// the decision, and keeps no rule of its own.
#pragma once

#include "controls.h"

#include <vector>

namespace ui {

struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool none() const noexcept { return !shift && !control && !alt; }
    friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

// The button that the letter `letter` with `modifiers` presses while
// `focused` has the focus, or none: Alt (without Ctrl, which with Alt
// types characters) reaches a button from anywhere; the plain letter only
// while a button has the focus, since an edit field takes it as text.
Button* accelerator_button(const Form& form, char letter, KeyModifiers modifiers, const Control* focused);

// The keys that the rules name; every other key is Other. Return and the
// keypad's Enter are both Enter.
enum class Key { Other, Tab, Enter, Escape, Left, Up, Right, Down, A, Alt };

enum class KeyPhase {
    Down,   // the key went down, or repeats
    Up,     // the key was released
    Typed,  // the character of a key, where the toolkit reports it apart from the key
};

struct KeyEvent {
    KeyPhase phase = KeyPhase::Down;
    Key key = Key::Other;
    // The character the key types, where the event tells it: ASCII, or 0
    // for none and for any other character.
    char character = 0;
    KeyModifiers modifiers;
    bool auto_repeat = false;
};

enum class KeyAction {
    PassOn,       // the toolkit handles the key as it would without these rules
    Consume,      // the key does nothing at all
    PressButton,  // press `button`
    MoveFocus,    // give `focus` the focus as Tab would
    SelectAll,    // select the whole text of the focused edit field
};

struct KeyDecision {
    KeyAction action = KeyAction::PassOn;
    Button* button = nullptr;
    Control* focus = nullptr;
    KeyboardCues cues = KeyboardCues::None;
    friend bool operator==(const KeyDecision&, const KeyDecision&) = default;
};

// Where the focus went when a control lost it: to another control of the
// same window, or away from the window (another window was activated, such
// as the error dialog, whose end gives the focus back).
enum class FocusExit { ToAnotherControl, AwayFromWindow };

enum class MouseButton { Left, Other };

// The rules of one window, made when the window is realised. They read
// then, once, which controls take the focus and in which order
// (Form::tab_chain), and the toolkit sets its controls up from
// takes_focus(): a tab order changed later changes neither.
//
// Each event is decided once. A toolkit hands every key event of a control
// to key() or apply() before the control handles it; Qt then passes a key
// that the control did not accept on to the window, where it must not be
// decided a second time: the window decides only keys that are its own,
// sent while none of its controls has the focus.
class WindowInput {
public:
    explicit WindowInput(const Form& form);

    // Whether `control` takes the focus, by the keyboard or the mouse.
    bool takes_focus(const Control& control) const noexcept;

    // What `event` does while `focused` (a control of the window, none when
    // the window itself has the focus) has the focus.
    KeyDecision key(const KeyEvent& event, Control* focused);
    // Decides and carries out through `target`; true when the key is used
    // up, false when the toolkit is to handle it.
    bool apply(const KeyEvent& event, Control* focused, FormPeer& target);

    // The window was activated: the focus goes back to the control that
    // had it, unchanged; the first time, to the first control in tab
    // order, as entered by the keyboard.
    void window_activated(FormPeer& target);

    // `control` received the focus, as the toolkit tells (a toolkit that
    // cannot tell says Keyboard); a focus that these rules gave arrives as
    // they gave it. Selects the whole text of a field entered other than by
    // the mouse. A control that takes no focus refuses it: the focus goes
    // back as the window's activation gives it, and where no control takes
    // the focus, to the window itself.
    void focus_entered(Control& control, FocusEntry entry, FormPeer& target);
    // `control` lost the focus, to `next` where the toolkit tells it (none:
    // to the window itself, or not known). The focus that went to a control
    // that refuses it comes back at once: for these rules it never left.
    void focus_left(const Control& control, FocusExit exit, const Control* next = nullptr) noexcept;

    // A mouse button went down or up on `control`, after the toolkit's own
    // handling (which places the caret): a field entered by the mouse
    // selects its whole text when the left button is released, or at once
    // when another button went down.
    void mouse_pressed(Control& control, MouseButton button, FormPeer& target);
    void mouse_released(Control& control, MouseButton button, FormPeer& target);

private:
    KeyDecision key_down(const KeyEvent& event, Control* focused);
    KeyDecision key_up(const KeyEvent& event, Control* focused);
    KeyDecision character_typed(const KeyEvent& event, const Control* focused) const;
    KeyDecision move_focus(const Control* from, bool forward) const;
    void give_focus(Control& control, FocusEntry entry, FormPeer& target);
    // What window_activated does; false when no control takes the focus.
    bool give_focus_back(FormPeer& target);

    const Form& form_;
    // The controls that take the focus, by tab order.
    const std::vector<Control*> chain_;

    // Enter went down on `control` with `modifiers` and is not released.
    struct EnterDown {
        const Control* control = nullptr;
        KeyModifiers modifiers;
    };
    EnterDown enter_down_;

    // The edit field that counts as entered: its whole text is selected on
    // entry, and until the focus moves to another control further clicks
    // place the caret. Entered by the mouse, it selects once the button is
    // known: at once for any but the left one, on the left one's release.
    enum class EntrySelection { Done, AwaitingPress, AwaitingLeftRelease };
    struct EnteredField {
        const Control* field = nullptr;
        EntrySelection selection = EntrySelection::Done;
    };
    EnteredField entered_;

    // The control that has the focus, or had it when the window lost the
    // activation.
    Control* focused_ = nullptr;

    // The focus that these rules are giving, while the toolkit gives it.
    struct GivenFocus {
        const Control* control;
        FocusEntry entry;
    };
    const GivenFocus* giving_ = nullptr;
};

}  // namespace ui
