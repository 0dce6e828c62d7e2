// The floating-point environment the program runs in, and the conversion
// of floating-point faults into errors.
//
// Invalid operation, division by zero and overflow trap; underflow,
// inexact results and denormal operands do not. Rounding is to nearest,
// ties to even; subnormals are neither flushed nor treated as zero.
//
// The conversion is realised once per platform (fpenv_posix.cpp,
// fpenv_win32.cpp); each reports what the system told it as a Fault, and
// error_kind_for gives the error raised for it.
#pragma once

#include "errors.h"

#include <cstdint>

namespace flinear::fpenv {

inline constexpr std::uint16_t x87_control_word = 0x1332;
inline constexpr std::uint32_t sse_control_status = 0x1900;

// Re-initialises the x87 unit (clearing its flags and pending exceptions)
// and loads both control registers; clears the SSE status flags.
void load_settings() noexcept;

std::uint16_t current_x87_control_word() noexcept;
std::uint32_t current_sse_control_status() noexcept;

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

// Makes a trapped fault raise an Error of the matching kind at the faulting
// instruction, with the settings loaded again first. Code in which such a
// fault can occur must be built to unwind from any instruction (see
// flinear_trapping_code in CMake); a fault inside a system library, which
// is not built that way, ends the program. Keep library calls such as
// std::sqrt out of the code that may fault. Faults of kinds it does not
// convert keep their default, fatal action. Calling it again re-installs
// it, for hosts that install crash handlers of their own.
void install_fault_conversion();

}  // namespace flinear::fpenv
