/*
 * Turns floating-point status flags into thrown errors; checked clears the flags before an
 * operation and calls raise_flagged_fault after it.
 */
#include "fpenv.h"

namespace flinear::fpenv {

namespace detail {

void clear_fault_flags() noexcept { std::feclearexcept(fault_flags); }

void raise_flagged_fault() {
    const auto fault = fault_from_flags(std::fetestexcept(fault_flags));
    if (!fault) return;
    // Passing the detection in force keeps the current choice, where the default argument would
    // request the build's.
    load_settings(detection_in_force);
    throw Error(error_kind_for(*fault));
}

}  // namespace detail

ErrorKind error_kind_for(Fault fault) noexcept {
    switch (fault) {
    case Fault::DivisionByZero:
    case Fault::IntegerDivisionByZero: return ErrorKind::DivisionByZero;
    case Fault::Overflow: return ErrorKind::ArithmeticOverflow;
    case Fault::Underflow:
    case Fault::DenormalOperand: return ErrorKind::Underflow;
    // Inexact results and stack faults are reported as invalid operations, as is a value outside
    // the enumeration.
    case Fault::InvalidOperation:
    case Fault::InexactResult:
    case Fault::StackCheck: break;
    }
    return ErrorKind::InvalidOperation;
}

std::optional<Fault> fault_from_flags(int flags) noexcept {
    if (flags & FE_INVALID) return Fault::InvalidOperation;
    if (flags & FE_DIVBYZERO) return Fault::DivisionByZero;
    if (flags & FE_OVERFLOW) return Fault::Overflow;
    return std::nullopt;
}

}  // namespace flinear::fpenv
