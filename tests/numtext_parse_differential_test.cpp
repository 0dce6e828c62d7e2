// The fast roads of parse_coefficient against its defining procedure
// (digit by digit, each power multiplied out where it is used) over
// generated texts: every exponent from -700 to 700 with mantissas of every
// length up to the 255-byte limit, in four notations. English and German
// take the road that checks the separator rules while it reads the text;
// a tab as the point (with the thousands separator 0) and the exponent
// letter as the point (with "+" as the thousands separator) are bytes the
// syntax or the trimming knows, so those texts are prepared first.
#include "numtext/defining.h"
#include "numtext/numtext.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using numtext::errc;
using numtext::separators;

constexpr separators english{'.', ','};
constexpr separators german{',', '.'};
constexpr separators tab_point{'\t', '\0'};
constexpr separators letter_point{'E', '+'};

// Mantissas in English notation: short and exact ones, the edges of exact
// integer sums (2^53, 19 and 20 digits), long fractions, and the longest.
std::vector<std::string> mantissas() {
    std::vector<std::string> out = {
        "0", "1", "5", "9", "-7", "+3", "0.1", ".5", "5.", "-0", "-0.0", "12.5", "123456789",
        "9007199254740992", "9007199254740993", "9007199254740994.5", "17976931348623157",
        "9999999999999999999", "18446744073709551615", "18446744073709551616", "12345678901234567890123",
        "4.9406564584124654", "2.2250738585072014", "1.7976931348623157", "0.000000000000000000000001",
        "94669630483726336", "340282356779733661637539395458142568448",
        // Leading zeros before more than 19 digits in all: the integer sum
        // still holds the value up to 19 digits from the first other than 0.
        "000000000000000000009007199254740992", "000000000000000000009007199254740993",
        "0000000000.0000000000123456789012345678", "00000000000000000000.12345678901234567890",
        "0000000000000000000099999999999999999999",
    };
    out.push_back(std::string(100, '9'));
    out.push_back("1" + std::string(240, '0'));
    out.push_back("0." + std::string(200, '0') + "123");
    out.push_back(std::string(254, '0') + "1");
    out.push_back(std::string(127, '3') + "." + std::string(127, '7'));
    // Digit strings of random lengths and contents, the point anywhere.
    std::mt19937 generator(20261215);
    for (int i = 0; i < 24; ++i) {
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

// Every way to write an exponent, and the forms around a number that the
// rules treat apart: blanks, trailing bytes (overflow comes first), and
// lengths past the limit.
std::vector<std::string> texts_with_exponent(const std::string& mantissa, int exponent) {
    const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
    const std::string sign = exponent < 0 ? "-" : "";
    return {
        mantissa + "e" + sign + magnitude,
        mantissa + "E" + (exponent < 0 ? "-" : "+") + magnitude,
        mantissa + "e" + sign + "000" + magnitude,
        " " + mantissa + "e" + sign + magnitude + "\t",
        mantissa + "e" + sign + magnitude + "x",
    };
}

// An English text with its point written as the decimal separator.
std::string in_notation(std::string text, separators seps) {
    for (char& c : text) {
        if (c == '.') c = seps.decimal;
    }
    return text;
}

TEST(ParseCoefficient, FastRoadsAgreeWithTheDefinitionOverEveryExponent) {
    const struct {
        const char* name;
        separators seps;
    } notations[] = {
        {"English", english},
        {"German", german},
        {"tab as point, thousands 0", tab_point},
        {"E as point, + as thousands", letter_point},
    };
    const std::vector<std::string> all_mantissas = mantissas();
    std::feclearexcept(FE_ALL_EXCEPT);
    for (const auto& notation : notations) {
        SCOPED_TRACE(notation.name);
        std::size_t compared = 0;
        std::size_t differing = 0;
        std::size_t accepted = 0;
        std::size_t overflowed = 0;
        for (const std::string& mantissa : all_mantissas) {
            for (int exponent = -700; exponent <= 700; ++exponent) {
                for (const std::string& english_text : texts_with_exponent(mantissa, exponent)) {
                    const std::string text = in_notation(english_text, notation.seps);
                    const auto fast = numtext::parse_coefficient(text, notation.seps);
                    const auto defined = numtext::detail::parse_coefficient_by_definition(text, notation.seps);
                    ++compared;
                    accepted += fast.ec == errc::ok ? 1 : 0;
                    overflowed += fast.ec == errc::overflow ? 1 : 0;
                    if (fast.ec == defined.ec &&
                        std::bit_cast<std::uint64_t>(fast.value) == std::bit_cast<std::uint64_t>(defined.value))
                        continue;
                    ++differing;
                    ADD_FAILURE() << "\"" << text << "\": " << static_cast<int>(fast.ec) << " " << fast.value
                                  << " by the fast road, " << static_cast<int>(defined.ec) << " " << defined.value
                                  << " by definition";
                    ASSERT_LT(differing, 10u);
                }
            }
        }
        // Each outcome is well represented in every notation, so no kind
        // of text went unchecked.
        EXPECT_GT(compared, 250'000u);
        EXPECT_GT(accepted, compared / 4);
        EXPECT_GT(overflowed, compared / 10);
    }
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID), 0);
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
