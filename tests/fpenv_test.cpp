/*
 * Checks that a floating-point fault in a calculation comes out as an Error of the matching kind,
 * that the faulting result is not stored, and that the unit's settings are in force again
 * afterwards. The parameterised tests run for both detections: the fixture loads the requested one
 * and keeps what load_settings answered, and the tests compare with that answer, because a request
 * for traps may end as flags. Operands pass through opaque, most divisions through
 * checked_quotient, and kind_raised_by turns the thrown error into a value to compare. Other tests
 * disturb the masks or flags between loading and calculating. The last ones check plain mappings
 * and messages, which need no settings loaded.
 */
#include "runtime/errors.h"
#include "runtime/fpenv.h"
#include "fault_detection_test.h"
#include "fpu_state.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace flinear {
namespace {

using fpenv::FaultDetection;

// Opaque to the optimiser, so the operations happen at run time.
template <typename T>
T opaque(T value) {
    // The volatile read cannot be folded away. A quotient of constants worked out at compile time
    // would set no flag and trap nothing.
    volatile T copy = value;
    return copy;
}

// Runs the operation and returns the kind of the Error that leaves it; an exception of another
// type passes on to the test framework. If nothing is thrown it records a failure and returns
// Abort, a kind that no caller here expects, so the caller's own comparison fails too and names
// the case.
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

// The division happens inside the lambda, with the operands handed over as arguments, so that it
// runs under the control of checked. Dividing before the call would put the fault outside it.
float checked_quotient(float dividend, float divisor) {
    return fpenv::checked([](float n, float d) { return n / d; }, dividend, divisor);
}

using FaultDetected = EachFaultDetectionTest;

TEST_P(FaultDetected, LoadsTheSettings) {
    // Only a request for flags has a certain outcome. A request for traps may be answered with
    // flags, so that row checks just that the answer, the recorded detection and the state of the
    // unit agree.
    if (GetParam().requested == FaultDetection::Flags) {
        EXPECT_EQ(in_force(), FaultDetection::Flags);
    }
    EXPECT_EQ(fpenv::fault_detection(), in_force());
    EXPECT_EQ(settings_mismatch(in_force()), "");
}

TEST_P(FaultDetected, RaisesTheErrorOfEachFault) {
    // 1e30 / 1e-30 is 1e60 and 3e38 * 10 is 3e39, both beyond the largest float, about 3.4e38.
    // 1e300 fits a double but no float, so there the conversion is what overflows.
    const struct {
        const char* name;
        float (*operation)();
        ErrorKind kind;
    } cases[] = {
        {"overflowing quotient", [] { return checked_quotient(opaque(1e30f), opaque(1e-30f)); }, ErrorKind::ArithmeticOverflow},
        {"negative overflowing quotient", [] { return checked_quotient(opaque(-1e30f), opaque(1e-30f)); },
         ErrorKind::ArithmeticOverflow},
        {"division by zero", [] { return checked_quotient(opaque(1.0f), opaque(0.0f)); }, ErrorKind::DivisionByZero},
        {"zero by zero", [] { return checked_quotient(opaque(0.0f), opaque(0.0f)); }, ErrorKind::InvalidOperation},
        {"overflowing product", [] { return fpenv::checked([](float l, float r) { return l * r; }, opaque(3e38f), opaque(10.0f)); },
         ErrorKind::ArithmeticOverflow},
        {"overflowing narrowing", [] { return fpenv::checked([](double v) { return static_cast<float>(v); }, opaque(1e300)); },
         ErrorKind::ArithmeticOverflow},
        {"infinity minus infinity",
         [] {
             constexpr double infinity = std::numeric_limits<double>::infinity();
             // The subtraction is the invalid operation. Its default result would be a NaN, which
             // the cast narrows without a further fault.
             return fpenv::checked([](double l, double r) { return static_cast<float>(l - r); }, opaque(infinity),
                                   opaque(infinity));
         },
         ErrorKind::InvalidOperation},
    };
    for (const auto& c : cases) {
        // A marker that none of the cases can produce: their default results are infinities or
        // NaNs. The assignment in the lambda follows the return of the operation, so an error
        // thrown before that leaves 7 in place.
        float stored = 7.0f;
        EXPECT_EQ(kind_raised_by([&] { stored = c.operation(); }), c.kind) << c.name;
        EXPECT_EQ(stored, 7.0f) << c.name << ": the faulting result is never stored";
        EXPECT_EQ(settings_mismatch(in_force()), "") << c.name;
    }
}

// Counts its destruction, which the error leaving its frame brings about.
struct CountsDestruction {
    // A reference, because the count has to outlive the object that is destroyed while the error
    // unwinds the frame.
    int& count;
    ~CountsDestruction() { ++count; }
};

// Kept out of line so that the error has to leave a real frame, with a live object in it, on its
// way to the caller. went_on rises only if control comes back from the quotient, even if the
// result were then thrown away.
[[gnu::noinline]] float quotient_with_cleanup(float dividend, float divisor, int& destroyed, int& went_on) {
    const CountsDestruction guard{destroyed};
    const float quotient = checked_quotient(opaque(dividend), opaque(divisor));
    ++went_on;
    return quotient;
}

TEST_P(FaultDetected, EndsTheCalculationAtTheFault) {
    int destroyed = 0;
    int went_on = 0;
    float stored = 7.0f;
    EXPECT_EQ(kind_raised_by([&] { stored = quotient_with_cleanup(1e30f, 1e-30f, destroyed, went_on); }),
              ErrorKind::ArithmeticOverflow);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(went_on, 0) << "the calculation went on after the fault";
    EXPECT_EQ(stored, 7.0f);
    // The same function without a fault: went_on now rises to 1, which shows that the 0 above came
    // from the error and not from a counter that never moves.
    EXPECT_EQ(quotient_with_cleanup(-4.0f, 2.0f, destroyed, went_on), -2.0f);
    EXPECT_EQ(went_on, 1);
}

TEST_P(FaultDetected, CarriesTheMessageOfTheKind) {
    try {
        checked_quotient(opaque(3e38f), opaque(0.1f));
        FAIL() << "no error raised";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "Floating point overflow");
        EXPECT_STREQ(error.what(), "Floating point overflow");
    }
}

TEST_P(FaultDetected, LeavesACleanStateForTheNextOperation) {
    // Each round follows a fault with a sound division, so anything a fault leaves behind shows up
    // as a settings mismatch or as a false error from -4 / 2. The ASSERT stops at the first bad
    // round instead of repeating the failure up to 200 times.
    for (int round = 0; round < 200; ++round) {
        EXPECT_EQ(kind_raised_by([] { checked_quotient(opaque(1e30f), opaque(1e-30f)); }), ErrorKind::ArithmeticOverflow);
        ASSERT_EQ(settings_mismatch(in_force()), "") << "round " << round;
        EXPECT_EQ(fpenv::fault_detection(), in_force());
        EXPECT_EQ(checked_quotient(opaque(-4.0f), opaque(2.0f)), -2.0f);
    }
}

TEST_P(FaultDetected, LetsUnderflowAndInexactResultsPass) {
    // Bits are compared because -0.0f == 0.0f holds and would hide a lost sign. 1e-38 / 16 is
    // 6.25e-40, below the smallest normal float of about 1.18e-38, so a unit that flushes
    // subnormals would give zero. The row with bits 2 halves to bits 1, and would give zero if
    // subnormal operands were read as zero. One third ends in AB only when rounded to nearest;
    // truncation gives AA.
    const struct {
        const char* name;
        float dividend;
        float divisor;
        std::uint32_t quotient_bits;
    } cases[] = {
        {"underflow to zero", 1e-30f, 1e30f, 0x00000000u},
        {"underflow to negative zero", -1e-30f, 1e30f, 0x80000000u},
        {"subnormal quotient, not flushed", 1e-38f, 16.0f, 0x0006CE3Fu},
        {"subnormal dividend", std::bit_cast<float>(2u), 2.0f, 0x00000001u},
        {"inexact quotient", 1.0f, 3.0f, 0x3EAAAAABu},
        {"largest float", 3.4028235e38f, 1.0f, 0x7F7FFFFFu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(checked_quotient(opaque(c.dividend), opaque(c.divisor))), c.quotient_bits)
            << c.name;
        // The same division outside checked: the loaded settings themselves must let underflow and
        // inexact results through without a trap.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(opaque(c.dividend) / opaque(c.divisor)), c.quotient_bits) << c.name;
    }
}

// An operation outside `checked`: where the processor traps, the fault
// conversion raises the error at the faulting instruction itself; where
// the flags are read, nothing traps, and the operation gives the IEEE 754
// default result and sets its flag.
TEST_P(FaultDetected, TrapsAnUncheckedOperationOnlyWhereTrapsAreInForce) {
    if (in_force() == FaultDetection::Traps) {
        float stored = 7.0f;
        EXPECT_EQ(kind_raised_by([&] { stored = opaque(1e30f) / opaque(1e-30f); }), ErrorKind::ArithmeticOverflow);
        EXPECT_EQ(kind_raised_by([&] { stored = opaque(1.0f) / opaque(0.0f); }), ErrorKind::DivisionByZero);
        EXPECT_EQ(kind_raised_by([&] { stored = opaque(0.0f) / opaque(0.0f); }), ErrorKind::InvalidOperation);
        EXPECT_EQ(stored, 7.0f);
        EXPECT_EQ(settings_mismatch(in_force()), "");
    } else {
        EXPECT_EQ(opaque(1e30f) / opaque(1e-30f), std::numeric_limits<float>::infinity());
        // Flags stay set until something clears them, so each is read after the division that sets
        // it.
        EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
        EXPECT_EQ(opaque(1.0f) / opaque(0.0f), std::numeric_limits<float>::infinity());
        EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
    }
}

// What else on the thread may do to the unit after start-up (a library, a
// driver, an input method, a DLL that resets the control word): mask the
// traps.
struct MaskingRow {
    const char* name;
    void (*mask)();
};

// Both rows mask the overflow trap, but the second changes no other mask. Division by zero and
// invalid operations may then still trap while an overflow quietly gives infinity, so finding some
// traps on does not show that the settings are whole.
const MaskingRow trap_maskings[] = {
#if defined(__x86_64__) || defined(__i386__)
    // 0x037F and 0x1F80: every condition masked, as FNINIT and a reset of
    // the SSE register leave them. (The C library's default environment
    // is no such reset everywhere: MinGW's resets the x87 unit alone.)
    {"both control registers reset",
     [] {
         const std::uint16_t x87_reset = 0x037F;
         const std::uint32_t sse_reset = 0x1F80;
         // Both instructions load their register from memory only, hence the named constants and
         // the "m" operands.
         __asm__ volatile("fldcw %0\n\tldmxcsr %1" : : "m"(x87_reset), "m"(sse_reset) : "memory");
     }},
    // The SSE register's overflow mask bit (0x0400) set, the rest kept.
    {"only the overflow trap masked",
     [] {
         // Reads the register first so that the other masks, the rounding mode and the flags
         // survive; 0x1900, for example, becomes 0x1D00.
         const std::uint32_t overflow_masked = read_sse_control_status() | 0x0400u;
         __asm__ volatile("ldmxcsr %0" : : "m"(overflow_masked) : "memory");
     }},
#else
    {"the C library's default environment", [] { std::fesetenv(FE_DFL_ENV); }},
    {"only the overflow trap masked", [] { fedisableexcept(FE_OVERFLOW); }},
#endif
};

TEST_P(FaultDetected, RaisesTheFaultAfterSomethingMaskedTheTraps) {
    const struct {
        const char* name;
        float dividend;
        float divisor;
        ErrorKind kind;
    } cases[] = {
        {"overflowing quotient", 1e30f, 1e-30f, ErrorKind::ArithmeticOverflow},
        {"division by zero", 1.0f, 0.0f, ErrorKind::DivisionByZero},
        {"zero by zero", 0.0f, 0.0f, ErrorKind::InvalidOperation},
    };
    for (const MaskingRow& masking : trap_maskings) {
        for (const auto& c : cases) {
            // Loaded afresh for each pair, so that no case depends on what the one before it left
            // in the unit.
            fpenv::load_settings(GetParam().requested);
            masking.mask();
            float stored = 7.0f;
            EXPECT_EQ(kind_raised_by([&] { stored = checked_quotient(opaque(c.dividend), opaque(c.divisor)); }), c.kind)
                << masking.name << ", " << c.name;
            EXPECT_EQ(stored, 7.0f) << masking.name << ", " << c.name << ": the faulting result is never stored";
            // The masking must not outlast the fault: once the error is out, the settings have to
            // be in force again.
            EXPECT_EQ(settings_mismatch(in_force()), "") << masking.name << ", " << c.name << ": not loaded again";
        }
    }
}

// With the traps masked, the operations that do not fault give their
// results, and the flag that the masking code's own overflow left set is
// not theirs.
TEST_P(FaultDetected, GoesOnWhereNothingFaultsAfterSomethingMaskedTheTraps) {
    for (const MaskingRow& masking : trap_maskings) {
        fpenv::load_settings(GetParam().requested);
        masking.mask();
        // This has to come first. The unchecked overflow gives infinity under either masking and
        // leaves its flag set, and the checked divisions below must not report that flag as their
        // own.
        EXPECT_EQ(opaque(1e30f) / opaque(1e-30f), std::numeric_limits<float>::infinity()) << masking.name;
        EXPECT_EQ(checked_quotient(opaque(-4.0f), opaque(2.0f)), -2.0f) << masking.name;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(checked_quotient(opaque(1e-30f), opaque(1e30f))), 0x00000000u)
            << masking.name << ": an underflow raises nothing";
        // The largest float divided by one is exact, so a result at the very limit must not count
        // as an overflow.
        EXPECT_EQ(checked_quotient(opaque(3.4028235e38f), opaque(1.0f)), 3.4028235e38f) << masking.name;
    }
}

// What the program starts with: the detection that the build asks for,
// which is one that the processors it is built for take.
TEST_F(FaultDetectionTest, StartsWithTheDetectionTheBuildAsksFor) {
    // The fixture loads the settings without naming a detection. Unlike LoadsTheSettings, this
    // test allows no falling back from traps to flags.
    EXPECT_EQ(fpenv::fault_detection(), fpenv::built_fault_detection);
    EXPECT_EQ(settings_mismatch(fpenv::built_fault_detection), "");
}

// A flag that other code left set is not the operation's fault.
TEST(FlagsDetection, ClearsTheFlagsBeforeTheOperation) {
    // Flags must be in force before the next line: raising these exceptions with their traps on
    // would itself trap.
    fpenv::load_settings(FaultDetection::Flags);
    std::feraiseexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);
    EXPECT_EQ(checked_quotient(opaque(-4.0f), opaque(2.0f)), -2.0f);
    std::feraiseexcept(FE_OVERFLOW);
    EXPECT_EQ(kind_raised_by([] { checked_quotient(opaque(1.0f), opaque(0.0f)); }), ErrorKind::DivisionByZero);
    EXPECT_EQ(settings_mismatch(FaultDetection::Flags), "");
}

#if defined(__x86_64__) || defined(__i386__)
// The processor's integer division, which faults on a zero divisor (in C++
// that division would be undefined, so it is written as the instruction).
int integer_division(int dividend, int divisor) {
    int quotient = 0;
    // idivl divides the 64-bit value in edx:eax, so cltd first extends the sign of the dividend
    // into edx. Without it, leftovers in edx could make the quotient too large for eax, which
    // raises the same processor fault as a zero divisor. edx is listed as changed because it
    // receives the remainder.
    __asm__ volatile("cltd\n\tidivl %2" : "=a"(quotient) : "a"(dividend), "r"(divisor) : "edx", "cc");
    return quotient;
}

// The integer division traps whatever the floating-point settings are.
TEST_P(FaultDetected, ConvertsAnIntegerDivisionByZero) {
    int stored = 7;
    // No call to checked surrounds the division, so the error can only come from the conversion of
    // the processor's fault.
    EXPECT_EQ(kind_raised_by([&] { stored = integer_division(7, opaque(0)); }), ErrorKind::DivisionByZero);
    EXPECT_EQ(stored, 7);
    EXPECT_EQ(settings_mismatch(in_force()), "");
}
#endif

// Runs each TEST_P of FaultDetected once with traps requested and once with flags.
INSTANTIATE_TEST_SUITE_P(Detection, FaultDetected, ::testing::ValuesIn(both_detections), test_rows::row_name);

struct FlagsRow {
    const char* name;
    int flags;
    // Empty where none of the flags counts as a fault.
    std::optional<fpenv::Fault> fault;
};

TEST(FaultFromFlags, TakesTheFirstFaultInTheOrderOfTheFlags) {
    using fpenv::Fault;
    // Invalid goes before division by zero, and that before overflow, so all three together read
    // as invalid. Inexact accompanies an overflow and does not change the answer; underflow and
    // inexact alone are no fault.
    const FlagsRow cases[] = {
        {"invalid", FE_INVALID, Fault::InvalidOperation},
        {"division by zero", FE_DIVBYZERO, Fault::DivisionByZero},
        {"overflow", FE_OVERFLOW, Fault::Overflow},
        {"overflow, inexact", FE_OVERFLOW | FE_INEXACT, Fault::Overflow},
        {"all three", FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW, Fault::InvalidOperation},
        {"division by zero and overflow", FE_DIVBYZERO | FE_OVERFLOW, Fault::DivisionByZero},
        {"underflow, inexact", FE_UNDERFLOW | FE_INEXACT, std::nullopt},
        {"none", 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(fpenv::fault_from_flags(c.flags), c.fault) << c.name;
}

TEST(FaultErrorKind, MapsEachFaultToItsKind) {
    using fpenv::Fault;
    // Several faults share a kind: both divisions by zero become one, a denormal operand counts as
    // underflow, and an inexact result and a stack check count as invalid operations.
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

// An Error built from a kind alone takes its message from that kind.
TEST(Error, HoldsTheStandardMessages) {
    EXPECT_EQ(Error(ErrorKind::ArithmeticOverflow).message(), "Floating point overflow");
    EXPECT_EQ(Error(ErrorKind::DivisionByZero).message(), "Division by zero");
    EXPECT_EQ(Error(ErrorKind::InvalidOperation).message(), "Invalid floating point operation");
    EXPECT_EQ(Error(ErrorKind::Underflow).message(), "Floating point underflow");
    EXPECT_EQ(Error(ErrorKind::Abort).message(), "");
}

}  // namespace
}  // namespace flinear
