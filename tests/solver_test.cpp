/*
 * Checks the solver of 0 = ax + b on two levels. calculate takes a and b as text with a pair of
 * separators and returns formatted text; LOESEN works on floats and hands its quotient and its
 * message back through references. A zero divisor comes back as a message, while unreadable or
 * overflowing input is thrown as an Error, which error_of turns into a value the tables can
 * compare. Each test runs once for each row of both_detections.
 */
#include "ulinear/solver.h"

#include "runtime/errors.h"
#include "runtime/fpenv.h"
#include "fault_detection_test.h"
#include "fpu_state.h"

#include <gtest/gtest.h>

#include <bit>
#include <optional>
#include <string>

namespace flinear {
namespace {

// The decimal separator comes first, the grouping separator second: 1000 prints as "1.000,00" with
// this pair.
constexpr numtext::separators german{',', '.'};
constexpr numtext::separators english{'.', ','};

// Every calculation with the faults trapped and read from the flags.
using Calculate = EachFaultDetectionTest;

struct Raised {
    ErrorKind kind;
    std::string message;
};

// Empty when calculate returns normally, which includes the division-by-zero text: that is a
// result, not an exception.
std::optional<Raised> error_of(std::string_view a, std::string_view b, numtext::separators seps) {
    try {
        calculate(a, b, seps);
    } catch (const Error& error) {
        return Raised{error.kind(), error.message()};
    }
    return std::nullopt;
}

// With a = 4 and b = -4000 the quotient is 4000 / 4, so the grouping shows. 1e-50 is too small for
// a float and becomes zero, hence the zero-divisor message.
TEST_P(Calculate, SolvesAndFormatsInTheLocale) {
    const struct {
        const char* a;
        const char* b;
        const char* german;
        const char* english;
    } cases[] = {
        {"0", "0", "Eingabefehler, Division durch NULL!", "Eingabefehler, Division durch NULL!"},
        {"2", "-4", "2,00", "2.00"},
        {"3", "1", "-0,33", "-0.33"},
        {"4", "-4000", "1.000,00", "1,000.00"},
        {"5", "0", "0,00", "0.00"},
        {"-5", "0", "0,00", "0.00"},
        {"-0", "3", "Eingabefehler, Division durch NULL!", "Eingabefehler, Division durch NULL!"},
        {"1e-50", "3", "Eingabefehler, Division durch NULL!", "Eingabefehler, Division durch NULL!"},
        {"1e30", "1e-30", "0,00", "0.00"},  // the quotient underflows silently
        {" 8 ", "\t-2", "0,25", "0.25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calculate(c.a, c.b, german), c.german) << c.a << ", " << c.b;
        EXPECT_EQ(calculate(c.a, c.b, english), c.english) << c.a << ", " << c.b;
    }
    EXPECT_EQ(calculate("0,5", "1,5", german), "-3,00");
    EXPECT_EQ(calculate("0.5", "1.5", english), "-3.00");
}

// The bits are compared because -0 == +0. Computing 0 - b instead of -b would give +0 / 5 and lose
// the sign.
TEST_P(Calculate, NegatesBeforeDividing) {
    float x = 1.0f;
    std::string msg;
    LOESEN(5.0f, 0.0f, x, msg);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(x), 0x80000000u);  // (-0) / 5
    LOESEN(-5.0f, 0.0f, x, msg);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(x), 0x00000000u);
    LOESEN(3.0f, 1.0f, x, msg);
    EXPECT_EQ(x, -0.33333334f);
    EXPECT_TRUE(msg.empty());
    // A value no calculation here yields, so any store to x would show.
    x = 9.0f;
    LOESEN(-0.0f, 1.0f, x, msg);
    EXPECT_EQ(msg, "Eingabefehler, Division durch NULL!");
    EXPECT_EQ(x, 9.0f);  // left untouched
}

TEST_P(Calculate, StoresNoQuotientThatOverflows) {
    float x = 9.0f;
    std::string msg;
    EXPECT_THROW(LOESEN(1e-30f, 1e30f, x, msg), Error);
    EXPECT_EQ(x, 9.0f);
    EXPECT_TRUE(msg.empty());
    EXPECT_EQ(settings_mismatch(in_force()), "");
}

// 1e39 fits a double but not a float, whereas 2e308 is too large even for a double. In "1e400x"
// the overflow wins over the stray letter.
TEST_P(Calculate, RaisesTheConversionAndOverflowErrors) {
    const struct {
        const char* a;
        const char* b;
        ErrorKind kind;
        const char* message;
    } cases[] = {
        {"abc", "also bad", ErrorKind::Conversion, "\"abc\" is an invalid float"},  // a is read first
        {"2", "1.5", ErrorKind::Conversion, "\"1.5\" is an invalid float"},
        {"", "1", ErrorKind::Conversion, "\"\" is an invalid float"},
        {"1e-30", "1e30", ErrorKind::ArithmeticOverflow, "Floating point overflow"},  // the quotient
        {"1e39", "1", ErrorKind::ArithmeticOverflow, "Floating point overflow"},      // the narrowing
        {"1", "2e308", ErrorKind::ArithmeticOverflow, "Floating point overflow"},     // the conversion
        {"1e400x", "1", ErrorKind::ArithmeticOverflow, "Floating point overflow"},
        {"0", "1e400x", ErrorKind::ArithmeticOverflow, "Floating point overflow"},  // b is read even when a is 0
    };
    for (const auto& c : cases) {
        const auto raised = error_of(c.a, c.b, german);
        // Stops here on an empty result, before it is dereferenced below.
        ASSERT_TRUE(raised) << c.a << ", " << c.b;
        EXPECT_EQ(raised->kind, c.kind) << c.a << ", " << c.b;
        EXPECT_EQ(raised->message, c.message) << c.a << ", " << c.b;
    }
}

TEST_P(Calculate, WorksNormallyAfterAnOverflow) {
    ASSERT_TRUE(error_of("1e-30", "1e30", german));
    EXPECT_EQ(settings_mismatch(in_force()), "");
    EXPECT_EQ(calculate("2", "-4", german), "2,00");
}

INSTANTIATE_TEST_SUITE_P(Detection, Calculate, ::testing::ValuesIn(both_detections), test_rows::row_name);

}  // namespace
}  // namespace flinear
