// The locale number settings read from the user's regional settings on
// Windows. The program runs with the user's default locale; the test runs
// once per locale of the table, each time in a process of its own (under
// Wine, the user's locale follows LC_ALL).
#include "runtime/fpu_registers.h"
#include "runtime/locale_settings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct LocaleCase {
    const char* environment;  // LC_ALL, which names the case
    LCID locale;
    char decimal;
    char thousands;
};

const LocaleCase locale_cases[] = {
    {"de_DE.UTF-8", 0x0407, ',', '.'},
    {"en_US.UTF-8", 0x0409, '.', ','},
    {"de_CH.UTF-8", 0x0807, '.', '\x92'},  // U+2019, byte 0x92 of Windows-1252
    {"fr_FR.UTF-8", 0x040C, ',', '\xA0'},  // Wine's U+00A0, the no-break space
};

const LocaleCase* case_of_this_process() {
    const char* environment = std::getenv("LC_ALL");
    if (!environment) return nullptr;
    for (const auto& c : locale_cases)
        if (std::string_view(environment) == c.environment) return &c;
    return nullptr;
}

TEST(UserLocale, ReadsTheSeparatorsOfTheUsersDefaultLocale) {
    const LocaleCase* expected = case_of_this_process();
    ASSERT_NE(expected, nullptr) << "LC_ALL names no locale of the table";
    ASSERT_EQ(GetUserDefaultLCID(), expected->locale) << "the user's locale is not the one the test runs in";
    SetThreadLocale(MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SORT_DEFAULT));
    const numtext::separators seps = flinear::load_locale_separators();
    EXPECT_EQ(seps.decimal, expected->decimal);
    EXPECT_EQ(seps.thousands, expected->thousands);
    EXPECT_EQ(GetThreadLocale(), expected->locale) << "the user's locale becomes the thread's";
}

TEST(UserLocale, KeepsTheX87ControlWord) {
    constexpr std::uint16_t reserved_bit = 0x40;  // may read back as set
    const std::uint16_t before = flinear::fpu::x87_control_word();
    for (const std::uint16_t control_word : {std::uint16_t{0x1332}, std::uint16_t{0x023F}, std::uint16_t{0x0F3F}}) {
        flinear::fpu::set_x87_control_word(control_word);
        flinear::load_locale_separators();
        EXPECT_EQ(flinear::fpu::x87_control_word() & ~reserved_bit, control_word) << std::hex << control_word;
    }
    flinear::fpu::set_x87_control_word(before);
}

// The user's own settings for the two items, put back after the test.
class UserCustomisation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(case_of_this_process(), nullptr) << "LC_ALL names no locale of the table";
        saved_thousands_ = setting(LOCALE_STHOUSAND);
        saved_decimal_ = setting(LOCALE_SDECIMAL);
    }
    void TearDown() override {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, saved_thousands_.c_str());
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved_decimal_.c_str());
    }
    static std::wstring setting(LCTYPE item) {
        wchar_t text[80] = {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, item, text, 80);
        return text;
    }

private:
    std::wstring saved_thousands_;
    std::wstring saved_decimal_;
};

TEST_F(UserCustomisation, GivesTheFirstByteOrTheDefaultWhenTheSettingDoesNotFit) {
    const struct {
        const wchar_t* setting;
        char thousands;  // as the thousands separator, default ","
        char decimal;    // as the decimal separator, default "."
    } cases[] = {
        {L"'", '\'', '\''},
        {L"", '\0', '\0'},                  // the terminator alone: the byte 0
        {L"ab", 'a', 'a'},                   // the first byte of what fits
        {L"abc", 'a', 'a'},                  // 3 bytes and the terminator fill the buffer
        {L"abcd", ',', '.'},                 // does not fit: the default, not the 'a' in the buffer
        {L"\u2019\u2019\u2019\u2019", ',', '.'},
        {L"\u2019", '\x92', '\x92'},         // the byte of Windows-1252
        {L"\u00A0", '\xA0', '\xA0'},
        {L"\u202F", '?', '?'},               // no byte: the code page's replacement
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, c.setting));
        ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, c.setting));
        const numtext::separators seps = flinear::load_locale_separators();
        EXPECT_EQ(seps.thousands, c.thousands) << testing::PrintToString(std::wstring(c.setting));
        EXPECT_EQ(seps.decimal, c.decimal) << testing::PrintToString(std::wstring(c.setting));
    }
}

TEST_F(UserCustomisation, ReadsEachItemOnItsOwn) {
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, L" "));
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L"abcde"));
    numtext::separators seps = flinear::load_locale_separators();
    EXPECT_EQ(seps.thousands, ' ');
    EXPECT_EQ(seps.decimal, '.');
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, L"abcde"));
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
    seps = flinear::load_locale_separators();
    EXPECT_EQ(seps.thousands, ',');
    EXPECT_EQ(seps.decimal, ',');
}

}  // namespace
