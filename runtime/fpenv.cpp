#include "fpenv.h"

#include "fpu_registers.h"

namespace flinear::fpenv {

void load_settings() noexcept { fpu::reinitialise_and_load(x87_control_word, sse_control_status); }

std::uint16_t current_x87_control_word() noexcept { return fpu::x87_control_word(); }

std::uint32_t current_sse_control_status() noexcept { return fpu::sse_control_status(); }

ErrorKind error_kind_for(Fault fault) noexcept {
    switch (fault) {
    case Fault::DivisionByZero:
    case Fault::IntegerDivisionByZero: return ErrorKind::DivisionByZero;
    case Fault::Overflow: return ErrorKind::ArithmeticOverflow;
    case Fault::Underflow:
    case Fault::DenormalOperand: return ErrorKind::Underflow;
    case Fault::InvalidOperation:
    case Fault::InexactResult:
    case Fault::StackCheck: break;
    }
    return ErrorKind::InvalidOperation;
}

}  // namespace flinear::fpenv
