// The window's keyboard rules: what a key does on the focused control,
// how the window carries it out, Enter on its release, the selection of
// a field's text on entry, and the focus the window remembers.
#include "table_rows.h"
#include "ui_test_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using flinear::Error;
using flinear::ErrorKind;

using flinear::test_rows::operator<<;
using flinear::test_rows::row_name;
using ui_test::LayoutRules;
using ui_test::name_of;
using ui_test::plain;
using ui_test::shift;
using ui_test::ctrl;
using ui_test::alt;
using ui_test::ctrl_alt;

// ------------------------------------------- the window's keyboard rules

using ui::Key;
using ui::KeyAction;
using ui::KeyboardCues;
using ui::KeyPhase;

// The three flags are shift, ctrl and alt in that order: both constants here start with true for
// the shift they share, and differ in the second and third place. They are written out because
// only the plain, single and ctrl-alt combinations come in from the fixtures.
constexpr ui::KeyModifiers ctrl_shift{true, true, false};
constexpr ui::KeyModifiers shift_alt{true, false, true};

// One key event on one focused control and the whole decision expected for it. The first eight
// fields are given in every row, in this order; a row leaves out the cues when none are expected.
// For example, tab_in_field says that Tab going down on e_a moves the focus to e_b and shows the
// focus cues.
struct KeyRow {
    const char* name;
    const char* focused;  // "" when the window itself has the focus
    KeyPhase phase;
    Key key;
    // 0 where the event carries no character. Key and character are set separately, so a row can
    // pair Key::Other with '\r' to stand for a Typed event that reports the character without
    // naming the key.
    char character;
    ui::KeyModifiers modifiers;
    KeyAction action;
    // Compared only when the action is PressButton or MoveFocus. For the other actions the test
    // expects neither a button nor a focus whatever stands here, so those rows hold "".
    const char* target;  // the button pressed or the control focused
    KeyboardCues cues = KeyboardCues::None;
};

// LayoutRules is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second testing::Test base. The test fixtures
// further down are built the same way.
class KeyRules : public LayoutRules, public testing::WithParamInterface<KeyRow> {};

// Checks the decision alone: key() is handed the event and the focused control and returns what
// should happen, with no window asked to do it. Carrying a decision out is tested separately
// through apply().
TEST_P(KeyRules, DecideWhatTheKeyDoesOnTheFocusedControl) {
    const KeyRow& row = GetParam();
    // New for each row, so no Enter that went down in one row can be released in another. The row
    // enter_released_never_down rests on this: its release finds no earlier press and is consumed
    // without pressing b_berechnen.
    ui::WindowInput input(*form);
    // The auto-repeat flag is left at its default here; the rows that need a repeated key are
    // those for Enter on its release.
    const ui::KeyEvent event{.phase = row.phase, .key = row.key, .character = row.character, .modifiers = row.modifiers};
    // The focus is passed in with the event, so a row can start on whatever control it likes
    // without entering it first. An empty name stands for the window itself, where a plain 'c' is
    // passed on while the same 'c' on a button presses BitBtn1.
    const ui::KeyDecision decision = input.key(event, focus_of(row.focused));
    EXPECT_EQ(decision.action, row.action);
    // Button and focus are both checked in every row, so a decision that moves the focus must not
    // name a button as well, nor the other way round. For shift_c_on_close the button must be
    // BitBtn1 and the focus empty.
    EXPECT_EQ(name_of(decision.button), row.action == KeyAction::PressButton ? row.target : "");
    EXPECT_EQ(name_of(decision.focus), row.action == KeyAction::MoveFocus ? row.target : "");
    // Cues are compared for every action, since they do not depend on the key being used up: the
    // Alt key alone is passed on and still asks for the accelerator cues.
    EXPECT_EQ(decision.cues, row.cues);
}

// Down events carry the character where the toolkit reports key and
// character together; Typed events where it reports the character apart.
INSTANTIATE_TEST_SUITE_P(
    ShippedWindow, KeyRules,
    testing::Values(
        KeyRow{"escape_in_field", "e_a", KeyPhase::Down, Key::Escape, 0x1B, plain, KeyAction::Consume, ""},
        KeyRow{"escape_on_close", "BitBtn1", KeyPhase::Down, Key::Escape, 0x1B, plain, KeyAction::Consume, ""},
        KeyRow{"escape_on_the_window", "", KeyPhase::Down, Key::Escape, 0x1B, shift, KeyAction::Consume, ""},
        KeyRow{"escape_released_in_field", "e_b", KeyPhase::Up, Key::Escape, 0, plain, KeyAction::Consume, ""},
        KeyRow{"alt_escape_is_the_systems", "e_a", KeyPhase::Down, Key::Escape, 0, alt, KeyAction::PassOn, ""},
        KeyRow{"enter_in_field", "e_b", KeyPhase::Down, Key::Enter, '\r', plain, KeyAction::Consume, ""},
        KeyRow{"enter_goes_down_on_button", "b_berechnen", KeyPhase::Down, Key::Enter, '\r', plain,
               KeyAction::Consume, ""},
        KeyRow{"enter_released_never_down", "b_berechnen", KeyPhase::Up, Key::Enter, 0, plain, KeyAction::Consume,
               ""},
        KeyRow{"tab_in_field", "e_a", KeyPhase::Down, Key::Tab, '\t', plain, KeyAction::MoveFocus, "e_b",
               KeyboardCues::Focus},
        KeyRow{"shift_tab_wraps_to_close", "e_a", KeyPhase::Down, Key::Tab, '\t', shift, KeyAction::MoveFocus,
               "BitBtn1", KeyboardCues::Focus},
        KeyRow{"tab_from_close_wraps", "BitBtn1", KeyPhase::Down, Key::Tab, '\t', plain, KeyAction::MoveFocus, "e_a",
               KeyboardCues::Focus},
        KeyRow{"tab_on_the_window", "", KeyPhase::Down, Key::Tab, '\t', plain, KeyAction::MoveFocus, "e_a",
               KeyboardCues::Focus},
        KeyRow{"ctrl_tab", "e_a", KeyPhase::Down, Key::Tab, 0, ctrl, KeyAction::PassOn, ""},
        KeyRow{"alt_tab", "b_berechnen", KeyPhase::Down, Key::Tab, 0, alt, KeyAction::PassOn, ""},
        KeyRow{"tab_released", "e_b", KeyPhase::Up, Key::Tab, 0, plain, KeyAction::PassOn, ""},
        KeyRow{"right_on_berechnen", "b_berechnen", KeyPhase::Down, Key::Right, 0, plain, KeyAction::MoveFocus,
               "BitBtn1", KeyboardCues::Focus},
        KeyRow{"down_on_close_wraps", "BitBtn1", KeyPhase::Down, Key::Down, 0, plain, KeyAction::MoveFocus, "e_a",
               KeyboardCues::Focus},
        KeyRow{"left_on_berechnen", "b_berechnen", KeyPhase::Down, Key::Left, 0, plain, KeyAction::MoveFocus,
               "e_ergebnis", KeyboardCues::Focus},
        KeyRow{"up_on_close", "BitBtn1", KeyPhase::Down, Key::Up, 0, plain, KeyAction::MoveFocus, "b_berechnen",
               KeyboardCues::Focus},
        KeyRow{"shift_right_on_button", "b_berechnen", KeyPhase::Down, Key::Right, 0, shift, KeyAction::Consume, ""},
        KeyRow{"ctrl_left_on_button", "BitBtn1", KeyPhase::Down, Key::Left, 0, ctrl, KeyAction::Consume, ""},
        KeyRow{"alt_down_on_button", "b_berechnen", KeyPhase::Down, Key::Down, 0, alt, KeyAction::Consume, ""},
        KeyRow{"left_in_field_moves_the_caret", "e_a", KeyPhase::Down, Key::Left, 0, plain, KeyAction::PassOn, ""},
        KeyRow{"down_on_the_window", "", KeyPhase::Down, Key::Down, 0, plain, KeyAction::PassOn, ""},
        KeyRow{"ctrl_a_in_field", "e_ergebnis", KeyPhase::Down, Key::A, 0x01, ctrl, KeyAction::SelectAll, ""},
        KeyRow{"ctrl_shift_a_in_field", "e_a", KeyPhase::Down, Key::A, 0x01, ctrl_shift, KeyAction::SelectAll, ""},
        KeyRow{"ctrl_alt_a_in_field", "e_a", KeyPhase::Down, Key::A, 0, ctrl_alt, KeyAction::PassOn, ""},
        KeyRow{"ctrl_a_on_button", "b_berechnen", KeyPhase::Down, Key::A, 0x01, ctrl, KeyAction::PassOn, ""},
        KeyRow{"a_in_field_is_text", "e_a", KeyPhase::Down, Key::A, 'a', plain, KeyAction::PassOn, ""},
        KeyRow{"c_on_berechnen", "b_berechnen", KeyPhase::Down, Key::Other, 'c', plain, KeyAction::PressButton,
               "BitBtn1"},
        KeyRow{"shift_c_on_close", "BitBtn1", KeyPhase::Down, Key::Other, 'C', shift, KeyAction::PressButton,
               "BitBtn1"},
        KeyRow{"c_in_field_is_text", "e_b", KeyPhase::Down, Key::Other, 'c', plain, KeyAction::PassOn, ""},
        KeyRow{"alt_c_in_field", "e_a", KeyPhase::Down, Key::Other, 'c', alt, KeyAction::PressButton, "BitBtn1"},
        KeyRow{"shift_alt_c_in_field", "e_ergebnis", KeyPhase::Down, Key::Other, 'C', shift_alt,
               KeyAction::PressButton, "BitBtn1"},
        KeyRow{"alt_c_on_the_window", "", KeyPhase::Down, Key::Other, 'c', alt, KeyAction::PressButton, "BitBtn1"},
        KeyRow{"alt_upper_c_in_field", "e_ergebnis", KeyPhase::Down, Key::Other, 'C', alt, KeyAction::PressButton,
               "BitBtn1"},
        KeyRow{"c_on_the_window", "", KeyPhase::Down, Key::Other, 'c', plain, KeyAction::PassOn, ""},
        KeyRow{"c_on_label", "Label1", KeyPhase::Down, Key::Other, 'c', plain, KeyAction::PassOn, ""},
        KeyRow{"ctrl_alt_c_in_field", "e_a", KeyPhase::Down, Key::Other, 'c', ctrl_alt, KeyAction::PassOn, ""},
        KeyRow{"ctrl_c_letter_on_button", "b_berechnen", KeyPhase::Down, Key::Other, 'c', ctrl, KeyAction::PassOn,
               ""},
        KeyRow{"o_on_button", "b_berechnen", KeyPhase::Down, Key::Other, 'o', plain, KeyAction::PassOn, ""},
        KeyRow{"alt_ampersand", "e_a", KeyPhase::Down, Key::Other, '&', alt, KeyAction::PassOn, ""},
        KeyRow{"alt_non_ascii_byte", "e_a", KeyPhase::Down, Key::Other, '\xE7', alt, KeyAction::PassOn, ""},
        KeyRow{"ctrl_c_on_button", "b_berechnen", KeyPhase::Down, Key::Other, 0x03, ctrl, KeyAction::PassOn, ""},
        KeyRow{"x_on_button", "b_berechnen", KeyPhase::Down, Key::Other, 'x', plain, KeyAction::PassOn, ""},
        KeyRow{"alt_b_has_no_button", "e_a", KeyPhase::Down, Key::Other, 'b', alt, KeyAction::PassOn, ""},
        KeyRow{"c_released_on_button", "b_berechnen", KeyPhase::Up, Key::Other, 'c', plain, KeyAction::PassOn, ""},
        KeyRow{"space_on_button", "b_berechnen", KeyPhase::Down, Key::Other, ' ', plain, KeyAction::PassOn, ""},
        KeyRow{"alt_key_shows_underlines", "e_a", KeyPhase::Down, Key::Alt, 0, alt, KeyAction::PassOn, "",
               KeyboardCues::Accelerators},
        KeyRow{"alt_f4", "e_a", KeyPhase::Down, Key::Other, 0, alt, KeyAction::PassOn, ""},
        KeyRow{"typed_c_on_button", "b_berechnen", KeyPhase::Typed, Key::Other, 'c', plain, KeyAction::PressButton,
               "BitBtn1"},
        KeyRow{"typed_alt_c_in_field", "e_b", KeyPhase::Typed, Key::Other, 'c', alt, KeyAction::PressButton,
               "BitBtn1"},
        KeyRow{"typed_c_in_field", "e_a", KeyPhase::Typed, Key::Other, 'c', plain, KeyAction::PassOn, ""},
        KeyRow{"typed_return_in_field", "e_a", KeyPhase::Typed, Key::Other, '\r', plain, KeyAction::Consume, ""},
        KeyRow{"typed_line_feed_on_button", "b_berechnen", KeyPhase::Typed, Key::Other, '\n', ctrl,
               KeyAction::Consume, ""},
        KeyRow{"typed_tab", "e_b", KeyPhase::Typed, Key::Other, '\t', plain, KeyAction::Consume, ""},
        KeyRow{"typed_escape", "BitBtn1", KeyPhase::Typed, Key::Other, 0x1B, plain, KeyAction::Consume, ""},
        KeyRow{"typed_ctrl_a_in_field", "e_a", KeyPhase::Typed, Key::Other, 0x01, ctrl, KeyAction::Consume, ""},
        KeyRow{"typed_ctrl_a_on_button", "BitBtn1", KeyPhase::Typed, Key::Other, 0x01, ctrl, KeyAction::PassOn, ""},
        KeyRow{"typed_space_on_button", "b_berechnen", KeyPhase::Typed, Key::Other, ' ', plain, KeyAction::PassOn,
               ""},
        KeyRow{"typed_other_character", "e_a", KeyPhase::Typed, Key::Other, 0, plain, KeyAction::PassOn, ""}),
    row_name);

// What the window is asked to do for a decision, logged. Where it stands
// for a toolkit, it tells the rules of each focus it gives, as a toolkit
// that cannot tell how: as entered by the keyboard.
class LoggingTarget : public ui_test::NullPeer {
public:
    // Requests in the order they arrive. The tests compare the whole log, so an extra, missing or
    // swapped request fails a step just as a wrong one does.
    std::vector<std::string> log;
    // Null where a test only wants the requests logged. When set, focus() reports back to these
    // rules, which must outlive the target's use; the target does not own them.
    ui::WindowInput* toolkit_of = nullptr;
    // Logs each kind of entry in its own words, so that a test can tell a focus newly given from
    // one given back. The line is logged before the rules are told, which is why "focus e_a" comes
    // ahead of "select all of e_a" in the expected logs.
    void focus(ui::Control& control, ui::FocusEntry entry) override {
        switch (entry) {
        case ui::FocusEntry::Keyboard: log.push_back("focus " + control.name()); break;
        case ui::FocusEntry::Mouse: log.push_back("focus " + control.name() + " by mouse"); break;
        case ui::FocusEntry::Restore: log.push_back("give " + control.name() + " its focus back"); break;
        }
        // Calls back into the rules while they are still inside the call that asked for the focus,
        // so they must have their state ready before asking. The entry is reported as Keyboard
        // even when Restore was requested; the rules have to know their own request again, or
        // giving e_b its focus back would also select its text. Passing this same target puts any
        // selection that follows into the same log.
        if (toolkit_of) toolkit_of->focus_entered(control, ui::FocusEntry::Keyboard, *this);
    }
    // Logs without reporting back, even when toolkit_of is set: the window itself is no control
    // that focus_entered could be told about.
    void focus_window() override { log.push_back("focus the window"); }
    void select_all(ui::Control& field) override { log.push_back("select all of " + field.name()); }
    // Any value other than Focus is logged as accelerator cues. A request made with None would
    // therefore show up as a line too, and fail rows such as escape_does_nothing that expect an
    // empty log.
    void show_cues(KeyboardCues cues) override {
        log.push_back(cues == KeyboardCues::Focus ? "show focus cues" : "show accelerator cues");
    }
};

// One key on one control, and what apply() must return, ask of the window and do to the
// application. There is no phase field, as the rows deal with keys going down.
struct ApplyRow {
    const char* name;
    const char* focused;
    Key key;
    char character;
    ui::KeyModifiers modifiers;
    // What apply() returns: true when the key is finished with, false when it is to go on to the
    // control. False does not mean that nothing was done: Alt returns false and still shows the
    // underlines.
    bool used_up;
    // The complete log in order, empty when the window is asked for nothing. For Tab on e_a it is
    // the focus cues first and then the focus on e_b.
    std::vector<std::string> done;
    // Whether the application must be terminated afterwards. Just the row that presses BitBtn1
    // sets it, so the other rows check that their key leaves the application running.
    bool closes = false;
};

class CarryingOut : public LayoutRules, public testing::WithParamInterface<ApplyRow> {};

// Goes one step further than the decision tests: apply() decides and then acts on the target. A
// pressed button leaves no line in the log, so alt_c_presses_close expects an empty log and is
// proved by the terminated application instead.
TEST_P(CarryingOut, AsksTheWindowForWhatTheRulesDecide) {
    const ApplyRow& row = GetParam();
    ui::WindowInput input(*form);
    // Does not report back to the rules, as toolkit_of stays null. That is why Tab here ends with
    // "focus e_b", while the same step in the focus memory tests goes on to "select all of e_b".
    LoggingTarget target;
    // The phase is left at the event's default, and the rows expect what a key going down does.
    const ui::KeyEvent event{.key = row.key, .character = row.character, .modifiers = row.modifiers};
    EXPECT_EQ(input.apply(event, focus_of(row.focused), target), row.used_up);
    EXPECT_EQ(target.log, row.done);
    EXPECT_EQ(app.terminated(), row.closes);
}

// One row for each way a decision can be carried out: moving the focus, selecting, showing cues
// and passing the key on, pressing a button, using the key up without effect, and passing it on
// without effect.
INSTANTIATE_TEST_SUITE_P(
    ShippedWindow, CarryingOut,
    testing::Values(
        ApplyRow{"tab_shows_the_focus_and_moves_it", "e_a", Key::Tab, '\t', plain, true,
                 {"show focus cues", "focus e_b"}},
        ApplyRow{"ctrl_a_selects_the_field", "e_ergebnis", Key::A, 0x01, ctrl, true, {"select all of e_ergebnis"}},
        ApplyRow{"alt_shows_the_underlines_and_goes_on", "e_a", Key::Alt, 0, alt, false, {"show accelerator cues"}},
        ApplyRow{"alt_c_presses_close", "e_b", Key::Other, 'c', alt, true, {}, true},
        ApplyRow{"escape_does_nothing", "b_berechnen", Key::Escape, 0x1B, plain, true, {}},
        ApplyRow{"a_letter_goes_into_the_field", "e_a", Key::Other, 'x', plain, false, {}}),
    row_name);

// Enter acts on its release: a sequence of steps, each with the button it
// presses.
enum class EnterDoes { GoDown, GoUp, LeaveTheFocus };

// One step of a sequence. Steps share a single set of rules, so what a step expects depends on
// those before it. A step that leaves the focus uses just the control's name; its modifiers are
// given because they come before the optional fields, and are not read.
struct EnterStep {
    const char* focused;
    EnterDoes does;  // Enter goes down or up on `focused`, or `focused` loses the focus
    ui::KeyModifiers modifiers;
    // Empty when the step must press nothing. The test derives the expected action from this as
    // well: a name means PressButton, an empty string Consume. A step can therefore not expect
    // Enter to be passed on.
    const char* presses = "";
    // True for an event the system repeats while the key is held. Repeats neither start a press
    // nor finish one, which the rows check in both directions.
    bool auto_repeat = false;
};

struct EnterRow {
    const char* name;
    std::vector<EnterStep> steps;
};

class EnterOnRelease : public LayoutRules, public testing::WithParamInterface<EnterRow> {};

// A button is pressed when Enter goes down on it and comes up on it, both times without modifiers
// and with the focus staying there in between. Each step checks the decision at once, so a press
// on the way down fails at that step and not merely at the end.
TEST_P(EnterOnRelease, PressesOnlyTheButtonItWentDownOnWithTheSameModifiersAndNone) {
    // Made once for the whole sequence, since the rules must remember between steps which button
    // Enter went down on.
    ui::WindowInput input(*form);
    const std::vector<EnterStep>& steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const EnterStep& step = steps[i];
        if (step.does == EnterDoes::LeaveTheFocus) {
            // Reported as a move to another control. For the control that Enter went down on this
            // ends the pending press; for another one it must change nothing, as the last row
            // checks with e_a.
            input.focus_left(control(step.focused), ui::FocusExit::ToAnotherControl);
            continue;
        }
        const ui::KeyEvent event{.phase = step.does == EnterDoes::GoDown ? KeyPhase::Down : KeyPhase::Up,
                                 .key = Key::Enter,
                                 .modifiers = step.modifiers,
                                 .auto_repeat = step.auto_repeat};
        const ui::KeyDecision decision = input.key(event, focus_of(step.focused));
        // Looks at the first character of the name: "BitBtn1" starts with 'B', which is not zero,
        // so PressButton is expected; "" starts with its terminating zero, so Consume is.
        EXPECT_EQ(decision.action, *step.presses ? KeyAction::PressButton : KeyAction::Consume) << "step " << i;
        EXPECT_EQ(name_of(decision.button), step.presses) << "step " << i;
    }
}

// Short names for the tables below. They belong to the whole namespace from here on, so later code
// in it cannot reuse down or up for something else at that level.
constexpr EnterDoes down = EnterDoes::GoDown;
constexpr EnterDoes up = EnterDoes::GoUp;
constexpr EnterDoes focus_leaves = EnterDoes::LeaveTheFocus;
constexpr bool repeated = true;

// Worth tracing: in a_repeated_release_is_no_release Enter goes down, a repeated release is
// consumed but leaves the press pending, and the true release presses b_berechnen. In
// repeating_into_a_button the key is held from a field into the button, where a repeated Down does
// not count as going down, so the release presses nothing. with_shift_throughout shows that equal
// modifiers are not enough; there must be none.
INSTANTIATE_TEST_SUITE_P(
    ShippedWindow, EnterOnRelease,
    testing::Values(
        EnterRow{"on_berechnen", {{"b_berechnen", down, plain}, {"b_berechnen", up, plain, "b_berechnen"}}},
        EnterRow{"on_close", {{"BitBtn1", down, plain}, {"BitBtn1", up, plain, "BitBtn1"}}},
        EnterRow{"repeats_before_the_release",
                 {{"BitBtn1", down, plain}, {"BitBtn1", down, plain, "", repeated},
                  {"BitBtn1", down, plain, "", repeated}, {"BitBtn1", up, plain, "BitBtn1"}}},
        EnterRow{"a_repeated_release_is_no_release",
                 {{"b_berechnen", down, plain}, {"b_berechnen", up, plain, "", repeated},
                  {"b_berechnen", up, plain, "b_berechnen"}}},
        EnterRow{"released_once_only",
                 {{"b_berechnen", down, plain}, {"b_berechnen", up, plain, "b_berechnen"}, {"b_berechnen", up, plain}}},
        EnterRow{"with_shift_throughout", {{"b_berechnen", down, shift}, {"b_berechnen", up, shift}}},
        EnterRow{"ctrl_on_the_press_only", {{"b_berechnen", down, ctrl}, {"b_berechnen", up, plain}}},
        EnterRow{"alt_on_the_release_only", {{"BitBtn1", down, plain}, {"BitBtn1", up, alt}}},
        EnterRow{"in_a_field", {{"e_a", down, plain}, {"e_a", up, plain}}},
        EnterRow{"on_the_window", {{"", down, plain}, {"", up, plain}}},
        EnterRow{"down_in_a_field_up_on_a_button",
                 {{"e_ergebnis", down, plain}, {"e_ergebnis", focus_leaves, plain}, {"b_berechnen", up, plain}}},
        EnterRow{"repeating_into_a_button",
                 {{"e_ergebnis", down, plain}, {"e_ergebnis", focus_leaves, plain},
                  {"b_berechnen", down, plain, "", repeated}, {"b_berechnen", up, plain}}},
        EnterRow{"the_focus_left_and_came_back",
                 {{"b_berechnen", down, plain}, {"b_berechnen", focus_leaves, plain}, {"b_berechnen", up, plain}}},
        EnterRow{"another_control_losing_the_focus_changes_nothing",
                 {{"b_berechnen", down, plain}, {"e_a", focus_leaves, plain},
                  {"b_berechnen", up, plain, "b_berechnen"}}}),
    row_name);

// Selecting a field's text on entry: each step and whether the whole text
// is to be selected right then.
enum class FieldStep { KeyboardEntry, MouseEntry, RestoredEntry, LeaveToControl, LeaveWindow, PressLeft, PressOther,
                       ReleaseLeft, ReleaseOther };

// One event on one control. The control is looked up as a reference, so a step must name an
// existing one; unlike in the key rows, an empty name for the window has no place here.
struct SelectionStep {
    const char* control;
    FieldStep step;
    // Refers to this step alone. A selection that an entry leaves waiting is marked at the later
    // release or press that carries it out, not at the entry.
    bool selects;
};

struct SelectionRow {
    const char* name;
    std::vector<SelectionStep> steps;
};

class EntrySelection : public LayoutRules, public testing::WithParamInterface<SelectionRow> {};

// Runs each sequence against the rules' two ways of selecting: at once for an entry by keyboard,
// and on a later click for an entry by mouse. After that the clicks must leave the text alone
// until the field is entered anew.
TEST_P(EntrySelection, SelectsOnceOnEntryAndThenLeavesTheCaretToTheClicks) {
    // Kept through all the steps, because a waiting selection has to survive from the entry to the
    // click.
    ui::WindowInput input(*form);
    const std::vector<SelectionStep>& steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        ui::Control& which = control(steps[i].control);
        // New for each step, so its log holds what this step caused and nothing from the steps
        // before.
        LoggingTarget target;
        switch (steps[i].step) {
        case FieldStep::KeyboardEntry: input.focus_entered(which, ui::FocusEntry::Keyboard, target); break;
        case FieldStep::MouseEntry: input.focus_entered(which, ui::FocusEntry::Mouse, target); break;
        case FieldStep::RestoredEntry: input.focus_entered(which, ui::FocusEntry::Restore, target); break;
        // The leaving steps are given no target, so they cannot add to this step's log; a row must
        // mark them false.
        case FieldStep::LeaveToControl: input.focus_left(which, ui::FocusExit::ToAnotherControl); break;
        case FieldStep::LeaveWindow: input.focus_left(which, ui::FocusExit::AwayFromWindow); break;
        case FieldStep::PressLeft: input.mouse_pressed(which, ui::MouseButton::Left, target); break;
        case FieldStep::PressOther: input.mouse_pressed(which, ui::MouseButton::Other, target); break;
        case FieldStep::ReleaseLeft: input.mouse_released(which, ui::MouseButton::Left, target); break;
        case FieldStep::ReleaseOther: input.mouse_released(which, ui::MouseButton::Other, target); break;
        }
        // Expects exactly one line, for the control of this very step. Selecting twice, or
        // selecting another field, fails as well.
        const std::vector<std::string> selected{"select all of " + which.name()};
        EXPECT_EQ(target.log, steps[i].selects ? selected : std::vector<std::string>{})
            << "step " << i << " on " << steps[i].control;
    }
}

using FS = FieldStep;

// A left click selects on its release: e_b entered by mouse, pressed, released selects, and the
// next click does not. Another button selects on its press instead. The waiting selection outlasts
// a visit to another window, as in a_click_awaited_across_the_dialog, but ends when the focus
// leaves for another control. It also belongs to its field: with e_a waiting, a click into e_b
// selects nothing and e_a still selects at its own release.
INSTANTIATE_TEST_SUITE_P(
    ShippedWindow, EntrySelection,
    testing::Values(
        SelectionRow{"keyboard_entry_selects_at_once",
                     {{"e_a", FS::KeyboardEntry, true}, {"e_a", FS::PressLeft, false}, {"e_a", FS::ReleaseLeft, false}}},
        SelectionRow{"a_left_click_selects_on_its_release_and_a_second_places_the_caret",
                     {{"e_b", FS::MouseEntry, false}, {"e_b", FS::PressLeft, false}, {"e_b", FS::ReleaseLeft, true},
                      {"e_b", FS::PressLeft, false}, {"e_b", FS::ReleaseLeft, false}}},
        SelectionRow{"another_button_selects_on_its_press",
                     {{"e_b", FS::MouseEntry, false}, {"e_b", FS::PressOther, true}, {"e_b", FS::ReleaseOther, false},
                      {"e_b", FS::ReleaseLeft, false}}},
        SelectionRow{"the_left_release_after_another_press_selects_nothing_more",
                     {{"e_a", FS::MouseEntry, false}, {"e_a", FS::PressLeft, false},
                      {"e_a", FS::ReleaseOther, false}, {"e_a", FS::ReleaseLeft, true}}},
        SelectionRow{"the_focus_given_back_is_no_new_entry",
                     {{"e_ergebnis", FS::KeyboardEntry, true}, {"e_ergebnis", FS::LeaveWindow, false},
                      {"e_ergebnis", FS::RestoredEntry, false}}},
        SelectionRow{"a_field_given_back_its_focus_by_the_toolkit_selects_nothing",
                     {{"e_a", FS::KeyboardEntry, true}, {"e_a", FS::LeaveToControl, false},
                      {"e_b", FS::RestoredEntry, false}, {"e_b", FS::PressLeft, false},
                      {"e_b", FS::ReleaseLeft, false}}},
        SelectionRow{"a_click_awaited_across_the_dialog",
                     {{"e_a", FS::MouseEntry, false}, {"e_a", FS::LeaveWindow, false},
                      {"e_a", FS::RestoredEntry, false}, {"e_a", FS::PressLeft, false},
                      {"e_a", FS::ReleaseLeft, true}}},
        SelectionRow{"the_same_field_entered_again_by_the_keyboard_selects",
                     {{"e_ergebnis", FS::KeyboardEntry, true}, {"e_ergebnis", FS::LeaveWindow, false},
                      {"e_ergebnis", FS::KeyboardEntry, true}}},
        SelectionRow{"leaving_for_another_control_ends_the_entry",
                     {{"e_a", FS::KeyboardEntry, true}, {"e_a", FS::LeaveToControl, false},
                      {"b_berechnen", FS::KeyboardEntry, false}, {"b_berechnen", FS::LeaveToControl, false},
                      {"e_a", FS::KeyboardEntry, true}}},
        SelectionRow{"leaving_by_mouse_before_the_release",
                     {{"e_a", FS::MouseEntry, false}, {"e_a", FS::PressLeft, false}, {"e_a", FS::LeaveToControl, false},
                      {"e_a", FS::ReleaseLeft, false}}},
        SelectionRow{"another_field_entered_by_the_keyboard_after_the_dialog_selects",
                     {{"e_a", FS::KeyboardEntry, true}, {"e_a", FS::LeaveWindow, false},
                      {"e_b", FS::KeyboardEntry, true}, {"e_b", FS::LeaveToControl, false},
                      {"e_a", FS::KeyboardEntry, true}}},
        SelectionRow{"a_button_selects_nothing",
                     {{"b_berechnen", FS::MouseEntry, false}, {"b_berechnen", FS::PressLeft, false},
                      {"b_berechnen", FS::ReleaseLeft, false}}},
        SelectionRow{"a_click_into_another_field_is_its_own",
                     {{"e_a", FS::MouseEntry, false}, {"e_b", FS::PressLeft, false}, {"e_b", FS::ReleaseLeft, false},
                      {"e_a", FS::PressLeft, false}, {"e_a", FS::ReleaseLeft, true}}}),
    row_name);

// The focus that the window's rules remember and give back when the
// window is activated, and the focus that a control out of the tab order
// refuses, with the rules standing in for the toolkit: each step and what
// the window is asked to do.
enum class MemoryStep { Activate, KeyboardEntry, MouseEntry, LeaveToControl, LeaveWindow, Tab, PressLeft, ReleaseLeft };

// One step and the full log it must leave. Activate does not use the control, and Tab takes an
// empty name to mean the window itself; every other step dereferences the control and so needs a
// real name.
struct MemoryStepRow {
    MemoryStep step;
    const char* control;  // "" for none
    std::vector<std::string> done;
    // Telling this matters when the next control is out of the tab order: the rules can then treat
    // the exit as one that will be undone and keep what they know of the field being left.
    const char* next = "";  // where the focus goes, for LeaveToControl; "" when the toolkit does not tell
};

// A sequence with the tab order it runs under. The list of controls taken out comes last and
// defaults to empty, so rows that use the form as it is can omit it.
struct FocusMemoryRow {
    const char* name;
    std::vector<MemoryStepRow> steps;
    // The controls that the window is realised with out of the tab order.
    std::vector<const char*> out_of_tab_order = {};
};

// GoogleTest finds this through the row's own namespace, so it has to stay beside the type. A
// failing test then shows the row's name in place of its nested steps.
void PrintTo(const FocusMemoryRow& row, std::ostream* os) { *os << row.name; }

class FocusMemory : public LayoutRules, public testing::WithParamInterface<FocusMemoryRow> {};

// Here the log target acts as the toolkit and reports each focus it gives back to the rules, so
// one step can set off a chain: a first activation asks for the focus on e_a, is told that e_a was
// entered, and asks for its text to be selected.
TEST_P(FocusMemory, GivesTheFocusBackAsItWasOrFirstToTheFirstControl) {
    // Has to come before the rules are made, because they read the tab order when constructed and
    // would not notice a later change.
    for (const char* name : GetParam().out_of_tab_order) control(name).tab_order = -1;
    ui::WindowInput input(*form);
    const std::vector<MemoryStepRow>& steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const MemoryStepRow& row = steps[i];
        LoggingTarget toolkit;
        // Closes the loop between target and rules. Without it the rules would ask for a focus and
        // not hear that it arrived, and the selections expected after "focus e_a" would be
        // missing.
        toolkit.toolkit_of = &input;
        // No control for an empty name. The pointer is dereferenced below in just those steps
        // whose rows name a control.
        ui::Control* which = focus_of(row.control);
        switch (row.step) {
        case MemoryStep::Activate: input.window_activated(toolkit); break;
        case MemoryStep::KeyboardEntry: input.focus_entered(*which, ui::FocusEntry::Keyboard, toolkit); break;
        case MemoryStep::MouseEntry: input.focus_entered(*which, ui::FocusEntry::Mouse, toolkit); break;
        case MemoryStep::LeaveToControl:
            // An empty next passes no control, which stands for a toolkit that does not say where
            // the focus goes.
            input.focus_left(*which, ui::FocusExit::ToAnotherControl, focus_of(row.next));
            break;
        case MemoryStep::LeaveWindow: input.focus_left(*which, ui::FocusExit::AwayFromWindow); break;
        // Goes through apply(), not key(), so that the move is carried out and reported back. In
        // the second row this enters e_b before the table reports that e_a was left; that late
        // exit must not wipe out the memory of e_b, which the next activation gives back.
        case MemoryStep::Tab: input.apply({.key = Key::Tab, .character = '\t', .modifiers = {}}, which, toolkit); break;
        case MemoryStep::PressLeft: input.mouse_pressed(*which, ui::MouseButton::Left, toolkit); break;
        case MemoryStep::ReleaseLeft: input.mouse_released(*which, ui::MouseButton::Left, toolkit); break;
        }
        EXPECT_EQ(toolkit.log, row.done) << "step " << i;
    }
}

// Names for the steps that recur most in the table; the remaining ones are written in full there.
constexpr MemoryStep activate = MemoryStep::Activate;
constexpr MemoryStep leave_window = MemoryStep::LeaveWindow;
constexpr MemoryStep leave_to_control = MemoryStep::LeaveToControl;

// With e_b out of the tab order, a click into it returns the focus to e_a, and Tab from e_a then
// skips to e_ergebnis. A refused focus also keeps a waiting selection: e_ergebnis, entered by
// mouse, still selects on its release after b_berechnen was refused. With no earlier owner the
// focus goes to the first control that takes it, and with no such control to the window, after
// which activation asks for nothing.
INSTANTIATE_TEST_SUITE_P(
    ShippedWindow, FocusMemory,
    testing::Values(
        FocusMemoryRow{"first_activation_enters_the_first_control",
                       {{activate, "", {"focus e_a", "select all of e_a"}}}},
        FocusMemoryRow{"a_field_gets_its_focus_back_without_a_new_selection",
                       {{activate, "", {"focus e_a", "select all of e_a"}},
                        {MemoryStep::Tab, "e_a", {"show focus cues", "focus e_b", "select all of e_b"}},
                        {leave_to_control, "e_a", {}},
                        {leave_window, "e_b", {}},
                        {activate, "", {"give e_b its focus back"}}}},
        FocusMemoryRow{"a_clicked_button_gets_its_focus_back",
                       {{MemoryStep::MouseEntry, "b_berechnen", {}},
                        {leave_window, "b_berechnen", {}},
                        {activate, "", {"give b_berechnen its focus back"}}}},
        FocusMemoryRow{"activated_twice_without_leaving",
                       {{MemoryStep::KeyboardEntry, "e_ergebnis", {"select all of e_ergebnis"}},
                        {activate, "", {"give e_ergebnis its focus back"}},
                        {activate, "", {"give e_ergebnis its focus back"}}}},
        FocusMemoryRow{"the_focus_that_left_for_another_control_is_no_memory",
                       {{MemoryStep::KeyboardEntry, "e_b", {"select all of e_b"}},
                        {leave_to_control, "e_b", {}},
                        {activate, "", {"focus e_a", "select all of e_a"}}}},
        FocusMemoryRow{"a_click_into_a_control_out_of_the_tab_order_leaves_the_focus_as_it_was",
                       {{activate, "", {"focus e_a", "select all of e_a"}},
                        {leave_to_control, "e_a", {}, "e_b"},
                        {MemoryStep::MouseEntry, "e_b", {"give e_a its focus back"}},
                        {MemoryStep::Tab, "e_a", {"show focus cues", "focus e_ergebnis", "select all of e_ergebnis"}}},
                       {"e_b"}},
        FocusMemoryRow{"a_refused_focus_is_no_exit_for_the_field_that_had_it",
                       {{MemoryStep::MouseEntry, "e_ergebnis", {}},
                        {leave_to_control, "e_ergebnis", {}, "b_berechnen"},
                        {MemoryStep::KeyboardEntry, "b_berechnen", {"give e_ergebnis its focus back"}},
                        {MemoryStep::PressLeft, "e_ergebnis", {}},
                        {MemoryStep::ReleaseLeft, "e_ergebnis", {"select all of e_ergebnis"}},
                        {leave_window, "e_ergebnis", {}},
                        {activate, "", {"give e_ergebnis its focus back"}}},
                       {"b_berechnen"}},
        FocusMemoryRow{"a_focus_refused_before_any_control_had_it_goes_to_the_first_control",
                       {{MemoryStep::KeyboardEntry, "e_a", {"focus e_b", "select all of e_b"}}},
                       {"e_a"}},
        FocusMemoryRow{"where_no_control_takes_the_focus_a_refused_one_goes_to_the_window",
                       {{MemoryStep::MouseEntry, "e_b", {"focus the window"}},
                        {activate, "", {}},
                        {MemoryStep::KeyboardEntry, "BitBtn1", {"focus the window"}},
                        {MemoryStep::Tab, "", {}}},
                       {"e_a", "e_b", "e_ergebnis", "b_berechnen", "BitBtn1"}}),
    row_name);

// The rules read which controls take the focus, and their order, once:
// the toolkit's window is set up from that, and a tab order changed later
// would set the two against each other.
TEST_F(LayoutRules, TheRulesKeepTheTabOrderThatTheWindowWasRealisedWith) {
    // Made before the tab orders change, and asked only afterwards: e_b must still count as taking
    // the focus although its tab order is now -1. Label2 is the counterpart, a control that does
    // not take the focus under these rules.
    const ui::WindowInput realised(*form);
    form->e_b->tab_order = -1;
    // Puts BitBtn1 at 3 ahead of b_berechnen at 9, so that not just the missing e_b but also the
    // order of the last two tells the old arrangement from the new one.
    form->b_berechnen->tab_order = 9;
    form->BitBtn1->tab_order = 3;
    EXPECT_TRUE(realised.takes_focus(*form->e_b));
    EXPECT_FALSE(realised.takes_focus(*form->Label2));
    // Made after the change and therefore sees e_b as out of the tab order, which shows that the
    // answer above came from the time of construction.
    ui::WindowInput input(*form);
    EXPECT_FALSE(input.takes_focus(*form->e_b));

    // Both events can be used again and again, as key() takes the focused control from the caller
    // and a decision moves nothing by itself.
    const ui::KeyEvent tab{.key = Key::Tab, .character = '\t', .modifiers = plain};
    const ui::KeyEvent shift_tab{.key = Key::Tab, .character = '\t', .modifiers = shift};
    // Reads the altered order: e_a, e_ergebnis, BitBtn1, b_berechnen. The lines after it put e_b
    // back and b_berechnen ahead of BitBtn1, which these rules must not notice.
    ui::WindowInput kept(*form);
    form->e_b->tab_order = 1;
    form->b_berechnen->tab_order = 3;
    form->BitBtn1->tab_order = 4;
    // Three probes pin down the order kept: forward from e_a skips e_b, backward from e_a wraps
    // round to b_berechnen as the last, and forward from e_ergebnis reaches BitBtn1 before
    // b_berechnen.
    EXPECT_EQ(name_of(kept.key(tab, form->e_a).focus), "e_ergebnis");
    EXPECT_EQ(name_of(kept.key(shift_tab, form->e_a).focus), "b_berechnen");
    EXPECT_EQ(name_of(kept.key(tab, form->e_ergebnis).focus), "BitBtn1");
    // Rules made now follow the restored order: the same two keys from e_a lead to e_b and,
    // wrapping backward, to BitBtn1. The differing answers for one form show that each set of
    // rules holds its own order.
    ui::WindowInput anew(*form);
    EXPECT_EQ(name_of(anew.key(tab, form->e_a).focus), "e_b");
    EXPECT_EQ(name_of(anew.key(shift_tab, form->e_a).focus), "BitBtn1");
}

}  // namespace
