// The Win32 realisation under Wine in an X server. The error dialog, built
// from its description: the task dialog, and the dialog of our own that
// stands in where there is no task dialog, forced here; each is answered
// from a timer, which runs in the dialog's own message loop, as a user
// would: keys and buttons; over the main window, whose activation and
// focus come back. The
// application window and the main window as the realisation builds them,
// and as a screen reader reads them. The resources of flinear.exe: the form
// description, the Close button's picture, the icon in six sizes, the
// manifest and the version.
#include "runtime/errors.h"
#include "runtime/fpenv.h"
#include "ui/application.h"
#include "ui/dialog.h"
#include "ui/error_trap.h"
#include "ui/form_description.h"
#include "ui/win32/form_window.h"
#include "ui/win32/win32_platform.h"
#include "ulinear/tflinear.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The error dialog a row asks for: the system's task dialog, or ours.
ui::win32::ErrorDialogs dialogs_for(bool task_dialog) {
    return task_dialog ? ui::win32::ErrorDialogs::TaskDialogWhereOffered : ui::win32::ErrorDialogs::OwnDialog;
}


constexpr wchar_t dialog_title[] = L"rechner.neu";
const std::string dialog_text =
    "Floating point overflow.\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Cancel to kill the program.";

// The buttons of a dialog in their order, as its window holds them.
std::vector<HWND> dialog_buttons(HWND dialog) {
    std::vector<HWND> buttons;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        if (GetClassNameW(child, name, 16) && _wcsicmp(name, L"Button") == 0) buttons.push_back(child);
    }
    return buttons;
}

std::wstring window_text(HWND hwnd) {
    wchar_t text[512] = {};
    if (hwnd) GetWindowTextW(hwnd, text, 512);
    return text;
}

// The button of `dialog` with `caption`, or none.
HWND dialog_button(HWND dialog, const wchar_t* caption) {
    for (HWND button : dialog_buttons(dialog))
        if (window_text(button) == caption) return button;
    return nullptr;
}

// What the timer saw of the dialog, and how it answered.
struct Seen {
    bool found = false;
    std::vector<std::wstring> captions;
    std::wstring default_caption;
    std::wstring focus_caption;
    bool other_window_enabled = true;
    bool own_dialog = false;
    LRESULT own_dialog_icon = 0;
};

// The text and icon controls of the dialog of our own; the task dialog has
// none of these numbers.
constexpr int own_dialog_text_id = 101;
constexpr int own_dialog_icon_id = 100;

Seen seen;
HWND other_window = nullptr;

std::wstring item_text(HWND dialog, int id) {
    wchar_t text[512] = {};
    GetDlgItemTextW(dialog, id, text, 512);
    return text;
}

// A dialog met from a timer in its own message loop: the title it is
// awaited by, and what is done with it once it shows. A dialog that is
// still open a while after its answer is ended, so that the test fails
// instead of waiting for ever.
const wchar_t* awaited_title = nullptr;
std::function<void(HWND)> on_dialog;
HWND answered_dialog = nullptr;
bool dialog_left_open = false;

void CALLBACK when_the_answer_is_overdue(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (!IsWindow(answered_dialog)) return;
    dialog_left_open = true;
    EndDialog(answered_dialog, 0);
}

void CALLBACK when_the_dialog_shows(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowW(L"#32770", awaited_title);
    if (!dialog || !IsWindowVisible(dialog)) return;
    KillTimer(nullptr, timer);
    answered_dialog = dialog;
    on_dialog(dialog);
    SetTimer(nullptr, 0, 5000, when_the_answer_is_overdue);
}

// Looks at the dialog, then answers it.
void await_dialog(const wchar_t* title, std::function<void(HWND)> handle) {
    awaited_title = title;
    on_dialog = std::move(handle);
    answered_dialog = nullptr;
    dialog_left_open = false;
    SetTimer(nullptr, 0, 50, when_the_dialog_shows);
}

void press_key(HWND dialog, WPARAM key) {
    HWND target = GetFocus() ? GetFocus() : dialog;
    PostMessageW(target, WM_KEYDOWN, key, 0);
    PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
}

using flinear::test_rows::operator<<;
using flinear::test_rows::row_name;

void click(HWND dialog, const wchar_t* caption) { PostMessageW(dialog_button(dialog, caption), BM_CLICK, 0, 0); }

// Notes what a dialog shows of its description.
void look_at(HWND dialog) {
    seen.found = true;
    for (HWND button : dialog_buttons(dialog)) seen.captions.push_back(window_text(button));
    seen.default_caption = window_text(GetDlgItem(dialog, LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0))));
    seen.focus_caption = window_text(GetFocus());
    seen.other_window_enabled = IsWindowEnabled(other_window) != FALSE;
    seen.own_dialog = GetDlgItem(dialog, own_dialog_text_id) != nullptr;
    seen.own_dialog_icon = SendDlgItemMessageW(dialog, own_dialog_icon_id, STM_GETICON, 0, 0);
}

// The error dialog's, and one that turns its rules around: a realisation
// that kept a rule of its own would show the first for the second.
const ui::DialogDescription error_description = ui::error_dialog("rechner.neu", dialog_text);

ui::DialogDescription cancel_first_description() {
    ui::DialogDescription turned = ui::error_dialog("rechner.neu", dialog_text);
    turned.buttons = {{ui::DialogAnswer::Ok, "&Ja"}, {ui::DialogAnswer::Cancel, "&Nein"}};
    turned.default_answer = ui::DialogAnswer::Cancel;
    turned.first_focus = ui::DialogAnswer::Cancel;
    return turned;
}
const ui::DialogDescription cancel_first = cancel_first_description();

// No button gives Escape's answer.
ui::DialogDescription only_ok_description() {
    ui::DialogDescription only_ok = ui::error_dialog("rechner.neu", dialog_text);
    only_ok.buttons = {{ui::DialogAnswer::Ok, "&OK"}};
    return only_ok;
}
const ui::DialogDescription only_ok = only_ok_description();

// Escape answers OK, which the task dialog cannot show: it gives the
// Cancel button's identifier for Escape.
ui::DialogDescription escape_ok_description() {
    ui::DialogDescription escape_ok = ui::error_dialog("rechner.neu", dialog_text);
    escape_ok.escape_answer = ui::DialogAnswer::Ok;
    return escape_ok;
}
const ui::DialogDescription escape_ok = escape_ok_description();

constexpr bool task_dialog = true;
constexpr bool own_dialog = false;

// What a dialog shows of its buttons, written out: the captions from left
// to right, the default button's and the first focused one's.
struct ShownButtons {
    std::vector<std::wstring> captions;
    std::wstring default_caption;
    std::wstring focus_caption;
};
const ShownButtons ok_cancel{{L"&OK", L"Cancel"}, L"&OK", L"&OK"};
const ShownButtons ja_nein_on_nein{{L"&Ja", L"&Nein"}, L"&Nein", L"&Nein"};
const ShownButtons ok_alone{{L"&OK"}, L"&OK", L"&OK"};

struct AnswerCase {
    const char* name;
    bool task_dialog;  // allowed; else the dialog of our own is forced
    const ui::DialogDescription* description;
    const ShownButtons* shown;
    std::function<void(HWND)> answer;
    ui::DialogAnswer expected;
    bool shown_as_task_dialog;
};

void PrintTo(const AnswerCase& row, std::ostream* os) { *os << row.name; }

// The other window is made once for all rows: Wine without a window
// manager waits two seconds for each window it takes off the screen.
class ErrorDialogAnswers : public testing::TestWithParam<AnswerCase> {
protected:
    static void SetUpTestSuite() {
        other_window = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    static void TearDownTestSuite() { DestroyWindow(other_window); }
    void SetUp() override {
        seen = {};
        ASSERT_NE(other_window, nullptr);
        SetActiveWindow(other_window);
        ASSERT_EQ(GetActiveWindow(), other_window);
    }
};

TEST_P(ErrorDialogAnswers, ShowTheDescriptionGiveTheAnswerAndEnableTheWindowsAgain) {
    const AnswerCase& c = GetParam();
    const ui::DialogDescription& description = *c.description;
    ui::win32::Win32Platform platform(GetModuleHandleW(nullptr), "", dialogs_for(c.task_dialog));
    await_dialog(dialog_title, [&c](HWND dialog) {
        look_at(dialog);
        c.answer(dialog);
    });
    const ui::DialogAnswer got = platform.show_error_dialog(description, nullptr);
    ASSERT_TRUE(seen.found) << "no dialog titled rechner.neu appeared";
    EXPECT_FALSE(dialog_left_open) << "the answer left the dialog open";
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(seen.own_dialog, !c.shown_as_task_dialog) << "the other kind of dialog was shown";
    if (seen.own_dialog) {
        EXPECT_EQ(seen.own_dialog_icon, reinterpret_cast<LRESULT>(LoadIconW(nullptr, IDI_ERROR)))
            << "the dialog of our own does not show the system's error icon";
    }
    EXPECT_EQ(seen.captions, c.shown->captions);
    EXPECT_EQ(seen.default_caption, c.shown->default_caption);
    EXPECT_EQ(seen.focus_caption, c.shown->focus_caption);
    EXPECT_FALSE(seen.other_window_enabled) << "the program's windows stay enabled while the dialog is open";
    EXPECT_TRUE(IsWindowEnabled(other_window));
    EXPECT_EQ(GetActiveWindow(), other_window) << "the activation is not given back";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorDialogAnswers,
    testing::Values(
        AnswerCase{"fallback_enter", own_dialog, &error_description, &ok_cancel,
                   [](HWND d) { press_key(d, VK_RETURN); }, ui::DialogAnswer::Ok, own_dialog},
        AnswerCase{"fallback_escape", own_dialog, &error_description, &ok_cancel,
                   [](HWND d) { press_key(d, VK_ESCAPE); }, ui::DialogAnswer::Cancel, own_dialog},
        AnswerCase{"fallback_cancel_button", own_dialog, &error_description, &ok_cancel,
                   [](HWND d) { click(d, L"Cancel"); }, ui::DialogAnswer::Cancel, own_dialog},
        AnswerCase{"fallback_ok_button", own_dialog, &error_description, &ok_cancel, [](HWND d) { click(d, L"&OK"); },
                   ui::DialogAnswer::Ok, own_dialog},
        AnswerCase{"fallback_close_box", own_dialog, &error_description, &ok_cancel,
                   [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, ui::DialogAnswer::Cancel, own_dialog},
        AnswerCase{"fallback_turned_enter", own_dialog, &cancel_first, &ja_nein_on_nein,
                   [](HWND d) { press_key(d, VK_RETURN); }, ui::DialogAnswer::Cancel, own_dialog},
        AnswerCase{"fallback_turned_ja_button", own_dialog, &cancel_first, &ja_nein_on_nein,
                   [](HWND d) { click(d, L"&Ja"); }, ui::DialogAnswer::Ok, own_dialog},
        AnswerCase{"fallback_no_button_for_escape_escape", own_dialog, &only_ok, &ok_alone,
                   [](HWND d) { press_key(d, VK_ESCAPE); }, ui::DialogAnswer::Cancel, own_dialog},
        AnswerCase{"fallback_no_button_for_escape_close_box", own_dialog, &only_ok, &ok_alone,
                   [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, ui::DialogAnswer::Cancel, own_dialog},
        AnswerCase{"fallback_escape_answering_ok", own_dialog, &escape_ok, &ok_cancel,
                   [](HWND d) { press_key(d, VK_ESCAPE); }, ui::DialogAnswer::Ok, own_dialog},
        AnswerCase{"task_dialog_enter", task_dialog, &error_description, &ok_cancel,
                   [](HWND d) { press_key(d, VK_RETURN); }, ui::DialogAnswer::Ok, task_dialog},
        AnswerCase{"task_dialog_escape", task_dialog, &error_description, &ok_cancel,
                   [](HWND d) { press_key(d, VK_ESCAPE); }, ui::DialogAnswer::Cancel, task_dialog},
        AnswerCase{"task_dialog_close_box", task_dialog, &error_description, &ok_cancel,
                   [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, ui::DialogAnswer::Cancel, task_dialog},
        AnswerCase{"task_dialog_turned_enter", task_dialog, &cancel_first, &ja_nein_on_nein,
                   [](HWND d) { press_key(d, VK_RETURN); }, ui::DialogAnswer::Cancel, task_dialog},
        AnswerCase{"task_dialog_no_button_for_escape_enter", task_dialog, &only_ok, &ok_alone,
                   [](HWND d) { press_key(d, VK_RETURN); }, ui::DialogAnswer::Ok, task_dialog},
        AnswerCase{"escape_answering_ok_falls_back", task_dialog, &escape_ok, &ok_cancel,
                   [](HWND d) { press_key(d, VK_ESCAPE); }, ui::DialogAnswer::Ok, own_dialog}),
    row_name);

// Ctrl+C in either dialog: its title, text and buttons on the clipboard as
// Windows' message boxes copy themselves, and the dialog still open, so
// that Escape then answers it. The key goes in as the dialog's loop takes
// it, with Ctrl held in the thread's keyboard state.
struct CopyRow {
    const char* name;
    bool task_dialog;
    const ui::DialogDescription* description;
    std::wstring expected;
};

void PrintTo(const CopyRow& row, std::ostream* os) { *os << row.name; }

void hold_control(bool down) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

std::optional<std::wstring> clipboard_text() {
    if (!OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// What the clipboard held after Ctrl+C, and whether the dialog was open.
std::optional<std::wstring> copied;
bool open_after_copy = false;
HWND copying_dialog = nullptr;

// Runs once the dialog's loop is idle again, when it has taken the key.
void CALLBACK after_the_copy(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    hold_control(false);
    copied = clipboard_text();
    open_after_copy = IsWindowVisible(copying_dialog) != FALSE;
    press_key(copying_dialog, VK_ESCAPE);
}

class DialogCopy : public testing::TestWithParam<CopyRow> {};

TEST_P(DialogCopy, PutsTitleTextAndButtonsOnTheClipboard) {
    const CopyRow& row = GetParam();
    ui::win32::Win32Platform platform(GetModuleHandleW(nullptr), "", dialogs_for(row.task_dialog));
    copied.reset();
    open_after_copy = false;
    // What an earlier row copied must not pass for this row's copy.
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    CloseClipboard();
    await_dialog(dialog_title, [](HWND dialog) {
        copying_dialog = dialog;
        hold_control(true);
        press_key(dialog, 'C');
        SetTimer(nullptr, 0, 100, after_the_copy);
    });
    const ui::DialogAnswer got = platform.show_error_dialog(*row.description, nullptr);
    hold_control(false);
    EXPECT_FALSE(dialog_left_open) << "Escape after the copy left the dialog open";
    EXPECT_TRUE(open_after_copy) << "Ctrl+C closed the dialog";
    EXPECT_EQ(got, row.description->escape_answer);
    ASSERT_TRUE(copied.has_value()) << "the clipboard holds no text";
    EXPECT_EQ(*copied, row.expected);
}

const std::wstring copied_error_dialog = L"---------------------------\r\n"
                                         L"rechner.neu\r\n"
                                         L"---------------------------\r\n"
                                         L"Floating point overflow.\r\n"
                                         L"\r\n"
                                         L"Press OK to ignore and risk data corruption.\r\n"
                                         L"Press Cancel to kill the program.\r\n"
                                         L"---------------------------\r\n"
                                         L"OK   Cancel\r\n"
                                         L"---------------------------\r\n";
const std::wstring copied_turned_dialog = L"---------------------------\r\n"
                                          L"rechner.neu\r\n"
                                          L"---------------------------\r\n"
                                          L"Floating point overflow.\r\n"
                                          L"\r\n"
                                          L"Press OK to ignore and risk data corruption.\r\n"
                                          L"Press Cancel to kill the program.\r\n"
                                          L"---------------------------\r\n"
                                          L"Ja   Nein\r\n"
                                          L"---------------------------\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, DialogCopy,
    testing::Values(CopyRow{"task_dialog", task_dialog, &error_description, copied_error_dialog},
                    CopyRow{"fallback", own_dialog, &error_description, copied_error_dialog},
                    CopyRow{"fallback_turned", own_dialog, &cancel_first, copied_turned_dialog}),
    row_name);

// Either dialog is drawn in the system's dialog font: a proportional one,
// and no font that the program would have to bring along. Its text and
// buttons are read as they are drawn, each in the font it holds.
struct DrawnFont {
    std::wstring face;
    bool proportional = false;
};

DrawnFont drawn_font(HWND control) {
    DrawnFont drawn;
    HDC dc = GetDC(control);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    TEXTMETRICW metrics{};
    // TMPF_FIXED_PITCH set means the opposite: a variable pitch.
    if (GetTextMetricsW(dc, &metrics)) drawn = {face, (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0};
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return drawn;
}

std::vector<DrawnFont> dialog_fonts;

struct FontRow {
    const char* name;
    bool task_dialog;
};

void PrintTo(const FontRow& row, std::ostream* os) { *os << row.name; }

class DialogFont : public testing::TestWithParam<FontRow> {};

TEST_P(DialogFont, IsTheSystemsProportionalOne) {
    const FontRow& row = GetParam();
    ui::win32::Win32Platform platform(GetModuleHandleW(nullptr), "", dialogs_for(row.task_dialog));
    dialog_fonts.clear();
    await_dialog(dialog_title, [](HWND dialog) {
        for (HWND button : dialog_buttons(dialog)) dialog_fonts.push_back(drawn_font(button));
        if (HWND text = GetDlgItem(dialog, own_dialog_text_id)) dialog_fonts.push_back(drawn_font(text));
        press_key(dialog, VK_ESCAPE);
    });
    platform.show_error_dialog(error_description, nullptr);
    ASSERT_FALSE(dialog_fonts.empty());
    for (const DrawnFont& each : dialog_fonts) {
        const std::string face(each.face.begin(), each.face.end());  // the faces' names are ASCII
        EXPECT_TRUE(each.proportional) << face << " is fixed-pitch";
        EXPECT_FALSE(face.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DialogFont,
                         testing::Values(FontRow{"task_dialog", task_dialog}, FontRow{"fallback", own_dialog}),
                         row_name);

// ------------------------------------------------------ the resources

class ProgramResources : public testing::Test {
protected:
    void SetUp() override {
        program_ = LoadLibraryExW(FLINEAR_PROGRAM, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(program_, nullptr) << "cannot read the resources of " << FLINEAR_PROGRAM_NAME;
    }
    void TearDown() override {
        if (program_) FreeLibrary(program_);
    }
    std::string_view bytes(const wchar_t* name, const wchar_t* type) const {
        HRSRC found = FindResourceW(program_, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(program_, found);
        return {static_cast<const char*>(LockResource(loaded)), SizeofResource(program_, found)};
    }
    HMODULE program_ = nullptr;
};

TEST_F(ProgramResources, HoldTheFormDescriptionAsItIsInTheSources) {
    std::ifstream source(FLINEAR_FORM_FILE, std::ios::binary);
    ASSERT_TRUE(source) << FLINEAR_FORM_FILE;
    const std::string expected{std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes(L"TFLINEAR", MAKEINTRESOURCEW(10) /* RT_RCDATA */), expected);
}

TEST_F(ProgramResources, HoldTheClosePictureAsPng) {
    EXPECT_EQ(bytes(L"BTN_CLOSE", MAKEINTRESOURCEW(10)).substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(ProgramResources, HoldTheIconInSixSizes) {
    // An icon group: a header of three words, then 14 bytes per image,
    // the first byte its width (0 for 256).
    const std::string_view group = bytes(L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    ASSERT_GE(group.size(), 6u);
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, sizeof count);
    ASSERT_EQ(count, 6);
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::vector<int> widths;
    for (std::size_t i = 0; i < count; ++i) {
        const auto width = static_cast<unsigned char>(group[6 + 14 * i]);
        widths.push_back(width == 0 ? 256 : width);
    }
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (std::vector<int>{16, 32, 48, 64, 128, 256}));
}

TEST_F(ProgramResources, HoldAManifestForCommonControls6WithoutElevationOrDpiAwareness) {
    const std::string_view manifest = bytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string_view::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string_view::npos);
    EXPECT_EQ(manifest.find("dpiAware"), std::string_view::npos);
    EXPECT_EQ(manifest.find("dpiAwareness"), std::string_view::npos);
}

TEST_F(ProgramResources, CarryTheProjectVersion) {
    const std::string_view info = bytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16) /* RT_VERSION */);
    ASSERT_GE(info.size(), 40u + sizeof(VS_FIXEDFILEINFO));
    // The fixed part follows the key "VS_VERSION_INFO" (UTF-16) and its padding.
    const auto at = info.find(std::string_view("\xBD\x04\xEF\xFE", 4));
    ASSERT_NE(at, std::string_view::npos);
    VS_FIXEDFILEINFO fixed{};
    std::memcpy(&fixed, info.data() + at, sizeof fixed);
    EXPECT_EQ(HIWORD(fixed.dwFileVersionMS), FLINEAR_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed.dwFileVersionMS), FLINEAR_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed.dwFileVersionLS), FLINEAR_VERSION_PATCH);
    EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));
}

// ------------------------------------------------- the realised windows

// The window of `which` in the realised form `in`.
HWND control_in(const ui::win32::FormWindow& in, const ui::Control* which) {
    for (HWND child = GetWindow(in.hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (in.control_window(child) && &in.control_window(child)->control() == which) return child;
    return nullptr;
}

class RealisedWindows : public testing::Test {
protected:
    explicit RealisedWindows(ui::win32::ErrorDialogs dialogs = ui::win32::ErrorDialogs::TaskDialogWhereOffered)
        : platform{GetModuleHandleW(nullptr), "", dialogs} {}
    void SetUp() override {
        platform.start_windowing("rechner.neu");
        application.create_form(form);
        ASSERT_NE(form, nullptr);
        window = dynamic_cast<ui::win32::FormWindow*>(form->peer());
        ASSERT_NE(window, nullptr);
    }
    HWND control(const ui::Control* which) const { return control_in(*window, which); }

    // A window of its own, realised from the program's form description
    // with the tab orders of `tab_orders` (-1: none), and shown.
    std::unique_ptr<flinear::Tflinear> realise_with(std::initializer_list<std::pair<const char*, int>> tab_orders) {
        auto own = std::make_unique<flinear::Tflinear>(application);
        const std::optional<std::string> description = platform.find_resource("TFLINEAR");
        if (!description) return nullptr;
        ui::apply_form_description(*description, "TFLINEAR", flinear::Tflinear::form_class(), *own);
        for (const auto& [name, order] : tab_orders) own->find_control(name)->tab_order = order;
        own->attach(platform.realize(*own));
        own->show();
        return own;
    }
    static LOGFONTW font_of(HWND hwnd) {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof font, &font);
        return font;
    }

    ui::win32::Win32Platform platform;
    ui::Application application{platform};
    flinear::Tflinear* form = nullptr;
    ui::win32::FormWindow* window = nullptr;
};

TEST_F(RealisedWindows, TheApplicationWindowIsTheTaskbarEntryWithoutPlaceOfItsOwn) {
    HWND app = platform.application_window();
    ASSERT_NE(app, nullptr);
    wchar_t caption[32] = {};
    GetWindowTextW(app, caption, 32);
    EXPECT_STREQ(caption, L"rechner.neu");
    RECT bounds{};
    GetWindowRect(app, &bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right - bounds.left, 0);
    EXPECT_EQ(bounds.bottom - bounds.top, 0);
    EXPECT_NE(SendMessageW(app, WM_GETICON, ICON_BIG, 0), 0) << "no application icon";
    HMENU menu = GetSystemMenu(app, FALSE);
    for (const UINT command : {UINT{SC_MOVE}, UINT{SC_SIZE}, UINT{SC_MAXIMIZE}})
        EXPECT_EQ(GetMenuState(menu, command, MF_BYCOMMAND), static_cast<UINT>(-1)) << "system menu entry " << command;
    EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(GetWindow(window->hwnd(), GW_OWNER), app) << "the main window is not owned by the application window";
}

TEST_F(RealisedWindows, TheClientAreaIsTheStoredOneInAResizableFrame) {
    RECT client{};
    GetClientRect(window->hwnd(), &client);
    POINT origin{0, 0};
    ClientToScreen(window->hwnd(), &origin);
    EXPECT_EQ(origin.x, 643);
    EXPECT_EQ(origin.y, 262);
    EXPECT_EQ(client.right, 418);
    EXPECT_EQ(client.bottom, 307);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window->hwnd(), GWL_STYLE));
    for (const DWORD part : {DWORD{WS_THICKFRAME}, DWORD{WS_SYSMENU}, DWORD{WS_MINIMIZEBOX}, DWORD{WS_MAXIMIZEBOX}})
        EXPECT_EQ(style & part, part);
    EXPECT_EQ(style & (WS_HSCROLL | WS_VSCROLL), 0u);
    wchar_t caption[64] = {};
    GetWindowTextW(window->hwnd(), caption, 64);
    EXPECT_STREQ(caption, L"L\u00f6sen linearer Gleichungen");
}

TEST_F(RealisedWindows, ControlsHaveTheStoredFontsKindsAndTexts) {
    for (ui::Control* each : {static_cast<ui::Control*>(form->Label1), static_cast<ui::Control*>(form->e_a),
                              static_cast<ui::Control*>(form->b_berechnen), static_cast<ui::Control*>(form->BitBtn1)}) {
        const LOGFONTW font = font_of(control(each));
        EXPECT_STREQ(font.lfFaceName, L"Arial") << each->name();
        EXPECT_EQ(font.lfHeight, each == form->Label1 ? -24 : -19) << each->name();
        EXPECT_EQ(font.lfWeight, FW_NORMAL) << each->name();
        EXPECT_EQ(font.lfCharSet, ANSI_CHARSET) << each->name();
        EXPECT_EQ(font.lfQuality, DRAFT_QUALITY) << each->name();
        EXPECT_EQ(font.lfPitchAndFamily & 3, VARIABLE_PITCH) << each->name();
    }
    // Label1 wraps at words; the others keep one line.
    const auto wrap_style = [&](const ui::Control* label) {
        return static_cast<DWORD>(GetWindowLongPtrW(control(label), GWL_STYLE)) & SS_TYPEMASK;
    };
    EXPECT_EQ(wrap_style(form->Label1), static_cast<DWORD>(SS_LEFT));
    EXPECT_EQ(wrap_style(form->Label2), static_cast<DWORD>(SS_LEFTNOWORDWRAP));
    // Edit fields: the standard border, no length limit, editable.
    HWND result = control(form->e_ergebnis);
    EXPECT_NE(GetWindowLongPtrW(result, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    EXPECT_EQ(GetWindowLongPtrW(result, GWL_STYLE) & ES_READONLY, 0);
    EXPECT_GE(SendMessageW(result, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    // The Close button: its standard caption and picture.
    wchar_t caption[16] = {};
    GetWindowTextW(control(form->BitBtn1), caption, 16);
    EXPECT_STREQ(caption, L"&Close");
    EXPECT_NE(SendMessageW(control(form->BitBtn1), BM_GETIMAGE, IMAGE_ICON, 0), 0) << "the Close button has no picture";
    EXPECT_EQ(SendMessageW(control(form->b_berechnen), BM_GETIMAGE, IMAGE_ICON, 0), 0);
}

TEST_F(RealisedWindows, TextsGoThroughTheControlsInUtf8) {
    form->e_ergebnis->set_text("1.000,00 \xE2\x82\xAC \xC3\xB6");
    wchar_t text[32] = {};
    GetWindowTextW(control(form->e_ergebnis), text, 32);
    EXPECT_STREQ(text, L"1.000,00 \u20ac \u00f6");
    SetWindowTextW(control(form->e_a), L"\u00e4 12,5");
    EXPECT_EQ(form->e_a->text(), "\xC3\xA4 12,5");
}

// ------------------------------------- the error dialog over the main window

// The owner of the error dialog, as it stood when the dialog's window got
// WM_DESTROY.
struct OwnerAtDestroy {
    bool seen = false;
    HWND owner = nullptr;
    bool enabled = false;
};
OwnerAtDestroy owner_at_destroy;

LRESULT CALLBACK note_the_owner_at_the_dialogs_end(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    wchar_t name[16] = {};
    if (code == HC_ACTION && call->message == WM_DESTROY && GetClassNameW(call->hwnd, name, 16) &&
        std::wstring_view(name) == L"#32770" && window_text(call->hwnd) == dialog_title) {
        owner_at_destroy.seen = true;
        owner_at_destroy.owner = GetWindow(call->hwnd, GW_OWNER);
        owner_at_destroy.enabled = owner_at_destroy.owner && IsWindowEnabled(owner_at_destroy.owner);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Handles the thread's messages until `done` holds or the time is up.
template <typename Done>
bool pump_until(Done&& done) {
    const ULONGLONG deadline = GetTickCount64() + 10'000;
    while (!done()) {
        if (GetTickCount64() > deadline) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

// What an error dialog shown over `main_form` and answered by a click on
// `caption` found: whether each of `watched` was enabled while it was open,
// and its owner at its end. Kept beyond the call, where a timer of a
// dialog that never showed may still look.
struct DialogRun {
    ui::DialogAnswer answer = ui::DialogAnswer::Ok;
    std::vector<HWND> watched;
    std::vector<bool> enabled_while_open;
    const wchar_t* caption = nullptr;
};
DialogRun dialog_run;

void run_dialog(ui::win32::Win32Platform& platform, const ui::Form* main_form, const wchar_t* caption,
                std::vector<HWND> watched) {
    dialog_run = {};
    dialog_run.watched = std::move(watched);
    dialog_run.caption = caption;
    owner_at_destroy = {};
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, note_the_owner_at_the_dialogs_end, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    await_dialog(dialog_title, [](HWND dialog) {
        for (HWND each : dialog_run.watched) dialog_run.enabled_while_open.push_back(IsWindowEnabled(each) != FALSE);
        click(dialog, dialog_run.caption);
    });
    dialog_run.answer = platform.show_error_dialog(ui::error_dialog("rechner.neu", dialog_text), main_form);
    UnhookWindowsHookEx(hook);
    EXPECT_FALSE(dialog_left_open) << "the answer left the dialog open";
}

struct OwnerRow {
    const char* name;
    bool task_dialog;
    const wchar_t* answer_caption;
    ui::DialogAnswer expected;
};

class DialogOverTheMainWindow : public RealisedWindows, public testing::WithParamInterface<OwnerRow> {
protected:
    DialogOverTheMainWindow() : RealisedWindows(dialogs_for(GetParam().task_dialog)) {}
};

TEST_P(DialogOverTheMainWindow, EnablesItsOwnerBeforeItGoesAndGivesTheFocusBack) {
    const OwnerRow& row = GetParam();
    form->show();
    ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == window->hwnd(); })) << "the main window is not active";
    HWND field = control(form->e_b);
    SetFocus(field);
    ASSERT_EQ(GetFocus(), field);

    run_dialog(platform, form, row.answer_caption, {window->hwnd(), platform.application_window()});

    EXPECT_EQ(dialog_run.answer, row.expected);
    EXPECT_EQ(dialog_run.enabled_while_open, (std::vector<bool>{false, false}))
        << "the main window or the application window took input while the dialog was open";
    ASSERT_TRUE(owner_at_destroy.seen) << "the dialog's end was not seen";
    EXPECT_EQ(owner_at_destroy.owner, window->hwnd()) << "the dialog is not owned by the main window";
    EXPECT_TRUE(owner_at_destroy.enabled) << "the dialog went while its owner was disabled";
    EXPECT_TRUE(IsWindowEnabled(window->hwnd()));
    EXPECT_TRUE(IsWindowEnabled(platform.application_window()));
    EXPECT_EQ(GetActiveWindow(), window->hwnd()) << "the main window is not active again";
    EXPECT_EQ(GetFocus(), field) << "the field has not got its focus back";
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogOverTheMainWindow,
    testing::Values(OwnerRow{"task_dialog_ok", true, L"&OK", ui::DialogAnswer::Ok},
                    OwnerRow{"task_dialog_cancel", true, L"Cancel", ui::DialogAnswer::Cancel},
                    OwnerRow{"fallback_ok", false, L"&OK", ui::DialogAnswer::Ok},
                    OwnerRow{"fallback_cancel", false, L"Cancel", ui::DialogAnswer::Cancel}),
    row_name);

// An error at start-up, before the main window exists: the dialog stands
// over the hidden application window, which it disables while it is open
// and enables again before its own window goes.
class DialogAtStartUp : public testing::TestWithParam<OwnerRow> {};

TEST_P(DialogAtStartUp, EnablesTheApplicationWindowBeforeItGoes) {
    const OwnerRow& row = GetParam();
    ui::win32::Win32Platform platform(GetModuleHandleW(nullptr), "", dialogs_for(row.task_dialog));
    ui::Application application(platform);
    application.initialize();
    ASSERT_NE(platform.application_window(), nullptr);
    ASSERT_EQ(application.main_form(), nullptr);
    ASSERT_EQ(GetActiveWindow(), nullptr) << "a window of an earlier test is active";

    run_dialog(platform, application.main_form(), row.answer_caption, {platform.application_window()});

    EXPECT_EQ(dialog_run.answer, row.expected);
    EXPECT_EQ(dialog_run.enabled_while_open, std::vector<bool>{false})
        << "the application window took input while the dialog was open";
    ASSERT_TRUE(owner_at_destroy.seen) << "the dialog's end was not seen";
    EXPECT_EQ(owner_at_destroy.owner, platform.application_window())
        << "the dialog is not owned by the application window";
    EXPECT_TRUE(owner_at_destroy.enabled) << "the dialog went while its owner was disabled";
    EXPECT_TRUE(IsWindowEnabled(platform.application_window()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogAtStartUp,
    testing::Values(OwnerRow{"task_dialog_ok", true, L"&OK", ui::DialogAnswer::Ok},
                    OwnerRow{"fallback_cancel", false, L"Cancel", ui::DialogAnswer::Cancel}),
    row_name);

// ------------------------------------------------------ focus

// Whether a control takes the focus, by Tab or by a click, is the answer of
// the window's rules, as on every toolkit.
TEST_F(RealisedWindows, ControlsTakeTheFocusAsTheComponentLayerSays) {
    for (const auto& each : form->controls()) {
        const bool tab_stop = (GetWindowLongPtrW(control(each.get()), GWL_STYLE) & WS_TABSTOP) != 0;
        EXPECT_EQ(tab_stop, each->takes_focus()) << each->name();
    }
}

// The selection of an edit field: start and end.
std::pair<DWORD, DWORD> selection_of(HWND field) {
    DWORD start = 0, end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

// A left click into a control, as the mouse gives it.
void click_into(HWND control) {
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// A key going down on `hwnd`, handed to the window's rules as the event
// loop hands it.
bool key_down(ui::win32::FormWindow& on, HWND hwnd, WPARAM key) {
    MSG message{};
    message.hwnd = hwnd;
    message.message = WM_KEYDOWN;
    message.wParam = key;
    return on.apply_keyboard_rules(message);
}

// A control out of the tab order takes no focus, by Tab or by a click;
// given it by the program, it gives it back to the control that had it, as
// it was. Which controls take the focus is read once, when the window is
// realised.
TEST_F(RealisedWindows, AControlOutOfTheTabOrderLeavesTheFocusWhereItWas) {
    const auto own = realise_with({{"e_b", -1}});
    ASSERT_NE(own, nullptr);
    auto& own_window = dynamic_cast<ui::win32::FormWindow&>(*own->peer());
    ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == own_window.hwnd(); })) << "the window is not active";
    HWND a = control_in(own_window, own->e_a);
    HWND b = control_in(own_window, own->e_b);
    HWND result = control_in(own_window, own->e_ergebnis);
    EXPECT_EQ(GetWindowLongPtrW(b, GWL_STYLE) & WS_TABSTOP, 0);
    ASSERT_EQ(GetFocus(), a);
    SetWindowTextW(a, L"123");
    SendMessageW(a, EM_SETSEL, 1, 1);

    click_into(b);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(selection_of(a), (std::pair<DWORD, DWORD>{1, 1})) << "the field was entered anew";

    EXPECT_TRUE(key_down(own_window, a, VK_TAB));
    EXPECT_EQ(GetFocus(), result);
    SetWindowTextW(result, L"456");
    SendMessageW(result, EM_SETSEL, 2, 2);
    SetFocus(b);
    EXPECT_EQ(GetFocus(), result);
    EXPECT_EQ(selection_of(result), (std::pair<DWORD, DWORD>{2, 2})) << "the field was entered anew";

    own->e_b->tab_order = 1;
    own->e_ergebnis->tab_order = -1;
    click_into(b);
    EXPECT_EQ(GetFocus(), result);
    EXPECT_TRUE(key_down(own_window, result, VK_TAB));
    EXPECT_EQ(GetFocus(), control_in(own_window, own->b_berechnen));
    click_into(result);
    EXPECT_EQ(GetFocus(), result);
}

// Where no control takes the focus, the window keeps it: a control given
// it hands it to the window, and two such controls never hand it to each
// other.
TEST_F(RealisedWindows, WhereNoControlTakesTheFocusTheWindowKeepsIt) {
    const auto own = realise_with({{"e_a", -1}, {"e_b", -1}, {"e_ergebnis", -1}, {"b_berechnen", -1}, {"BitBtn1", -1}});
    ASSERT_NE(own, nullptr);
    auto& own_window = dynamic_cast<ui::win32::FormWindow&>(*own->peer());
    ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == own_window.hwnd(); })) << "the window is not active";
    HWND a = control_in(own_window, own->e_a);
    HWND b = control_in(own_window, own->e_b);
    click_into(b);
    EXPECT_EQ(GetFocus(), own_window.hwnd());
    SetFocus(a);
    EXPECT_EQ(GetFocus(), own_window.hwnd());
    SetFocus(b);
    EXPECT_EQ(GetFocus(), own_window.hwnd());
    EXPECT_TRUE(key_down(own_window, own_window.hwnd(), VK_TAB));
    EXPECT_EQ(GetFocus(), own_window.hwnd());
}

// ------------------------------------------------ a window that fails

// The button "Berechnen" of a window of ours cannot be created, as if the
// system refused it; the controls before it and the window exist by then.
LRESULT CALLBACK refuse_berechnen(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW* created = reinterpret_cast<const CBT_CREATEWNDW*>(lparam)->lpcs;
        wchar_t parent_class[32] = {};
        if (created->hwndParent && GetClassNameW(created->hwndParent, parent_class, 32) &&
            std::wstring_view(parent_class) == L"FlinearForm" && !IS_INTRESOURCE(created->lpszName) &&
            std::wstring_view(created->lpszName) == L"Berechnen")
            return 1;
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// The fonts given to the controls of a window of ours.
std::vector<HGDIOBJ> control_fonts;

LRESULT CALLBACK note_control_fonts(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && call->message == WM_SETFONT) {
        HWND parent = GetParent(call->hwnd);
        wchar_t parent_class[32] = {};
        if (parent && GetClassNameW(parent, parent_class, 32) && std::wstring_view(parent_class) == L"FlinearForm")
            control_fonts.push_back(reinterpret_cast<HGDIOBJ>(call->wParam));
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

std::vector<std::wstring> window_classes_of_this_thread() {
    std::vector<std::wstring> classes;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM list) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(hwnd, name, 64);
            reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(name);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&classes));
    return classes;
}

TEST(FailedWindow, IsReportedAndLeavesNoWindowOrFontBehind) {
    // The dialog of our own, whose text can be read.
    ui::win32::Win32Platform platform(GetModuleHandleW(nullptr), "", ui::win32::ErrorDialogs::OwnDialog);
    ui::Application application(platform);
    application.initialize();

    HHOOK refusal = SetWindowsHookExW(WH_CBT, refuse_berechnen, nullptr, GetCurrentThreadId());
    ASSERT_NE(refusal, nullptr);
    control_fonts.clear();
    HHOOK font_notes = SetWindowsHookExW(WH_CALLWNDPROC, note_control_fonts, nullptr, GetCurrentThreadId());
    ASSERT_NE(font_notes, nullptr);
    // What the error dialog says, answered with OK; kept beyond the test,
    // where a timer of a dialog that never showed may still look.
    static bool report_seen;
    static std::wstring reported_text;
    report_seen = false;
    await_dialog(L"win32_ui_tests", [](HWND dialog) {
        report_seen = true;
        reported_text = item_text(dialog, own_dialog_text_id);
        click(dialog, L"&OK");
    });
    flinear::Tflinear* form = nullptr;
    // The error trap of an event's dispatch: the dialog, which disables
    // every window of the thread, is shown while what the failed
    // construction left would still be there.
    ui::run_trapped([&] { application.create_form(form); });
    UnhookWindowsHookEx(font_notes);
    UnhookWindowsHookEx(refusal);

    EXPECT_EQ(form, nullptr);
    ASSERT_TRUE(report_seen) << "the error was not reported";
    EXPECT_EQ(reported_text.substr(0, 38), L"cannot create the control b_berechnen.");
    const std::vector<std::wstring> classes = window_classes_of_this_thread();
    EXPECT_EQ(std::count(classes.begin(), classes.end(), L"FlinearForm"), 0) << "the window is left";
    // The three labels and the three fields got their fonts before the
    // button failed; none of them may be left.
    EXPECT_EQ(control_fonts.size(), 6u);
    for (HGDIOBJ font : control_fonts) EXPECT_EQ(GetObjectType(font), 0u) << "a font is left";
}

// ------------------------------------------------ screen readers

// A screen reader in the program's own process: each control's name, and
// the rest of what the system's own object answers, through the object
// that the control gives.
TEST_F(RealisedWindows, ScreenReadersReadTheStoredNamesAndTheSystemsAnswersBesides) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    const auto text = [](BSTR value) {
        std::wstring copy = value ? std::wstring(value, SysStringLen(value)) : L"<none>";
        SysFreeString(value);
        return copy;
    };
    const struct {
        const ui::Control* control;
        const wchar_t* name;
    } rows[] = {
        {form->Label2, L"Eingabe der Koeffizienten a und b :"},  // no name of its own: the caption
        {form->e_a, L"Koeffizient a"},
        {form->e_ergebnis, L"L\u00f6sung"},
        {form->BitBtn1, L"Schlie\u00dfen"},
    };
    for (const auto& row : rows) {
        HWND hwnd = control(row.control);
        IAccessible* given = nullptr;
        IAccessible* standard = nullptr;
        // Identifiers from the header: oleacc's import library resolves
        // IID_IAccessible to an import thunk.
        ASSERT_EQ(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&given)), S_OK) << row.control->name();
        ASSERT_EQ(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&standard)), S_OK);
        BSTR name = nullptr;
        EXPECT_EQ(given->get_accName(self, &name), S_OK) << row.control->name();
        EXPECT_EQ(text(name), row.name) << row.control->name();
        VARIANT given_role{}, standard_role{};
        EXPECT_EQ(given->get_accRole(self, &given_role), standard->get_accRole(self, &standard_role));
        EXPECT_EQ(given_role.lVal, standard_role.lVal) << row.control->name();
        BSTR given_value = nullptr, standard_value = nullptr;
        given->get_accValue(self, &given_value);
        standard->get_accValue(self, &standard_value);
        EXPECT_EQ(text(given_value), text(standard_value)) << row.control->name();
        HWND found = nullptr;
        EXPECT_EQ(WindowFromAccessibleObject(given, &found), S_OK);
        EXPECT_EQ(found, hwnd) << row.control->name();
        standard->Release();
        given->Release();
    }
    CoUninitialize();
}

// ---------------------------------- a fault after the traps were masked

// Undoes what a test did to the floating-point unit: nothing trapped, so
// that the test framework never runs with traps.
struct NothingTrappedAfterwards {
    ~NothingTrappedAfterwards() { flinear::fpenv::load_settings(flinear::fpenv::FaultDetection::Flags); }
};

// A DLL that resets the floating-point control words on the window's
// thread after start-up, a known hazard on Windows, masks the traps: the
// calculate command still reports its overflow, and the fields stay as
// it left them. In the dialog of our own, whose text is a control.
TEST(CalculateCommand, ReportsTheOverflowAfterADllMaskedTheTraps) {
    ui::win32::Win32Platform platform(GetModuleHandleW(nullptr), "", ui::win32::ErrorDialogs::OwnDialog);
    ui::Application application(platform);
    application.initialize();
    flinear::Tflinear* form = nullptr;
    application.create_form(form);
    ASSERT_NE(form, nullptr);
    form->show();
    form->e_a->set_text("1e-30");
    form->e_b->set_text("1e30");
    form->e_ergebnis->set_text("vorher");
    HWND button = control_in(*dynamic_cast<ui::win32::FormWindow*>(form->peer()), form->b_berechnen);
    ASSERT_NE(button, nullptr);

    const NothingTrappedAfterwards restore;
    flinear::fpenv::install_fault_conversion();
    flinear::fpenv::load_settings(flinear::fpenv::FaultDetection::Traps);
    // Both registers as the reset leaves them: 0x037F and 0x1F80, every
    // condition masked.
    const std::uint16_t x87_reset = 0x037F;
    const std::uint32_t sse_reset = 0x1F80;
    __asm__ volatile("fldcw %0\n\tldmxcsr %1" : : "m"(x87_reset), "m"(sse_reset) : "memory");

    std::wstring shown;
    await_dialog(L"win32_ui_tests", [&](HWND dialog) {
        shown = item_text(dialog, own_dialog_text_id);
        click(dialog, L"&OK");
    });
    SendMessageW(button, BM_CLICK, 0, 0);
    EXPECT_FALSE(dialog_left_open) << "the answer left the dialog open";
    EXPECT_EQ(shown, L"Floating point overflow.\r\n\r\nPress OK to ignore and risk data corruption.\r\n"
                     L"Press Cancel to kill the program.");
    EXPECT_EQ(form->e_ergebnis->text(), "vorher");
    EXPECT_EQ(form->e_a->text(), "1e-30");
    EXPECT_EQ(form->e_b->text(), "1e30");
}

}  // namespace
