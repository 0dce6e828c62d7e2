// What the floating-point unit holds, read directly from the processor or
// the C library, for tests to compare with the settings they expect.
#pragma once

#include "runtime/fpenv.h"

#include <cfenv>
#include <cstdint>
#include <sstream>
#include <string>

namespace flinear {

#if defined(__x86_64__) || defined(__i386__)

inline std::uint16_t read_x87_control_word() {
    std::uint16_t word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}

inline std::uint16_t read_x87_status_word() {
    std::uint16_t word = 0;
    __asm__ volatile("fnstsw %0" : "=m"(word) : : "memory");
    return word;
}

inline std::uint32_t read_sse_control_status() {
    std::uint32_t value = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(value) : : "memory");
    return value;
}

// Where the unit differs from the settings of `detection`, with every
// status flag clear; empty where it does not.
inline std::string settings_mismatch(fpenv::FaultDetection detection) {
    // Bit 6 of the x87 control word is reserved and may read back as set.
    constexpr std::uint16_t x87_reserved_bit = 0x40;
    const bool traps = detection == fpenv::FaultDetection::Traps;
    const std::uint16_t x87_expected = traps ? 0x1332 : 0x133F;
    const std::uint32_t sse_expected = traps ? 0x1900 : 0x1F80;
    std::ostringstream mismatch;
    mismatch << std::hex;
    const std::uint16_t x87 = read_x87_control_word() & static_cast<std::uint16_t>(~x87_reserved_bit);
    if (x87 != x87_expected) mismatch << "x87 control word " << x87 << ", not " << x87_expected << "; ";
    // The exception flags, the error summary and the stack fault bit.
    if (const int flags = read_x87_status_word() & 0xFF) mismatch << "x87 status flags " << flags << "; ";
    const std::uint32_t sse = read_sse_control_status();
    if (sse != sse_expected) mismatch << "SSE register " << sse << ", not " << sse_expected << "; ";
    return mismatch.str();
}

#else

inline std::string settings_mismatch(fpenv::FaultDetection detection) {
    const int trapped_expected =
        detection == fpenv::FaultDetection::Traps ? FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW : 0;
    std::ostringstream mismatch;
    mismatch << std::hex;
    if (std::fegetround() != FE_TONEAREST) mismatch << "rounding " << std::fegetround() << "; ";
    if (const int flags = std::fetestexcept(FE_ALL_EXCEPT)) mismatch << "status flags " << flags << "; ";
    if (const int trapped = fegetexcept(); trapped != trapped_expected)
        mismatch << "trapped " << trapped << ", not " << trapped_expected << "; ";
    return mismatch.str();
}

#endif

}  // namespace flinear
