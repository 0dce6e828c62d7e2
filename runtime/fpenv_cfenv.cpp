// The settings on processors other than x86, through the C library.
//
// Whether a processor traps a floating-point fault is its own choice: most
// ARM and RISC-V processors cannot, and the C library then refuses to
// enable the traps. Where it does, the faults are read from the flags.
#include "fpenv.h"

namespace flinear::fpenv {

FaultDetection load_settings(FaultDetection requested) noexcept {
    // The system's default: rounding to nearest, ties to even, subnormals
    // kept, nothing trapped, every status flag clear.
    std::fesetenv(FE_DFL_ENV);
    FaultDetection in_force = FaultDetection::Flags;
    if (requested == FaultDetection::Traps) {
        if (feenableexcept(fault_flags) != -1) {
            in_force = FaultDetection::Traps;
        } else {
            std::fesetenv(FE_DFL_ENV);  // whatever the refused request left
        }
    }
    detail::detection_in_force = in_force;
    return in_force;
}

}  // namespace flinear::fpenv
