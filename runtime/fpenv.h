// The floating-point environment the program runs in, and how a fault of
// its own arithmetic becomes an error.
//
// Invalid operation, division by zero and overflow are faults; underflow,
// inexact results and denormal operands are not. Rounding is to nearest,
// ties to even; subnormals are neither flushed nor treated as zero.
//
// A fault is detected in one of two ways, with the same result:
//  - Traps: the processor traps the faulting instruction, and the fault
//    conversion (fpenv_posix.cpp, fpenv_win32.cpp) raises the error there.
//  - Flags: where the processor cannot trap, every operation that may
//    fault runs through `checked`, which tests the status flags right after
//    it and raises the error before its result is used.
// `checked` tests the flags with traps too: whatever else runs on the
// thread (a library, a driver, an input method; on Windows a DLL that
// resets the control word) may mask the traps after start-up, and a masked
// fault only sets its flag.
// Either way the error of the fault's kind is raised at the faulting
// operation, its result is never stored, nothing after it runs, and the
// settings are loaded again (which clears every status flag) first.
//
// The settings are loaded by one source per kind of processor: the
// registers of x86 (fpenv_x86.cpp), the C library's <cfenv> elsewhere
// (fpenv_cfenv.cpp).
#pragma once

#include "errors.h"

#include <cfenv>
#include <optional>

namespace flinear::fpenv {

enum class FaultDetection : unsigned char { Traps, Flags };

// What the build asks for (CMake's FLINEAR_FAULT_DETECTION).
inline constexpr FaultDetection built_fault_detection =
#if FLINEAR_FAULT_DETECTION_FLAGS
    FaultDetection::Flags;
#else
    FaultDetection::Traps;
#endif

// The status flags of the faults.
inline constexpr int fault_flags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Loads the settings, with every status flag clear and the faults detected
// as `requested`: by traps only where the processor takes them, from the
// flags otherwise. Returns the detection now in force.
FaultDetection load_settings(FaultDetection requested = built_fault_detection) noexcept;

namespace detail {
// Until the first load_settings, the flags: they work in any settings.
inline FaultDetection detection_in_force = FaultDetection::Flags;

// Clears the status flags of the faults.
void clear_fault_flags() noexcept;
// When a fault's status flag is set: loads the settings again and raises
// the fault's error.
void raise_flagged_fault();

// A compiler barrier on one value: the compiler must keep it in memory
// here, so an operation on it cannot move before the flags are cleared, and
// one that yields it cannot move after they are read. The compiler does not
// know that an operation sets the status flags.
template <typename T>
void compiler_barrier(T& value) noexcept {
    __asm__ volatile("" : "+m"(value) : : "memory");
}
}  // namespace detail

// The detection that the last load_settings put in force.
inline FaultDetection fault_detection() noexcept { return detail::detection_in_force; }

// operation(operands...), the program's arithmetic that may fault: raises
// the fault's error instead of returning a result. Where the traps are in
// force the operation traps and the flags stay clear; where something has
// masked them since, the flags raise the error all the same, right after
// the operation and before its result is stored.
template <typename Operation, typename... Operands>
auto checked(Operation operation, Operands... operands) {
    detail::clear_fault_flags();
    (detail::compiler_barrier(operands), ...);
    auto result = operation(operands...);
    detail::compiler_barrier(result);
    detail::raise_flagged_fault();
    return result;
}

// The processor faults the conversion handles, as the system reports them.
enum class Fault {
    DivisionByZero,
    IntegerDivisionByZero,
    Overflow,
    Underflow,
    DenormalOperand,
    InvalidOperation,
    InexactResult,
    StackCheck,  // x87 register stack overflow or underflow
};

ErrorKind error_kind_for(Fault fault) noexcept;

// The fault that the status flags report: the first of invalid operation,
// division by zero and overflow whose flag is set.
std::optional<Fault> fault_from_flags(int flags) noexcept;

// Makes a trapped fault raise an Error of the matching kind at the faulting
// instruction, with the settings loaded again first. Code in which such a
// fault can occur must be built to unwind from any instruction (see
// flinear_trapping_code in CMake); a fault inside a system library, which
// is not built that way, ends the program. Keep library calls such as
// std::sqrt out of the code that may fault. Faults of kinds it does not
// convert keep their default, fatal action. Calling it again re-installs
// it, for hosts that install crash handlers of their own. Installed with
// either detection: an integer division by zero traps where the processor
// traps it.
void install_fault_conversion();

}  // namespace flinear::fpenv
