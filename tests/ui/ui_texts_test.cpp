// The toolkit-neutral component layer's texts: message texts, the error
// dialog's description and answers, the application title, and the
// reading of form descriptions.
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

// ---------------------------------------------------------------- texts

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
};

class Utf8Check : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Check, ClassifiesBytes) { EXPECT_EQ(ui::is_valid_utf8(GetParam().bytes), GetParam().valid); }

// The rows sit on both sides of the limits: F4 8F BF BF is U+10FFFF and valid, F4 90 80 80 would
// be U+110000 and is not. The overlong rows spell "/" in two, three and four bytes where one is
// enough, and ED A0 80 is the surrogate U+D800. Sequences cut off at the end of the string test
// that the check does not read on past it.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Check,
    testing::Values(Utf8Case{"empty", "", true}, Utf8Case{"ascii", "Floating point overflow", true},
                    Utf8Case{"two_byte", "L\xC3\xB6sung", true}, Utf8Case{"three_byte", "\xE2\x82\xAC", true},
                    Utf8Case{"four_byte", "\xF0\x9F\x98\x80", true},
                    Utf8Case{"highest_code_point", "\xF4\x8F\xBF\xBF", true},
                    Utf8Case{"lone_continuation", "a\x80z", false}, Utf8Case{"latin1_o_umlaut", "L\xF6sung", false},
                    Utf8Case{"cut_off_two_byte", "ab\xC3", false}, Utf8Case{"cut_off_four_byte", "\xF0\x9F\x98", false},
                    Utf8Case{"wrong_continuation", "\xC3\x41", false},
                    Utf8Case{"overlong_two_byte", "\xC0\xAF", false},
                    Utf8Case{"overlong_three_byte", "\xE0\x80\xAF", false},
                    Utf8Case{"overlong_four_byte", "\xF0\x80\x80\xAF", false},
                    Utf8Case{"surrogate", "\xED\xA0\x80", false},
                    Utf8Case{"beyond_10FFFF", "\xF4\x90\x80\x80", false}, Utf8Case{"byte_F8", "\xF8", false},
                    Utf8Case{"byte_FF", "x\xFF", false}),
    row_name);

// The period depends on the last character alone, so "..." gains nothing. An empty message stays
// empty instead of turning into a lone period.
TEST(DialogMessage, AppendsAPeriodOnlyWhereMissing) {
    EXPECT_EQ(ui::dialog_message("Floating point overflow"), "Floating point overflow.");
    EXPECT_EQ(ui::dialog_message("\"abc\" is an invalid float"), "\"abc\" is an invalid float.");
    EXPECT_EQ(ui::dialog_message("Already ends."), "Already ends.");
    EXPECT_EQ(ui::dialog_message(""), "");
    EXPECT_EQ(ui::dialog_message("..."), "...");
}

// The choice is made for the string as a whole: if it is not valid UTF-8, it is converted from
// Windows-1252, and the period is added to the result.
TEST(DialogMessage, ReadsInvalidUtf8AsWindows1252) {
    // 0xF6 is "ö" and 0x80 the euro sign in Windows-1252.
    EXPECT_EQ(ui::dialog_message("L\xF6sung"), "L\xC3\xB6sung.");
    // In Latin-1 the byte 0x80 would be a control character, so this tells the two code pages
    // apart. The space also ends the hex escape, which would otherwise take in the 5.
    EXPECT_EQ(ui::dialog_message("\x80 5"), "\xE2\x82\xAC 5.");
    // Valid UTF-8 is taken as it is, not converted a second time.
    EXPECT_EQ(ui::dialog_message("L\xC3\xB6sung"), "L\xC3\xB6sung.");
}

// Lines are separated by CR LF, and the last one has no line end after it.
TEST(DialogText, HasTheMessageAnEmptyLineAndTheTwoInstructions) {
    EXPECT_EQ(ui::dialog_text("Floating point overflow."),
              "Floating point overflow.\r\n\r\nPress OK to ignore and risk data corruption.\r\n"
              "Press Cancel to kill the program.");
    // An empty message keeps its line and the blank one after it, so the text begins with two line
    // ends.
    EXPECT_EQ(ui::dialog_text(""),
              "\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Cancel to kill the program.");
}

// The error dialog that the application object describes for an error,
// which every toolkit builds its dialog from, read part by part as the
// user meets it; each row's expectation is the whole dialog written out.
std::string answer_name(ui::DialogAnswer answer) { return answer == ui::DialogAnswer::Ok ? "Ok" : "Cancel"; }

// Finds the first button that gives the answer. A missing one yields a placeholder, so a wrong
// description shows up as a text difference and the end iterator is not dereferenced.
std::string caption_of(const ui::DialogDescription& dialog, ui::DialogAnswer answer) {
    const auto found = std::find_if(dialog.buttons.begin(), dialog.buttons.end(),
                                    [answer](const ui::DialogButton& each) { return each.answer == answer; });
    return found != dialog.buttons.end() ? found->caption : "(no button)";
}

// Flattens the description into one string, so that a single comparison covers it and a failure
// shows the whole dialog. The default answer and the first focus are stored as answers and turned
// into captions through the buttons; Escape is printed as an answer because it need not have a
// button.
std::string as_read(const ui::DialogDescription& dialog) {
    std::string read = "title: " + dialog.title + "\n";
    read += "text: " + dialog.text + "\n";
    read += "buttons:";
    for (const ui::DialogButton& each : dialog.buttons) read += " [" + each.caption + "] " + answer_name(each.answer);
    read += "\nEnter presses: " + caption_of(dialog, dialog.default_answer) + "\n";
    read += "first focus: " + caption_of(dialog, dialog.first_focus) + "\n";
    read += "Escape answers: " + answer_name(dialog.escape_answer) + "\n";
    return read;
}

struct DescriptionRow {
    const char* name;
    Error error;
    std::string expected;
};

// GoogleTest finds this overload through the argument's namespace and prints a row by its name,
// not by its contents.
void PrintTo(const DescriptionRow& row, std::ostream* os) { *os << row.name; }

class ErrorDialogDescription : public testing::TestWithParam<DescriptionRow> {};

TEST_P(ErrorDialogDescription, NamesEveryPartOfTheDialog) {
    // Declared before the application that uses it, and so destroyed after it.
    ui_test::RecordingPlatform platform;
    ui::Application app(platform);
    app.initialize();
    // No answers are queued, so the recording platform replies Ok once it has stored the
    // description.
    app.report(GetParam().error);
    // Exactly one dialog per error; the assertion also guards the index in the next line.
    ASSERT_EQ(platform.descriptions.size(), 1u);
    EXPECT_EQ(as_read(platform.descriptions[0]), GetParam().expected);
}

// The first three errors carry no message of their own and show the text that belongs to their
// kind; the others pass theirs in. The title is the platform's executable path,
// C:\Tools\rechner.neu.exe, without folder and last extension. Enter and Escape differ on purpose
// in each row: Enter presses &OK, Escape answers Cancel.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorDialogDescription,
    testing::Values(
        DescriptionRow{"overflow", Error(ErrorKind::ArithmeticOverflow),
                       "title: rechner.neu\n"
                       "text: Floating point overflow.\r\n\r\nPress OK to ignore and risk data corruption.\r\n"
                       "Press Cancel to kill the program.\n"
                       "buttons: [&OK] Ok [Cancel] Cancel\n"
                       "Enter presses: &OK\n"
                       "first focus: &OK\n"
                       "Escape answers: Cancel\n"},
        DescriptionRow{"division_by_zero", Error(ErrorKind::DivisionByZero),
                       "title: rechner.neu\n"
                       "text: Division by zero.\r\n\r\nPress OK to ignore and risk data corruption.\r\n"
                       "Press Cancel to kill the program.\n"
                       "buttons: [&OK] Ok [Cancel] Cancel\n"
                       "Enter presses: &OK\n"
                       "first focus: &OK\n"
                       "Escape answers: Cancel\n"},
        DescriptionRow{"invalid_operation", Error(ErrorKind::InvalidOperation),
                       "title: rechner.neu\n"
                       "text: Invalid floating point operation.\r\n\r\nPress OK to ignore and risk data "
                       "corruption.\r\nPress Cancel to kill the program.\n"
                       "buttons: [&OK] Ok [Cancel] Cancel\n"
                       "Enter presses: &OK\n"
                       "first focus: &OK\n"
                       "Escape answers: Cancel\n"},
        DescriptionRow{"conversion", Error(ErrorKind::Conversion, "\"abc\" is an invalid float"),
                       "title: rechner.neu\n"
                       "text: \"abc\" is an invalid float.\r\n\r\nPress OK to ignore and risk data "
                       "corruption.\r\nPress Cancel to kill the program.\n"
                       "buttons: [&OK] Ok [Cancel] Cancel\n"
                       "Enter presses: &OK\n"
                       "first focus: &OK\n"
                       "Escape answers: Cancel\n"},
        DescriptionRow{"empty_message", Error(ErrorKind::Conversion, ""),
                       "title: rechner.neu\n"
                       "text: \r\n\r\nPress OK to ignore and risk data corruption.\r\n"
                       "Press Cancel to kill the program.\n"
                       "buttons: [&OK] Ok [Cancel] Cancel\n"
                       "Enter presses: &OK\n"
                       "first focus: &OK\n"
                       "Escape answers: Cancel\n"},
        DescriptionRow{"missing_form_ends_with_its_period",
                       Error(ErrorKind::Form,
                             "Form resource Tflinear not found. For resourceless forms CreateNew constructor must "
                             "be used. See the global variable RequireDerivedFormResource."),
                       "title: rechner.neu\n"
                       "text: Form resource Tflinear not found. For resourceless forms CreateNew constructor must "
                       "be used. See the global variable RequireDerivedFormResource.\r\n\r\nPress OK to ignore "
                       "and risk data corruption.\r\nPress Cancel to kill the program.\n"
                       "buttons: [&OK] Ok [Cancel] Cancel\n"
                       "Enter presses: &OK\n"
                       "first focus: &OK\n"
                       "Escape answers: Cancel\n"}),
    row_name);

// An answer that no button gives stands past the buttons.
TEST(DialogButtons, AnAnswerWithoutAButtonIsPastTheButtons) {
    ui::DialogDescription only_ok = ui::error_dialog("rechner.neu", "text");
    // With Cancel's button gone, one button is left at index 0, and the index for "not found" is
    // the button count, 1.
    only_ok.buttons = {{ui::DialogAnswer::Ok, "&OK"}};
    EXPECT_EQ(only_ok.index_of(ui::DialogAnswer::Ok), 0u);
    EXPECT_EQ(only_ok.index_of(ui::DialogAnswer::Cancel), 1u);
}

// What a dialog answers when it ends with the button at an index, or with
// none (Escape, Alt+F4, the close box, a dialog that could not be shown).
struct AnswerAtRow {
    const char* name;
    std::vector<ui::DialogButton> buttons;
    ui::DialogAnswer escape_answer;
    // Any value is allowed, including ones past the buttons; those select escape_answer.
    std::size_t index;
    ui::DialogAnswer expected;
};

class DialogAnswers : public testing::TestWithParam<AnswerAtRow> {};

// Both the buttons and the Escape answer are replaced, so the rows do not depend on what
// error_dialog fills in.
TEST_P(DialogAnswers, AreTheButtonsAnswerElseEscapes) {
    ui::DialogDescription dialog = ui::error_dialog("rechner.neu", "text");
    dialog.buttons = GetParam().buttons;
    dialog.escape_answer = GetParam().escape_answer;
    // Compared as names, so that a failure prints Ok or Cancel.
    EXPECT_EQ(answer_name(dialog.answer_at(GetParam().index)), answer_name(GetParam().expected));
}

const std::vector<ui::DialogButton> ok_cancel{{ui::DialogAnswer::Ok, "&OK"}, {ui::DialogAnswer::Cancel, "Cancel"}};
// The reverse order shows that an index is resolved through the button list and has no fixed
// meaning of its own.
const std::vector<ui::DialogButton> cancel_ok{{ui::DialogAnswer::Cancel, "Cancel"}, {ui::DialogAnswer::Ok, "&OK"}};
// The largest std::size_t. Adding one to it wraps to 0, so a range check written as index + 1
// would wrongly accept it.
constexpr std::size_t no_index = static_cast<std::size_t>(-1);

// For two buttons, index 2 is the first one past the end; for an empty list it is 0. The rows with
// Escape answering Ok make sure that the fallback is the stored answer and not a fixed Cancel.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogAnswers,
    testing::Values(AnswerAtRow{"first_button", ok_cancel, ui::DialogAnswer::Cancel, 0, ui::DialogAnswer::Ok},
                    AnswerAtRow{"second_button", ok_cancel, ui::DialogAnswer::Cancel, 1, ui::DialogAnswer::Cancel},
                    AnswerAtRow{"swapped_first", cancel_ok, ui::DialogAnswer::Cancel, 0, ui::DialogAnswer::Cancel},
                    AnswerAtRow{"swapped_second", cancel_ok, ui::DialogAnswer::Cancel, 1, ui::DialogAnswer::Ok},
                    AnswerAtRow{"past_the_buttons", ok_cancel, ui::DialogAnswer::Cancel, 2, ui::DialogAnswer::Cancel},
                    AnswerAtRow{"no_index", ok_cancel, ui::DialogAnswer::Cancel, no_index, ui::DialogAnswer::Cancel},
                    AnswerAtRow{"escape_answering_ok", ok_cancel, ui::DialogAnswer::Ok, 2, ui::DialogAnswer::Ok},
                    AnswerAtRow{"no_buttons", {}, ui::DialogAnswer::Ok, 0, ui::DialogAnswer::Ok}),
    row_name);

// A caption as the copied dialog text gives it.
struct PlainCaptionRow {
    const char* name;
    std::string caption;
    std::string expected;
};

class PlainCaptions : public testing::TestWithParam<PlainCaptionRow> {};

TEST_P(PlainCaptions, LoseTheirAccessKeyMarks) {
    EXPECT_EQ(ui::caption_without_access_keys(GetParam().caption), GetParam().expected);
}

// Reading goes from left to right, and a pair is used up as one literal ampersand. In "&&&Ja" the
// first two give "&" and the third marks the J, leaving "&Ja". An ampersand at the very end has no
// letter to mark and stays. Before an umlaut only the mark goes, and the letter's two bytes remain
// together.
INSTANTIATE_TEST_SUITE_P(
    Table, PlainCaptions,
    testing::Values(PlainCaptionRow{"no_mark", "Cancel", "Cancel"}, PlainCaptionRow{"first_letter", "&OK", "OK"},
                    PlainCaptionRow{"inner_letter", "Ab&bruch", "Abbruch"},
                    PlainCaptionRow{"doubled_is_literal", "Fish && Chips", "Fish & Chips"},
                    PlainCaptionRow{"doubled_then_mark", "&&&Ja", "&Ja"},
                    PlainCaptionRow{"last_mark_stays", "OK&", "OK&"},
                    PlainCaptionRow{"umlaut_key", "&\u00dcbernehmen", "\u00dcbernehmen"},
                    PlainCaptionRow{"empty", "", ""}),
    row_name);

// What Ctrl+C in a dialog puts on the clipboard, written out as Windows'
// message boxes copy themselves.
struct ClipboardRow {
    const char* name;
    ui::DialogDescription dialog;
    std::string expected;
};

class DialogClipboardText : public testing::TestWithParam<ClipboardRow> {};

TEST_P(DialogClipboardText, IsTitleTextAndButtonsBetweenRules) {
    EXPECT_EQ(ui::clipboard_text(GetParam().dialog), GetParam().expected);
}

// Takes a copy and returns it changed, so a table row can build a whole description in one
// expression.
ui::DialogDescription with_buttons(ui::DialogDescription dialog, std::vector<ui::DialogButton> buttons) {
    dialog.buttons = std::move(buttons);
    return dialog;
}

// Only button captions lose their access key marks: "&Ja && gut" becomes "Ja & gut", while the
// ampersands in title and message are copied as they are. Captions are joined by three spaces,
// with none after the last. Empty parts keep their line, so the rows with no title, text or
// buttons still have all four rules.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogClipboardText,
    testing::Values(
        ClipboardRow{"overflow_error",
                     ui::error_dialog("flinear", "Floating point overflow.\r\n\r\nPress OK to ignore and risk data "
                                                 "corruption.\r\nPress Cancel to kill the program."),
                     "---------------------------\r\n"
                     "flinear\r\n"
                     "---------------------------\r\n"
                     "Floating point overflow.\r\n"
                     "\r\n"
                     "Press OK to ignore and risk data corruption.\r\n"
                     "Press Cancel to kill the program.\r\n"
                     "---------------------------\r\n"
                     "OK   Cancel\r\n"
                     "---------------------------\r\n"},
        ClipboardRow{"umlauts_and_ampersands",
                     with_buttons(ui::error_dialog("L\u00f6ser & Co", "\"a&b\" is an invalid float."),
                                  {{ui::DialogAnswer::Ok, "&Ja && gut"}, {ui::DialogAnswer::Cancel, "&Nein"}}),
                     "---------------------------\r\n"
                     "L\u00f6ser & Co\r\n"
                     "---------------------------\r\n"
                     "\"a&b\" is an invalid float.\r\n"
                     "---------------------------\r\n"
                     "Ja & gut   Nein\r\n"
                     "---------------------------\r\n"},
        ClipboardRow{"one_button", with_buttons(ui::error_dialog("t", "x"), {{ui::DialogAnswer::Ok, "&OK"}}),
                     "---------------------------\r\nt\r\n---------------------------\r\nx\r\n"
                     "---------------------------\r\nOK\r\n---------------------------\r\n"},
        ClipboardRow{"all_empty", with_buttons(ui::error_dialog("", ""), {}),
                     "---------------------------\r\n\r\n---------------------------\r\n\r\n"
                     "---------------------------\r\n\r\n---------------------------\r\n"}),
    row_name);

TEST(DialogText, ShowsAHugeTextWithItsMiddleElided) {
    // Exactly at the limit the text is returned unchanged; shortening starts with one character
    // more.
    const std::string limit_long(ui::dialog_display_limit, 'x');
    EXPECT_EQ(ui::elided_for_display(limit_long), limit_long);
    EXPECT_EQ(ui::elided_for_display(""), "");

    // Characters, not bytes, are counted, and none is cut in two.
    const std::string umlauts = "\"" + std::string(10'000'000, '7') + "\u00f6\u00e4\" is an invalid float.";
    // The string holds ten million digits, far more than a dialog can show, as an error message
    // quoting a pasted input could.
    const std::string shown = ui::elided_for_display(umlauts);
    // 500 characters are kept at each end. In front that is the quote and 499 digits; behind, 476
    // digits, two umlauts and the 22 characters from the closing quote to the period. Counted in
    // bytes, the tail would hold two digits fewer.
    EXPECT_EQ(shown, "\"" + std::string(499, '7') + "\u2026" + std::string(476, '7') +
                         "\u00f6\u00e4\" is an invalid float.");
    // A cut inside an umlaut would leave a stray lead or continuation byte, which this check would
    // reject.
    EXPECT_TRUE(ui::is_valid_utf8(shown));

    // One character over the limit, the shortest text that is shortened.
    const std::string wide(ui::dialog_display_limit + 1, 'y');
    const std::string wide_umlauts = [] {
        std::string text;
        for (std::size_t i = 0; i <= ui::dialog_display_limit; ++i) text += "\u00fc";
        return text;
    }();
    EXPECT_EQ(ui::elided_for_display(wide), std::string(500, 'y') + "\u2026" + std::string(500, 'y'));
    std::string expected_umlauts;
    // The ellipsis goes in before the character with index 500, which leaves 500 on either side,
    // as in the one-byte case.
    for (int i = 0; i < 1000; ++i) expected_umlauts += i == 500 ? "\u2026\u00fc" : "\u00fc";
    EXPECT_EQ(ui::elided_for_display(wide_umlauts), expected_umlauts);
}

struct TitleCase {
    const char* name;
    const char* path;
    const char* title;
};

class ApplicationTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitle, IsTheFileNameWithoutTheLastExtension) {
    EXPECT_EQ(ui::title_from_executable_path(GetParam().path), GetParam().title);
}

// The folder part ends at the last slash, backslash or colon, whichever comes last, on every
// platform. The extension is looked for only after that, so the dot in "/opt/a.b/flinear" does not
// count. Only the last extension goes: "x.y.z" gives "x.y", and ".hidden" is all extension and
// leaves an empty title.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplicationTitle,
    testing::Values(TitleCase{"two_extensions", "C:\\Tools\\rechner.neu.exe", "rechner.neu"},
                    TitleCase{"posix_path", "/usr/bin/flinear", "flinear"},
                    TitleCase{"no_extension", "C:\\Tools\\flinear", "flinear"},
                    TitleCase{"drive_relative", "D:flinear.exe", "flinear"},
                    TitleCase{"dot_in_a_folder", "/opt/a.b/flinear", "flinear"},
                    TitleCase{"mixed_separators", "C:/mixed\\dir/x.y.z", "x.y"},
                    TitleCase{"file_name_only", "flinear.exe", "flinear"},
                    TitleCase{"only_an_extension", ".hidden", ""}, TitleCase{"empty", "", ""}),
    row_name);

// ---------------------------------------------------- form descriptions

std::string form_error(std::string_view text) {
    try {
        // "TEST" is the resource name that the parser puts into its messages.
        ui::parse_form_description(text, "TEST");
    } catch (const Error& error) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_EQ(error.kind(), ErrorKind::Form);
        return error.message();
    }
    // Cannot equal an expected message, since those all start with "Form resource TEST, "; a text
    // that parses by mistake therefore fails its row.
    return "no error";
}

// One description covers comments on their own line and after code, both string escapes, a
// negative integer, a blank line, a bare identifier and a dotted property name.
TEST(FormParser, ReadsValuesOfEveryType) {
    const ui::FormNode form = ui::parse_form_description(
        "# comment\n"
        "form main: TMain   # trailing comment\n"
        "  Caption = \"say \\\"hi\\\" \\\\ L\xC3\xB6sung\"\n"
        "  Left = -12\n"
        "\n"
        "  button b1\n"
        "    OnClick = doIt\n"
        "    Font.Color = clBlue\n"
        "  end\n"
        "end\n",
        "TEST");
    EXPECT_EQ(form.name, "main");
    EXPECT_EQ(form.class_name, "TMain");
    // Only Caption and Left belong to the form; the button's two properties are kept in its own
    // node. The assertion protects the indexing that follows.
    ASSERT_EQ(form.properties.size(), 2u);
    EXPECT_EQ(form.properties[0].value.type, ui::FormValue::Type::String);
    EXPECT_EQ(form.properties[0].value.text, "say \"hi\" \\ L\xC3\xB6sung");
    EXPECT_EQ(form.find("Left")->value.integer, -12);
    ASSERT_EQ(form.children.size(), 1u);
    EXPECT_EQ(form.children[0].kind, "button");
    // A word without quotes is an identifier, which sets a handler's name apart from a string with
    // the same letters.
    EXPECT_EQ(form.children[0].find("OnClick")->value.type, ui::FormValue::Type::Identifier);
    EXPECT_EQ(form.children[0].find("Font.Color")->value.text, "clBlue");
    // Comment and blank lines count too: the button stands on the sixth line of the text, though
    // it is only the fourth with content.
    EXPECT_EQ(form.children[0].line, 6);
}

struct BadForm {
    const char* name;
    // A view and not a C string, because one row has a NUL byte inside its text and a C string
    // would end there.
    std::string_view text;
    const char* message;  // the part after "Form resource TEST, "
};

class FormParserErrors : public testing::TestWithParam<BadForm> {};

// The shared start of the message is added here, so a row lists only the line and the fault.
TEST_P(FormParserErrors, NameTheLineAndTheFault) {
    EXPECT_EQ(form_error(GetParam().text), std::string("Form resource TEST, ") + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormParserErrors,
    testing::Values(
        BadForm{"empty", "", "line 1: no form in the description"},
        BadForm{"only_comments", "# nothing\n\n", "line 2: no form in the description"},
        BadForm{"property_first", "Left = 1\nform f: T\nend\n", "line 1: property outside the form"},
        BadForm{"control_first", "label l\n", "line 1: expected \"form\" first"},
        BadForm{"missing_class", "form f\nend\n", "line 1: expected \":\" and the form's class after its name"},
        BadForm{"missing_end", "form f: T\n  Left = 1\n", "line 2: missing \"end\" of the form"},
        BadForm{"missing_control_end", "form f: T\n label l\n", "line 2: missing \"end\" of control l"},
        BadForm{"nested_control", "form f: T\n label l\n  label m\n", "line 3: control inside control l"},
        BadForm{"second_form", "form f: T\nend\nform g: T\nend\n", "line 3: text after the end of the form"},
        BadForm{"stray_end", "end\n", "line 1: \"end\" without an open form or control"},
        BadForm{"unterminated_string", "form f: T\n Caption = \"abc\nend\n", "line 2: string without closing quote"},
        BadForm{"bad_escape", "form f: T\n Caption = \"a\\n\"\nend\n",
                "line 2: unknown escape in string (only \\\" and \\\\)"},
        BadForm{"missing_value", "form f: T\n Left =\nend\n", "line 2: expected a value"},
        BadForm{"bad_value", "form f: T\n Left = @\nend\n", "line 2: expected a value"},
        BadForm{"integer_garbage", "form f: T\n Left = 12px\nend\n", "line 2: malformed integer"},
        BadForm{"lone_minus", "form f: T\n Left = -\nend\n", "line 2: malformed integer"},
        BadForm{"integer_overflow", "form f: T\n Left = 99999999999\nend\n",
                "line 2: integer out of range: 99999999999"},
        BadForm{"text_after_value", "form f: T\n Left = 1 2\nend\n", "line 2: unexpected text \"2\""},
        BadForm{"duplicate_property", "form f: T\n Left = 1\n Left = 2\nend\n", "line 3: property Left given twice"},
        BadForm{"no_keyword", "form f: T\n = 1\nend\n", "line 2: expected a keyword or a property name"},
        BadForm{"nul_byte", std::string_view("form f: T\n Left = 1\0\nend\n", 23), "line 2: NUL byte in the text"}),
    row_name);

}  // namespace
