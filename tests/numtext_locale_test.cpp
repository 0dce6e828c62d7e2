#include "numtext/codepage.h"
#include "numtext/locale_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

char32_t decode_one(const std::string& utf8) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[i])); };
    switch (utf8.size()) {
    case 1: return byte(0);
    case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default: return 0xFFFFFFFF;
    }
}

TEST(SeparatorFromLocaleText, TakesOneByteOrTheWindows1252ByteOfOneCharacter) {
    const struct {
        std::string text;
        bool utf8;
        char expected;
    } cases[] = {
        {",", true, ','},
        {".", true, '.'},
        {"", true, '\0'},                  // an empty setting is the byte 0
        {"\xA0", false, '\xA0'},          // one byte of an 8-bit locale
        {"\xC2\xA0", true, '\xA0'},       // U+00A0 no-break space
        {"\xE2\x80\x99", true, '\x92'},   // U+2019 right single quotation mark
        {"\xE2\x82\xAC", true, '\x80'},   // U+20AC euro sign
        {"\xE2\x80\xAF", true, '#'},      // U+202F narrow no-break space: not in the code page
        {"\xC2\xA0", false, '#'},         // two bytes of an 8-bit locale
        {"ab", true, '#'},                // two characters
        {"\xC2", true, '\xC2'},           // a lone byte is that byte
        {"\xC0\xAC", true, '#'},          // overlong form of ","
        {"\xE2\x80", true, '#'},          // cut off
    };
    for (const auto& c : cases) EXPECT_EQ(numtext::separator_from_locale_text(c.text, c.utf8, '#'), c.expected) << c.text;
}

TEST(Windows1252, MapsBytesToUnicodeAndBack) {
    EXPECT_EQ(numtext::windows1252_to_utf8("A\x80\x92\xA0\xFF\x81"), "A\xE2\x82\xAC\xE2\x80\x99\xC2\xA0\xC3\xBF\xC2\x81");
    EXPECT_EQ(numtext::windows1252_to_utf8(std::string("\0", 1)), std::string("\0", 1));
    EXPECT_EQ(numtext::windows1252_byte(U'€'), 0x80);
    EXPECT_EQ(numtext::windows1252_byte(U'ß'), 0xDF);
    EXPECT_EQ(numtext::windows1252_byte(U'\u202F'), std::nullopt);
    for (unsigned byte = 0; byte < 256; ++byte) {
        const std::string utf8 = numtext::windows1252_to_utf8(std::string(1, static_cast<char>(byte)));
        EXPECT_EQ(numtext::windows1252_byte(decode_one(utf8)), byte) << byte;
    }
}

// Locales compiled into the build tree by the test fixture (LOCPATH).
class UserLocale : public ::testing::Test {
protected:
    void use(const char* name) {
        setenv("LC_ALL", name, 1);
    }
    void TearDown() override { unsetenv("LC_ALL"); }
};

TEST_F(UserLocale, ReadsTheSeparatorsOfTheUsersLocale) {
    ASSERT_NE(std::getenv("LOCPATH"), nullptr) << "the locale fixture did not run";
    const struct {
        const char* locale;
        char decimal;
        char thousands;
    } cases[] = {
        {"de_DE.UTF-8", ',', '.'},
        {"en_US.UTF-8", '.', ','},
        {"de_CH.UTF-8", '.', '\x92'},     // U+2019
        {"fr_FR.UTF-8", ',', ','},        // U+202F has no byte: the default
        {"de_DE.ISO-8859-1", ',', '.'},
        {"C", '.', '\0'},                 // the C locale has no thousands separator
        {"xx_NOWHERE.UTF-8", '.', '\0'},  // unknown: the C locale, as setlocale leaves it
    };
    for (const auto& c : cases) {
        use(c.locale);
        const numtext::separators seps = numtext::load_locale_separators();
        EXPECT_EQ(seps.decimal, c.decimal) << c.locale;
        EXPECT_EQ(seps.thousands, c.thousands) << c.locale;
    }
}

}  // namespace
