// Runs flinear-cli as a separate process, as a script would.
#pragma once

#include <string>
#include <vector>

struct CliRun {
    int status;  // the exit status; 128 + the signal number for a killed process
    std::string out;
    std::string err;
};

// Runs flinear-cli (FLINEAR_CLI_PATH) with the UTF-8 arguments `args` and
// `input` on standard input, and collects what it writes. On POSIX systems
// it runs in the C locale; on Windows with the user's regional settings.
CliRun run_cli(const std::vector<std::string>& args, const std::string& input = {});
