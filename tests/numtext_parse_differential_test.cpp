// parse_coefficient against the yardstick (numtext/yardstick), which reads
// the rules step by step and shares no code with numtext, over generated
// texts: exponents from -700 to 700 with mantissas of every length up to
// the 255-byte limit, around them blanks, stray bytes, the thousands
// separator and a second point, under separator pairs that take each of
// numtext's ways through a text: separators that the syntax and the
// trimming never read; a tab, a blank, the byte 0 or the exponent letter,
// which the reading or the trimming must step around; a sign or a digit as
// the decimal separator, which has the text copied first; and two equal
// separators.
#include "numtext/numtext.h"
#include "numtext/yardstick/yardstick.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using flinear::test_rows::operator<<;
using flinear::test_rows::row_name;
using numtext::errc;
using numtext::separators;

// Mantissas in English notation: short and exact ones, the edges of exact
// integer sums (2^53, 19 and 20 digits), long fractions, and the longest.
std::vector<std::string> mantissas() {
    std::vector<std::string> out = {
        "0", "1", "5", "9", "-7", "+3", "0.1", ".5", "5.", "-0", "-0.0", "12.5", "123456789",
        "9007199254740992", "9007199254740993", "9007199254740994.5", "17976931348623157",
        "9999999999999999999", "18446744073709551615", "18446744073709551616", "12345678901234567890123",
        "4.9406564584124654", "2.2250738585072014", "1.7976931348623157", "0.000000000000000000000001",
        "94669630483726336", "340282356779733661637539395458142568448",
        // Leading zeros before more than 19 digits in all.
        "000000000000000000009007199254740992", "000000000000000000009007199254740993",
        "0000000000.0000000000123456789012345678", "00000000000000000000.12345678901234567890",
        "0000000000000000000099999999999999999999",
        // Runs of eight digits and what is left over, around the point.
        "12345678", "123456789012345678901234567890", "1234567.89012345", "00000000.00000001",
    };
    out.push_back(std::string(100, '9'));
    out.push_back("1" + std::string(240, '0'));
    out.push_back("0." + std::string(200, '0') + "123");
    out.push_back(std::string(254, '0') + "1");
    out.push_back(std::string(127, '3') + "." + std::string(127, '7'));
    // Digit strings of random lengths and contents, the point anywhere.
    std::mt19937 generator(20261215);
    for (int i = 0; i < 16; ++i) {
        const auto length = std::uniform_int_distribution<std::size_t>(1, 250)(generator);
        std::string digits;
        for (std::size_t k = 0; k < length; ++k)
            digits += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(generator));
        const auto point = std::uniform_int_distribution<std::size_t>(0, length)(generator);
        if (i % 2 == 0) digits.insert(point, ".");
        out.push_back(digits);
    }
    return out;
}

// An English text with its point written as the decimal separator.
std::string in_notation(std::string text, separators seps) {
    for (char& c : text) {
        if (c == '.') c = seps.decimal;
    }
    return text;
}

// Every way to write an exponent, and the forms around a number that the
// rules treat apart: blanks and control bytes at the ends, trailing bytes
// (overflow comes first), the thousands separator, a second point, and
// lengths past the limit.
std::vector<std::string> texts_of(const std::string& mantissa, int exponent, separators seps) {
    const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
    const std::string sign = exponent < 0 ? "-" : "";
    const std::string plain = in_notation(mantissa + "e" + sign + magnitude, seps);
    return {
        plain,
        in_notation(mantissa + "E" + (exponent < 0 ? "-" : "+") + magnitude, seps),
        in_notation(mantissa + "e" + sign + "000" + magnitude, seps),
        " \t" + plain + "\n ",
        plain + "x",
        plain.substr(0, 1) + seps.thousands + plain.substr(1),
        plain + ".",
        plain + seps.decimal,
    };
}

struct Notation {
    const char* name;
    separators seps;
    // Exponents from -700 to 700 in steps of this size, so that each row
    // stays within a few seconds; every row still meets every kind of
    // outcome and both steps of a large power.
    int exponent_step;
};

class ParseAgainstYardstick : public testing::TestWithParam<Notation> {};

TEST_P(ParseAgainstYardstick, AgreesOverEveryKindOfText) {
    const Notation& notation = GetParam();
    const std::vector<std::string> all_mantissas = mantissas();
    std::size_t compared = 0;
    std::size_t differing = 0;
    std::size_t accepted = 0;
    std::size_t overflowed = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    for (const std::string& mantissa : all_mantissas) {
        for (int exponent = -700; exponent <= 700; exponent += notation.exponent_step) {
            for (const std::string& text : texts_of(mantissa, exponent, notation.seps)) {
                const auto fast = numtext::parse_coefficient(text, notation.seps);
                ASSERT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID), 0) << '"' << text << '"';
                const auto expected = numtext_yardstick::parse(text, notation.seps);
                ++compared;
                accepted += fast.ec == errc::ok ? 1 : 0;
                overflowed += fast.ec == errc::overflow ? 1 : 0;
                if (fast.ec == expected.ec &&
                    std::bit_cast<std::uint64_t>(fast.value) == std::bit_cast<std::uint64_t>(expected.value))
                    continue;
                ++differing;
                ADD_FAILURE() << "\"" << text << "\": " << static_cast<int>(fast.ec) << " " << fast.value
                              << " by numtext, " << static_cast<int>(expected.ec) << " " << expected.value
                              << " by the yardstick";
                ASSERT_LT(differing, 10u);
            }
        }
    }
    // Each outcome is well represented, so no kind of text went unchecked.
    EXPECT_GT(compared, 60'000u);
    EXPECT_GT(accepted, compared / 40);
    EXPECT_GT(overflowed, compared / 100);
    std::feclearexcept(FE_ALL_EXCEPT);
}

INSTANTIATE_TEST_SUITE_P(
    Notations, ParseAgainstYardstick,
    testing::Values(
        // Separators the syntax and the trimming never read.
        Notation{"English", {'.', ','}, 2}, Notation{"German", {',', '.'}, 3},
        Notation{"apostrophe_thousands", {'.', '\''}, 7}, Notation{"high_bytes", {'\xB7', '\xA0'}, 7},
        // Separators the syntax or the trimming knows.
        Notation{"tab_point_thousands_0", {'\t', '\0'}, 5}, Notation{"blank_thousands", {',', ' '}, 5},
        Notation{"blank_point", {' ', '.'}, 7}, Notation{"point_0", {'\0', ','}, 7},
        Notation{"E_point_plus_thousands", {'E', '+'}, 5}, Notation{"e_point_minus_thousands", {'e', '-'}, 7},
        Notation{"digit_point", {'5', ','}, 7}, Notation{"digit_thousands", {'.', '0'}, 7},
        Notation{"minus_point", {'-', ','}, 7}, Notation{"plus_point_blank_thousands", {'+', ' '}, 7},
        Notation{"equal_commas", {',', ','}, 5}, Notation{"equal_points", {'.', '.'}, 7},
        Notation{"equal_blanks", {' ', ' '}, 7}),
    row_name);

// Random texts of 16 to 60 digits in the shapes that people paste: "0."
// and a fraction, a whole number, the point anywhere, leading zeros, with
// or without a sign and an exponent. Past 2^53 the reader gathers the
// digits in several ways (the scan's integer split, the first 16 read
// again from the text, a product alone for every digit from the 19th);
// each must come to the yardstick's rounded steps, on every path through
// the reader.
TEST(ParseLongTextsAgainstYardstick, AgreesOnRandomPastes) {
    std::mt19937 generator(20270103);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(generator); };
    const separators notations[] = {{'.', ','}, {'\t', '\0'}, {'5', ','}};
    std::size_t differing = 0;
    for (int i = 0; i < 150'000; ++i) {
        const int count = pick(0, 3) == 0 ? pick(20, 60) : pick(16, 20);
        std::string digits(1, static_cast<char>('1' + pick(0, 8)));
        while (static_cast<int>(digits.size()) < count) digits += static_cast<char>('0' + pick(0, 9));
        if (pick(0, 7) == 0) digits.replace(0, 4, "9007");  // the first 16 near 2^53
        std::string text = pick(0, 1) == 0 ? "-" : "";
        switch (pick(0, 3)) {
        case 0:
            text += "0." + digits;
            break;
        case 1:
            text += digits;
            break;
        case 2:
            text += digits.insert(static_cast<std::size_t>(pick(1, count - 1)), ".");
            break;
        default:
            text += std::string(static_cast<std::size_t>(pick(1, 12)), '0') + "." + digits;
            break;
        }
        if (pick(0, 4) == 0) text += "e" + std::to_string(pick(-40, 40));
        const separators seps = notations[i % 3];
        text = in_notation(text, seps);
        const auto fast = numtext::parse_coefficient(text, seps);
        const auto expected = numtext_yardstick::parse(text, seps);
        if (fast.ec == expected.ec &&
            std::bit_cast<std::uint64_t>(fast.value) == std::bit_cast<std::uint64_t>(expected.value))
            continue;
        ++differing;
        ADD_FAILURE() << "\"" << text << "\": " << static_cast<int>(fast.ec) << " " << fast.value << " by numtext, "
                      << static_cast<int>(expected.ec) << " " << expected.value << " by the yardstick";
        ASSERT_LT(differing, 10u);
    }
}

}  // namespace
