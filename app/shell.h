// The application shell of the windowed program: start-up, the event loop
// and shutdown around the main window Tflinear.
#pragma once

#include <functional>
#include <string>

namespace flinear {

struct ShellOptions {
    // Where the form descriptions and pictures are found, in the toolkit's
    // notation; empty for the program's own resources.
    std::string resource_prefix;
    // Runs once the toolkit exists, before the application starts; lets a
    // test drive the program from its event loop. The program sets none.
    std::function<void()> toolkit_ready;
};

// Runs the program and returns its exit code: 0 after a normal end, 217
// when an error escaped the start-up and was answered with OK. Ending from
// the error dialog ends the process inside.
int run_shell(int& argc, char** argv, const ShellOptions& options = {});

}  // namespace flinear
