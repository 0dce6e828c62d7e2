// Runs flinear-cli as a separate process, as a script would.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct CliRun {
    int status;  // the exit status; 128 + the signal number for a killed process
    std::string out;
    std::string err;
};

// Where the program's standard streams lead.
enum class CliStreams {
    Files,           // input from a file that holds `input`, output into files
    InputDirectory,  // standard input is a directory, which cannot be read
    OutputFull,      // standard output is a device with no space left (/dev/full)
    OutputReaderGone,  // standard output is a pipe whose reader has gone
};

// Whether this system can give the program `streams`.
bool cli_streams_available(CliStreams streams);

// Runs flinear-cli (FLINEAR_CLI_PATH) with the UTF-8 arguments `args` and
// `input` on standard input, and collects what it writes (of standard
// output, only with CliStreams::Files). On POSIX systems it runs in the C
// locale, with the default action for SIGPIPE; on Windows with the user's
// regional settings.
CliRun run_cli(const std::vector<std::string>& args, const std::string& input = {},
               CliStreams streams = CliStreams::Files);

// A part of an input that is written, not held: `text`, `count` times.
struct InputPiece {
    std::string text;
    std::size_t count = 1;
};

struct StreamedCliRun {
    CliRun run;
    std::size_t peak_memory;  // bytes: the most resident memory the program had at once
};

// Runs flinear-cli with `args` and writes the pieces one after the other
// through a pipe to its standard input, so that an input of any length
// costs this process no more than its pieces; its output goes into files.
// Where an emulator runs the program, the memory is the emulator's.
StreamedCliRun run_cli_streamed(const std::vector<std::string>& args, const std::vector<InputPiece>& input);

#if !defined(_WIN32)
// Starts flinear-cli with `args` and feeds it `input` while collecting its
// output. At its first output, by which time the program is at work, sends
// it `signal_number` from this process and closes its standard input; then
// returns its exit status once it has ended.
int signal_running_cli(const std::vector<std::string>& args, const std::string& input, int signal_number);
#endif
