// The toolkit-neutral component layer: message texts, application title,
// form descriptions, the close-kind button, and the error reporting rules
// of the application object, against a recording platform.
#include "runtime/errors.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/error_text.h"
#include "ui/error_trap.h"
#include "ui/form_description.h"
#include "ui/keyboard.h"
#include "ui/layout.h"
#include "ui/modal_dialog.h"
#include "ulinear/tflinear.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace {

using flinear::Error;
using flinear::ErrorKind;

using flinear::test_rows::operator<<;
using flinear::test_rows::row_name;

// A control's name, or "" for none.
std::string name_of(const ui::Control* control) { return control ? control->name() : std::string(); }

// ---------------------------------------------------------------- texts

struct Utf8Case {
    const char* name;
    // The text is held as raw bytes, so a row can carry sequences that are no UTF-8 at all. None
    // of the rows contains a NUL, so the conversion from a string literal keeps the full length.
    std::string bytes;
    bool valid;
};

class Utf8Check : public testing::TestWithParam<Utf8Case> {};

// The answer is for the whole string: one bad byte in "a\x80z" refuses it although the letters
// around it are plain ASCII. The DialogMessage tests below depend on the same distinction between
// text that is UTF-8 and text that is not.
TEST_P(Utf8Check, ClassifiesBytes) { EXPECT_EQ(ui::is_valid_utf8(GetParam().bytes), GetParam().valid); }

// The accepted rows end at the highest code point, F4 8F BF BF, which is U+10FFFF; F4 90 80 80
// would be U+110000 and is refused. The three overlong rows spell the same character, 0x2F or "/",
// in two, three and four bytes, where one byte is the sole valid form. ED A0 80 would decode to
// U+D800, a surrogate half, which UTF-8 does not allow. The cut-off rows check that the end of the
// string stops the reading of continuation bytes.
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

// The test is on the last character alone, so "..." stays as it is. An empty message stays empty
// and does not become a lone period, so a caller that passes no text gets none back.
TEST(DialogMessage, AppendsAPeriodOnlyWhereMissing) {
    EXPECT_EQ(ui::dialog_message("Floating point overflow"), "Floating point overflow.");
    EXPECT_EQ(ui::dialog_message("\"abc\" is an invalid float"), "\"abc\" is an invalid float.");
    EXPECT_EQ(ui::dialog_message("Already ends."), "Already ends.");
    EXPECT_EQ(ui::dialog_message(""), "");
    EXPECT_EQ(ui::dialog_message("..."), "...");
}

TEST(DialogMessage, ReadsInvalidUtf8AsWindows1252) {
    // 0xF6 is "ö" and 0x80 the euro sign in Windows-1252.
    EXPECT_EQ(ui::dialog_message("L\xF6sung"), "L\xC3\xB6sung.");
    // A lone 0x80 is a continuation byte without a lead byte, so the text fails as UTF-8 and the
    // whole of it is converted. The one byte becomes three, E2 82 AC. The space in the literal
    // also ends the hex escape; a digit directly after \x80 would be read as part of it.
    EXPECT_EQ(ui::dialog_message("\x80 5"), "\xE2\x82\xAC 5.");
    // Valid UTF-8 is taken as it is, not converted a second time.
    EXPECT_EQ(ui::dialog_message("L\xC3\xB6sung"), "L\xC3\xB6sung.");
}

// The function puts the text together and does not touch the message: the period must be there
// already, as dialog_message leaves it. Lines end with CR LF, and two of them in a row make the
// empty line between the message and the instructions.
TEST(DialogText, HasTheMessageAnEmptyLineAndTheTwoInstructions) {
    EXPECT_EQ(ui::dialog_text("Floating point overflow."),
              "Floating point overflow.\r\n\r\nPress OK to ignore and risk data corruption.\r\n"
              "Press Cancel to kill the program.");
    // An empty message still gets the line breaks, so the text then starts with two CR LF pairs.
    // The instructions appear whatever the message is.
    EXPECT_EQ(ui::dialog_text(""),
              "\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Cancel to kill the program.");
}

// The error dialog's description, which every toolkit builds its dialog
// from: each row reads one of its parts.
std::string answer_name(ui::DialogAnswer answer) { return answer == ui::DialogAnswer::Ok ? "Ok" : "Cancel"; }

// The size check must come before the element is read. For an answer that no button gives,
// index_of has to return an index past the buttons, and the marker text then stands in for a
// caption. The row "an_answer_without_a_button" goes through this branch.
std::string caption_of(const ui::DialogDescription& dialog, ui::DialogAnswer answer) {
    const std::size_t index = dialog.index_of(answer);
    return index < dialog.buttons.size() ? dialog.buttons[index].caption : "(no button)";
}

// A row holds a function that turns one part of the description into a string, so that title,
// icon, button order and focus can be compared by one test body. A new part needs a new row and no
// new test.
struct DescriptionRow {
    const char* name;
    std::function<std::string(const ui::DialogDescription&)> read;
    std::string expected;
};

// Googletest calls this to describe the parameter in its messages. The name is enough to find the
// row, while the std::function in it has no value that could be printed.
void PrintTo(const DescriptionRow& row, std::ostream* os) { *os << row.name; }

class ErrorDialogDescription : public testing::TestWithParam<DescriptionRow> {};

// The text given here is cut off on purpose after "Press": the description must carry the text
// exactly as handed over, without adding the instructions a second time. The title is likewise the
// argument and is not worked out from a path.
TEST_P(ErrorDialogDescription, NamesEveryPartOfTheDialog) {
    const ui::DialogDescription dialog = ui::error_dialog("rechner.neu", "Floating point overflow.\r\n\r\nPress");
    EXPECT_EQ(GetParam().read(dialog), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorDialogDescription,
    testing::Values(
        DescriptionRow{"title", [](const ui::DialogDescription& d) { return d.title; }, "rechner.neu"},
        DescriptionRow{"text_as_given", [](const ui::DialogDescription& d) { return d.text; },
                       "Floating point overflow.\r\n\r\nPress"},
        DescriptionRow{"error_icon",
                       [](const ui::DialogDescription& d) {
                           // The icon is reduced to a word, since the row compares strings. A
                           // value other than Error reads "other", so the row fails without having
                           // to name it.
                           return std::string(d.icon == ui::DialogIcon::Error ? "error" : "other");
                       },
                       "error"},
        DescriptionRow{"buttons_in_order",
                       [](const ui::DialogDescription& d) {
                           // Captions and answers are joined in the order of the vector, so the
                           // row fails when a button is missing, added, swapped or bound to the
                           // wrong answer. With two buttons the result is "&OK=Ok;Cancel=Cancel;".
                           std::string all;
                           for (const ui::DialogButton& b : d.buttons) all += b.caption + "=" + answer_name(b.answer) + ";";
                           return all;
                       },
                       "&OK=Ok;Cancel=Cancel;"},
        DescriptionRow{"ok_is_the_default",
                       [](const ui::DialogDescription& d) { return caption_of(d, d.default_answer); }, "&OK"},
        DescriptionRow{"escape_answers_cancel",
                       [](const ui::DialogDescription& d) { return answer_name(d.escape_answer); }, "Cancel"},
        DescriptionRow{"ok_has_the_first_focus",
                       [](const ui::DialogDescription& d) { return caption_of(d, d.first_focus); }, "&OK"},
        DescriptionRow{"an_answer_without_a_button",
                       [](const ui::DialogDescription& d) {
                           // The row works on a copy because the description comes as a const
                           // reference. Removing the last button removes Cancel, which relies on
                           // the order that the row "buttons_in_order" checks. Looking for Cancel
                           // then has to end in caption_of's "(no button)" branch.
                           ui::DialogDescription only_ok = d;
                           only_ok.buttons.pop_back();
                           return caption_of(only_ok, ui::DialogAnswer::Cancel);
                       },
                       "(no button)"}),
    row_name);

// What a dialog answers when it ends with the button at an index, or with
// none (Escape, Alt+F4, the close box, a dialog that could not be shown).
struct AnswerAtRow {
    const char* name;
    std::vector<ui::DialogButton> buttons;
    // This is the answer for an index that belongs to no button. It varies between the rows so
    // that the fallback is seen to come from the description and not from a fixed Cancel.
    ui::DialogAnswer escape_answer;
    std::size_t index;
    ui::DialogAnswer expected;
};

class DialogAnswers : public testing::TestWithParam<AnswerAtRow> {};

// The button list and the Escape answer of a ready-made error dialog are replaced by those of the
// row, and the other parts keep their values. The answer is taken from the button's own entry, so
// a swapped order must swap the answers too.
TEST_P(DialogAnswers, AreTheButtonsAnswerElseEscapes) {
    ui::DialogDescription dialog = ui::error_dialog("rechner.neu", "text");
    dialog.buttons = GetParam().buttons;
    dialog.escape_answer = GetParam().escape_answer;
    EXPECT_EQ(answer_name(dialog.answer_at(GetParam().index)), answer_name(GetParam().expected));
}

// The same two buttons in both orders: index 0 means Ok in the first list and Cancel in the
// second. A lookup that took the position for the answer would pass with one list and fail with
// the other.
const std::vector<ui::DialogButton> ok_cancel{{ui::DialogAnswer::Ok, "&OK"}, {ui::DialogAnswer::Cancel, "Cancel"}};
const std::vector<ui::DialogButton> cancel_ok{{ui::DialogAnswer::Cancel, "Cancel"}, {ui::DialogAnswer::Ok, "&OK"}};
// The conversion of -1 gives the largest std::size_t, the usual value for "not found". It must be
// compared with the button count as it is: adding one to it first would wrap around to 0 and
// select the first button.
constexpr std::size_t no_index = static_cast<std::size_t>(-1);

// Index 2 with two buttons is the first value past the end, and index 0 is already past the end of
// an empty list. In both rows where Escape answers Ok, the result is Ok, although no button was
// read for it.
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

TEST(DialogText, ShowsAHugeTextWithItsMiddleElided) {
    // A text of exactly the limit comes back unchanged, so the limit itself still counts as short
    // enough. The texts built further down are one character longer and are shortened.
    const std::string limit_long(ui::dialog_display_limit, 'x');
    EXPECT_EQ(ui::elided_for_display(limit_long), limit_long);
    EXPECT_EQ(ui::elided_for_display(""), "");

    // Characters, not bytes, are counted, and none is cut in two.
    const std::string umlauts = "\"" + std::string(10'000'000, '7') + "\u00f6\u00e4\" is an invalid float.";
    // The first 500 characters are the quote and 499 sevens. The last 500 are 476 sevens, the two
    // umlauts and the 22 characters of the closing quote and the words after it: 476 + 2 + 22 =
    // 500. Counted in bytes the end would be two longer, so a cut by bytes would keep fewer
    // sevens.
    const std::string shown = ui::elided_for_display(umlauts);
    EXPECT_EQ(shown, "\"" + std::string(499, '7') + "\u2026" + std::string(476, '7') +
                         "\u00f6\u00e4\" is an invalid float.");
    // A cut inside a two-byte or three-byte character would leave a broken sequence behind, which
    // this check reports apart from the comparison of the text.
    EXPECT_TRUE(ui::is_valid_utf8(shown));

    // One character over the limit is the smallest text that is shortened. It is built once from
    // one-byte characters and once from two-byte ones, and both must be cut at the same character
    // positions.
    const std::string wide(ui::dialog_display_limit + 1, 'y');
    const std::string wide_umlauts = [] {
        std::string text;
        // The loop includes the limit itself, so it adds one character more than the limit. As
        // each "ü" takes two bytes, the text has twice as many bytes as characters.
        for (std::size_t i = 0; i <= ui::dialog_display_limit; ++i) text += "\u00fc";
        return text;
    }();
    EXPECT_EQ(ui::elided_for_display(wide), std::string(500, 'y') + "\u2026" + std::string(500, 'y'));
    std::string expected_umlauts;
    // The ellipsis goes in front of the character with index 500, that is after 500 characters,
    // and the characters 500 to 999 follow it. This gives 500 on either side, the same split as in
    // the one-byte text above.
    for (int i = 0; i < 1000; ++i) expected_umlauts += i == 500 ? "\u2026\u00fc" : "\u00fc";
    EXPECT_EQ(ui::elided_for_display(wide_umlauts), expected_umlauts);
}

struct TitleCase {
    const char* name;
    const char* path;
    const char* title;
};

class ApplicationTitle : public testing::TestWithParam<TitleCase> {};

// The directory part goes first and the extension after it, and of several extensions just the
// last one goes: "rechner.neu.exe" gives "rechner.neu". The title shows in the error dialog, so
// the result is what the user reads there.
TEST_P(ApplicationTitle, IsTheFileNameWithoutTheLastExtension) {
    EXPECT_EQ(ui::title_from_executable_path(GetParam().path), GetParam().title);
}

// Backslash, slash and the drive's colon all end the directory part, also mixed in one path. The
// dot in "/opt/a.b/flinear" lies before the last separator and so starts no extension. In
// ".hidden" the dot is the first character, everything from it on is taken off, and the title is
// empty.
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

std::string read_file(const std::string& path) {
    // Binary mode keeps the bytes and line ends as they are stored, so the text reaches the parser
    // unconverted on each platform. When the file cannot be opened the function returns an empty
    // string and does not throw; the tests that load the form then fail on the missing form in it.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the parser and turns its failure into a string to compare. An exception of another type is
// not caught here and fails the test through googletest.
std::string form_error(std::string_view text) {
    try {
        ui::parse_form_description(text, "TEST");
    } catch (const Error& error) {
        // This is a non-fatal check, so the message is still returned and compared even when the
        // kind is wrong.
        EXPECT_EQ(error.kind(), ErrorKind::Form);
        return error.message();
    }
    // Reached when the parser accepted the text. The expected messages start with "Form resource
    // TEST, ", so this value can match none of them.
    return "no error";
}

// One text covers strings with escapes, a negative integer, identifiers, a dotted property name,
// comments on their own line and behind a statement, and a blank line. It also shows the nesting:
// "end" closes the control first and then the form.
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
    // The count is a precondition for the accesses by index below, so the test stops here if it is
    // wrong. Properties of the button must not be counted with those of the form.
    ASSERT_EQ(form.properties.size(), 2u);
    EXPECT_EQ(form.properties[0].value.type, ui::FormValue::Type::String);
    EXPECT_EQ(form.properties[0].value.text, "say \"hi\" \\ L\xC3\xB6sung");
    EXPECT_EQ(form.find("Left")->value.integer, -12);
    ASSERT_EQ(form.children.size(), 1u);
    EXPECT_EQ(form.children[0].kind, "button");
    // A bare word is kept as an identifier and not resolved by the parser. Whether "doIt" is a
    // method or "clBlue" a colour is decided later, when the description is applied to a form.
    EXPECT_EQ(form.children[0].find("OnClick")->value.type, ui::FormValue::Type::Identifier);
    EXPECT_EQ(form.children[0].find("Font.Color")->value.text, "clBlue");
    EXPECT_EQ(form.children[0].line, 6);
}

struct BadForm {
    const char* name;
    // A view with a length, so that the text of the row "nul_byte" can go on behind its NUL. Made
    // from a plain char pointer it would end there, and the parser would not see the byte it is to
    // report.
    std::string_view text;
    const char* message;  // the part after "Form resource TEST, "
};

class FormParserErrors : public testing::TestWithParam<BadForm> {};

// The message is compared in full, so the line number, the wording and the quoted part are all
// fixed. The common start is added here, and the name in it is the second argument that form_error
// gives the parser.
TEST_P(FormParserErrors, NameTheLineAndTheFault) {
    EXPECT_EQ(form_error(GetParam().text), std::string("Form resource TEST, ") + GetParam().message);
}

// An error at the end of the text names the last line: "form f: T\n  Left = 1\n" has two lines,
// and the final line break does not start a third. With a control still open the missing "end" is
// that of the control, not of the form. "12px" is one malformed integer, whereas "1 2" is an
// integer followed by unexpected text. A second value for a property is reported at its own line
// and not at the first.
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

// A recording platform: the application object's rules without a toolkit.
// Ending the process throws, so a test sees where the program would end.
struct ProcessEnded {
    // The struct is not derived from std::exception or from Error, so a handler for those types
    // lets it pass and it reaches the test. It carries the exit code that the process would have
    // ended with.
    int exit_code;
};

// A toolkit window that writes what happens to it into a shared log.
class LoggingPeer : public ui::FormPeer {
public:
    // The log is held by reference and belongs to the platform, so the platform has to outlive the
    // windows it made. The fixtures see to this by holding the platform as a member, declared
    // before the application object where that is a member too.
    LoggingPeer(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    // Destruction is logged like the calls, which is how a test can tell when the form let go of
    // its window and whether that happened once.
    ~LoggingPeer() override { log_.push_back("destroy " + name_); }
    void show_window() override { log_.push_back("show " + name_); }
    void hide_window() override { log_.push_back("hide " + name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// A toolkit control that holds its text.
class TextPeer : public ui::ControlPeer {
public:
    // The text is public so that a test can change it behind the control's back, as typing in a
    // real field would, and can read what the control wrote.
    std::string text;
    std::string utf8_text() const override { return text; }
    void set_utf8_text(std::string_view utf8) override { text.assign(utf8); }
};

class RecordingPlatform : public ui::Platform {
public:
    // The transparent comparison lets find take the string_view as it is, without building a
    // std::string first. Names are compared exactly, so the forms are stored under "TFLINEAR" in
    // capitals although the class is called Tflinear.
    std::map<std::string, std::string, std::less<>> resources;
    std::vector<std::pair<std::string, std::string>> dialogs;  // title, text
    std::vector<ui::DialogDescription> descriptions;
    // An empty list means Ok, so a test has to fill it just when it wants Cancel.
    std::vector<ui::DialogAnswer> answers;                     // consumed in order
    std::vector<const ui::Form*> dialog_main_forms;            // the main form of each dialog
    // Runs while the dialog counts as open, which lets a test raise a second error at that moment.
    // When it is not set, nothing runs.
    std::function<void()> while_dialog_open;
    int event_loops = 0;
    int quits = 0;
    int captures_cancelled = 0;

    // A missing name is no error at this level: it gives an empty optional, and the application
    // object turns that into its "not found" message. The text is returned as a copy, so a test
    // may change the map afterwards.
    std::optional<std::string> find_resource(std::string_view name) override {
        const auto found = resources.find(name);
        if (found == resources.end()) return std::nullopt;
        return found->second;
    }
    // The fixed path has two extensions, so the title expected in the dialogs is "rechner.neu",
    // with ".exe" alone removed.
    std::string executable_path() const override { return "C:\\Tools\\rechner.neu.exe"; }
    void start_windowing(const std::string&) override {}
    std::vector<std::string> peer_log;  // empty: realize gives no toolkit window
    bool log_peers = false;
    // With log_peers off the form gets no window and has to work without one, which is what most
    // of the tests use. With it on, "realize" is logged before the window exists and the ownership
    // of the window passes to the caller.
    std::unique_ptr<ui::FormPeer> realize(ui::Form& form) override {
        if (!log_peers) return nullptr;
        peer_log.push_back("realize " + form.name);
        return std::make_unique<LoggingPeer>(peer_log, form.name);
    }
    // The loop returns at once, so execute goes straight on to its exit sequence. The counter
    // tells whether startup got as far as the loop.
    void run_event_loop() override { ++event_loops; }
    void quit_event_loop() override { ++quits; }
    void cancel_mouse_capture() override { ++captures_cancelled; }
    // The call is recorded before the hook runs, so an error raised inside the hook already finds
    // this dialog in the lists. The answer is taken last. A nested call would take its answer from
    // the same list before the outer one does.
    ui::DialogAnswer show_error_dialog(const ui::DialogDescription& dialog, const ui::Form* main_form) override {
        dialogs.emplace_back(dialog.title, dialog.text);
        descriptions.push_back(dialog);
        dialog_main_forms.push_back(main_form);
        if (while_dialog_open) while_dialog_open();
        // The list must be tested before front, which is undefined on an empty vector. Used
        // answers are removed, so after the last one the dialogs are answered with Ok again.
        if (answers.empty()) return ui::DialogAnswer::Ok;
        const ui::DialogAnswer answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    // The interface promises that this call does not return, and callers may rely on that.
    // Throwing keeps the promise and leaves the test running, with the exit code in its hands.
    [[noreturn]] void end_process(int exit_code) override { throw ProcessEnded{exit_code}; }
};

class Reporting : public testing::Test {
protected:
    // The process state is global and outlives an application object. Cancel sets halting in it,
    // and a test that started with that flag would see its startup errors end the process without
    // a dialog. It is therefore reset before and after each test of this suite.
    void SetUp() override { ui::process_state() = {}; }
    void TearDown() override { ui::process_state() = {}; }
    RecordingPlatform platform;
};

TEST_F(Reporting, ShowsTheMessageWithPeriodTitleAndInstructions) {
    ui::Application app(platform);
    // Errors reported before initialize are dropped, so the dialog below depends on this call.
    // execute makes it unnecessary in the tests that start the whole application.
    app.initialize();
    app.report(Error(ErrorKind::ArithmeticOverflow));
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].first, "rechner.neu");
    EXPECT_EQ(platform.dialogs[0].second,
              "Floating point overflow.\r\n\r\nPress OK to ignore and risk data corruption.\r\n"
              "Press Cancel to kill the program.");
    // The rest of the dialog is the error dialog's description.
    const ui::DialogDescription expected = ui::error_dialog("rechner.neu", platform.dialogs[0].second);
    // The description recorded by the platform is compared with one built directly from the same
    // title and text. This shows that the application object passes on the error dialog's parts
    // and does not change them on the way.
    ASSERT_EQ(platform.descriptions.size(), 1u);
    // A fatal check, since the loop below reads both button lists with the same index.
    ASSERT_EQ(platform.descriptions[0].buttons.size(), expected.buttons.size());
    for (std::size_t i = 0; i < expected.buttons.size(); ++i)
        EXPECT_EQ(platform.descriptions[0].buttons[i].caption, expected.buttons[i].caption);
    EXPECT_EQ(platform.descriptions[0].default_answer, expected.default_answer);
    EXPECT_EQ(platform.descriptions[0].escape_answer, expected.escape_answer);
    // One report cancels the mouse capture once; the Abort test expects none when no dialog is
    // shown. After the report both flags must be down again, or the next error would be taken for
    // one raised during a report and would end the process.
    EXPECT_EQ(platform.captures_cancelled, 1);
    EXPECT_FALSE(app.reporting());
    EXPECT_FALSE(app.no_more_messages());
}

TEST_F(Reporting, CancelEndsWithZeroAndStopsAllMessages) {
    ui::Application app(platform);
    app.initialize();
    // The platform hands this answer out once. The report then has to end the process and must not
    // return, which is what the FAIL after it checks.
    platform.answers = {ui::DialogAnswer::Cancel};
    try {
        app.report(Error(ErrorKind::Conversion, "\"abc\" is an invalid float"));
        FAIL() << "Cancel did not end the process";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.exit_code, 0);
    }
    // Both flags stay set once the end has begun, one in the application object and one in the
    // global process state. An error that comes up during the exit therefore opens no further
    // dialog.
    EXPECT_TRUE(app.no_more_messages());
    EXPECT_TRUE(ui::process_state().halting);
}

TEST_F(Reporting, AnErrorWhileReportingEndsWithZeroWithoutASecondDialog) {
    ui::Application app(platform);
    app.initialize();
    // The value -1 is no exit code used here, so it shows if the nested report came back without
    // ending the process.
    int nested_exit = -1;
    // The second report runs from inside the platform's dialog call, so the first one is still
    // under way. The exception is caught in the hook itself: in a real process nothing would
    // follow, but here the outer report can finish and be looked at.
    platform.while_dialog_open = [&] {
        try {
            app.report(Error(ErrorKind::DivisionByZero));
        } catch (const ProcessEnded& ended) {
            nested_exit = ended.exit_code;
        }
    };
    app.report(Error(ErrorKind::ArithmeticOverflow));
    EXPECT_EQ(nested_exit, 0);
    // The dialog of the outer report is the one counted. The inner error was noticed before the
    // platform was asked to show anything.
    EXPECT_EQ(platform.dialogs.size(), 1u);
}

// The same error is reported at two moments when it must vanish: before initialize and after
// terminate. In neither case may it open a dialog, and the reporting flag must be down afterwards,
// so that dropping an error leaves no trace.
TEST_F(Reporting, ErrorsAfterTerminationOrBeforeInitialisationAreDropped) {
    ui::Application app(platform);
    app.report(Error(ErrorKind::ArithmeticOverflow));
    EXPECT_TRUE(platform.dialogs.empty());
    app.initialize();
    app.terminate();
    // Terminating asks the platform to leave its event loop, once. The loop itself is not running
    // in this test, so the request is counted and has no other effect.
    EXPECT_EQ(platform.quits, 1);
    app.report(Error(ErrorKind::ArithmeticOverflow));
    EXPECT_TRUE(platform.dialogs.empty());
    EXPECT_FALSE(app.reporting());
}

// An Abort ends an action without telling the user. Its message "quiet" is not shown, and the
// mouse capture stays untouched because the report stops before the steps that prepare a dialog.
TEST_F(Reporting, AbortIsSilent) {
    ui::Application app(platform);
    app.initialize();
    app.report(Error(ErrorKind::Abort, "quiet"));
    EXPECT_TRUE(platform.dialogs.empty());
    EXPECT_EQ(platform.captures_cancelled, 0);
}

TEST_F(Reporting, TheTrapReportsWhatEscapesAndGoesOn) {
    ui::Application app(platform);
    app.initialize();
    bool after = false;
    // run_trapped takes no application object and finds the existing one by itself. The exception
    // ends inside it, so the next statement runs as if the call had returned normally.
    ui::run_trapped([] { throw Error(ErrorKind::Conversion, "\"x\" is an invalid float"); });
    // An exception that is no Error is reported too, with its what() text as the message. "plain"
    // gets its period like the other messages and becomes "plain." in the dialog.
    ui::run_trapped([] { throw std::runtime_error("plain"); });
    ui::run_trapped([&] { after = true; });
    ASSERT_EQ(platform.dialogs.size(), 2u);
    EXPECT_TRUE(platform.dialogs[0].second.starts_with("\"x\" is an invalid float.\r\n"));
    EXPECT_TRUE(platform.dialogs[1].second.starts_with("plain.\r\n"));
    EXPECT_TRUE(after);
}

// The trap reports to the application object that exists: none before the
// first, the newest while several do, and the one before it again when the
// newest ends.
TEST_F(Reporting, TheTrapReportsToTheApplicationObjectThatExists) {
    // One function raises the error for the whole test, so the number of dialogs on a platform
    // equals the number of errors that reached its application object.
    const auto overflow = [] { throw Error(ErrorKind::ArithmeticOverflow); };
    EXPECT_EQ(ui::current_application(), nullptr);
    ui::run_trapped(overflow);  // dropped: nothing to report to
    // The second platform makes the two application objects distinguishable: their dialogs are
    // counted apart. It is declared outside the block, so its lists can still be read after the
    // outer object has ended.
    RecordingPlatform outer_platform;
    {
        ui::Application outer(outer_platform);
        outer.initialize();
        EXPECT_EQ(ui::current_application(), &outer);
        {
            // The newer object takes over when it is built and gives back when its block ends. The
            // error raised here goes to the fixture's platform, the two after the block go to the
            // outer one, which gives the counts 1 and 2 at the end.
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
    // With both objects gone the error is dropped again, as before the first one. The pointer must
    // not be left on an object that no longer exists.
    ui::run_trapped(overflow);
    EXPECT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(outer_platform.dialogs.size(), 2u);
}

TEST_F(Reporting, MissingFormIsShownAndEndsWith217AfterOk) {
    ui::Application app(platform);
    // create_form stores the window before it is built; a failure clears it.
    flinear::Tflinear* instance = nullptr;
    // execute initialises the application, runs the startup function and catches what it throws.
    // The window class is taken from the type of the pointer. No description was stored in the
    // platform, so create_form fails, the error is shown, and the default answer Ok lets execute
    // return 217.
    const int exit_code = app.execute([&](ui::Application& a) { a.create_form(instance); });
    EXPECT_EQ(exit_code, 217);
    EXPECT_EQ(instance, nullptr);
    // A failed startup skips the event loop. The process would otherwise keep running without a
    // window that could end it.
    EXPECT_EQ(platform.event_loops, 0);
    ASSERT_EQ(platform.dialogs.size(), 1u);
    // The message ends with "." already: none is added.
    EXPECT_EQ(platform.dialogs[0].second,
              "Form resource Tflinear not found. For resourceless forms CreateNew constructor must be used. See the "
              "global variable RequireDerivedFormResource.\r\n\r\nPress OK to ignore and risk data corruption.\r\n"
              "Press Cancel to kill the program.");
}

TEST_F(Reporting, MissingFormAnsweredWithCancelEndsWithZero) {
    ui::Application app(platform);
    platform.answers = {ui::DialogAnswer::Cancel};
    flinear::Tflinear* instance = nullptr;
    // With Cancel the process ends inside the report, so execute does not get to return its 217.
    // The exit code is the 0 that Cancel stands for in every case tested here.
    try {
        app.execute([&](ui::Application& a) { a.create_form(instance); });
        FAIL() << "Cancel did not end the process";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.exit_code, 0);
    }
}

TEST_F(Reporting, StartupErrorWhileHaltingEndsWithZeroAtOnce) {
    ui::Application app(platform);
    // The flag is set by hand, as if the process were already on its way out when startup failed.
    // The error then may not open a dialog, and the platform is told to end the process with 0 in
    // place of the return value 217.
    ui::process_state().halting = true;
    try {
        app.execute([](ui::Application&) { throw Error(ErrorKind::ArithmeticOverflow); });
        FAIL() << "the last-resort handler did not end the process";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.exit_code, 0);
    }
    EXPECT_TRUE(platform.dialogs.empty());
}

TEST_F(Reporting, NormalRunEndsWithZero) {
    ui::Application app(platform);
    // The description is stored before execute runs, as create_form looks it up during startup.
    // This is the one difference to the missing form test, and it turns 217 into 0 and lets the
    // event loop run.
    platform.resources["TFLINEAR"] = read_file(FLINEAR_FORM_FILE);
    flinear::Tflinear* instance = nullptr;
    EXPECT_EQ(app.execute([&](ui::Application& a) { a.create_form(instance); }), 0);
    EXPECT_EQ(platform.event_loops, 1);
    EXPECT_TRUE(platform.dialogs.empty());
}

TEST_F(Reporting, TheDialogIsToldTheMainWindowOnceThereIsOne) {
    ui::Application app(platform);
    app.initialize();
    // This error comes before a window exists, so the dialog gets a null main form. It still has
    // to be shown, and the place of the dialog is then decided without that form.
    ui::run_trapped([] { throw Error(ErrorKind::ArithmeticOverflow); });
    platform.resources["TFLINEAR"] = read_file(FLINEAR_FORM_FILE);
    flinear::Tflinear* instance = nullptr;
    app.create_form(instance);
    ui::run_trapped([] { throw Error(ErrorKind::ArithmeticOverflow); });
    // The order matters: the first entry belongs to the error raised before create_form and the
    // second to the one after it. The window created first becomes the main form without a further
    // call.
    const std::vector<const ui::Form*> expected{nullptr, instance};
    EXPECT_EQ(platform.dialog_main_forms, expected);
}

// -------------------------------------------------- the toolkit's windows

class ToolkitWindows : public testing::Test {
protected:
    void SetUp() override {
        ui::process_state() = {};
        // This must be set before a form is created, since the window is made then. Without it
        // realize would return null and the log would stay empty.
        platform.log_peers = true;
        platform.resources["TFLINEAR"] = read_file(FLINEAR_FORM_FILE);
    }
    RecordingPlatform platform;
};

TEST_F(ToolkitWindows, TheWindowIsRealisedShownAndDestroyedOnceThroughItsForm) {
    // The list is compared as a whole, so an extra hide, a second destroy or a changed order fails
    // the test. Both windows and forms are named "flinear", the name in the description and not
    // the class.
    const std::vector<std::string> expected{"realize flinear", "show flinear", "destroy flinear"};
    {
        ui::Application app(platform);
        flinear::Tflinear* instance = nullptr;
        // The lambda returns nothing, which ASSERT_NE needs, as it leaves the function with a
        // plain return. The window must be there as soon as create_form comes back, not just when
        // the loop starts.
        EXPECT_EQ(app.execute([&](ui::Application& a) {
            a.create_form(instance);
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
    app.create_form(main_window);
    app.create_form(second);
    // Close on the second window hides it and leaves the application running, so the form and its
    // window still exist. Both forms log under the same name, because they come from the same
    // description; the terminated flag tells the two closes apart.
    second->close();
    EXPECT_FALSE(app.terminated());
    EXPECT_EQ(platform.peer_log.back(), "hide flinear");
    // The window created first is the main form, and closing it ends the application.
    main_window->close();
    EXPECT_TRUE(app.terminated());
}

TEST_F(ToolkitWindows, ReleasingTheWindowKeepsTheLastTextsOfTheControls) {
    ui::Application app(platform);
    flinear::Tflinear* form = nullptr;
    app.create_form(form);
    // The field is a local declared after the application object, so it is destroyed before the
    // form. release_peer has to end the connection before that happens, or the control would be
    // left with a pointer to a dead object.
    TextPeer field;
    field.text = "0";
    // From here on the control reads and writes its text through the field. The next line shows
    // the writing: set_text on the control changes the field.
    form->e_a->attach(&field);
    form->e_a->set_text("12,5");
    EXPECT_EQ(field.text, "12,5");
    // Releasing fetches the last text from the field before letting go, and destroys the form's
    // window. "12,5" has to survive in the control itself.
    form->release_peer();
    EXPECT_EQ(form->peer(), nullptr);
    EXPECT_EQ(platform.peer_log.back(), "destroy flinear");
    // If the control still read through the field, it would now return this text. That it returns
    // "12,5" shows that the text was copied and the connection ended.
    field.text = "changed after release";
    EXPECT_EQ(form->e_a->text(), "12,5");
    form->show();  // without a toolkit window: nothing
    EXPECT_EQ(platform.peer_log.back(), "destroy flinear");
}

// ------------------------------------------------ applying descriptions

class FormLoading : public testing::Test {
protected:
    void SetUp() override { ui::process_state() = {}; }

    // Stores the description, tries to create the form from it and returns the error text. The
    // application object is a local, so a main form or a flag from one try does not reach the next
    // within the same test.
    std::string load_error(std::string description) {
        platform.resources["TFLINEAR"] = std::move(description);
        ui::Application app(platform);
        flinear::Tflinear* instance = nullptr;
        try {
            app.create_form(instance);
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), ErrorKind::Form);
            // The pointer was set while the form was being built, so it has to be cleared on
            // failure. A caller would otherwise hold a form that no longer exists.
            EXPECT_EQ(instance, nullptr);
            return error.message();
        }
        return "no error";
    }

    static std::string replaced(std::string text, std::string_view from, std::string_view to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    }

    RecordingPlatform platform;
    // Read when the fixture is built, and so before SetUp, once for each test. It is const, and
    // the tests that alter the description work on the copy that replaced receives.
    const std::string shipped = read_file(FLINEAR_FORM_FILE);
};

TEST_F(FormLoading, TheShippedDescriptionGivesEveryStoredValue) {
    platform.resources["TFLINEAR"] = shipped;
    ui::Application app(platform);
    flinear::Tflinear* f = nullptr;
    app.create_form(f);
    // Fatal, as the rest of the test reads through the pointer.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(app.main_form(), f);
    EXPECT_EQ(f->name, "flinear");
    EXPECT_EQ(f->caption, "L\xC3\xB6sen linearer Gleichungen");
    EXPECT_EQ(f->bounds, (ui::Bounds{643, 262, 418, 307}));
    EXPECT_EQ(f->client_width, 418);
    EXPECT_EQ(f->client_height, 307);
    EXPECT_EQ(f->lib_version, "1.4.2.0");

    EXPECT_EQ(f->Label1->bounds, (ui::Bounds{33, 13, 368, 51}));
    EXPECT_EQ(f->Label1->text(), "L\xC3\xB6sung einer linearen Gleichung der Form 0 = ax + b");
    EXPECT_EQ(f->Label1->font.height, -24);
    // The colour is stored as the name clBlue and has become red 0, green 0, blue 255 in the font.
    // A label without a stored colour has an empty optional, as Label3 shows, which is different
    // from black.
    EXPECT_EQ(f->Label1->font.color, (ui::Rgb{0, 0, 255}));
    EXPECT_FALSE(f->Label1->auto_size);
    EXPECT_TRUE(f->Label1->word_wrap);
    EXPECT_EQ(f->Label2->text(), "Eingabe der Koeffizienten a und b :");
    EXPECT_TRUE(f->Label2->auto_size);
    EXPECT_EQ(f->Label3->text(), "L\xC3\xB6sung : ");
    EXPECT_EQ(f->Label3->bounds, (ui::Bounds{33, 168, 78, 22}));
    EXPECT_FALSE(f->Label3->font.color.has_value());
    // What a screen reader reads each label with; the heading names no control.
    EXPECT_EQ(f->Label1->focus_control, nullptr);
    EXPECT_EQ(f->Label2->focus_control, f->e_a);
    EXPECT_EQ(f->Label3->focus_control, f->e_ergebnis);

    EXPECT_EQ(f->e_a->bounds, (ui::Bounds{33, 123, 87, 30}));
    EXPECT_EQ(f->e_b->bounds, (ui::Bounds{138, 123, 88, 30}));
    EXPECT_EQ(f->e_ergebnis->bounds, (ui::Bounds{32, 200, 367, 30}));
    // The three fields share text and font, and the loop compares them with the same values.
    // parent_font is off because each of them has a font of its own, so a change to the form's
    // font must not reach them.
    for (ui::Edit* edit : {f->e_a, f->e_b, f->e_ergebnis}) {
        EXPECT_EQ(edit->text(), "0");
        EXPECT_EQ(edit->font.name, "Arial");
        EXPECT_EQ(edit->font.height, -19);
        EXPECT_FALSE(edit->parent_font);
    }
    EXPECT_EQ(f->b_berechnen->bounds, (ui::Bounds{248, 123, 152, 32}));
    EXPECT_EQ(f->b_berechnen->text(), "Berechnen");
    EXPECT_EQ(f->b_berechnen->modal_result, ui::mrNone);
    // The description holds just the method's name, and loading has bound it to the class's
    // method. The close button has no handler: its effect comes from its kind and its modal
    // result.
    EXPECT_NE(f->b_berechnen->on_click, nullptr);
    EXPECT_EQ(f->BitBtn1->bounds, (ui::Bounds{248, 248, 153, 34}));
    EXPECT_EQ(f->BitBtn1->text(), "&Close");
    // The letter after the ampersand, in lower case: "&Close" gives 'c'. A caption without an
    // ampersand, like "Berechnen", gives 0, which matches no typed character.
    EXPECT_EQ(f->BitBtn1->accelerator(), 'c');
    EXPECT_EQ(f->b_berechnen->accelerator(), 0);
    EXPECT_EQ(f->BitBtn1->button_kind, ui::BitBtnKind::Close);
    EXPECT_EQ(f->BitBtn1->modal_result, ui::mrClose);
    EXPECT_EQ(f->BitBtn1->on_click, nullptr);

    // The chain has the controls that take the focus, ordered by their tab order. Labels are left
    // out, so the three labels of the form do not appear although they belong to it.
    const std::vector<ui::Control*> chain = f->tab_chain();
    const std::vector<ui::Control*> expected{f->e_a, f->e_b, f->e_ergebnis, f->b_berechnen, f->BitBtn1};
    EXPECT_EQ(chain, expected);
}

// The labels that a screen reader reads each control with: the one that
// stands for it, and the one it names itself.
TEST_F(FormLoading, EveryFieldIsReadWithItsLabels) {
    platform.resources["TFLINEAR"] = read_file(FLINEAR_FORM_FILE);
    ui::Application app(platform);
    flinear::Tflinear* form = nullptr;
    app.create_form(form);
    ASSERT_NE(form, nullptr);
    // The lambda is generic since labels_of and labelled_controls return pointers to different
    // types. Names are compared in place of addresses, so a failure shows which labels were found.
    const auto names = [](const auto& controls) {
        std::vector<std::string> found;
        for (const auto* each : controls) found.push_back(each->name());
        return found;
    };
    using Names = std::vector<std::string>;
    // The two directions have to agree. Label2 stands for e_a through its own FocusControl, while
    // e_b points back at Label2 through LabelledBy. Asking a field for its labels and asking a
    // label for its fields must each follow both kinds of link.
    EXPECT_EQ(names(ui::labels_of(*form, *form->e_a)), Names{"Label2"});
    EXPECT_EQ(names(ui::labels_of(*form, *form->e_b)), Names{"Label2"});
    EXPECT_EQ(names(ui::labels_of(*form, *form->e_ergebnis)), Names{"Label3"});
    EXPECT_EQ(names(ui::labels_of(*form, *form->b_berechnen)), Names{});
    EXPECT_EQ(names(ui::labelled_controls(*form, *form->Label1)), Names{});
    EXPECT_EQ(names(ui::labelled_controls(*form, *form->Label2)), (Names{"e_a", "e_b"}));
    EXPECT_EQ(names(ui::labelled_controls(*form, *form->Label3)), Names{"e_ergebnis"});
    // A label that both stands for a control and is named by it counts once.
    form->e_a->labelled_by = form->Label2;
    EXPECT_EQ(names(ui::labels_of(*form, *form->e_a)), Names{"Label2"});
}

TEST_F(FormLoading, MissingDescriptionNamesTheClass) {
    ui::Application app(platform);
    flinear::Tflinear* instance = nullptr;
    try {
        // Here create_form is called directly and not from execute, so nothing catches the error
        // on the way and no dialog is involved. The message uses the class name as written,
        // "Tflinear", whereas errors inside a description use the resource name in capitals.
        app.create_form(instance);
        FAIL() << "no error for a missing description";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), ErrorKind::Form);
        EXPECT_EQ(error.message(), ui::missing_form_message("Tflinear"));
        EXPECT_EQ(error.message(),
                  "Form resource Tflinear not found. For resourceless forms CreateNew constructor must be used. See "
                  "the global variable RequireDerivedFormResource.");
    }
    EXPECT_EQ(instance, nullptr);
    // A form that failed must not have become the main form. The next successful one has to be
    // able to take that place.
    EXPECT_EQ(app.main_form(), nullptr);
}

// Each case changes one spot of the shipped description and expects the first error that follows.
// Nearly all replacements stay within their line, so the line numbers are those of the shipped
// file; when lines are added to it or removed from it, the numbers here have to follow.
TEST_F(FormLoading, RejectsWhatItCannotApply) {
    EXPECT_EQ(load_error(replaced(shipped, "form flinear: Tflinear", "form flinear: TOther")),
              "Form resource TFLINEAR, line 4: the form is of class TOther, not Tflinear");
    EXPECT_EQ(load_error(replaced(shipped, "OnClick = b_berechnenClick", "OnClick = rechnen")),
              "Form resource TFLINEAR, line 98: method rechnen not found in class Tflinear");
    // Two replacements are needed. A property that the new kind does not know is reported before
    // the class of the field is looked at, as the e_a case below shows, so FocusControl goes as
    // well. Its line stays behind empty, which keeps the numbering.
    EXPECT_EQ(load_error(replaced(replaced(shipped, "label Label3", "button Label3"), "FocusControl = e_ergebnis", "")),
              "Form resource TFLINEAR, line 39: the field Label3 of Tflinear is not a button");
    EXPECT_EQ(load_error(replaced(shipped, "edit e_a", "label e_a")),
              "Form resource TFLINEAR, line 56: unknown property Text of e_a");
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
    // In this format true and false are identifiers, so the integer 1 has the wrong type. The case
    // after it has the right type with a word that is neither of the two, and gets a different
    // message.
    EXPECT_EQ(load_error(replaced(shipped, "WordWrap = true", "WordWrap = 1")),
              "Form resource TFLINEAR, line 23: WordWrap must be an identifier");
    EXPECT_EQ(load_error(replaced(shipped, "AutoSize = false", "AutoSize = no")),
              "Form resource TFLINEAR, line 22: AutoSize must be true or false");
    EXPECT_EQ(load_error(replaced(shipped, "Kind = bkClose", "Kind = bkHelp")),
              "Form resource TFLINEAR, line 110: unknown button kind bkHelp");
    EXPECT_EQ(load_error(replaced(shipped, "ModalResult = mrClose", "ModalResult = mrMaybe")),
              "Form resource TFLINEAR, line 112: unknown modal result mrMaybe");
    // Three ways for LabelledBy to fail: a name that does not exist, the name of a control that is
    // no label, and a quoted string where an identifier is needed. The first two share one
    // message, since in both there is no label of that name.
    EXPECT_EQ(load_error(replaced(shipped, "LabelledBy = Label2", "LabelledBy = Label9")),
              "Form resource TFLINEAR, line 74: no label Label9 for e_b");
    EXPECT_EQ(load_error(replaced(shipped, "LabelledBy = Label2", "LabelledBy = e_a")),
              "Form resource TFLINEAR, line 74: no label e_a for e_b");
    EXPECT_EQ(load_error(replaced(shipped, "LabelledBy = Label2", "LabelledBy = \"Label2\"")),
              "Form resource TFLINEAR, line 74: LabelledBy must be an identifier");
    EXPECT_EQ(load_error(replaced(shipped, "FocusControl = e_a", "FocusControl = e_c")),
              "Form resource TFLINEAR, line 37: no control e_c for Label2");
    // Label1 exists, so the lookup succeeds and a second check refuses it: a label can stand just
    // for a control that can take the focus. A name that does not exist is reported differently,
    // as in the case before.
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
    // The form is created here and not in the tests, and without initialize, which neither
    // creating nor closing a window needs.
    void SetUp() override {
        ui::process_state() = {};
        platform.resources["TFLINEAR"] = read_file(FLINEAR_FORM_FILE);
        app.create_form(form);
    }
    // The order of the members matters: the application object is given the platform when it is
    // built, so the platform has to exist before it and be destroyed after it.
    RecordingPlatform platform;
    ui::Application app{platform};
    flinear::Tflinear* form = nullptr;
};

// The window is not modal, so the button closes it, and as it is the main form this ends the
// application. The button's own modal result, mrClose, is not passed to the form on this way.
TEST_F(CloseButton, ClosesTheMainWindowAndEndsTheApplication) {
    form->BitBtn1->press();
    EXPECT_TRUE(app.terminated());
    EXPECT_EQ(platform.quits, 1);
    EXPECT_EQ(form->modal_result, ui::mrNone);
}

TEST_F(CloseButton, WithoutModalResultClosesEvenAModalWindow) {
    form->BitBtn1->modal_result = ui::mrNone;
    // The flag is set by hand in place of running a modal loop. With no modal result the button
    // falls back to closing the window, and for a modal window that means a result and not the end
    // of the application.
    form->showing_modal = true;
    form->BitBtn1->press();
    // A modal window's close only sets cancel.
    EXPECT_EQ(form->modal_result, ui::mrCancel);
    EXPECT_FALSE(app.terminated());
}

TEST_F(CloseButton, OnAModalWindowSetsItsModalResultAndRunsItsHandler) {
    form->showing_modal = true;
    int handled = 0;
    // The handler must be a lambda without captures to convert to a plain function pointer. A
    // static local can be used inside it without being captured, and it is pointed at this test's
    // own counter first.
    static int* counter = nullptr;
    counter = &handled;
    form->BitBtn1->on_click = [](ui::Form&, ui::Control&) { ++*counter; };
    // With mrClose on a modal window the button acts like an ordinary one: it sets the form's
    // result and runs its handler. The window is not closed by the button, so the result is
    // mrClose and not the mrCancel of the test before.
    form->BitBtn1->press();
    EXPECT_EQ(form->modal_result, ui::mrClose);
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(app.terminated());
}

TEST_F(CloseButton, OtherModalResultActsAsAPushButton) {
    // A result other than mrClose and mrNone takes away the special role of the kind. The value is
    // handed to the form and the window stays open, although it is not modal and is the main form.
    form->BitBtn1->modal_result = 1;
    form->BitBtn1->press();
    EXPECT_EQ(form->modal_result, 1);
    EXPECT_FALSE(app.terminated());
}

// The press runs through the handler that loading bound by name. The equation 0 = 4x - 4000 has
// the solution x = 1000, written with a point between the thousands and a comma before the two
// decimals.
TEST_F(CloseButton, CalculateRunsTheBoundMethod) {
    // The settings are static, so they belong to the class and not to this form. The test sets
    // them itself in order not to depend on the number format of the machine.
    flinear::Tflinear::number_settings = {',', '.'};
    form->e_a->set_text("4");
    form->e_b->set_text("-4000");
    form->b_berechnen->press();
    EXPECT_EQ(form->e_ergebnis->text(), "1.000,00");
    EXPECT_FALSE(app.terminated());
}

// ------------------------------------------------ layout and keyboard rules

// Text sizes of a made-up font: every character 8 pixels wide, a line 3
// pixels higher than the font's character height. Records what it measured.
class FakeMeasure : public ui::TextMeasure {
public:
    // Mutable because text_size is const in the interface and still has to record its calls.
    mutable std::vector<std::string> measured;
    ui::Size text_size(const ui::Control& control, std::string_view utf8) const override {
        measured.emplace_back(utf8);
        int characters = 0;
        // Bytes of the form 10xxxxxx continue a character and are skipped, so the loop counts
        // characters. The cast comes first because char may be signed.
        for (const char byte : utf8)
            if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++characters;
        // Font heights are stored as negative numbers, so the absolute value is taken: a height of
        // -19 gives 19 + 3 = 22 pixels. The width is 8 for each character, with no difference
        // between narrow and wide ones.
        return {8 * characters, std::abs(control.font.height) + 3};
    }
};

class LayoutRules : public testing::Test {
protected:
    void SetUp() override {
        ui::process_state() = {};
        platform.resources["TFLINEAR"] = read_file(FLINEAR_FORM_FILE);
        app.create_form(form);
    }
    ui::Control& control(std::string_view name) const {
        // A wrong name in a table ends the test with an exception that says which one, where a
        // null pointer would crash the whole run.
        ui::Control* found = form->find_control(name);
        if (!found) throw std::runtime_error("no control " + std::string(name));
        return *found;
    }
    // The control of that name; none for "".
    ui::Control* focus_of(const char* name) const { return *name ? &control(name) : nullptr; }
    RecordingPlatform platform;
    ui::Application app{platform};
    flinear::Tflinear* form = nullptr;
    FakeMeasure measure;
};

struct PlacedCase {
    const char* control;
    ui::Bounds bounds;
};

// The row has no name of its own. The control's name is used, which works because each control
// occurs once in the table.
std::string_view case_name(const PlacedCase& row) { return row.control; }

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base with it.
class ControlPlacement : public LayoutRules, public testing::WithParamInterface<PlacedCase> {};

// Stored and computed values differ for some rows. Label2 is stored 296 wide but becomes 35 * 8 =
// 280, and Label3 goes from 78 to 9 * 8 = 72. An edit field with font height -19 is 19 + 3 + 8 =
// 30 high.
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

TEST_F(LayoutRules, AnEditFieldIsAsHighAsFjInItsOwnFontPlusItsBorder) {
    ui::Control& field = control("e_a");
    // The new font height gives 30 + 3 = 33 for the text and 41 with the border. The stored height
    // of 5 is set to something useless so that a result taken from it would stand out.
    field.font.height = -30;
    field.bounds.height = 5;
    field.set_text("a long text that is not measured");
    // Empties the record, so that it holds just what the next call measures. The long text must
    // not appear in it: the width stays at the stored 87 whatever the field contains.
    measure.measured.clear();
    EXPECT_EQ(ui::control_bounds(field, measure), (ui::Bounds{33, 123, 87, 33 + 8}));
    EXPECT_EQ(measure.measured, std::vector<std::string>{"Fj"});
}

TEST_F(LayoutRules, ALabelSizesItselfOnlyWhenItNeitherWrapsNorHasAutoSizeOff) {
    // The cast is not checked at run time. It holds because Label2 is a label in the shipped
    // description.
    auto& label = static_cast<ui::Label&>(control("Label2"));
    // Either of the two settings is enough to keep the stored size of 296 by 22. Wrapping is tried
    // with automatic sizing still on, and switching that off is tried without wrapping, so each is
    // seen to work alone.
    label.word_wrap = true;
    EXPECT_EQ(ui::control_bounds(label, measure), (ui::Bounds{32, 88, 296, 22}));
    label.word_wrap = false;
    label.auto_size = false;
    EXPECT_EQ(ui::control_bounds(label, measure), (ui::Bounds{32, 88, 296, 22}));
    label.auto_size = true;
    // Counting bytes would give a width of 24, counting characters gives 16. The position of the
    // label stays where it is, just the size follows the text.
    label.set_text("\xC3\x96l");  // two characters, three bytes
    EXPECT_EQ(ui::control_bounds(label, measure), (ui::Bounds{32, 88, 16, 22}));
}

TEST_F(LayoutRules, TheClientAreaIsTheStoredPositionWithTheClientSize) {
    EXPECT_EQ(ui::client_area(*form), (ui::Bounds{643, 262, 418, 307}));
    // The frame's stored size does not count, nor does the screen.
    form->bounds = {-5000, 9000, 1, 1};
    form->client_width = 200;
    form->client_height = 100;
    EXPECT_EQ(ui::client_area(*form), (ui::Bounds{-5000, 9000, 200, 100}));
}

TEST_F(LayoutRules, FirstFocusIsTheFirstControlInTabOrder) {
    EXPECT_EQ(ui::first_focus(form->tab_chain()), form->e_a);
    // With 7, e_a goes behind the other controls, and e_b comes first. The chain is worked out
    // anew on each call, so the change has an effect at once.
    form->e_a->tab_order = 7;
    EXPECT_EQ(ui::first_focus(form->tab_chain()), form->e_b);
    // A tab order of -1 takes a control out of the chain. With it on the whole form the chain is
    // empty, and both functions have to return null and not read a first element.
    for (const auto& each : form->controls()) each->tab_order = -1;
    EXPECT_EQ(ui::first_focus(form->tab_chain()), nullptr);
    EXPECT_EQ(ui::tab_neighbour(form->tab_chain(), nullptr, true), nullptr);
}

struct TabCase {
    const char* from;  // "" for no control
    bool forward;
    const char* to;
};

// Test names may hold letters, digits and underscores, and they must be unique in the suite. The
// direction is added because the same control occurs in both, and an empty name is written as
// "none".
std::string case_name(const TabCase& row) {
    return std::string(*row.from ? row.from : "none") + (row.forward ? "_forward" : "_backward");
}

class TabNavigation : public LayoutRules, public testing::WithParamInterface<TabCase> {};

TEST_P(TabNavigation, MovesAlongTheTabOrderAndWraps) {
    const TabCase& c = GetParam();
    const ui::Control* from = *c.from ? &control(c.from) : nullptr;
    const ui::Control* to = ui::tab_neighbour(form->tab_chain(), from, c.forward);
    // Fatal, because the next line reads the name. The form has focusable controls, so a null
    // result would be wrong in each row.
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(to->name(), c.to);
}

// Forward from the last control leads to the first, and backward from the first to the last.
// Label1 is not in the chain and is treated like no control at all: forward starts at the
// beginning and backward at the end.
INSTANTIATE_TEST_SUITE_P(
    ShippedWindow, TabNavigation,
    testing::Values(TabCase{"e_a", true, "e_b"}, TabCase{"e_b", true, "e_ergebnis"},
                    TabCase{"e_ergebnis", true, "b_berechnen"}, TabCase{"b_berechnen", true, "BitBtn1"},
                    TabCase{"BitBtn1", true, "e_a"}, TabCase{"e_a", false, "BitBtn1"},
                    TabCase{"BitBtn1", false, "b_berechnen"}, TabCase{"e_ergebnis", false, "e_b"},
                    TabCase{"Label1", true, "e_a"}, TabCase{"Label1", false, "BitBtn1"}, TabCase{"", true, "e_a"},
                    TabCase{"", false, "BitBtn1"}),
    row_name);

struct AcceleratorCase {
    const char* name;
    char letter;
    ui::KeyModifiers modifiers;
    const char* focused;  // "" for no control
    bool presses_close;
};

class Accelerators : public LayoutRules, public testing::WithParamInterface<AcceleratorCase> {};

TEST_P(Accelerators, PressTheButtonOnlyWhereTheKeyboardRulesSay) {
    const AcceleratorCase& c = GetParam();
    const ui::Control* focused = *c.focused ? &control(c.focused) : nullptr;
    // The function finds the button and does not press it, so the same form can be asked without
    // being closed. Capitals and small letters count as the same here, since 'C' must find the
    // button of "&Close".
    ui::Button* pressed = ui::accelerator_button(*form, c.letter, c.modifiers, focused);
    EXPECT_EQ(pressed, c.presses_close ? form->BitBtn1 : nullptr);
}

constexpr ui::KeyModifiers plain{};
// The three flags stand for Shift, Ctrl and Alt in this order. The tables depend on it, and a
// changed order in the type would silently change what the rows mean.
constexpr ui::KeyModifiers shift{true, false, false};
constexpr ui::KeyModifiers ctrl{false, true, false};
constexpr ui::KeyModifiers alt{false, false, true};
constexpr ui::KeyModifiers ctrl_alt{false, true, true};

// With Alt the letter works wherever the focus is, also with none. Without Alt it works while a
// button has the focus, since in a field the letter is text. Ctrl blocks it in both cases;
// Ctrl+Alt matters because Windows reports AltGr that way. The ampersand itself is no accelerator,
// and the byte 0xE7 is negative where char is signed, so it must not be used as an index or passed
// to tolower unconverted.
INSTANTIATE_TEST_SUITE_P(
    ShippedWindow, Accelerators,
    testing::Values(AcceleratorCase{"alt_c_in_field", 'c', alt, "e_a", true},
                    AcceleratorCase{"alt_upper_c_in_field", 'C', alt, "e_ergebnis", true},
                    AcceleratorCase{"alt_c_without_focus", 'c', alt, "", true},
                    AcceleratorCase{"c_in_field", 'c', plain, "e_b", false},
                    AcceleratorCase{"c_on_berechnen", 'c', plain, "b_berechnen", true},
                    AcceleratorCase{"upper_c_on_close", 'C', shift, "BitBtn1", true},
                    AcceleratorCase{"c_without_focus", 'c', plain, "", false},
                    AcceleratorCase{"c_on_label", 'c', plain, "Label1", false},
                    AcceleratorCase{"ctrl_c_on_button", 'c', ctrl, "b_berechnen", false},
                    AcceleratorCase{"ctrl_alt_c_in_field", 'c', ctrl_alt, "e_a", false},
                    AcceleratorCase{"alt_b_has_no_button", 'b', alt, "e_a", false},
                    AcceleratorCase{"o_on_button", 'o', plain, "b_berechnen", false},
                    AcceleratorCase{"alt_ampersand", '&', alt, "e_a", false},
                    AcceleratorCase{"alt_non_ascii_byte", '\xE7', alt, "e_a", false}),
    row_name);

// ------------------------------------------- the window's keyboard rules

using ui::Key;
using ui::KeyAction;
using ui::KeyboardCues;
using ui::KeyPhase;

constexpr ui::KeyModifiers ctrl_shift{true, true, false};
constexpr ui::KeyModifiers shift_alt{true, false, true};

struct KeyRow {
    const char* name;
    const char* focused;  // "" when the window itself has the focus
    KeyPhase phase;
    Key key;
    // The character that came with the key, or 0 for none. With Ctrl it is a control character:
    // 0x01 for Ctrl+A and 0x03 for Ctrl+C, so it has to be told apart from the letter.
    char character;
    ui::KeyModifiers modifiers;
    KeyAction action;
    const char* target;  // the button pressed or the control focused
    // Most rows leave this out and thereby demand that no cues appear. Focus moves by key and the
    // Alt key name theirs.
    KeyboardCues cues = KeyboardCues::None;
};

// Keys that the window uses up are told apart from those it passes on to the toolkit. Arrow keys
// are the clearest example: on a button they move the focus, with a modifier they are consumed,
// and in a field they are passed on so that the caret moves. Ctrl+A selects on Down, and the 0x01
// typed after it is consumed in a field.
class KeyRules : public LayoutRules, public testing::WithParamInterface<KeyRow> {};

TEST_P(KeyRules, DecideWhatTheKeyDoesOnTheFocusedControl) {
    const KeyRow& row = GetParam();
    // A new object for each row, so no earlier key is remembered. This is why Enter released on a
    // button is consumed in the table and presses nothing: the object has not seen it go down.
    ui::WindowInput input(*form);
    const ui::KeyEvent event{.phase = row.phase, .key = row.key, .character = row.character, .modifiers = row.modifiers};
    const ui::KeyDecision decision = input.key(event, focus_of(row.focused));
    EXPECT_EQ(decision.action, row.action);
    // The target of the row is the button or the focus, depending on the action. The other one has
    // to be null, so that a decision cannot name a button to press and a control to focus at once.
    EXPECT_EQ(name_of(decision.button), row.action == KeyAction::PressButton ? row.target : "");
    EXPECT_EQ(name_of(decision.focus), row.action == KeyAction::MoveFocus ? row.target : "");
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
class LoggingTarget : public ui::InputTarget {
public:
    std::vector<std::string> log;
    // Null in the tests that just look at the requests. When set, a requested focus is reported
    // back to the same rules object from inside its own call, as toolkits do.
    ui::WindowInput* toolkit_of = nullptr;
    void focus(ui::Control& control, ui::FocusEntry entry) override {
        switch (entry) {
        case ui::FocusEntry::Keyboard: log.push_back("focus " + control.name()); break;
        case ui::FocusEntry::Mouse: log.push_back("focus " + control.name() + " by mouse"); break;
        case ui::FocusEntry::Restore: log.push_back("give " + control.name() + " its focus back"); break;
        }
        // The request is logged first, so "focus e_a" stands before the "select all of e_a" that
        // the report leads to. Even a focus given back is reported as a keyboard entry here, so
        // the rules have to remember which kind they asked for, or the field would be selected
        // again.
        if (toolkit_of) toolkit_of->focus_entered(control, ui::FocusEntry::Keyboard, *this);
    }
    void focus_window() override { log.push_back("focus the window"); }
    void select_all(ui::Control& field) override { log.push_back("select all of " + field.name()); }
    // Anything but Focus is logged as accelerator cues. A call with None would therefore show up
    // in the log and fail the rows that expect it empty.
    void show_cues(KeyboardCues cues) override {
        log.push_back(cues == KeyboardCues::Focus ? "show focus cues" : "show accelerator cues");
    }
};

struct ApplyRow {
    const char* name;
    const char* focused;
    Key key;
    char character;
    ui::KeyModifiers modifiers;
    // What apply returns: true when the toolkit must not handle the key any further. Alt shows
    // that this is not the same as doing something, as it brings up the cues and is still passed
    // on.
    bool used_up;
    std::vector<std::string> done;
    bool closes = false;
};

class CarryingOut : public LayoutRules, public testing::WithParamInterface<ApplyRow> {};

// apply makes the decision and carries it out in one call. Pressing a button goes to the button
// itself and not through the target, so the row for Alt+C has an empty log and is recognised by
// the application having ended.
TEST_P(CarryingOut, AsksTheWindowForWhatTheRulesDecide) {
    const ApplyRow& row = GetParam();
    ui::WindowInput input(*form);
    LoggingTarget target;
    const ui::KeyEvent event{.key = row.key, .character = row.character, .modifiers = row.modifiers};
    EXPECT_EQ(input.apply(event, focus_of(row.focused), target), row.used_up);
    EXPECT_EQ(target.log, row.done);
    EXPECT_EQ(app.terminated(), row.closes);
}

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

struct EnterStep {
    const char* focused;
    EnterDoes does;  // Enter goes down or up on `focused`, or `focused` loses the focus
    ui::KeyModifiers modifiers;
    // The name of the button that this step must press. Empty means that Enter is consumed without
    // an effect, which is the case for the steps going down.
    const char* presses = "";
    // Set for the events a held key keeps sending. They may neither count as a new press nor as
    // the release.
    bool auto_repeat = false;
};

struct EnterRow {
    const char* name;
    std::vector<EnterStep> steps;
};

class EnterOnRelease : public LayoutRules, public testing::WithParamInterface<EnterRow> {};

TEST_P(EnterOnRelease, PressesOnlyTheButtonItWentDownOnWithTheSameModifiersAndNone) {
    // One object for the whole row, since it has to remember on which button Enter went down and
    // with which modifiers. A new one for each step would lose that and press nothing.
    ui::WindowInput input(*form);
    const std::vector<EnterStep>& steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const EnterStep& step = steps[i];
        if (step.does == EnterDoes::LeaveTheFocus) {
            // Losing the focus is told to the rules directly and gives no decision to compare, so
            // the step ends here. Just the control that Enter went down on is affected by it, as
            // the last row shows.
            input.focus_left(control(step.focused), ui::FocusExit::ToAnotherControl);
            continue;
        }
        const ui::KeyEvent event{.phase = step.does == EnterDoes::GoDown ? KeyPhase::Down : KeyPhase::Up,
                                 .key = Key::Enter,
                                 .modifiers = step.modifiers,
                                 .auto_repeat = step.auto_repeat};
        const ui::KeyDecision decision = input.key(event, focus_of(step.focused));
        // There is no third outcome: an Enter that presses nothing is consumed and does not go on
        // to the toolkit, which might act on it in its own way.
        EXPECT_EQ(decision.action, *step.presses ? KeyAction::PressButton : KeyAction::Consume) << "step " << i;
        EXPECT_EQ(name_of(decision.button), step.presses) << "step " << i;
    }
}

constexpr EnterDoes down = EnterDoes::GoDown;
constexpr EnterDoes up = EnterDoes::GoUp;
constexpr EnterDoes focus_leaves = EnterDoes::LeaveTheFocus;
constexpr bool repeated = true;

// A button is pressed when the key goes down and up on it, without modifiers on either side and
// with the focus staying there. In "repeating_into_a_button" the key went down in a field; the
// repeats that then arrive on the button are no new press, so its release does nothing. A repeated
// release leaves the press waiting, and the real release after it presses the button. After one
// release the press is used up.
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

struct SelectionStep {
    const char* control;
    FieldStep step;
    // Whether this very step asks for the selection. The steps before and after it must ask for
    // nothing, so a selection that comes too early or twice fails.
    bool selects;
};

struct SelectionRow {
    const char* name;
    std::vector<SelectionStep> steps;
};

class EntrySelection : public LayoutRules, public testing::WithParamInterface<SelectionRow> {};

TEST_P(EntrySelection, SelectsOnceOnEntryAndThenLeavesTheCaretToTheClicks) {
    // The object lives through all steps of the row, because the entry and the click that
    // completes it are separate events.
    ui::WindowInput input(*form);
    const std::vector<SelectionStep>& steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        ui::Control& which = control(steps[i].control);
        // A new log for each step, so the comparison below sees what this step alone asked for.
        // The target is not connected back to the rules here; the entries come from the table.
        LoggingTarget target;
        switch (steps[i].step) {
        case FieldStep::KeyboardEntry: input.focus_entered(which, ui::FocusEntry::Keyboard, target); break;
        case FieldStep::MouseEntry: input.focus_entered(which, ui::FocusEntry::Mouse, target); break;
        case FieldStep::RestoredEntry: input.focus_entered(which, ui::FocusEntry::Restore, target); break;
        // No next control is named, as by a toolkit that does not tell. The rules then have to
        // take the exit as final at once.
        case FieldStep::LeaveToControl: input.focus_left(which, ui::FocusExit::ToAnotherControl); break;
        case FieldStep::LeaveWindow: input.focus_left(which, ui::FocusExit::AwayFromWindow); break;
        case FieldStep::PressLeft: input.mouse_pressed(which, ui::MouseButton::Left, target); break;
        case FieldStep::PressOther: input.mouse_pressed(which, ui::MouseButton::Other, target); break;
        case FieldStep::ReleaseLeft: input.mouse_released(which, ui::MouseButton::Left, target); break;
        case FieldStep::ReleaseOther: input.mouse_released(which, ui::MouseButton::Other, target); break;
        }
        const std::vector<std::string> selected{"select all of " + which.name()};
        EXPECT_EQ(target.log, steps[i].selects ? selected : std::vector<std::string>{})
            << "step " << i << " on " << steps[i].control;
    }
}

using FS = FieldStep;

// Entering by keyboard selects at once. Entering by mouse waits: the left button selects on its
// release, since a selection made earlier would be undone by the click placing the caret, and
// another button selects on its press. Leaving the window keeps a waiting click alive, while
// leaving for another control ends it. A focus given back selects nothing and starts no waiting.
// Clicks in e_b do not complete the entry of e_a, which is still selected by its own click later.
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

struct MemoryStepRow {
    MemoryStep step;
    // May be empty for Activate and Tab alone; the other steps read through the pointer made from
    // it.
    const char* control;  // "" for none
    std::vector<std::string> done;
    // The control that is about to get the focus. Knowing it lets the rules see that the exit
    // leads to a control that will refuse the focus, and keep what they remember.
    const char* next = "";  // where the focus goes, for LeaveToControl; "" when the toolkit does not tell
};

struct FocusMemoryRow {
    const char* name;
    // The steps share one rules object and run in this order, so each builds on the focus and the
    // memory that those before it left.
    std::vector<MemoryStepRow> steps;
    // The controls that the window is realised with out of the tab order.
    std::vector<const char*> out_of_tab_order = {};
};

// Prints the row by its name in googletest's messages, since the nested step lists would say
// little there.
void PrintTo(const FocusMemoryRow& row, std::ostream* os) { *os << row.name; }

class FocusMemory : public LayoutRules, public testing::WithParamInterface<FocusMemoryRow> {};

TEST_P(FocusMemory, GivesTheFocusBackAsItWasOrFirstToTheFirstControl) {
    // This has to come before the rules object is built, which reads the tab order once in its
    // constructor. Changed afterwards, the controls would still take the focus.
    for (const char* name : GetParam().out_of_tab_order) control(name).tab_order = -1;
    ui::WindowInput input(*form);
    const std::vector<MemoryStepRow>& steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const MemoryStepRow& row = steps[i];
        LoggingTarget toolkit;
        // Connects the target back to the rules, so that a focus they ask for comes back as an
        // entry in the same step. One step can then have several entries in its log, such as the
        // focus and the selection after it.
        toolkit.toolkit_of = &input;
        // Null for an empty name. Activate does not use it, and Tab passes it on as "no control
        // has the focus".
        ui::Control* which = focus_of(row.control);
        switch (row.step) {
        case MemoryStep::Activate: input.window_activated(toolkit); break;
        case MemoryStep::KeyboardEntry: input.focus_entered(*which, ui::FocusEntry::Keyboard, toolkit); break;
        case MemoryStep::MouseEntry: input.focus_entered(*which, ui::FocusEntry::Mouse, toolkit); break;
        case MemoryStep::LeaveToControl:
            // The next control is passed here, unlike in the selection tests. It is null where the
            // row leaves it out, and the exit then forgets the control.
            input.focus_left(*which, ui::FocusExit::ToAnotherControl, focus_of(row.next));
            break;
        case MemoryStep::LeaveWindow: input.focus_left(*which, ui::FocusExit::AwayFromWindow); break;
        // Tab goes through apply and not through key, so that the move is carried out and the
        // entry into the new field follows from it.
        case MemoryStep::Tab: input.apply({.key = Key::Tab, .character = '\t', .modifiers = {}}, which, toolkit); break;
        case MemoryStep::PressLeft: input.mouse_pressed(*which, ui::MouseButton::Left, toolkit); break;
        case MemoryStep::ReleaseLeft: input.mouse_released(*which, ui::MouseButton::Left, toolkit); break;
        }
        EXPECT_EQ(toolkit.log, row.done) << "step " << i;
    }
}

constexpr MemoryStep activate = MemoryStep::Activate;
constexpr MemoryStep leave_window = MemoryStep::LeaveWindow;
constexpr MemoryStep leave_to_control = MemoryStep::LeaveToControl;

// The first activation enters the first control and selects its text; later ones give the focus
// back without selecting. When a control out of the tab order is entered, the focus goes back to
// the one before it, and a click waiting there still selects on its release. Tab from e_a then
// skips e_b and reaches e_ergebnis. With nothing to go back to, the first control gets the focus,
// and with no control in the order at all the window itself does. Activation and Tab then ask for
// nothing.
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
    // Built while e_b still has its place, and then the order is changed under it. It must go on
    // saying that e_b takes the focus, while the object built after the change says that it does
    // not. Label2 is no candidate at either time.
    const ui::WindowInput realised(*form);
    form->e_b->tab_order = -1;
    form->b_berechnen->tab_order = 9;
    form->BitBtn1->tab_order = 3;
    EXPECT_TRUE(realised.takes_focus(*form->e_b));
    EXPECT_FALSE(realised.takes_focus(*form->Label2));
    ui::WindowInput input(*form);
    EXPECT_FALSE(input.takes_focus(*form->e_b));

    const ui::KeyEvent tab{.key = Key::Tab, .character = '\t', .modifiers = plain};
    const ui::KeyEvent shift_tab{.key = Key::Tab, .character = '\t', .modifiers = shift};
    // Built while the order is e_a, e_ergebnis, BitBtn1 with 3 and b_berechnen with 9, and e_b is
    // out. The lines after it put the old numbers back.
    ui::WindowInput kept(*form);
    form->e_b->tab_order = 1;
    form->b_berechnen->tab_order = 3;
    form->BitBtn1->tab_order = 4;
    // The kept object still moves by the order it was built with: from e_a to e_ergebnis, from
    // there to BitBtn1, and backward from e_a around to b_berechnen with its 9.
    EXPECT_EQ(name_of(kept.key(tab, form->e_a).focus), "e_ergebnis");
    EXPECT_EQ(name_of(kept.key(shift_tab, form->e_a).focus), "b_berechnen");
    EXPECT_EQ(name_of(kept.key(tab, form->e_ergebnis).focus), "BitBtn1");
    // An object built now sees the restored order, so e_b follows e_a again and BitBtn1 is last.
    // The difference to the object before comes from the time of building alone, as both look at
    // the same form.
    ui::WindowInput anew(*form);
    EXPECT_EQ(name_of(anew.key(tab, form->e_a).focus), "e_b");
    EXPECT_EQ(name_of(anew.key(shift_tab, form->e_a).focus), "BitBtn1");
}

// ------------------------------------------------- the error dialog's place

// The toolkit's windows as numbers, 0 for none; what is done to them is
// logged.
struct NumberedWindows {
    int active = 0;
    int main_window = 0;  // 0: the main form is not realised
    int application = 0;
    // Windows that have disappeared by the time the dialog ends. exists answers no for them, and
    // they must not be activated.
    std::vector<int> gone_while_open;
    std::vector<std::string> log;

    int active_window() const { return active; }
    int window_of(const ui::Form&) const { return main_window; }
    int application_window() const { return application; }
    // The returned token stands for whatever a toolkit needs to undo the disabling. It has to come
    // back unchanged in enable_again, where the log shows it.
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
    NumberedWindows windows;
    bool has_main_form;
    std::vector<std::string> expected;
};

class DialogPlace : public LayoutRules, public testing::WithParamInterface<DialogPlaceRow> {};

TEST_P(DialogPlace, ParentDisablingAndTheReturnOfActivationAndFocus) {
    // A copy, since the parameter is const and the calls below write to the log.
    NumberedWindows windows = GetParam().windows;
    const ui::DialogAnswer answer =
        ui::show_modal_dialog(windows, GetParam().has_main_form ? form : nullptr, [&](int parent) {
            windows.log.push_back("show over " + std::to_string(parent));
            return ui::DialogAnswer::Cancel;
        });
    // The answer has to come through unchanged. Cancel is used because a forgotten answer that
    // defaulted to Ok would then be noticed.
    EXPECT_EQ(answer, ui::DialogAnswer::Cancel);
    EXPECT_EQ(windows.log, GetParam().expected);
}

// The parent is the active window, else the realised main window, else the application's window,
// else 0 for none. Enabling comes before activating. Activation goes back to a window that was
// active before and still exists: with active window 5 the log ends with "activate 5", but not
// when 5 has gone. A parent chosen because nothing was active is not activated afterwards.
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

// The function that shows the dialog throws after the other windows were disabled. They have to be
// enabled on this way out too, or the program would be left without a window that takes input. The
// exception goes on to the caller, and no window is activated.
TEST_F(LayoutRules, ADialogThatCannotBeShownLeavesNoWindowDisabled) {
    NumberedWindows windows{5, 3, 9, {}, {}};
    EXPECT_THROW(ui::show_modal_dialog(windows, form,
                                       [](int) -> ui::DialogAnswer { throw std::runtime_error("no dialog"); }),
                 std::runtime_error);
    EXPECT_EQ(windows.log, (std::vector<std::string>{"disable all but 5", "enable token"}));
}

}  // namespace
