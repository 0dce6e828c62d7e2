// The application object against a recording platform: its error
// reporting rules, the toolkit's windows, the form descriptions it
// applies, and the close-kind button.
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
using ui_test::ProcessEnded;
using ui_test::read_file;
using ui_test::RecordingPlatform;
using ui_test::TextPeer;

class Reporting : public testing::Test {
protected:
    RecordingPlatform platform;
};

// No answer is queued in platform.answers, and the report returns as it does after OK.
TEST_F(Reporting, ShowsTheMessageWithPeriodTitleAndInstructions) {
    ui::Application app(platform);
    app.initialize();
    // No text is passed, so the first sentence of the dialog comes from the error kind.
    app.report(Error(ErrorKind::ArithmeticOverflow));
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].first, "rechner.neu");
    EXPECT_EQ(platform.dialogs[0].second,
              "Floating point overflow.\r\n\r\nPress OK to ignore and risk data corruption.\r\n"
              "Press Cancel to kill the program.");
    // OK then Cancel, O its access key; Enter answers OK, Escape Cancel.
    ASSERT_EQ(platform.descriptions.size(), 1u);
    const ui::DialogDescription& shown = platform.descriptions[0];
    // A fatal check, because the lines below index both buttons.
    ASSERT_EQ(shown.buttons.size(), 2u);
    EXPECT_EQ(shown.buttons[0].caption, "&OK");
    EXPECT_EQ(shown.buttons[0].answer, ui::DialogAnswer::Ok);
    EXPECT_EQ(shown.buttons[1].caption, "Cancel");
    EXPECT_EQ(shown.buttons[1].answer, ui::DialogAnswer::Cancel);
    EXPECT_EQ(shown.default_answer, ui::DialogAnswer::Ok);
    EXPECT_EQ(shown.escape_answer, ui::DialogAnswer::Cancel);
    EXPECT_EQ(platform.captures_cancelled, 1);
    // The report is over: the next error has a dialog of its own.
    app.report(Error(ErrorKind::DivisionByZero));
    EXPECT_EQ(platform.dialogs.size(), 2u);
}

// A real process would be gone after Cancel. Here ProcessEnded unwinds out of report and leaves
// the application object in its halting state, so the test can send it a second error.
TEST_F(Reporting, CancelEndsWithZeroAndStopsAllMessages) {
    ui::Application app(platform);
    app.initialize();
    // Has to be set before report, which asks for the answer while it runs.
    platform.answers = {ui::DialogAnswer::Cancel};
    try {
        app.report(Error(ErrorKind::Conversion, "\"abc\" is an invalid float"));
        // FAIL returns from the test, so the checks after the catch block are reached only if the
        // exception came.
        FAIL() << "Cancel did not end the process";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.exit_code, 0);
    }
    // After Cancel no more dialogs.
    EXPECT_NO_THROW(app.report(Error(ErrorKind::DivisionByZero)));
    EXPECT_EQ(platform.dialogs.size(), 1u);
}

// The exit code with which an error ends the program that arrives while
// the dialog of an overflow is open, after `meanwhile`; -1 if it does not.
int exit_of_an_error_while_the_dialog_is_open(ui::Application& app, RecordingPlatform& platform,
                                              const std::function<void()>& meanwhile = {}) {
    // Differs from the expected exit code 0, so a nested report that simply returns cannot pass
    // for an ended process.
    int nested_exit = -1;
    // The platform calls this from inside the outer report, which makes the report below a nested
    // one. Its ProcessEnded is caught here and does not unwind the outer report, which then
    // finishes as after OK.
    platform.while_dialog_open = [&] {
        if (meanwhile) meanwhile();
        try {
            app.report(Error(ErrorKind::DivisionByZero));
        } catch (const ProcessEnded& ended) {
            nested_exit = ended.exit_code;
        }
    };
    app.report(Error(ErrorKind::ArithmeticOverflow));
    // The lambda holds references to this function's locals and parameters, so it must not stay
    // installed for a later dialog.
    platform.while_dialog_open = nullptr;
    return nested_exit;
}

// Exit code 0 shows that the nested error ended the program, and the single dialog shows that it
// was the overflow's and that the second error was not displayed.
TEST_F(Reporting, AnErrorWhileReportingEndsWithZeroWithoutASecondDialog) {
    ui::Application app(platform);
    app.initialize();
    EXPECT_EQ(exit_of_an_error_while_the_dialog_is_open(app, platform), 0);
    EXPECT_EQ(platform.dialogs.size(), 1u);
}

TEST_F(Reporting, AnErrorWhileReportingEndsWithZeroAlsoAfterTerminationWasAskedForMeanwhile) {
    ui::Application app(platform);
    app.initialize();
    // Terminating first makes this the harder case: after termination an error is normally
    // dropped, but while a report is open the nested error still has to end the program.
    EXPECT_EQ(exit_of_an_error_while_the_dialog_is_open(app, platform, [&] { app.terminate(); }), 0);
    EXPECT_EQ(platform.dialogs.size(), 1u);
    // After OK the termination asked for stands, and a later error is dropped.
    EXPECT_TRUE(app.terminated());
    EXPECT_NO_THROW(app.report(Error(ErrorKind::ArithmeticOverflow)));
    EXPECT_EQ(platform.dialogs.size(), 1u);
}

// The same error is sent in both states that must stay silent. The dialogs are checked after each
// one, so a failure tells which state let it through.
TEST_F(Reporting, ErrorsAfterTerminationOrBeforeInitialisationAreDropped) {
    ui::Application app(platform);
    app.report(Error(ErrorKind::ArithmeticOverflow));
    EXPECT_TRUE(platform.dialogs.empty());
    app.initialize();
    app.terminate();
    EXPECT_EQ(platform.quits, 1);
    app.report(Error(ErrorKind::ArithmeticOverflow));
    EXPECT_TRUE(platform.dialogs.empty());
    // Each dropped report is over: another one does not end the program.
    EXPECT_NO_THROW(app.report(Error(ErrorKind::ArithmeticOverflow)));
}

TEST_F(Reporting, AbortIsSilent) {
    ui::Application app(platform);
    app.initialize();
    // The error carries a text, so the silence comes from its kind and not from an empty message.
    app.report(Error(ErrorKind::Abort, "quiet"));
    EXPECT_TRUE(platform.dialogs.empty());
    EXPECT_EQ(platform.captures_cancelled, 0);
}

// run_trapped is given no application. It finds the one to report to by itself, which is why app
// only has to exist here.
TEST_F(Reporting, TheTrapReportsWhatEscapesAndGoesOn) {
    ui::Application app(platform);
    app.initialize();
    bool after = false;
    ui::run_trapped([] { throw Error(ErrorKind::Conversion, "\"x\" is an invalid float"); });
    // An exception that is not an Error is reported too, with its what() text as the message.
    ui::run_trapped([] { throw std::runtime_error("plain"); });
    ui::run_trapped([&] { after = true; });
    ASSERT_EQ(platform.dialogs.size(), 2u);
    // The text was thrown without a final period, and the dialog adds one before the line break.
    EXPECT_TRUE(platform.dialogs[0].second.starts_with("\"x\" is an invalid float.\r\n"));
    EXPECT_TRUE(platform.dialogs[1].second.starts_with("plain.\r\n"));
    EXPECT_TRUE(after);
}

// The trap reports to the application object that exists: none before the
// first, the newest while several do, and the one before it again when the
// newest ends.
TEST_F(Reporting, TheTrapReportsToTheApplicationObjectThatExists) {
    const auto overflow = [] { throw Error(ErrorKind::ArithmeticOverflow); };
    EXPECT_EQ(ui::current_application(), nullptr);
    ui::run_trapped(overflow);  // dropped: nothing to report to
    // Declared outside the block so that its record can still be read once the outer application
    // has ended.
    RecordingPlatform outer_platform;
    {
        ui::Application outer(outer_platform);
        outer.initialize();
        EXPECT_EQ(ui::current_application(), &outer);
        {
            // The inner object ends before the outer one. That nesting is what lets the outer
            // application become the current one again.
            ui::Application inner(platform);
            inner.initialize();
            EXPECT_EQ(ui::current_application(), &inner);
            ui::run_trapped(overflow);
        }
        EXPECT_EQ(ui::current_application(), &outer);
        ui::run_trapped(overflow);
        ui::run_trapped(overflow);
    }
    EXPECT_EQ(ui::current_application(), nullptr);
    ui::run_trapped(overflow);
    // Five errors are trapped: the first and the last find no application, one goes to inner and
    // two go to outer. The unequal counts of 1 and 2 would reveal a report sent to the wrong
    // object.
    EXPECT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(outer_platform.dialogs.size(), 2u);
}

// No resource is stored, so create_form fails inside execute. The error is shown, and after OK
// execute returns normally with 217 without having entered the event loop.
TEST_F(Reporting, MissingFormIsShownAndEndsWith217AfterOk) {
    ui::Application app(platform);
    // create_form stores the window before it is built; a failure clears it.
    flinear::Tflinear* instance = nullptr;
    // execute needs no initialize call before it.
    const int exit_code = app.execute([&](ui::Application& a) { a.create_form(instance); });
    EXPECT_EQ(exit_code, 217);
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(platform.event_loops, 0);
    ASSERT_EQ(platform.dialogs.size(), 1u);
    // The message ends with "." already: none is added.
    EXPECT_EQ(platform.dialogs[0].second,
              "Form resource Tflinear not found. For resourceless forms CreateNew constructor must be used. See the "
              "global variable RequireDerivedFormResource.\r\n\r\nPress OK to ignore and risk data corruption.\r\n"
              "Press Cancel to kill the program.");
}

// The same failure as above, but Cancel ends the process from within the report, so execute does
// not get to return 217.
TEST_F(Reporting, MissingFormAnsweredWithCancelEndsWithZero) {
    ui::Application app(platform);
    platform.answers = {ui::DialogAnswer::Cancel};
    flinear::Tflinear* instance = nullptr;
    try {
        app.execute([&](ui::Application& a) { a.create_form(instance); });
        FAIL() << "Cancel did not end the process";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.exit_code, 0);
    }
}

TEST_F(Reporting, StartupErrorWhileHaltingEndsWithZeroAtOnce) {
    ui::Application app(platform);
    app.initialize();
    platform.answers = {ui::DialogAnswer::Cancel};
    // Brings the application into the halting state: the Cancel answer starts the exit, and the
    // exception leaves the object usable for the next step.
    EXPECT_THROW(app.report(Error(ErrorKind::DivisionByZero)), ProcessEnded);
    try {
        app.execute([](ui::Application&) { throw Error(ErrorKind::ArithmeticOverflow); });
        FAIL() << "the last-resort handler did not end the process";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.exit_code, 0);
    }
    // Still the dialog of the first error; the one thrown inside execute was not shown.
    EXPECT_EQ(platform.dialogs.size(), 1u);
}

// The counterpart of the missing form: with the description stored, the event loop is entered
// once. The recording platform's loop returns by itself, so the test needs no quit.
TEST_F(Reporting, NormalRunEndsWithZero) {
    ui::Application app(platform);
    platform.resources["TFLINEAR"] = read_file(FLINEAR_FORM_FILE);
    flinear::Tflinear* instance = nullptr;
    EXPECT_EQ(app.execute([&](ui::Application& a) { a.create_form(instance); }), 0);
    EXPECT_EQ(platform.event_loops, 1);
    EXPECT_TRUE(platform.dialogs.empty());
}

TEST_F(Reporting, TheDialogIsToldTheMainWindowOnceThereIsOne) {
    ui::Application app(platform);
    app.initialize();
    ui::run_trapped([] { throw Error(ErrorKind::ArithmeticOverflow); });
    platform.resources["TFLINEAR"] = read_file(FLINEAR_FORM_FILE);
    flinear::Tflinear* instance = nullptr;
    app.create_form(instance);
    ui::run_trapped([] { throw Error(ErrorKind::ArithmeticOverflow); });
    // One entry is recorded for each dialog, in order: a null pointer for the error before
    // create_form, then the form for the error after it.
    const std::vector<const ui::Form*> expected{nullptr, instance};
    EXPECT_EQ(platform.dialog_main_forms, expected);
}

// -------------------------------------------------- the toolkit's windows

class ToolkitWindows : public testing::Test {
protected:
    // Logging is on before any form is created, so that the log begins with the realize entry.
    void SetUp() override {
        platform.log_peers = true;
        platform.resources["TFLINEAR"] = read_file(FLINEAR_FORM_FILE);
    }
    RecordingPlatform platform;
};

TEST_F(ToolkitWindows, TheWindowIsRealisedShownAndDestroyedOnceThroughItsForm) {
    const std::vector<std::string> expected{"realize flinear", "show flinear", "destroy flinear"};
    {
        ui::Application app(platform);
        flinear::Tflinear* instance = nullptr;
        EXPECT_EQ(app.execute([&](ui::Application& a) {
            a.create_form(instance);
            // A fatal assertion inside a lambda leaves just the lambda. It guards the peer check
            // on the next line but does not stop the test around it.
            ASSERT_NE(instance, nullptr);
            EXPECT_NE(instance->peer(), nullptr);
        }), 0);
        // The exit sequence inside execute destroys the window.
        EXPECT_EQ(platform.peer_log, expected);
    }
    // Nothing destroys it a second time.
    EXPECT_EQ(platform.peer_log, expected);
}

TEST_F(ToolkitWindows, AWindowThatIsNotTheMainWindowIsHiddenByItsClose) {
    ui::Application app(platform);
    flinear::Tflinear* main_window = nullptr;
    flinear::Tflinear* second = nullptr;
    // The order matters: the form created first becomes the main form, and closing that one ends
    // the application.
    app.create_form(main_window);
    app.create_form(second);
    second->close();
    EXPECT_FALSE(app.terminated());
    // Both windows are logged under the name flinear, so the entry is read straight after the
    // close that has to have caused it.
    EXPECT_EQ(platform.peer_log.back(), "hide flinear");
    main_window->close();
    EXPECT_TRUE(app.terminated());
}

TEST_F(ToolkitWindows, ReleasingTheWindowKeepsTheLastTextsOfTheControls) {
    ui::Application app(platform);
    flinear::Tflinear* form = nullptr;
    app.create_form(form);
    // Takes the place of the toolkit's edit field, so the test can watch what the control writes
    // and can change the text behind its back.
    TextPeer field;
    field.text = "0";
    form->e_a->attach(&field);
    // While a peer is attached, a new text is passed through to it.
    form->e_a->set_text("12,5");
    EXPECT_EQ(field.text, "12,5");
    form->release_peer();
    EXPECT_EQ(form->peer(), nullptr);
    EXPECT_EQ(platform.peer_log.back(), "destroy flinear");
    // If the control still read from its peer after the release, it would return this text instead
    // of the one it kept.
    field.text = "changed after release";
    EXPECT_EQ(form->e_a->text(), "12,5");
    form->show();  // without a toolkit window: nothing
    EXPECT_EQ(platform.peer_log.back(), "destroy flinear");
}

// ------------------------------------------------ applying descriptions

class FormLoading : public testing::Test {
protected:
    // Tries one description and returns the error text. Each call makes its own Application, so
    // there is no main form left from the call before, and it overwrites the stored resource.
    std::string load_error(std::string description) {
        platform.resources["TFLINEAR"] = std::move(description);
        ui::Application app(platform);
        flinear::Tflinear* instance = nullptr;
        try {
            app.create_form(instance);
        } catch (const Error& error) {
            // Non-fatal checks are needed here, because GoogleTest's fatal ones return without a
            // value and this function returns a string.
            EXPECT_EQ(error.kind(), ErrorKind::Form);
            EXPECT_EQ(instance, nullptr);
            return error.message();
        }
        // A description that is wrongly accepted then shows up as a mismatch with the expected
        // message.
        return "no error";
    }

    // Replaces the first occurrence only, which decides the control that is changed when several
    // have the same property line. If the text is missing, the check fails and the replace call
    // then throws std::out_of_range.
    static std::string replaced(std::string text, std::string_view from, std::string_view to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    }

    RecordingPlatform platform;
    // The line numbers in the expected messages count the lines of this file, so adding or
    // removing a line in the form description shifts them.
    const std::string shipped = read_file(FLINEAR_FORM_FILE);
};

TEST_F(FormLoading, TheShippedDescriptionGivesEveryStoredValue) {
    platform.resources["TFLINEAR"] = shipped;
    ui::Application app(platform);
    flinear::Tflinear* f = nullptr;
    app.create_form(f);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(app.main_form(), f);
    EXPECT_EQ(f->name, "flinear");
    // Captions are compared as UTF-8 bytes; C3 B6 is the letter ö. A hex escape takes in every hex
    // digit that follows, so a next letter from a to f would need a split literal.
    EXPECT_EQ(f->caption, "L\xC3\xB6sen linearer Gleichungen");
    EXPECT_EQ(f->bounds, (ui::Bounds{643, 262, 418, 307}));
    EXPECT_EQ(f->client_width, 418);
    EXPECT_EQ(f->client_height, 307);
    EXPECT_EQ(f->lib_version, "1.4.2.0");

    // Bounds are left, top, width and height: Left = 33 and Width = 368 in the description are the
    // first and third number here.
    EXPECT_EQ(f->Label1->bounds, (ui::Bounds{33, 13, 368, 51}));
    EXPECT_EQ(f->Label1->text(), "L\xC3\xB6sung einer linearen Gleichung der Form 0 = ax + b");
    EXPECT_EQ(f->Label1->font.height, -24);
    EXPECT_EQ(f->Label1->font.color, (ui::Rgb{0, 0, 255}));
    EXPECT_FALSE(f->Label1->auto_size);
    EXPECT_TRUE(f->Label1->word_wrap);
    EXPECT_EQ(f->Label2->text(), "Eingabe der Koeffizienten a und b :");
    EXPECT_TRUE(f->Label2->auto_size);
    EXPECT_EQ(f->Label3->text(), "L\xC3\xB6sung : ");
    EXPECT_EQ(f->Label3->bounds, (ui::Bounds{33, 168, 78, 22}));
    // No colour is stored for this label, which is kept apart from a stored black.
    EXPECT_FALSE(f->Label3->font.color.has_value());
    // What a screen reader reads each label with; the heading names no control.
    EXPECT_EQ(f->Label1->focus_control, nullptr);
    EXPECT_EQ(f->Label2->focus_control, f->e_a);
    EXPECT_EQ(f->Label3->focus_control, f->e_ergebnis);

    EXPECT_EQ(f->e_a->bounds, (ui::Bounds{33, 123, 87, 30}));
    EXPECT_EQ(f->e_b->bounds, (ui::Bounds{138, 123, 88, 30}));
    EXPECT_EQ(f->e_ergebnis->bounds, (ui::Bounds{32, 200, 367, 30}));
    for (ui::Edit* edit : {f->e_a, f->e_b, f->e_ergebnis}) {
        EXPECT_EQ(edit->text(), "0");
        EXPECT_EQ(edit->font.name, "Arial");
        EXPECT_EQ(edit->font.height, -19);
        EXPECT_FALSE(edit->parent_font);
    }
    EXPECT_EQ(f->b_berechnen->bounds, (ui::Bounds{248, 123, 152, 32}));
    EXPECT_EQ(f->b_berechnen->text(), "Berechnen");
    EXPECT_EQ(f->b_berechnen->modal_result, ui::mrNone);
    // The description gives the handler by name, as OnClick = b_berechnenClick, and loading binds
    // it to the method.
    EXPECT_NE(f->b_berechnen->on_click, nullptr);
    EXPECT_EQ(f->BitBtn1->bounds, (ui::Bounds{248, 248, 153, 34}));
    EXPECT_EQ(f->BitBtn1->text(), "&Close");
    // The letter after the ampersand, in lower case: "&Close" gives c. A caption without an
    // ampersand gives 0, as the next check shows.
    EXPECT_EQ(f->BitBtn1->accelerator(), 'c');
    EXPECT_EQ(f->b_berechnen->accelerator(), 0);
    EXPECT_EQ(f->BitBtn1->button_kind, ui::BitBtnKind::Close);
    EXPECT_EQ(f->BitBtn1->modal_result, ui::mrClose);
    // The close button has no handler of its own. What it does when pressed comes from its kind
    // and its modal result.
    EXPECT_EQ(f->BitBtn1->on_click, nullptr);

    const std::vector<ui::Control*> chain = f->tab_chain();
    // Labels are not part of the chain, since they take no focus.
    const std::vector<ui::Control*> expected{f->e_a, f->e_b, f->e_ergebnis, f->b_berechnen, f->BitBtn1};
    EXPECT_EQ(chain, expected);
}

// The labels that a screen reader reads each control with: the one that
// belongs to it, and the one it names itself.
TEST_F(FormLoading, EveryFieldIsReadWithItsLabels) {
    platform.resources["TFLINEAR"] = read_file(FLINEAR_FORM_FILE);
    ui::Application app(platform);
    flinear::Tflinear* form = nullptr;
    app.create_form(form);
    ASSERT_NE(form, nullptr);
    // Turns lists of controls into lists of names, so that a failure prints something readable. It
    // is generic because it is used for both labels and labelled controls.
    const auto names = [](const auto& controls) {
        std::vector<std::string> found;
        for (const auto* each : controls) found.push_back(each->name());
        return found;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(ui::labels_of(*form, *form->e_a)), Names{"Label2"});
    // The link comes from the other side here: Label2 has e_a as its focus control, and e_b names
    // Label2 through LabelledBy.
    EXPECT_EQ(names(ui::labels_of(*form, *form->e_b)), Names{"Label2"});
    EXPECT_EQ(names(ui::labels_of(*form, *form->e_ergebnis)), Names{"Label3"});
    EXPECT_EQ(names(ui::labels_of(*form, *form->b_berechnen)), Names{});
    EXPECT_EQ(names(ui::labelled_controls(*form, *form->Label1)), Names{});
    // The same links read from the label: e_a through FocusControl and e_b through LabelledBy.
    EXPECT_EQ(names(ui::labelled_controls(*form, *form->Label2)), (Names{"e_a", "e_b"}));
    EXPECT_EQ(names(ui::labelled_controls(*form, *form->Label3)), Names{"e_ergebnis"});
    // A label that both belongs to a control and is named by it counts once.
    form->e_a->labelled_by = form->Label2;
    EXPECT_EQ(names(ui::labels_of(*form, *form->e_a)), Names{"Label2"});
}

TEST_F(FormLoading, MissingDescriptionNamesTheClass) {
    ui::Application app(platform);
    flinear::Tflinear* instance = nullptr;
    try {
        // Called directly and not through execute, so the error reaches the test instead of a
        // dialog.
        app.create_form(instance);
        FAIL() << "no error for a missing description";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), ErrorKind::Form);
        EXPECT_EQ(error.message(),
                  "Form resource Tflinear not found. For resourceless forms CreateNew constructor must be used. See "
                  "the global variable RequireDerivedFormResource.");
    }
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(app.main_form(), nullptr);
}

// Each case changes the shipped description just enough to cause one error, and the message must
// give the line where it lies. Replacements that keep the number of lines leave the numbering as
// it is in the file.
TEST_F(FormLoading, RejectsWhatItCannotApply) {
    EXPECT_EQ(load_error(replaced(shipped, "form flinear: Tflinear", "form flinear: TOther")),
              "Form resource TFLINEAR, line 4: the form is of class TOther, not Tflinear");
    EXPECT_EQ(load_error(replaced(shipped, "OnClick = b_berechnenClick", "OnClick = rechnen")),
              "Form resource TFLINEAR, line 98: method rechnen not found in class Tflinear");
    // A button has no FocusControl, so that property has to go as well, or it would be rejected as
    // unknown first. The emptied line stays in place and the line numbers hold.
    EXPECT_EQ(load_error(replaced(replaced(shipped, "label Label3", "button Label3"), "FocusControl = e_ergebnis", "")),
              "Form resource TFLINEAR, line 39: the field Label3 of Tflinear is not a button");
    // The field is not a label either, but the properties are read first, so Text is what gets
    // reported.
    EXPECT_EQ(load_error(replaced(shipped, "edit e_a", "label e_a")),
              "Form resource TFLINEAR, line 56: unknown property Text of e_a");
    // The missing e_b has no line of its own, so the message points to the form's line.
    EXPECT_EQ(load_error(replaced(shipped, "edit e_b", "edit e_c")),
              "Form resource TFLINEAR, line 4: no control for the field e_b of Tflinear");
    EXPECT_EQ(load_error(replaced(shipped, "edit e_b", "edit e_a")),
              "Form resource TFLINEAR, line 63: the name e_a is used twice");
    EXPECT_EQ(load_error(replaced(shipped, "edit e_b", "slider e_b")),
              "Form resource TFLINEAR, line 63: unknown control kind slider");
    EXPECT_EQ(load_error(replaced(shipped, "Text = \"0\"", "Caption = \"0\"")),
              "Form resource TFLINEAR, line 56: unknown property Caption of e_a");
    EXPECT_EQ(load_error(replaced(shipped, "Left = 33", "Left = \"33\"")),
              "Form resource TFLINEAR, line 14: Left must be an integer");
    EXPECT_EQ(load_error(replaced(shipped, "Width = 368", "Width = -368")),
              "Form resource TFLINEAR, line 16: Width must not be negative");
    EXPECT_EQ(load_error(replaced(shipped, "clBlue", "clPurple")), "Form resource TFLINEAR, line 21: unknown colour clPurple");
    // A number is the wrong sort of value here, while the next case has the right sort, an
    // identifier, that is not one of the accepted words.
    EXPECT_EQ(load_error(replaced(shipped, "WordWrap = true", "WordWrap = 1")),
              "Form resource TFLINEAR, line 23: WordWrap must be an identifier");
    EXPECT_EQ(load_error(replaced(shipped, "AutoSize = false", "AutoSize = no")),
              "Form resource TFLINEAR, line 22: AutoSize must be true or false");
    EXPECT_EQ(load_error(replaced(shipped, "Kind = bkClose", "Kind = bkHelp")),
              "Form resource TFLINEAR, line 110: unknown button kind bkHelp");
    EXPECT_EQ(load_error(replaced(shipped, "ModalResult = mrClose", "ModalResult = mrMaybe")),
              "Form resource TFLINEAR, line 112: unknown modal result mrMaybe");
    EXPECT_EQ(load_error(replaced(shipped, "LabelledBy = Label2", "LabelledBy = Label9")),
              "Form resource TFLINEAR, line 74: no label Label9 for e_b");
    // e_a exists but is not a label, and gets the same message as a name that does not exist.
    EXPECT_EQ(load_error(replaced(shipped, "LabelledBy = Label2", "LabelledBy = e_a")),
              "Form resource TFLINEAR, line 74: no label e_a for e_b");
    EXPECT_EQ(load_error(replaced(shipped, "LabelledBy = Label2", "LabelledBy = \"Label2\"")),
              "Form resource TFLINEAR, line 74: LabelledBy must be an identifier");
    EXPECT_EQ(load_error(replaced(shipped, "FocusControl = e_a", "FocusControl = e_c")),
              "Form resource TFLINEAR, line 37: no control e_c for Label2");
    // Unlike the unknown name above, Label1 exists but takes no focus, and so has a message of its
    // own.
    EXPECT_EQ(load_error(replaced(shipped, "FocusControl = e_a", "FocusControl = Label1")),
              "Form resource TFLINEAR, line 37: Label2 cannot stand for Label1, which takes no focus");
    EXPECT_EQ(load_error(replaced(shipped, "FocusControl = e_a", "FocusControl = \"e_a\"")),
              "Form resource TFLINEAR, line 37: FocusControl must be an identifier");
    EXPECT_EQ(load_error(replaced(shipped, "TabOrder = 0", "TabOrder = 0\n    FocusControl = e_b")),
              "Form resource TFLINEAR, line 60: unknown property FocusControl of e_a");
}

// ------------------------------------------------ the close-kind button

class CloseButton : public testing::Test {
protected:
    void SetUp() override {
        // The description must be stored before create_form looks it up.
        platform.resources["TFLINEAR"] = read_file(FLINEAR_FORM_FILE);
        app.create_form(form);
    }
    RecordingPlatform platform;
    // Declared after platform, which it is constructed with. Members are built in this order and
    // destroyed in reverse, so the platform outlives the application.
    ui::Application app{platform};
    flinear::Tflinear* form = nullptr;
};

// The window is not modal, so the press closes it, and closing the main window terminates the
// application. The button's mrClose is not copied to the form.
TEST_F(CloseButton, ClosesTheMainWindowAndEndsTheApplication) {
    form->BitBtn1->press();
    EXPECT_TRUE(app.terminated());
    EXPECT_EQ(platform.quits, 1);
    EXPECT_EQ(form->modal_result, ui::mrNone);
}

// With the modal result removed, the button's kind still closes the window.
TEST_F(CloseButton, WithoutModalResultClosesEvenAModalWindow) {
    form->BitBtn1->modal_result = ui::mrNone;
    form->showing_modal = true;
    form->BitBtn1->press();
    // A modal window's close only sets cancel.
    EXPECT_EQ(form->modal_result, ui::mrCancel);
    EXPECT_FALSE(app.terminated());
}

TEST_F(CloseButton, OnAModalWindowSetsItsModalResultAndRunsItsHandler) {
    form->showing_modal = true;
    int handled = 0;
    // The handler captures nothing, so it reaches the local count through a static pointer, which
    // a lambda can use without a capture.
    static int* counter = nullptr;
    counter = &handled;
    form->BitBtn1->on_click = [](ui::Form&, ui::Control&) { ++*counter; };
    form->BitBtn1->press();
    EXPECT_EQ(form->modal_result, ui::mrClose);
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(app.terminated());
}

// The window is not modal here either, yet the result is set and the window stays open: with a
// result other than mrClose the kind no longer closes it.
TEST_F(CloseButton, OtherModalResultActsAsAPushButton) {
    form->BitBtn1->modal_result = 1;
    form->BitBtn1->press();
    EXPECT_EQ(form->modal_result, 1);
    EXPECT_FALSE(app.terminated());
}

TEST_F(CloseButton, CalculateRunsTheBoundMethod) {
    // A static member shared by all forms, so the test sets it before the press and does not rely
    // on the value left by earlier code. The comma is the decimal sign and the point separates
    // thousands.
    flinear::Tflinear::number_settings = {',', '.'};
    form->e_a->set_text("4");
    form->e_b->set_text("-4000");
    form->b_berechnen->press();
    // 0 = 4x - 4000 gives x = 4000 / 4 = 1000, written with a grouping point and two decimals.
    EXPECT_EQ(form->e_ergebnis->text(), "1.000,00");
    EXPECT_FALSE(app.terminated());
}

}  // namespace
