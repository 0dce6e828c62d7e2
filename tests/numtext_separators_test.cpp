#include "numtext/codepage.h"
#include "numtext/separators.h"

#include <gtest/gtest.h>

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

}  // namespace
