// The shipped window's layout and tab order, and the place of the error
// dialog, with a made-up font. Its accelerators are in the keyboard
// rules' table (ui_keyboard_test.cpp).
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

// ------------------------------------------------------------------- layout

struct PlacedCase {
    // The name is used to look the control up on the form, where an unknown name throws, and it
    // also names the row.
    const char* control;
    ui::Bounds bounds;
};

// The row has no name field, so the control's name stands in for one. Test names must be unique
// within a suite, so each control gets one row.
std::string_view case_name(const PlacedCase& row) { return row.control; }

class ControlPlacement : public LayoutRules, public testing::WithParamInterface<PlacedCase> {};

// Sizes come from FakeMeasure, 8 pixels a character and the font height's magnitude plus 3 for a
// line. A caption of 35 characters is thus 280 wide, and the height of 22 means a font height of
// 19 either way up. The same 22 plus 8 gives the edit fields their 30.
TEST_P(ControlPlacement, FollowsTheStoredValuesAndTheSizingRules) {
    EXPECT_EQ(ui::control_bounds(control(GetParam().control), measure), GetParam().bounds);
}

// Label1 wraps and keeps its size; Label2 and Label3 take the size of
// their caption (35 and 9 characters, line 22); each edit field is as
// high as "Fj" plus 8; the buttons keep what is stored.
INSTANTIATE_TEST_SUITE_P(
    ShippedWindow, ControlPlacement,
    testing::Values(PlacedCase{"Label1", {33, 13, 368, 51}}, PlacedCase{"Label2", {32, 88, 280, 22}},
                    PlacedCase{"Label3", {33, 168, 72, 22}}, PlacedCase{"e_a", {33, 123, 87, 30}},
                    PlacedCase{"e_b", {138, 123, 88, 30}}, PlacedCase{"e_ergebnis", {32, 200, 367, 30}},
                    PlacedCase{"b_berechnen", {248, 123, 152, 32}}, PlacedCase{"BitBtn1", {248, 248, 153, 34}}),
    row_name);

// With a font height of -30 the measured line is 30 + 3 = 33, and the border adds 8, giving 41.
// Left, top and width stay as stored.
TEST_F(LayoutRules, AnEditFieldIsAsHighAsFjInItsOwnFontPlusItsBorder) {
    ui::Control& field = control("e_a");
    field.font.height = -30;
    // A stored height far from the expected 41 shows that it is replaced and not merely kept.
    field.bounds.height = 5;
    field.set_text("a long text that is not measured");
    // Emptied just before the call, so that the list compared below holds only what control_bounds
    // itself asked for.
    measure.measured.clear();
    EXPECT_EQ(ui::control_bounds(field, measure), (ui::Bounds{33, 123, 87, 33 + 8}));
    EXPECT_EQ(measure.measured, std::vector<std::string>{"Fj"});
}

// Stored and measured height are both 22 here, so only the width tells the cases apart: 296 is the
// stored one, 280 would be the caption's.
TEST_F(LayoutRules, ALabelSizesItselfOnlyWhenItNeitherWrapsNorHasAutoSizeOff) {
    // The cast is unchecked, so the name must belong to a label; word_wrap and auto_size are
    // reached through ui::Label.
    auto& label = static_cast<ui::Label&>(control("Label2"));
    label.word_wrap = true;
    EXPECT_EQ(ui::control_bounds(label, measure), (ui::Bounds{32, 88, 296, 22}));
    label.word_wrap = false;
    label.auto_size = false;
    EXPECT_EQ(ui::control_bounds(label, measure), (ui::Bounds{32, 88, 296, 22}));
    label.auto_size = true;
    // FakeMeasure skips UTF-8 continuation bytes, so the width is 2 * 8 = 16. Counting bytes would
    // give 24.
    label.set_text("\xC3\x96l");  // two characters, three bytes
    EXPECT_EQ(ui::control_bounds(label, measure), (ui::Bounds{32, 88, 16, 22}));
}

// Left and top come from the form's bounds, width and height from client_width and client_height.
// The 1 by 1 frame and the far-off position below would show up if the frame's size were used or
// the position were clamped.
TEST_F(LayoutRules, TheClientAreaIsTheStoredPositionWithTheClientSize) {
    EXPECT_EQ(ui::client_area(*form), (ui::Bounds{643, 262, 418, 307}));
    // The frame's stored size does not count, nor does the screen.
    form->bounds = {-5000, 9000, 1, 1};
    form->client_width = 200;
    form->client_height = 100;
    EXPECT_EQ(ui::client_area(*form), (ui::Bounds{-5000, 9000, 200, 100}));
}

// The chain follows the current tab_order values on each call: raising e_a's to 7 puts e_b in
// front without any further step.
TEST_F(LayoutRules, FirstFocusIsTheFirstControlInTabOrder) {
    EXPECT_EQ(form->tab_chain().front(), form->e_a);
    form->e_a->tab_order = 7;
    EXPECT_EQ(form->tab_chain().front(), form->e_b);
    // A tab order of -1 takes a control out of the chain. With every control out, the chain is
    // empty and tab_neighbour has nothing to return but null.
    for (const auto& each : form->controls()) each->tab_order = -1;
    EXPECT_TRUE(form->tab_chain().empty());
    EXPECT_EQ(ui::tab_neighbour(form->tab_chain(), nullptr, true), nullptr);
}

struct TabCase {
    const char* from;  // "" for no control
    bool forward;
    const char* to;
};

// Most controls appear once per direction, so the direction is part of the name. An empty start
// would leave only a suffix and becomes "none", as in "none_backward".
std::string case_name(const TabCase& row) {
    return std::string(*row.from ? row.from : "none") + (row.forward ? "_forward" : "_backward");
}

class TabNavigation : public LayoutRules, public testing::WithParamInterface<TabCase> {};

TEST_P(TabNavigation, MovesAlongTheTabOrderAndWraps) {
    const TabCase& c = GetParam();
    // The first character is tested, not the pointer: "" means no focused control and must not
    // reach control(), which throws for a name it cannot find.
    const ui::Control* from = *c.from ? &control(c.from) : nullptr;
    const ui::Control* to = ui::tab_neighbour(form->tab_chain(), from, c.forward);
    // Stops here on null, because the next line dereferences the result.
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(to->name(), c.to);
}

// The chain is e_a, e_b, e_ergebnis, b_berechnen, BitBtn1, closed to a ring. Label1 is not in it
// and counts like no control at all: forward enters at the first stop, backward at the last.
INSTANTIATE_TEST_SUITE_P(
    ShippedWindow, TabNavigation,
    testing::Values(TabCase{"e_a", true, "e_b"}, TabCase{"e_b", true, "e_ergebnis"},
                    TabCase{"e_ergebnis", true, "b_berechnen"}, TabCase{"b_berechnen", true, "BitBtn1"},
                    TabCase{"BitBtn1", true, "e_a"}, TabCase{"e_a", false, "BitBtn1"},
                    TabCase{"BitBtn1", false, "b_berechnen"}, TabCase{"e_ergebnis", false, "e_b"},
                    TabCase{"Label1", true, "e_a"}, TabCase{"Label1", false, "BitBtn1"}, TabCase{"", true, "e_a"},
                    TabCase{"", false, "BitBtn1"}),
    row_name);

// ------------------------------------------------- the error dialog's place

// The toolkit's windows as numbers, 0 for none; what is done to them is
// logged.
struct NumberedWindows {
    int active = 0;
    int main_window = 0;  // 0: the main form is not realised
    int application = 0;
    // Handles listed here fail exists(), as if the window had been destroyed while the dialog was
    // up.
    std::vector<int> gone_while_open;
    std::vector<std::string> log;

    int active_window() const { return active; }
    int window_of(const ui::Form&) const { return main_window; }
    int application_window() const { return application; }
    // The returned token has to come back through enable_again, which logs it; "enable token"
    // therefore shows that the same value was handed on.
    std::string disable_all_but(int parent) {
        log.push_back("disable all but " + std::to_string(parent));
        return "token";
    }
    void enable_again(const std::string& token) { log.push_back("enable " + token); }
    bool exists(int handle) const {
        return std::find(gone_while_open.begin(), gone_while_open.end(), handle) == gone_while_open.end();
    }
    void activate(int window) { log.push_back("activate " + std::to_string(window)); }
};

struct DialogPlaceRow {
    const char* name;
    // Filled in member order: active, main window, application, gone handles, log.
    NumberedWindows windows;
    bool has_main_form;
    std::vector<std::string> expected;
};

class DialogPlace : public LayoutRules, public testing::WithParamInterface<DialogPlaceRow> {};

TEST_P(DialogPlace, ParentDisablingAndTheReturnOfActivationAndFocus) {
    // The parameter is const and the run writes to the log, so each test works on its own copy.
    NumberedWindows windows = GetParam().windows;
    const ui::DialogAnswer answer =
        ui::show_modal_dialog(windows, GetParam().has_main_form ? form : nullptr, [&](int parent) {
            // Logged from inside the dialog, which fixes its place between disabling and enabling
            // in the expected order.
            windows.log.push_back("show over " + std::to_string(parent));
            return ui::DialogAnswer::Cancel;
        });
    EXPECT_EQ(answer, ui::DialogAnswer::Cancel);
    EXPECT_EQ(windows.log, GetParam().expected);
}

// The parent is the active window, else the main form's window, else the application's, else 0.
// Enabling comes before activating, since a disabled window cannot take the activation properly.
// Only a window that was active beforehand and still exists is activated again, so the rows
// starting with 0 end at "enable token".
INSTANTIATE_TEST_SUITE_P(
    Table, DialogPlace,
    testing::Values(
        DialogPlaceRow{"over_the_active_window",
                       {5, 3, 9, {}, {}},
                       true,
                       {"disable all but 5", "show over 5", "enable token", "activate 5"}},
        DialogPlaceRow{"over_the_main_window_when_none_is_active",
                       {0, 3, 9, {}, {}},
                       true,
                       {"disable all but 3", "show over 3", "enable token"}},
        DialogPlaceRow{"over_the_application_window_before_the_main_window",
                       {0, 3, 9, {}, {}},
                       false,
                       {"disable all but 9", "show over 9", "enable token"}},
        DialogPlaceRow{"over_the_application_window_while_the_main_window_is_built",
                       {0, 0, 9, {}, {}},
                       true,
                       {"disable all but 9", "show over 9", "enable token"}},
        DialogPlaceRow{"alone_without_any_window", {0, 0, 0, {}, {}}, false, {"disable all but 0", "show over 0", "enable token"}},
        DialogPlaceRow{"nothing_given_back_to_what_has_gone",
                       {5, 3, 9, {5}, {}},
                       true,
                       {"disable all but 5", "show over 5", "enable token"}},
        DialogPlaceRow{"the_active_application_window_is_activated_again",
                       {9, 3, 9, {}, {}},
                       true,
                       {"disable all but 9", "show over 9", "enable token", "activate 9"}}),
    row_name);

// The exception must reach the caller, yet the windows are enabled on the way out. The log has no
// "show over" entry because this callback throws at once, and no "activate" entry follows.
TEST_F(LayoutRules, ADialogThatCannotBeShownLeavesNoWindowDisabled) {
    NumberedWindows windows{5, 3, 9, {}, {}};
    EXPECT_THROW(ui::show_modal_dialog(windows, form,
                                       [](int) -> ui::DialogAnswer { throw std::runtime_error("no dialog"); }),
                 std::runtime_error);
    EXPECT_EQ(windows.log, (std::vector<std::string>{"disable all but 5", "enable token"}));
}

}  // namespace
