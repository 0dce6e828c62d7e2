// The x87 control word and the SSE control and status register: the one
// place that reads and writes them.
//
// Inline functions, so that a caller in the trapping code keeps them in its
// own frame; every access is an asm volatile statement with a memory
// clobber, which the optimiser neither moves across other memory accesses
// nor deletes.
#pragma once

#include <cstdint>

#if !defined(__x86_64__) && !defined(__i386__)
#error "The floating-point registers are written for x86 processors."
#endif

namespace flinear::fpu {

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
