#include "runtime/errors.h"
#include "runtime/fpenv.h"
#include "trapping_test.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace flinear {
namespace {

// Bit 6 of the x87 control word is reserved and may read back as set.
constexpr int x87_reserved_bit = 0x40;

using FaultConversion = TrappingTest;

// Opaque to the optimiser, so the operations happen at run time.
template <typename T>
T opaque(T value) {
    volatile T copy = value;
    return copy;
}

// The processor's integer division, which faults on a zero divisor (in C++
// that division would be undefined, so it is written as the instruction).
int integer_division(int dividend, int divisor) {
    int quotient = 0;
    __asm__ volatile("cltd\n\tidivl %2" : "=a"(quotient) : "a"(dividend), "r"(divisor) : "edx", "cc");
    return quotient;
}

template <typename Operation>
ErrorKind kind_raised_by(Operation operation) {
    try {
        operation();
    } catch (const Error& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no error raised";
    return ErrorKind::Abort;
}

TEST_F(FaultConversion, LoadsTheControlRegisters) {
    EXPECT_EQ(fpenv::current_x87_control_word() & ~x87_reserved_bit, 0x1332);
    EXPECT_EQ(fpenv::current_sse_control_status(), 0x1900u);
}

TEST_F(FaultConversion, RaisesTheErrorOfEachTrappedFault) {
    float stored = 7.0f;
    EXPECT_EQ(kind_raised_by([&] { stored = opaque(1e30f) / opaque(1e-30f); }), ErrorKind::ArithmeticOverflow);
    EXPECT_EQ(stored, 7.0f);  // the faulting quotient is never stored
    EXPECT_EQ(kind_raised_by([&] { stored = opaque(1.0f) / opaque(0.0f); }), ErrorKind::DivisionByZero);
    EXPECT_EQ(kind_raised_by([&] { stored = opaque(0.0f) / opaque(0.0f); }), ErrorKind::InvalidOperation);
    EXPECT_EQ(kind_raised_by([&] { stored = static_cast<float>(opaque(1e300)); }), ErrorKind::ArithmeticOverflow);
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(kind_raised_by([&] { stored = static_cast<float>(opaque(infinity) - opaque(infinity)); }),
              ErrorKind::InvalidOperation);
    EXPECT_EQ(kind_raised_by([&] { stored = static_cast<float>(integer_division(7, opaque(0))); }),
              ErrorKind::DivisionByZero);
    EXPECT_EQ(stored, 7.0f);
}

// Counts its destruction, which the error leaving its frame brings about.
struct CountsDestruction {
    int& count;
    ~CountsDestruction() { ++count; }
};

[[gnu::noinline]] float quotient_with_cleanup(float dividend, float divisor, int& destroyed) {
    const CountsDestruction guard{destroyed};
    return opaque(dividend) / opaque(divisor);
}

// A function without a frame of its own: at the fault, the stack is not
// aligned as a call leaves it.
[[gnu::noinline]] float bare_quotient(float dividend, float divisor) { return dividend / divisor; }

TEST_F(FaultConversion, UnwindsTheFaultingFrame) {
    int destroyed = 0;
    float stored = 7.0f;
    EXPECT_EQ(kind_raised_by([&] { stored = quotient_with_cleanup(1e30f, 1e-30f, destroyed); }),
              ErrorKind::ArithmeticOverflow);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(kind_raised_by([&] { stored = bare_quotient(opaque(1.0f), opaque(0.0f)); }), ErrorKind::DivisionByZero);
    EXPECT_EQ(kind_raised_by([&] { stored = bare_quotient(opaque(-1e30f), opaque(1e-30f)); }),
              ErrorKind::ArithmeticOverflow);
    EXPECT_EQ(stored, 7.0f);
    EXPECT_EQ(bare_quotient(opaque(-4.0f), opaque(2.0f)), -2.0f);
}

TEST_F(FaultConversion, CarriesTheMessageOfTheKind) {
    try {
        opaque(opaque(3e38f) * opaque(10.0f));
        FAIL() << "no error raised";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "Floating point overflow");
        EXPECT_STREQ(error.what(), "Floating point overflow");
    }
}

TEST_F(FaultConversion, LeavesACleanStateForTheNextOperation) {
    for (int round = 0; round < 200; ++round) {
        EXPECT_EQ(kind_raised_by([] { opaque(opaque(1e30f) / opaque(1e-30f)); }), ErrorKind::ArithmeticOverflow);
        EXPECT_EQ(fpenv::current_sse_control_status(), 0x1900u) << "round " << round;
        EXPECT_EQ(fpenv::current_x87_control_word() & ~x87_reserved_bit, 0x1332);
        EXPECT_EQ(opaque(-4.0f) / opaque(2.0f), -2.0f);
    }
}

TEST_F(FaultConversion, LetsUnderflowAndInexactResultsPass) {
    EXPECT_EQ(opaque(1e-30f) / opaque(1e30f), 0.0f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(opaque(-1e-30f) / opaque(1e30f)), 0x80000000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(opaque(1e-38f) / opaque(16.0f)), std::bit_cast<std::uint32_t>(1e-38f / 16.0f));
    EXPECT_TRUE(std::fpclassify(opaque(1e-38f) / opaque(16.0f)) == FP_SUBNORMAL);  // not flushed
    EXPECT_EQ(opaque(std::bit_cast<float>(1u)) * opaque(2.0f), std::bit_cast<float>(2u));  // subnormal operand
    EXPECT_EQ(opaque(1.0f) / opaque(3.0f), 1.0f / 3.0f);
}

TEST(FaultErrorKind, MapsEachFaultToItsKind) {
    using fpenv::Fault;
    const struct {
        Fault fault;
        ErrorKind kind;
    } cases[] = {
        {Fault::DivisionByZero, ErrorKind::DivisionByZero},
        {Fault::IntegerDivisionByZero, ErrorKind::DivisionByZero},
        {Fault::Overflow, ErrorKind::ArithmeticOverflow},
        {Fault::Underflow, ErrorKind::Underflow},
        {Fault::DenormalOperand, ErrorKind::Underflow},
        {Fault::InvalidOperation, ErrorKind::InvalidOperation},
        {Fault::InexactResult, ErrorKind::InvalidOperation},
        {Fault::StackCheck, ErrorKind::InvalidOperation},
    };
    for (const auto& c : cases) EXPECT_EQ(fpenv::error_kind_for(c.fault), c.kind) << static_cast<int>(c.fault);
}

TEST(Error, HoldsTheStandardMessages) {
    EXPECT_EQ(Error(ErrorKind::ArithmeticOverflow).message(), "Floating point overflow");
    EXPECT_EQ(Error(ErrorKind::DivisionByZero).message(), "Division by zero");
    EXPECT_EQ(Error(ErrorKind::InvalidOperation).message(), "Invalid floating point operation");
    EXPECT_EQ(Error(ErrorKind::Underflow).message(), "Floating point underflow");
    EXPECT_EQ(Error(ErrorKind::Abort).message(), "");
}

}  // namespace
}  // namespace flinear
