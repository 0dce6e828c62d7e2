// The settings on x86 processors: both control registers loaded directly.
// The processor traps every fault whose mask bit is clear.
#include "fpenv.h"

#include "fpu_registers.h"

namespace flinear::fpenv {

FaultDetection load_settings(FaultDetection requested) noexcept {
    const fpu::Settings settings = fpu::settings_for(requested);
    fpu::reinitialise_and_load(settings.x87_control_word, settings.sse_control_status);
    detail::detection_in_force = requested;
    return requested;
}

}  // namespace flinear::fpenv
