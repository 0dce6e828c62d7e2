// The fault conversion on POSIX systems: a SIGFPE handler that throws.
#include "fpenv_posix.h"

#include <csignal>
#include <cstring>

namespace flinear::fpenv {

std::optional<Fault> fault_from_signal_code(int signal_code) noexcept {
    switch (signal_code) {
    case FPE_FLTDIV: return Fault::DivisionByZero;
    case FPE_INTDIV: return Fault::IntegerDivisionByZero;
    case FPE_FLTOVF: return Fault::Overflow;
    case FPE_FLTUND: return Fault::Underflow;
    case FPE_FLTINV: return Fault::InvalidOperation;
    case FPE_FLTRES: return Fault::InexactResult;
    default: return std::nullopt;
    }
}

namespace {

void on_floating_point_fault(int signal_number, siginfo_t* info, void*) {
    if (info->si_code <= 0) {
        // Sent by a process (kill, sigqueue, raise), not raised by an
        // instruction: it gets the default action now, as it would without
        // this handler. The signal is not blocked here (SA_NODEFER), so it
        // arrives before raise returns.
        std::signal(signal_number, SIG_DFL);
        std::raise(signal_number);
        return;
    }
    const auto fault = fault_from_signal_code(info->si_code);
    if (!fault) {
        // A fault of a kind not converted (an integer overflow trap, say):
        // the default action runs when the instruction faults again.
        std::signal(signal_number, SIG_DFL);
        return;
    }
    // The kernel entered this handler with the default unit settings, and no
    // sigreturn follows a throw: load ours before the error travels on.
    load_settings(fault_detection());
    throw Error(error_kind_for(*fault));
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

}  // namespace flinear::fpenv
