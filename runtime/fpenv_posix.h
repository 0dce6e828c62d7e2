// How the POSIX fault conversion reads SIGFPE's si_code.
#pragma once

#include "fpenv.h"

#include <optional>

namespace flinear::fpenv {

// The Fault for a SIGFPE si_code, if it is one the conversion handles.
// Linux does not tell a denormal operand or an x87 stack fault apart from
// an invalid operation.
std::optional<Fault> fault_from_signal_code(int signal_code) noexcept;

}  // namespace flinear::fpenv
