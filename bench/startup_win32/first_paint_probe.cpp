// Linked into a Windows program to measure its start: once a window of the
// program has been painted whole for the first time, prints "first-paint"
// on standard output and ends the process, so the caller reads the time
// from its own spawn to that paint, and the peak memory up to it.
#include <windows.h>

#include <cstdio>

namespace {

// Once the first paint of a visible window has been handled: the rest of
// its window, and then the report.
void report_first_paint(HWND painted) {
    if (!painted || !IsWindowVisible(painted)) return;
    RedrawWindow(GetAncestor(painted, GA_ROOT), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::printf("first-paint\n");
    std::fflush(stdout);
    ExitProcess(0);
}

// A paint arrives in one of two ways: from the queue, taken by the
// program's loop (seen here before it is dispatched), or sent at once when
// the program paints before its loop runs (UpdateWindow; seen after it was
// handled).
LRESULT CALLBACK taken_from_queue(int code, WPARAM removed, LPARAM data) {
    const auto* message = reinterpret_cast<const MSG*>(data);
    if (code == HC_ACTION && removed == PM_REMOVE && message->message == WM_PAINT) {
        DispatchMessageW(message);
        report_first_paint(message->hwnd);
    }
    return CallNextHookEx(nullptr, code, removed, data);
}

LRESULT CALLBACK sent_and_handled(int code, WPARAM sender, LPARAM data) {
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(data);
    if (code == HC_ACTION && message->message == WM_PAINT) report_first_paint(message->hwnd);
    return CallNextHookEx(nullptr, code, sender, data);
}

// Before main: the program's own start is what is measured.
const HHOOK queued_probe = SetWindowsHookExW(WH_GETMESSAGE, taken_from_queue, nullptr, GetCurrentThreadId());
const HHOOK sent_probe = SetWindowsHookExW(WH_CALLWNDPROCRET, sent_and_handled, nullptr, GetCurrentThreadId());

}  // namespace
