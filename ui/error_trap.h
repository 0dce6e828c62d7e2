// The error trap of the event dispatch, one for every toolkit: each
// toolkit runs its dispatch of an event to the program's code inside it,
// and so does every way of pressing a button. Whatever escapes is reported
// in the error dialog of the application object that exists (see
// Application), and goes no further: no error crosses a toolkit's frame.
#pragma once

#include <utility>

namespace ui {

// Reports the exception in flight to the application object; dropped
// while there is none. Call only inside a catch block.
void report_escaped_error() noexcept;

// Runs `action`; whatever escapes it is reported.
template <typename Action>
void run_trapped(Action&& action) noexcept {
    try {
        std::forward<Action>(action)();
    } catch (...) {
        report_escaped_error();
    }
}

}  // namespace ui
