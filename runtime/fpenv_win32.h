// How the Windows fault conversion reads the exceptions the system reports.
#pragma once

#include "fpenv.h"

#include <cstdint>
#include <optional>

namespace flinear::fpenv {

// The Fault for an exception code, if it is one the conversion handles.
// For the codes that stand for several SSE faults at once (multiple traps,
// multiple faults) the fault is read from `sse_register`, the SSE
// register at the fault: the first of invalid operation, division by zero,
// overflow, underflow, denormal operand and inexact result whose status
// flag is set and not masked.
std::optional<Fault> fault_from_exception(std::uint32_t exception_code, std::uint32_t sse_register) noexcept;

}  // namespace flinear::fpenv
