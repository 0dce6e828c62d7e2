/*
 * Checks how numtext turns floats into text, first against texts written out by hand and then over
 * sweeps of the 32-bit patterns. The hand-written table goes through both numtext and a second
 * formatter, the yardstick, which ties the yardstick to known texts as well. One sweep reads each
 * text back as a number and needs no second formatter; the other compares numtext's two routes
 * byte for byte with the yardstick. Both sweeps watch the floating-point exception flags, which
 * stay set until cleared, so each clears them before it starts to format.
 */
#include "numtext/format_by_levels.h"
#include "numtext/numtext.h"
#include "numtext/yardstick/yardstick.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using numtext::separators;

constexpr separators german{',', '.'};
constexpr separators english{'.', ','};

// Takes the bit pattern, not a decimal literal, so that a row can name one exact float, including
// negative zero and a particular NaN.
std::string format_bits(std::uint32_t bits, separators seps, int digits = 2) {
    return numtext::format_number(std::bit_cast<float>(bits), digits, seps);
}

// The yardstick writes into the buffer and returns the length, so the string is built from exactly
// that many bytes and needs no terminator.
std::string yardstick_bits(std::uint32_t bits, separators seps, int digits = 2) {
    char text[numtext::max_formatted_length];
    return std::string(text, numtext_yardstick::format(std::bit_cast<float>(bits), digits, seps, text));
}

TEST(FormatNumber, WritesTheNumberStyleWithTwoDecimals) {
    const struct {
        std::uint32_t bits;
        const char* german;
        const char* english;
    } cases[] = {
        {0x3F000000, "0,50", "0.50"},
        {0xBEAAAAAA, "-0,33", "-0.33"},
        {0x40200000, "2,50", "2.50"},
        {0x449A5000, "1.234,50", "1,234.50"},
        {0xC996B438, "-1.234.567,00", "-1,234,567.00"},
        {0x4CEB79A3, "123.456.792,00", "123,456,792.00"},
        {0x00000000, "0,00", "0.00"},
        {0x80000000, "0,00", "0.00"},
        {0x3BA3D70A, "0,00", "0.00"},
        {0x3BA3D70B, "0,01", "0.01"},
        {0x3C75C28F, "0,01", "0.01"},
        {0x3E000000, "0,13", "0.13"},
        {0xBE000000, "-0,13", "-0.13"},
        {0x3EC00000, "0,37", "0.37"},
        {0x3F7EB852, "1,00", "1.00"},
        {0x411FEB85, "9,99", "9.99"},
        {0x42C7FD71, "100,00", "100.00"},
        {0x42C7FFFF, "100,00", "100.00"},
        {0xBB83126F, "0,00", "0.00"},
        {0xBBC49BA6, "-0,01", "-0.01"},
        {0x00000001, "0,00", "0.00"},
        {0x4B18967F, "9.999.999,00", "9,999,999.00"},
        {0x47C34FFF, "99.999,99", "99,999.99"},
        {0x5037F707, "12.345.678.850,00", "12,345,678,850.00"},
        {0x50800000, "17.179.869.180,00", "17,179,869,180.00"},
        {0x7149F2CA, "1.000.000.015.000.000.000.000.000.000.000,00", "1,000,000,015,000,000,000,000,000,000,000.00"},
        {0x799A130C, "100.000.004.100.000.000.000.000.000.000.000.000,00",
         "100,000,004,100,000,000,000,000,000,000,000,000.00"},
        {0x7B4097CE, "999.999.962.000.000.000.000.000.000.000.000.000,00",
         "999,999,962,000,000,000,000,000,000,000,000,000.00"},
        {0x7B4097CF, "1,000000041E+36", "1.000000041E+36"},
        {0x7BC097CE, "1,999999923E+36", "1.999999923E+36"},
        {0x7CF0BDC2, "9,99999993E+36", "9.99999993E+36"},
        {0x7F7FC99E, "3,399999952E+38", "3.399999952E+38"},
        {0x7F7FFFFF, "3,402823466E+38", "3.402823466E+38"},
        {0xFF7FC99E, "-3,399999952E+38", "-3.399999952E+38"},
        // More places where the rounding by adding half a unit shows.
        {0x3F800000, "1,00", "1.00"},
        {0xBF800000, "-1,00", "-1.00"},
        {0x4B7FFFFF, "16.777.215,00", "16,777,215.00"},
        {0x3A83126F, "0,00", "0.00"},  // 0.001
        {0x3DCCCCCD, "0,10", "0.10"},  // 0.1
        {0x3E4CCCCD, "0,20", "0.20"},
        {0x447A0000, "1.000,00", "1,000.00"},
        {0xC47A0000, "-1.000,00", "-1,000.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_bits(c.bits, german), c.german) << std::hex << c.bits;
        EXPECT_EQ(format_bits(c.bits, english), c.english) << std::hex << c.bits;
        // The yardstick that the sampled and exhaustive runs trust writes
        // these texts too.
        EXPECT_EQ(yardstick_bits(c.bits, german), c.german) << std::hex << c.bits;
        EXPECT_EQ(yardstick_bits(c.bits, english), c.english) << std::hex << c.bits;
    }
}

// A thousands separator of byte 0 means no grouping. In the last case the decimal separator is
// itself a digit: 10000 is written as "10000", "0", "00", and the first '0' stands at index 1, so
// one digit counts as the integer part and no comma is placed.
TEST(FormatNumber, PlacesAnySeparatorBytes) {
    EXPECT_EQ(numtext::format_number(-1234567.0f, 2, {',', '\0'}), "-1234567,00");
    EXPECT_EQ(numtext::format_number(1234.5f, 2, {',', ','}), "1,234,50");
    // The literal is split because "\050" would be read as one octal escape, and the length 8 is
    // given because the text holds a byte 0. The \xA0 literals below are split for the same
    // reason: the digits after them would extend the escape.
    EXPECT_EQ(numtext::format_number(1234.5f, 2, {'\0', '.'}), std::string("1.234\0" "50", 8));
    EXPECT_EQ(numtext::format_number(1234567.5f, 2, {',', '\xA0'}), "1\xA0" "234\xA0" "567,50");
    EXPECT_EQ(numtext::format_number(1234.5f, 2, {'.', ' '}), "1 234.50");
    // The zero rule looks at the separators too, whatever they are.
    EXPECT_EQ(numtext::format_number(-0.001f, 2, {'\0', '\0'}), std::string("0\0" "00", 4));
    EXPECT_EQ(numtext::format_number(-1e-30f, 2, {'#', '\''}), "0#00");
    // No thousands separator directly after the minus sign.
    EXPECT_EQ(numtext::format_number(-123456.0f, 2, english), "-123,456.00");
    EXPECT_EQ(numtext::format_number(-123.0f, 2, english), "-123.00");
    // Grouping counts from the first byte equal to the decimal separator.
    EXPECT_EQ(numtext::format_number(10000.0f, 2, {'0', ','}), "10000000");
}

// A count of -1 gives two decimals, 0 leaves out the decimal separator too, and 15 gives the same
// text as 10.
TEST(FormatNumber, TakesTheCountOfDecimalsAsAsked) {
    EXPECT_EQ(numtext::format_number(2.5f, -1, english), "2.50");
    EXPECT_EQ(numtext::format_number(2.5f, 0, english), "3");  // half a unit is added
    EXPECT_EQ(numtext::format_number(0.6f, 0, english), "1");
    EXPECT_EQ(numtext::format_number(1234.5f, 0, german), "1.235");
    EXPECT_EQ(numtext::format_number(0.1f, 10, english), "0.1000000015");
    EXPECT_EQ(numtext::format_number(0.1f, 15, english), "0.1000000015");
    EXPECT_EQ(numtext::format_number(1.0f / 3.0f, 5, english), "0.33333");
    // From 9 integer levels on the budget of 10 digits leaves at most one decimal.
    EXPECT_EQ(numtext::format_number(123456792.0f, 5, english), "123,456,792.00000");
    EXPECT_EQ(numtext::format_number(-1e-45f, 10, english), "0.0000000000");
}

TEST(FormatNumber, WritesNonFiniteValuesWithoutSeparators) {
    EXPECT_EQ(format_bits(0x7FC00000, german), "Nan");
    EXPECT_EQ(format_bits(0xFFC00001, german), "Nan");
    EXPECT_EQ(format_bits(0x7F800001, german), "Nan");  // signalling
    EXPECT_EQ(format_bits(0x7F800000, german), "+Inf");
    EXPECT_EQ(format_bits(0xFF800000, german), "-Inf");
}

TEST(FormatNumber, BufferAndStringFormsAgree) {
    char buffer[numtext::max_formatted_length];
    const std::size_t length = numtext::format_number(-3.4e38f, 10, german, buffer);
    EXPECT_EQ(std::string(buffer, length), numtext::format_number(-3.4e38f, 10, german));
}

// Over a spread of every kind of float: the text reads back as the value to
// within the rounding of 9 or 10 significant digits and 2 decimals, keeps its
// shape, and raises no trapping exception flag.
TEST(FormatNumber, ReadsBackAsTheValueAcrossAllFloats) {
    // One byte more than the formatter may need, for the terminator that strtod relies on.
    char text[numtext::max_formatted_length + 1];
    std::uint64_t checked = 0;
    // The counter has 64 bits because a 32-bit one would wrap round and never exceed 0xFFFFFFFF.
    for (std::uint64_t pattern = 0; pattern <= 0xFFFFFFFF; pattern += 4093) {
        const auto bits = static_cast<std::uint32_t>(pattern);
        const float value = std::bit_cast<float>(bits);
        if (!std::isfinite(value)) continue;
        std::feclearexcept(FE_ALL_EXCEPT);
        const std::size_t length = numtext::format_number(value, 2, english, text);
        ASSERT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID), 0) << std::hex << bits;
        // The longest text is a negative value just below 1e36: a minus sign, 36 digits, 11
        // commas, the point and 2 decimals make 51.
        ASSERT_LE(length, 51u);
        text[length] = '\0';
        std::string plain;
        for (std::size_t i = 0; i < length; ++i) {
            // strtod would stop at the first comma, so the grouping is taken out before reading
            // back.
            if (text[i] != ',') plain += text[i];
        }
        const double shown = std::strtod(plain.c_str(), nullptr);
        const double exact = static_cast<double>(value);
        const bool exponent_form = plain.find('E') != std::string::npos;
        ASSERT_EQ(exponent_form, std::fabs(exact) >= 1e36) << text;
        // The relative part allows for the limited significant digits: 2^34 = 17179869184 shows as
        // 17,179,869,180.00, off by 4 where about 172 is allowed. The absolute part covers half of
        // 0.01 with a little slack, and falls away in the exponent form, which is not cut to two
        // decimals.
        const double tolerance = std::fabs(exact) * 1e-8 + (exponent_form ? 0.0 : 0.006);
        ASSERT_LE(std::fabs(shown - exact), tolerance) << std::hex << bits << " shows " << text;
        if (!exponent_form) {
            ASSERT_EQ(plain[plain.size() - 3], '.') << text;
        }
        if (text[0] == '-') {
            ASSERT_NE(shown, 0.0) << text;
        }
        ++checked;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    // The stride gives about 1,049,000 patterns, of which 1 in 256 is a NaN or an infinity and is
    // skipped.
    EXPECT_GT(checked, 1'000'000u);
}

using flinear::test_rows::operator<<;
using flinear::test_rows::row_name;

// A separator pair and the layout it takes.
struct SeparatorPair {
    const char* name;
    separators seps;
};

class FormatAgainstYardstick : public testing::TestWithParam<SeparatorPair> {};

// Every 131071st bit pattern (a prime stride reaches every exponent and
// both signs) with every count of decimals, by both of numtext's ways to
// the integer levels, against the yardstick.
TEST_P(FormatAgainstYardstick, AgreesOverSampledFloatsAndEveryCountOfDecimals) {
    const separators seps = GetParam().seps;
    std::size_t compared = 0;
    std::size_t differing = 0;
    // Cleared once for the whole sweep: the check inside the loop stops at the first flag, so the
    // pattern it reports is the one that raised it. The yardstick's calls fall under that check
    // too, and so do NaNs and infinities, which are not skipped here.
    std::feclearexcept(FE_ALL_EXCEPT);
    for (std::uint64_t pattern = 0; pattern <= 0xFFFFFFFF; pattern += 131071) {
        const auto bits = static_cast<std::uint32_t>(pattern);
        const float value = std::bit_cast<float>(bits);
        // Runs from the default, -1, to one past 10, where the count of decimals stops having an
        // effect.
        for (int digits = -1; digits <= 11; ++digits) {
            char expected[numtext::max_formatted_length];
            const std::string_view want(expected, numtext_yardstick::format(value, digits, seps, expected));
            // Each formatter has its own buffer, since the views point into them and all three
            // texts must survive for the comparison and the message.
            char fast[numtext::max_formatted_length];
            char by_levels[numtext::max_formatted_length];
            const std::string_view got(fast, numtext::format_number(value, digits, seps, fast));
            const std::string_view got_by_levels(
                by_levels, numtext::detail::format_number_by_levels(value, digits, seps, by_levels));
            ASSERT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID), 0) << std::hex << bits;
            ++compared;
            if (got == want && got_by_levels == want) continue;
            ++differing;
            ADD_FAILURE() << std::hex << bits << std::dec << " digits " << digits << ": \"" << got
                          << "\" by numtext, \"" << got_by_levels << "\" by the levels, \"" << want
                          << "\" by the yardstick";
            // A mismatch does not end the run by itself, so several can be seen together; the
            // tenth does, which keeps a broad failure from flooding the output.
            ASSERT_LT(differing, 10u);
        }
    }
    // 32,769 patterns with 13 counts each make 425,997 comparisons; a changed stride or range that
    // thins the sweep fails here.
    EXPECT_GT(compared, 400'000u);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, FormatAgainstYardstick,
    testing::Values(
        // Separators apart from every character the text writes.
        SeparatorPair{"German", {',', '.'}}, SeparatorPair{"English", {'.', ','}},
        SeparatorPair{"thousands_0", {',', '\0'}}, SeparatorPair{"both_0", {'\0', '\0'}},
        SeparatorPair{"tab_and_blank", {'\t', ' '}}, SeparatorPair{"equal_commas", {',', ','}},
        // A separator the text may hold for itself: looked for among the
        // digits, and counted as a zero where the sign is decided.
        SeparatorPair{"digit_zero_and_minus", {'0', '-'}}, SeparatorPair{"equal_zeros", {'0', '0'}},
        SeparatorPair{"digit_five_point", {'5', '.'}}, SeparatorPair{"digit_thousands", {',', '9'}},
        SeparatorPair{"minus_and_E", {'-', 'E'}}, SeparatorPair{"E_point", {'E', ','}},
        SeparatorPair{"plus_and_blank", {'+', ' '}}, SeparatorPair{"point_and_plus", {'.', '+'}}),
    row_name);

}  // namespace
