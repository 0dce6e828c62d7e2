// The Windows fault conversion: how it reads the exceptions the system
// reports, and that it leaves every other exception to the handlers after it.
#include "runtime/fpenv_win32.h"
#include "fault_detection_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

namespace flinear::fpenv {
namespace {

constexpr std::uint32_t code(DWORD status) { return static_cast<std::uint32_t>(status); }

// The SSE register at a fault: the settings (all but inexact, underflow and
// denormal unmasked) with the given status flags set.
constexpr std::uint32_t settings_with_flags(std::uint32_t flags) { return 0x1900u | flags; }

TEST(FaultFromException, TakesEachFloatingPointAndIntegerDivisionCode) {
    const struct {
        std::uint32_t code;
        std::optional<Fault> fault;
    } cases[] = {
        {code(STATUS_FLOAT_DIVIDE_BY_ZERO), Fault::DivisionByZero},
        {code(STATUS_INTEGER_DIVIDE_BY_ZERO), Fault::IntegerDivisionByZero},
        {code(STATUS_FLOAT_OVERFLOW), Fault::Overflow},
        {code(STATUS_FLOAT_UNDERFLOW), Fault::Underflow},
        {code(STATUS_FLOAT_DENORMAL_OPERAND), Fault::DenormalOperand},
        {code(STATUS_FLOAT_INVALID_OPERATION), Fault::InvalidOperation},
        {code(STATUS_FLOAT_INEXACT_RESULT), Fault::InexactResult},
        {code(STATUS_FLOAT_STACK_CHECK), Fault::StackCheck},
        // Other processor faults, and exceptions raised by software, are not ours.
        {code(STATUS_INTEGER_OVERFLOW), std::nullopt},
        {code(STATUS_ACCESS_VIOLATION), std::nullopt},
        {code(STATUS_ILLEGAL_INSTRUCTION), std::nullopt},
        {code(STATUS_PRIVILEGED_INSTRUCTION), std::nullopt},
        {code(STATUS_STACK_OVERFLOW), std::nullopt},
        {code(STATUS_BREAKPOINT), std::nullopt},
        {0x20474343u, std::nullopt},  // a C++ exception on its way
        {0xE06D7363u, std::nullopt},  // another compiler's C++ exception
    };
    for (const auto& c : cases) {
        // The SSE register plays no part for these codes.
        EXPECT_EQ(fault_from_exception(c.code, settings_with_flags(0x3F)), c.fault) << std::hex << c.code;
    }
}

TEST(FaultFromException, ReadsMultipleTrapsFromTheUnmaskedSseFlags) {
    const struct {
        std::uint32_t sse;
        std::optional<Fault> fault;
    } cases[] = {
        {settings_with_flags(0x01), Fault::InvalidOperation},
        {settings_with_flags(0x04), Fault::DivisionByZero},
        {settings_with_flags(0x08), Fault::Overflow},
        {settings_with_flags(0x08 | 0x20), Fault::Overflow},  // an overflow is inexact too; that flag is masked
        {settings_with_flags(0x01 | 0x04 | 0x08), Fault::InvalidOperation},  // first in the order of the flags
        {settings_with_flags(0x04 | 0x08), Fault::DivisionByZero},
        {settings_with_flags(0x10 | 0x20 | 0x02), std::nullopt},  // masked: underflow, inexact, denormal
        {settings_with_flags(0), std::nullopt},
        {0x1F80u | 0x3F, std::nullopt},  // every flag set, every one masked
        {0x0000u | 0x10, Fault::Underflow},  // all unmasked
        {0x0000u | 0x02, Fault::DenormalOperand},
        {0x0000u | 0x20, Fault::InexactResult},
        {0x0000u | 0x10 | 0x02 | 0x20, Fault::Underflow},
        {0x0000u | 0x02 | 0x20, Fault::DenormalOperand},
        {0x1F00u | 0x08, std::nullopt},  // overflow masked (bit 10), other flags clear
        {0x1B80u | 0x08, Fault::Overflow},  // overflow unmasked alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fault_from_exception(code(STATUS_FLOAT_MULTIPLE_TRAPS), c.sse), c.fault) << std::hex << c.sse;
        EXPECT_EQ(fault_from_exception(code(STATUS_FLOAT_MULTIPLE_FAULTS), c.sse), c.fault) << std::hex << c.sse;
    }
}

// A handler after all others that records each exception it sees and
// resumes a continuable one, as a debugger or a crash reporter would.
class LastHandler {
public:
    LastHandler() : handle_(AddVectoredExceptionHandler(0, record)) { seen_codes().clear(); }
    ~LastHandler() { RemoveVectoredExceptionHandler(handle_); }
    LastHandler(const LastHandler&) = delete;
    LastHandler& operator=(const LastHandler&) = delete;

    static std::vector<DWORD>& seen_codes() {
        static std::vector<DWORD> codes;
        return codes;
    }

private:
    static LONG CALLBACK record(EXCEPTION_POINTERS* exception) {
        const DWORD code = exception->ExceptionRecord->ExceptionCode;
        // Not the test's: C++ exceptions, and messages to a debugger.
        if (code == 0x20474343u || code == DBG_PRINTEXCEPTION_C || code == 0x4001000Au) return EXCEPTION_CONTINUE_SEARCH;
        seen_codes().push_back(code);
        return (exception->ExceptionRecord->ExceptionFlags & EXCEPTION_NONCONTINUABLE) ? EXCEPTION_CONTINUE_SEARCH
                                                                                        : EXCEPTION_CONTINUE_EXECUTION;
    }
    void* handle_;
};

// The conversion of trapped faults, with the traps on whatever the build
// asks for.
class WindowsFaultConversion : public FaultDetectionTest {
protected:
    void SetUp() override {
        install_fault_conversion();
        load_settings(FaultDetection::Traps);
    }
};

TEST_F(WindowsFaultConversion, PassesOtherExceptionsOnUntouched) {
    const LastHandler last;
    const ULONG_PTR argument = 0x1234;
    for (const DWORD other : {static_cast<DWORD>(STATUS_ACCESS_VIOLATION), static_cast<DWORD>(STATUS_INTEGER_OVERFLOW),
                              static_cast<DWORD>(0xE0000001u)}) {
        RaiseException(other, 0, 1, &argument);
    }
    EXPECT_EQ(LastHandler::seen_codes(),
              (std::vector<DWORD>{static_cast<DWORD>(STATUS_ACCESS_VIOLATION),
                                  static_cast<DWORD>(STATUS_INTEGER_OVERFLOW), 0xE0000001u}));
}

// A handler that asks to be first, like the conversion, and records the
// floating-point faults it is shown.
LONG CALLBACK count_floating_point_faults(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (fault_from_exception(code, exception->ContextRecord->MxCsr)) LastHandler::seen_codes().push_back(code);
    return EXCEPTION_CONTINUE_SEARCH;
}

TEST_F(WindowsFaultConversion, InstallingAgainPutsItBeforeHandlersAddedSince) {
    LastHandler::seen_codes().clear();
    void* earlier_first = AddVectoredExceptionHandler(1, count_floating_point_faults);
    install_fault_conversion();
    volatile float big = 1e30f, small = 1e-30f, quotient = 0.0f;
    EXPECT_THROW(quotient = big / small, Error);
    EXPECT_EQ(quotient, 0.0f);
    RemoveVectoredExceptionHandler(earlier_first);
    EXPECT_EQ(LastHandler::seen_codes(), std::vector<DWORD>{}) << "the other handler saw the fault first";
}

}  // namespace
}  // namespace flinear::fpenv
