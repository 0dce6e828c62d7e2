// The x87 control word and the SSE control and status register: the one
// place that reads and writes them.
//
// Inline functions, so that a caller in the trapping code keeps them in its
// own frame; every access is an asm volatile statement with a memory
// clobber, which the optimiser neither moves across other memory accesses
// nor deletes.
#pragma once

#include "fpenv.h"

#include <cstdint>

#if !defined(__x86_64__) && !defined(__i386__)
#error "The floating-point registers are written for x86 processors."
#endif

namespace flinear::fpu {

// What the two control registers hold.
struct Settings {
    std::uint16_t x87_control_word;
    std::uint32_t sse_control_status;
};

// Rounding to nearest, ties to even, a 64-bit x87 significand, no flush to
// zero; underflow, inexact results and denormal operands masked. With
// traps, invalid operation, division by zero and overflow trap; with
// flags, every condition is masked and only sets its status flag.
inline constexpr Settings trapping_settings{0x1332, 0x1900};
inline constexpr Settings flagging_settings{0x133F, 0x1F80};

constexpr Settings settings_for(fpenv::FaultDetection detection) noexcept {
    return detection == fpenv::FaultDetection::Traps ? trapping_settings : flagging_settings;
}

// Re-initialises the x87 unit (clearing its status flags, pending
// exceptions and register stack), then loads both control registers. The
// SSE status flags are the low six bits of `sse_control_status`.
inline void reinitialise_and_load(std::uint16_t x87_control_word, std::uint32_t sse_control_status) noexcept {
    __asm__ volatile("fninit\n\t"
                     "fldcw %0\n\t"
                     "ldmxcsr %1"
                     :
                     : "m"(x87_control_word), "m"(sse_control_status)
                     : "memory");
}

inline std::uint16_t x87_control_word() noexcept {
    std::uint16_t control_word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control_word) : : "memory");
    return control_word;
}

inline void set_x87_control_word(std::uint16_t control_word) noexcept {
    __asm__ volatile("fldcw %0" : : "m"(control_word) : "memory");
}

inline std::uint32_t sse_control_status() noexcept {
    std::uint32_t control_status = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(control_status) : : "memory");
    return control_status;
}

inline void set_sse_control_status(std::uint32_t control_status) noexcept {
    __asm__ volatile("ldmxcsr %0" : : "m"(control_status) : "memory");
}

}  // namespace flinear::fpu
