/*
 * Checks how a coefficient text becomes a float: the parser turns the text into a double under
 * given separators, and a second step narrows that double. The tables go through read, which
 * chains both steps and folds the result into an error code with a bit pattern, so one comparison
 * covers success, either failure and the sign of zero. Tests about intermediate doubles, raised
 * flags or run time call the two steps directly. The last test compares the table of powers of ten
 * with products computed at run time.
 */
#include "numtext/numtext.h"
#include "numtext/powers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <limits>
#include <cstdint>
#include <optional>
#include <string>

namespace {

using numtext::errc;
using numtext::separators;

// The decimal separator comes first and the thousands separator second. A text that contains the
// thousands separator is refused rather than grouped, so "1.000" is invalid here and 1 in English.
constexpr separators german{',', '.'};
constexpr separators english{'.', ','};

// What a coefficient text becomes: a float bit pattern, or an error.
struct Outcome {
    errc ec;
    // Bits instead of a float, because 0.0f == -0.0f holds while their patterns 0x00000000 and
    // 0x80000000 differ; the "-0" rows depend on that. It is 0 whenever ec is an error.
    std::uint32_t bits;
    friend bool operator==(const Outcome&, const Outcome&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Outcome& o) {
        return os << (o.ec == errc::ok ? "ok " : o.ec == errc::invalid ? "invalid " : "overflow ") << std::hex
                  << o.bits;
    }
};

// Stops at the first step that fails and returns its code with zero bits, which makes the result
// equal to the constants invalid and overflow below. "1e39" passes the parser, being a fine
// double, and fails only in the narrowing.
Outcome read(std::string_view text, separators seps) {
    const auto parsed = numtext::parse_coefficient(text, seps);
    if (parsed.ec != errc::ok) return {parsed.ec, 0};
    const auto narrowed = numtext::narrow_to_float(parsed.value);
    if (narrowed.ec != errc::ok) return {narrowed.ec, 0};
    return {errc::ok, std::bit_cast<std::uint32_t>(narrowed.value)};
}

Outcome value(float f) { return {errc::ok, std::bit_cast<std::uint32_t>(f)}; }
constexpr Outcome invalid{errc::invalid, 0};
constexpr Outcome overflow{errc::overflow, 0};

struct LocaleCase {
    std::string text;
    Outcome in_german;
    Outcome in_english;
};

TEST(ParseCoefficient, FollowsTheSeparatorsOfTheLocale) {
    // The limit lies at about 3.40282357e38, halfway to the next power of two: 3.4028235e38 is
    // below it and rounds to this value, 3.4028236e38 is above it and overflows.
    const float largest = 340282346638528859811704183484516925440.0f;
    // Digits after the point count towards the power of ten: 1.5e-614 is 15 times 10^-615 and
    // overflows, although "1e-614" in the next test still gives 0.
    const LocaleCase cases[] = {
        {"1,5", value(1.5f), invalid},
        {"1.5", invalid, value(1.5f)},
        {"1.000", invalid, value(1.0f)},
        {"1,000", value(1.0f), invalid},
        {"0,1", value(0.100000001490116119384765625f), invalid},
        {"0.1", invalid, value(0.100000001490116119384765625f)},
        {",5", value(0.5f), invalid},
        {".5", invalid, value(0.5f)},
        {"5,", value(5.0f), invalid},
        {"5.", invalid, value(5.0f)},
        {"-,5", value(-0.5f), invalid},
        {"1,5e3", value(1500.0f), invalid},
        {"1.5e3", invalid, value(1500.0f)},
        {"12,5e-1", value(1.25f), invalid},
        {"1,5,3", invalid, invalid},
        {"1.5.3", invalid, invalid},
        {"3,4028235e38", value(largest), invalid},
        {"3.4028235e38", invalid, value(largest)},
        {"3,4028236e38", overflow, invalid},
        {"3.4028236e38", invalid, overflow},
        {"1,5e-614", overflow, invalid},
        {"1.5e-614", invalid, overflow},
        {" 1,5 ", value(1.5f), invalid},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.text, german), c.in_german) << '"' << c.text << '"';
        EXPECT_EQ(read(c.text, english), c.in_english) << '"' << c.text << '"';
    }
}

TEST(ParseCoefficient, ReadsTheSameInEveryLocale) {
    // Rows that need no separator, or fail with either one. The exponent is limited to 614 in both
    // directions even for zero digits, hence 0e614 is 0 and 0e615 an overflow. The length limit of
    // 255 characters applies after trimming: 254 zeros and a 1 pass, one more zero does not.
    // 94669630483726336 lies exactly between two floats, but its first 16 digits round to
    // 9466963048372632, the last step ends at 94669630483726320, and so the lower float is right.
    const struct {
        std::string text;
        Outcome outcome;
    } cases[] = {
        {" 2 ", value(2.0f)},
        {"\t7\t", value(7.0f)},
        {"\r\n 7 \x01", value(7.0f)},
        {"00012", value(12.0f)},
        {"+4", value(4.0f)},
        {"-0", value(-0.0f)},
        {"1e3", value(1000.0f)},
        {"1E+3", value(1000.0f)},
        {"1e0005", value(100000.0f)},
        {"5e-0", value(5.0f)},
        {"", invalid},
        {"   ", invalid},
        {"-", invalid},
        {"+", invalid},
        {",", invalid},
        {".", invalid},
        {"+.", invalid},
        {"e5", invalid},
        {"1e", invalid},
        {"1e+", invalid},
        {"1d3", invalid},
        {"- 5", invalid},
        {"+-5", invalid},
        {"1 000", invalid},
        {"0x10", invalid},
        {"$10", invalid},
        {"Inf", invalid},
        {"NaN", invalid},
        {"\xC2\xBD", invalid},
        {"1\xC2\xA0", invalid},  // a no-break space is not trimmed
        {"1e300x", invalid},
        {"1e400x", overflow},  // the value is computed before the text end is checked
        {"1e39", overflow},    // in the narrowing
        {"1e308", overflow},
        {"2e308", overflow},   // in the value computation
        {"0e614", value(0.0f)},
        {"1e-614", value(0.0f)},
        {"0e615", overflow},
        {"1e-615", overflow},
        {"-0e615", overflow},
        {"1e99999999999999999999", overflow},
        {"1e-45", value(std::bit_cast<float>(0x00000001u))},
        {"1e-46", value(0.0f)},
        {"1e-50", value(0.0f)},
        {"-1e-50", value(-0.0f)},
        {"94669630483726336", value(94669626188759040.0f)},
        {std::string(254, '0') + "1", value(1.0f)},
        {std::string(255, '0') + "1", invalid},
        {"  " + std::string(254, '0') + "1\t\n", value(1.0f)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.text, german), c.outcome) << "German: \"" << c.text << '"';
        EXPECT_EQ(read(c.text, english), c.outcome) << "English: \"" << c.text << '"';
    }
}

TEST(ParseCoefficient, ComputesTheValueDigitByDigitAndByRepeatedPowers) {
    // 10^39 built by repeated products is not the double nearest to 10^39.
    const auto parsed = numtext::parse_coefficient("1e39", english);
    ASSERT_EQ(parsed.ec, errc::ok);
    EXPECT_EQ(parsed.value, 999999999999999788593438919774531747840.0);
    EXPECT_NE(parsed.value, 1e39);
    // The digits form 15 and the power is 3 plus one decimal place, so a single division by 10^4
    // is expected, with a single rounding.
    EXPECT_EQ(numtext::parse_coefficient("1,5e-3", german).value, 15.0 / 10000.0);
    // 10^324 is beyond the double range, so the scaling cannot be one division by it; the result
    // still has to be the smallest subnormal, with its sign.
    EXPECT_EQ(numtext::parse_coefficient("-5e-324", english).value, -0x1p-1074);
    // Products at the top of the double range: finite up to the largest
    // double, an overflow one step beyond.
    EXPECT_EQ(numtext::parse_coefficient("17976931348623152e292", english).value, 1.7976931348623157e308);
    // The digits differ by 2 from those of the finite case above, which is the spacing of doubles
    // between 2^53 and 2^54, so the two are neighbours before the power is applied.
    EXPECT_EQ(numtext::parse_coefficient("17976931348623154e292", english).ec, errc::overflow);
    EXPECT_EQ(numtext::parse_coefficient("-17976931348623154e292", english).ec, errc::overflow);
}

// Texts of more digits than a double holds, as they are pasted: the
// value must be the one of the rounded steps digit by digit, however the
// reading gathers the digits. The bit patterns come from a model of the
// rules in Python, whose floats are doubles rounded to nearest, one
// operation at a time.
struct LongTextCase {
    const char* name;
    std::string text;
    // Pattern of the double before any narrowing; a float would hide a difference in the last
    // bits.
    std::uint64_t bits;
};

TEST(ParseCoefficient, ReadsLongTextsAsTheRoundedStepsDo) {
    // For example 9007199254740993 is 2^53 + 1: adding the last digit 3 to 9007199254740990 is a
    // tie between ...992 and ...994, and the even one, 2^53, is 0x4340000000000000.
    const LongTextCase cases[] = {
        {"pasted 0.1 + 0.2", "0.30000000000000004", 0x3FD3333333333334},
        {"pasted 17 digits", "1.2345678901234567", 0x3FF3C0CA428C59FB},
        {"just past 2^53", "9007199254740993", 0x4340000000000000},
        {"first 16 digits past 2^53", "9999999999999999.5", 0x4341C37937E08000},
        {"19 digits after 0.", "-0.1234567890123456789", 0xBFBF9ADD3746F661},
        {"six whole digits", "123456.78901234568", 0x40FE240C9FCB68CD},
        {"19 nines", "9999999999999999999", 0x43E158E460913D01},
        {"19 digits, negative", "-9876543210987654321", 0xC3E12210F71C76E2},
        {"19 digits, point among them", "123456789012345.6789", 0x42DC12218377DE6D},
        {"20 digits", "12345678901234567890", 0x43E56A95319D63E2},
        {"40 digits", "1234567890123456789012345678901234567890", 0x480D064903AE06E0},
        {"40 digits, first 16 past 2^53", "9876543210987654321098765432109876543210", 0x483D0649081DFC8F},
        {"point among the first 16", "1.23456789012345678901234567890", 0x3FF3C0CA428C59FB},
        {"point after 17 digits", "12345678901234567.8901234567890123", 0x4345EE2A2EB5A5C3},
        {"leading zeros, 25 digits", "0000.000012345678901234567890123", 0x3EE9E409302678BB},
        {"40 digits, exponent", "-1234567890123456789012345678901234567890e-30", 0xC1D26580B487E6B8},
        {"30 digits times 10^270", "987654321098765432109876543210e270", 0x7E3798BA3431C7FB},
        {"100 sevens", std::string(100, '7'), 0x54AC729B8FCAF736},
        {"255 nines", std::string(255, '9'), 0x74E10CB132C2FF63},
        {"127 threes . 127 sevens", std::string(127, '3') + "." + std::string(127, '7'), 0x5A33B26FF8BBDADA},
    };
    // The same texts under the German notation, and with a tab as the
    // point, which the trimming knows: each takes another path through
    // the reader to the same value.
    const separators tab_point{'\t', '\0'};
    for (const auto& c : cases) {
        for (const separators seps : {english, german, tab_point}) {
            // A fresh copy for each notation, since the loop below overwrites the point in place.
            std::string text = c.text;
            for (char& ch : text) {
                if (ch == '.') ch = seps.decimal;
            }
            const auto parsed = numtext::parse_coefficient(text, seps);
            EXPECT_EQ(parsed.ec, errc::ok) << c.name;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(parsed.value), c.bits)
                << c.name << " with " << static_cast<int>(seps.decimal) << " as the point";
        }
    }
}

TEST(ParseCoefficient, AppliesTheSeparatorRulesToTheRawText) {
    const separators blank_thousands{',', ' '};
    EXPECT_EQ(read(" 2 ", blank_thousands), invalid);
    EXPECT_EQ(read("2", blank_thousands), value(2.0f));

    const separators both_comma{',', ','};
    // Only the first comma becomes the point. A second one, as in "1,000,5", makes the text
    // invalid although no thousands rule applies.
    EXPECT_EQ(read("1,5", both_comma), value(1.5f));
    EXPECT_EQ(read("1.5", both_comma), invalid);
    EXPECT_EQ(read("1,000,5", both_comma), invalid);

    // The first decimal separator becomes the point before trimming.
    const separators blank_decimal{' ', ','};
    // The leading blank is turned into the point, so the reader sees ".2".
    EXPECT_EQ(read(" 2", blank_decimal), value(0.2f));
    EXPECT_EQ(read("\t5\t", separators{'\t', ','}), value(0.5f));
    EXPECT_EQ(read(" 2 ", separators{' ', ' '}), value(0.2f));  // equal separators: no thousands rule
    EXPECT_EQ(read("2\t", separators{'.', '\t'}), invalid);     // the rule sees bytes that trimming drops
    const separators nul_separators{'\0', '\0'};
    // The length is given because a constructor from a plain literal would stop at the zero byte
    // and leave "1".
    EXPECT_EQ(read(std::string("1\0" "5", 3), nul_separators), value(1.5f));
    // A full stop has no meaning of its own; it is refused when it is not the decimal separator.
    EXPECT_EQ(read("1.5", nul_separators), invalid);
    // A separator outside ASCII is compared as a byte with the UTF-8 text.
    const separators latin_thousands{',', '\xA0'};
    EXPECT_EQ(read("1\xC2\xA0" "000", latin_thousands), invalid);
    EXPECT_EQ(read("1,5", latin_thousands), value(1.5f));
}

TEST(ParseCoefficient, RejectsAnyTextWithBytesOutsideAscii) {
    // The counter is an int: an unsigned char could never exceed 0xFF and the loop would not end.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string text = "1" + std::string(1, static_cast<char>(byte));
        EXPECT_EQ(read(text, german), invalid) << byte;
        EXPECT_EQ(read(text, english), invalid) << byte;
    }
}

TEST(ParseCoefficient, QuotesTheRawTextInTheConversionMessage) {
    EXPECT_EQ(numtext::invalid_float_message(""), "\"\" is an invalid float");
    EXPECT_EQ(numtext::invalid_float_message(" 1,5 "), "\" 1,5 \" is an invalid float");
    // 25 is the 3 raw bytes, 2 quotes and the 20 characters of the fixed ending; the zero byte
    // must not cut the message short.
    EXPECT_EQ(numtext::invalid_float_message(std::string("a\0b", 3)), std::string("\"a\0b\" is an invalid float", 25));
}

TEST(ParseCoefficient, RejectsAHugePasteInOneScan) {
    const std::string digits(10'000'000, '7');
    std::string padded(10'000'000, ' ');
    padded[5'000'000] = '3';
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(numtext::parse_coefficient(digits, english).ec, errc::invalid);
    EXPECT_EQ(numtext::invalid_float_message(digits).size(), digits.size() + 22);
    EXPECT_EQ(read(padded, english), value(3.0f));  // blanks are trimmed, not counted
    // One pass over 20 MB takes milliseconds; a quadratic scan would take hours.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(ParseCoefficient, RaisesNoTrappingExceptionFlag) {
    const char* texts[] = {"2e308", "1e400x", "0e615", "1e-615", "1e-400", "17976931348623159e292",
                           "1e308", "3,4028236e38", "abc", "1e-45"};
    for (const char* text : texts) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const auto parsed = numtext::parse_coefficient(text, german);
        // Narrowed even after a failed parse, so the value that comes with an error must not raise
        // a flag either.
        numtext::narrow_to_float(parsed.value);
        // Underflow and inexact are not asked for: narrowing 1e-45 is bound to be inexact.
        EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID), 0) << text;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(NarrowToFloat, RoundsToNearestAndOverflowsHalfwayAboveTheLargestFloat) {
    const double largest = 340282346638528859811704183484516925440.0;
    const double bound = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
    EXPECT_EQ(numtext::narrow_to_float(largest).value, std::numeric_limits<float>::max());
    // The last double below the bound still rounds down to the largest float; the bound itself, a
    // tie, already counts as overflow.
    EXPECT_EQ(numtext::narrow_to_float(std::nextafter(bound, 0.0)).value, std::numeric_limits<float>::max());
    EXPECT_EQ(numtext::narrow_to_float(bound).ec, errc::overflow);
    EXPECT_EQ(numtext::narrow_to_float(-bound).ec, errc::overflow);
    EXPECT_EQ(numtext::narrow_to_float(-std::nextafter(bound, 0.0)).value, -std::numeric_limits<float>::max());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(numtext::narrow_to_float(-1e-50).value), 0x80000000u);
    EXPECT_EQ(numtext::narrow_to_float(0x1.000001p0).value, 1.0f);  // tie to even
    // 1 + 3 * 2^-24 is a tie as well, but here the even neighbour is the upper one, so rounding
    // cannot simply be cutting off.
    EXPECT_EQ(numtext::narrow_to_float(0x1.000003p0).value, 0x1.000004p0f);
}

TEST(PowersOfTen, HoldExactlyTheRepeatedProducts) {
    volatile double ten = 10.0;  // keeps the loop at run time
    double power = 1.0;
    for (std::size_t k = 0; k < numtext::detail::powers_of_ten.size(); ++k) {
        // An assertion that ends the test at the first wrong entry, and compares bits so that a
        // difference of one unit in the last place shows.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(numtext::detail::powers_of_ten[k]), std::bit_cast<std::uint64_t>(power))
            << "10^" << k;
        power = power * ten;
    }
    // power has now been multiplied once per entry, starting from 10^0, so it is infinite only if
    // the table reaches at least 10^308.
    EXPECT_TRUE(std::isinf(power));  // the 309th product overflows
}

}  // namespace
