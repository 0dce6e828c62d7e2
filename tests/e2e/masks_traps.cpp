// Preloaded into flinear (LD_PRELOAD) by the end-to-end test of a program
// whose floating-point traps something else on the window's thread masks
// after start-up, as a library, a driver or an input method may: every
// wait of the event loop (poll, ppoll) first masks every trap. The first
// time it finds traps to mask it says so on standard error, so that the
// test knows it masked what the program had set.
#include <cfenv>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

bool told = false;

void mask_the_traps() {
    if (fegetexcept() == 0) return;
    fedisableexcept(FE_ALL_EXCEPT);
    if (told) return;
    told = true;
    constexpr char note[] = "masks_traps: masked the floating-point traps\n";
    // Nothing to do if standard error is gone: the test then fails for the
    // note it did not find.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, note, sizeof note - 1);
}

template <typename Function>
Function next_definition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
    static const auto system_poll = next_definition<int (*)(pollfd*, nfds_t, int)>("poll");
    mask_the_traps();
    return system_poll(fds, count, timeout);
}

extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* signals) {
    static const auto system_ppoll =
        next_definition<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>("ppoll");
    mask_the_traps();
    return system_ppoll(fds, count, timeout, signals);
}
