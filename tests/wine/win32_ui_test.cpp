// The Win32 realisation under Wine in an X server. The error dialog: the
// task dialog, and the dialog of our own that stands in where there is no
// task dialog, forced here; each is answered from a timer, which runs in
// the dialog's own message loop, as a user would: keys and buttons. The
// resources of flinear.exe: the form description, the Close button's
// picture, the icon in six sizes, the manifest and the version.
#include "ui/win32/win32_platform.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr wchar_t dialog_title[] = L"rechner.neu";
// The answers do not depend on this text: no check reads it back from the dialog. The timer finds
// the dialog by its title alone.
const std::string dialog_text =
    "Floating point overflow.\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Cancel to kill the program.";

// What the timer saw of the dialog, and how it answered.
struct Seen {
    // Each field starts at a value that fails the test, except own_dialog, whose false is what the
    // task dialog cases expect. This flag is therefore asserted before the others are judged.
    bool found = false;
    std::wstring ok_caption;
    std::wstring cancel_caption;
    LRESULT default_id = 0;
    bool other_window_enabled = true;
    bool own_dialog = false;
};

// The text control of the dialog of our own; the task dialog has none of
// this number.
constexpr int own_dialog_text_id = 101;

// A timer procedure gets no pointer of the caller's, so the fixture, the test and the timer share
// these three variables. SetUp renews the first two, and the test sets the answer before it starts
// the timer.
Seen seen;
HWND other_window = nullptr;
std::function<void(HWND)> answer;

// Gives an empty string when the dialog has no such control, and cuts a caption after 63
// characters.
std::wstring item_text(HWND dialog, int id) {
    wchar_t text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return text;
}

// Runs every 50 ms on the thread that shows the dialog, called by whichever message loop
// dispatches the timer. Until a visible dialog with the title exists it returns and leaves the
// timer running, so the next tick tries again.
void CALLBACK look_and_answer(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowW(L"#32770", dialog_title);
    if (!dialog || !IsWindowVisible(dialog)) return;
    // The timer ends before the answer is given; a further tick could otherwise answer the same
    // dialog twice.
    KillTimer(nullptr, timer);
    seen.found = true;
    seen.ok_caption = item_text(dialog, 1);
    seen.cancel_caption = item_text(dialog, 2);
    // The low word holds the number of the default button, the high word only a flag that there is
    // one. Without a default button the result is 0, which the test rejects.
    seen.default_id = LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0));
    // This can only be seen while the dialog is open; the test checks the same window again after
    // the dialog has returned.
    seen.other_window_enabled = IsWindowEnabled(other_window) != FALSE;
    seen.own_dialog = GetDlgItem(dialog, own_dialog_text_id) != nullptr;
    answer(dialog);
}

// Posts the key instead of sending it, so that it passes through the dialog's message loop, where
// Enter and Escape are turned into button commands. GetFocus sees the dialog's controls because
// the timer runs on their thread.
void press_key(HWND dialog, WPARAM key) {
    HWND target = GetFocus() ? GetFocus() : dialog;
    PostMessageW(target, WM_KEYDOWN, key, 0);
    // A key release carries a repeat count of 1 and has bits 30 and 31 set: the key was down
    // before and is now going up.
    PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
}

struct AnswerCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    bool task_dialog;
    std::function<void(HWND)> answer;
    ui::DialogAnswer expected;
};

class ErrorDialogAnswers : public testing::TestWithParam<AnswerCase> {
protected:
    void SetUp() override {
        seen = {};
        other_window = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(other_window, nullptr);
        // The window must be active before the dialog opens, or the test could not tell whether
        // the activation comes back to it.
        SetActiveWindow(other_window);
    }
    void TearDown() override { DestroyWindow(other_window); }
};

TEST_P(ErrorDialogAnswers, GiveTheAnswerAndEnableTheWindowsAgain) {
    const AnswerCase& c = GetParam();
    ui::win32::Win32Platform platform(GetModuleHandleW(nullptr), "");
    platform.force_fallback_dialog(!c.task_dialog);
    answer = c.answer;
    // Must come before the dialog, because show_error_dialog does not return until it is answered.
    // Without a window the system ignores the 0 and picks the timer's number, which the callback
    // receives and uses to stop it.
    SetTimer(nullptr, 0, 50, look_and_answer);
    const ui::DialogAnswer got = platform.show_error_dialog("rechner.neu", dialog_text, nullptr);
    ASSERT_TRUE(seen.found) << "no dialog titled rechner.neu appeared";
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(seen.own_dialog, !c.task_dialog) << "the other kind of dialog was shown";
    EXPECT_EQ(seen.ok_caption, L"&OK");
    EXPECT_EQ(seen.cancel_caption, L"Cancel");
    EXPECT_EQ(seen.default_id, 1);
    EXPECT_FALSE(seen.other_window_enabled) << "the program's windows stay enabled while the dialog is open";
    EXPECT_TRUE(IsWindowEnabled(other_window));
    EXPECT_EQ(GetActiveWindow(), other_window) << "the activation is not given back";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorDialogAnswers,
    testing::Values(
        AnswerCase{"fallback_enter", false, [](HWND d) { press_key(d, VK_RETURN); }, ui::DialogAnswer::Ok},
        AnswerCase{"fallback_escape", false, [](HWND d) { press_key(d, VK_ESCAPE); }, ui::DialogAnswer::Cancel},
        AnswerCase{"fallback_cancel_button", false,
                   [](HWND d) { PostMessageW(GetDlgItem(d, 2), BM_CLICK, 0, 0); }, ui::DialogAnswer::Cancel},
        AnswerCase{"fallback_ok_button", false, [](HWND d) { PostMessageW(GetDlgItem(d, 1), BM_CLICK, 0, 0); },
                   ui::DialogAnswer::Ok},
        AnswerCase{"fallback_close_box", false, [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); },
                   ui::DialogAnswer::Cancel},
        AnswerCase{"task_dialog_enter", true, [](HWND d) { press_key(d, VK_RETURN); }, ui::DialogAnswer::Ok},
        AnswerCase{"task_dialog_escape", true, [](HWND d) { press_key(d, VK_ESCAPE); }, ui::DialogAnswer::Cancel},
        AnswerCase{"task_dialog_close_box", true, [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); },
                   ui::DialogAnswer::Cancel}),
    [](const testing::TestParamInfo<AnswerCase>& param_info) { return std::string(param_info.param.name); });

// ------------------------------------------------------ the resources

class ProgramResources : public testing::Test {
protected:
    void SetUp() override {
        // Maps the program as data: its resources can be read, but none of its code runs.
        program_ = LoadLibraryExW(FLINEAR_PROGRAM, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(program_, nullptr) << "cannot read the resources of " << FLINEAR_PROGRAM_NAME;
    }
    // Also runs when the assertion in SetUp fails, hence the check for null.
    void TearDown() override {
        if (program_) FreeLibrary(program_);
    }
    // The view points into the mapped program and is valid only until TearDown frees it. A missing
    // resource gives an empty view.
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
    // For six images this is 6 + 14 * 6 = 90 bytes, so the loop below stays inside the group.
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::vector<int> widths;
    for (std::size_t i = 0; i < count; ++i) {
        // As a signed char, a width of 128 would be read as -128.
        const auto width = static_cast<unsigned char>(group[6 + 14 * i]);
        widths.push_back(width == 0 ? 256 : width);
    }
    // The order of the images within the group does not matter.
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
    // The fixed part starts at byte 40: three words (6 bytes), the key with its terminator (32)
    // and 2 bytes of padding.
    ASSERT_GE(info.size(), 40u + sizeof(VS_FIXEDFILEINFO));
    // The fixed part follows the key "VS_VERSION_INFO" (UTF-16) and its padding.
    const auto at = info.find(std::string_view("\xBD\x04\xEF\xFE", 4));
    ASSERT_NE(at, std::string_view::npos);
    VS_FIXEDFILEINFO fixed{};
    std::memcpy(&fixed, info.data() + at, sizeof fixed);
    // Each half packs two numbers: version 1.2.3 is stored as 0x00010002 and 0x00030000. The
    // fourth number is not checked.
    EXPECT_EQ(HIWORD(fixed.dwFileVersionMS), FLINEAR_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed.dwFileVersionMS), FLINEAR_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed.dwFileVersionLS), FLINEAR_VERSION_PATCH);
    EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));
}

}  // namespace
