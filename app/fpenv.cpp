#include "fpenv.h"

#include <csignal>
#include <cstring>

#if !defined(__x86_64__) && !defined(__i386__)
#error "The floating-point settings are written for x86 processors."
#endif

namespace flinear::fpenv {

void load_settings() noexcept {
    const std::uint16_t control_word = x87_control_word;
    const std::uint32_t control_status = sse_control_status;
    __asm__ volatile("fninit\n\t"
                     "fldcw %0\n\t"
                     "ldmxcsr %1"
                     :
                     : "m"(control_word), "m"(control_status)
                     : "memory");
}

std::uint16_t current_x87_control_word() noexcept {
    std::uint16_t control_word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control_word));
    return control_word;
}

std::uint32_t current_sse_control_status() noexcept {
    std::uint32_t control_status = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(control_status));
    return control_status;
}

std::optional<ErrorKind> fault_error_kind(int signal_code) noexcept {
    switch (signal_code) {
    case FPE_FLTDIV:
    case FPE_INTDIV: return ErrorKind::DivisionByZero;
    case FPE_FLTOVF: return ErrorKind::ArithmeticOverflow;
    case FPE_FLTUND: return ErrorKind::Underflow;
    case FPE_FLTINV:
    case FPE_FLTRES: return ErrorKind::InvalidOperation;
    default: return std::nullopt;
    }
}

#if defined(_WIN32)

void install_fault_conversion() {
    // The Windows realisation converts faults in its vectored handler.
}

#else

namespace {

void on_floating_point_fault(int signal_number, siginfo_t* info, void*) {
    const auto kind = fault_error_kind(info->si_code);
    if (!kind) {
        // Not ours: the default action runs when the instruction faults again.
        std::signal(signal_number, SIG_DFL);
        return;
    }
    // The kernel entered this handler with the default unit settings, and no
    // sigreturn follows a throw: load ours before the error travels on.
    load_settings();
    throw Error(*kind);
}

}  // namespace

void install_fault_conversion() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = on_floating_point_fault;
    // SA_NODEFER: a handler left by a throw never unblocks its signal.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
}

#endif

}  // namespace flinear::fpenv
