// flinear-cli: the solver, the coefficient conversion and the result
// formatting from a terminal or a script. The entry points (cli_main.cpp,
// cli_main_win32.cpp) hand it the arguments in UTF-8.
#pragma once

#include <span>
#include <string_view>

namespace flinear::cli {

// The exit statuses, as --help lists them.
enum ExitStatus : int {
    exit_done = 0,
    exit_solve_failed = 1,
    exit_misuse = 2,
    exit_stream_failed = 3,
};

// Runs the tool with `arguments` (without the program's name) and returns
// its exit status. Installs the fault conversion and loads the
// floating-point settings first.
int run(std::span<const std::string_view> arguments);

}  // namespace flinear::cli
