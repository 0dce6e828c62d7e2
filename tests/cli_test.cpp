// flinear-cli as a script sees it: arguments, standard input, standard
// output and error, and the exit status.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string german_options[] = {"--decimal-separator=,", "--thousands-separator=."};

std::vector<std::string> german(std::vector<std::string> rest) {
    rest.insert(rest.begin(), std::begin(german_options), std::end(german_options));
    return rest;
}

// Digits, a point, digits, a point, digits.
bool is_three_part_number(std::string_view text) {
    int parts = 0;
    while (true) {
        const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
        if (digits == 0) return false;
        ++parts;
        text.remove_prefix(digits);
        if (text.empty()) return parts == 3;
        if (text.front() != '.') return false;
        text.remove_prefix(1);
    }
}

TEST(CliSolve, PrintsTheResultTextAndExitsZero) {
    const struct {
        const char* a;
        const char* b;
        const char* out;
    } cases[] = {
        {"2", "-4", "2,00\n"},
        {"4", "-4000", "1.000,00\n"},
        {"-3", "1", "0,33\n"},
        {"0", "0", "Eingabefehler, Division durch NULL!\n"},
        {"-0", "5", "Eingabefehler, Division durch NULL!\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = run_cli(german({"solve", c.a, c.b}));
        EXPECT_EQ(run.status, 0) << c.a;
        EXPECT_EQ(run.out, c.out) << c.a;
        EXPECT_EQ(run.err, "");
    }
}

TEST(CliSolve, PrintsTheErrorMessageAndExitsOne) {
    const struct {
        const char* a;
        const char* b;
        const char* err;
    } cases[] = {
        {"abc", "x", "\"abc\" is an invalid float\n"},
        {"1e-30", "1e30", "Floating point overflow\n"},
        {"1e39", "1", "Floating point overflow\n"},
        {"2", "1.5", "\"1.5\" is an invalid float\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = run_cli(german({"solve", c.a, c.b}));
        EXPECT_EQ(run.status, 1) << c.a;
        EXPECT_EQ(run.out, "") << c.a;
        EXPECT_EQ(run.err, c.err) << c.a;
    }
}

TEST(CliSolve, UsesTheLocaleSeparatorsWithoutOptions) {
#if defined(_WIN32)
    // The user's regional settings, US English in the tests (under Wine
    // those of LC_ALL=C.UTF-8): "." and ",".
    EXPECT_EQ(run_cli({"solve", "4", "-4000"}).out, "1,000.00\n");
#else
    // The C locale: "." and no thousands separator.
    EXPECT_EQ(run_cli({"solve", "4", "-4000"}).out, "1000.00\n");
#endif
    // An option replaces one separator, the other stays the locale's.
    EXPECT_EQ(run_cli({"--thousands-separator=,", "solve", "4", "-4000"}).out, "1,000.00\n");
    // An empty separator is the byte 0.
    EXPECT_EQ(run_cli({"--decimal-separator=", "--thousands-separator=.", "solve", "4", "-4000"}).out,
              std::string("1.000\0" "00\n", 9));
}

TEST(CliSolve, ReadsLinesOfStandardInput) {
    const std::string input =
        "2\t-4\n"
        "1e-30\t1e30\n"    // an error ends only its line
        "3\t1\n"
        "5\n"              // no tab: b is empty
        "\n"               // an empty line
        "abc\tdef\n"
        "2\t-4\r\n"        // the carriage return belongs to b, and is trimmed
        "0\t7\n"
        "4\t-4000";        // the last line needs no newline
    const CliRun run = run_cli(german({"solve"}), input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "2,00\n"
              "error: Floating point overflow\n"
              "-0,33\n"
              "error: \"\" is an invalid float\n"
              "error: \"\" is an invalid float\n"
              "error: \"abc\" is an invalid float\n"
              "2,00\n"
              "Eingabefehler, Division durch NULL!\n"
              "1.000,00\n");
    EXPECT_EQ(run.err, "");
}

TEST(CliParse, PrintsTheBitPatternOfEachLine) {
    const CliRun run = run_cli(german({"parse"}), "1,5\n-0\n1e-45\n3,4028235e38\n3,4028236e38\n1.5\n94669630483726336\n\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "3FC00000\n"
              "80000000\n"
              "00000001\n"
              "7F7FFFFF\n"
              "error: Floating point overflow\n"
              "error: \"1.5\" is an invalid float\n"
              "5BA82AC3\n"
              "error: \"\" is an invalid float\n");
}

TEST(CliFormat, PrintsTheTextOfEachBitPattern) {
    const CliRun run = run_cli(german({"format"}), "449A5000\nc996b438\n7F7FFFFF\n80000000\n7FC00000\nFF800000\n449A500\n449A5000\r\nxyzxyzxy\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "1.234,50\n"
              "-1.234.567,00\n"
              "3,402823466E+38\n"
              "0,00\n"
              "Nan\n"
              "-Inf\n"
              "error: \"449A500\" is not 8 hex digits\n"
              "error: \"449A5000\r\" is not 8 hex digits\n"
              "error: \"xyzxyzxy\" is not 8 hex digits\n");
}

TEST(CliLines, KeepOrderAndCountAcrossLargeInputs) {
    // Lines longer than any read buffer, and many short ones around them.
    std::string input;
    std::string expected;
    const std::string long_line(100'000, ' ');
    for (int i = 0; i < 30'000; ++i) {
        if (i % 10'000 == 5) {
            input += long_line + "7" + long_line + "\n";
            expected += "40E00000\n";
        }
        input += std::to_string(i) + "\n";
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X\n", std::bit_cast<std::uint32_t>(static_cast<float>(i)));
        expected += hex;
    }
    const CliRun run = run_cli({"parse"}, input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
}

TEST(CliUsage, HelpGoesToStandardOutput) {
    const CliRun run = run_cli({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Usage: flinear-cli"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

TEST(CliUsage, VersionGoesToStandardOutputFromAnyPlaceBeforeTheEndOfOptions) {
    const std::vector<std::vector<std::string>> calls = {
        {"--version"},
        {"--version", "solve", "1"},  // misuse without it
        {"solve", "2", "-4", "--version"},
        {"--decimal-separator=,", "--version", "frobnicate"},
        {"--version", "--help"},      // the first of the two wins
    };
    for (const auto& args : calls) {
        const CliRun run = run_cli(args);
        EXPECT_EQ(run.status, 0) << args[0];
        EXPECT_EQ(run.out, "flinear-cli " FLINEAR_VERSION "\n") << args[0];
        EXPECT_EQ(run.err, "") << args[0];
    }
    // The project's version is a three-part number.
    EXPECT_TRUE(is_three_part_number(FLINEAR_VERSION)) << FLINEAR_VERSION;
    // --help, in turn, wins when it comes first, and names --version.
    const CliRun help = run_cli({"--help", "--version"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: flinear-cli", 0), 0u);
    EXPECT_NE(help.out.find("\n  --version "), std::string::npos);
}

TEST(CliUsage, MisuseShowsTheUsageOnStandardErrorAndExitsTwo) {
    const std::vector<std::vector<std::string>> misuses = {
        {},
        {"solve", "1"},
        {"solve", "1", "2", "3"},
        {"parse", "1"},
        {"format", "x"},
        {"frobnicate"},
        {"--frobnicate", "solve", "1", "2"},
        {"--decimal-separator=ab", "solve", "1", "2"},
        {"--thousands-separator", "solve", "1", "2"},
        {"--version=1"},
        {"--versions"},
        {"--", "--version"},          // after the end of options, an unknown command
        {"--", "--help"},
    };
    for (const auto& args : misuses) {
        const CliRun run = run_cli(args);
        EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("Usage: flinear-cli"), std::string::npos);
    }
}

TEST(CliUsage, NegativeCoefficientsAreOperands) {
    EXPECT_EQ(run_cli({"solve", "-2", "-4"}).out, "-2.00\n");
    const CliRun run = run_cli({"solve", "--", "--5", "1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "\"--5\" is an invalid float\n");
    const CliRun version = run_cli({"solve", "--", "--version", "1"});
    EXPECT_EQ(version.status, 1);
    EXPECT_EQ(version.out, "");
    EXPECT_EQ(version.err, "\"--version\" is an invalid float\n");
}

TEST(CliArguments, OperandsKeepTheirTextOutsideAscii) {
    const struct {
        const char* operand;
        const char* err;
    } cases[] = {
        {"\u20135", "\"\u20135\" is an invalid float\n"},   // en dash
        {"1\u00A0000", "\"1\u00A0000\" is an invalid float\n"},
        {"\U0001F600", "\"\U0001F600\" is an invalid float\n"},  // outside the 16-bit range
    };
    for (const auto& c : cases) {
        const CliRun run = run_cli(german({"solve", c.operand, "1"}));
        EXPECT_EQ(run.status, 1) << c.operand;
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(CliArguments, ASeparatorIsOneByteOfWindows1252) {
    const struct {
        std::string option;
        int status;
        std::string out;
    } cases[] = {
        {"--thousands-separator='", 0, "1'000,00\n"},
#if defined(_WIN32)
        // Arguments are text here: one character that the code page holds.
        {"--thousands-separator=\u2019", 0, "1\x92" "000,00\n"},
        {"--thousands-separator=\u20AC", 0, "1\x80" "000,00\n"},
        {"--thousands-separator=\u00A0", 0, "1\xA0" "000,00\n"},
        {"--thousands-separator=\u202F", 2, ""},  // not in the code page
        {"--thousands-separator=\U0001F600", 2, ""},
        {"--thousands-separator=\u2019\u2019", 2, ""},
#else
        // Arguments are bytes here.
        {"--thousands-separator=\x92", 0, "1\x92" "000,00\n"},
        {"--thousands-separator=\xA0", 0, "1\xA0" "000,00\n"},
        {"--thousands-separator=\u2019", 2, ""},  // three bytes
#endif
        {"--thousands-separator=ab", 2, ""},
    };
    for (const auto& c : cases) {
        const CliRun run = run_cli({"--decimal-separator=,", c.option, "solve", "4", "-4000"});
        EXPECT_EQ(run.status, c.status) << c.option;
        EXPECT_EQ(run.out, c.out) << c.option;
    }
}

// A script must be able to trust exit status 0: a result that could not be
// written, or input that could not be read, ends the tool with status 3 and
// the system's reason, never with a truncated result reported as done.
TEST(CliStreams, FailedReadsAndWritesEndWithStatusThreeAndTheReason) {
    std::string many_lines;
    for (int i = 0; i < 100'000; ++i) many_lines += std::to_string(i) + "\n";
    const auto write_error = [](int error_number) {
        return "flinear-cli: write error on standard output: " + std::string(std::strerror(error_number)) + "\n";
    };
#if defined(_WIN32)
    // The system reads no bytes from a directory: an invalid function.
    const int unreadable_directory = EINVAL;
    const int reader_gone_status = 3;
    const std::string reader_gone_err = write_error(EPIPE);
#else
    const int unreadable_directory = EISDIR;
    // A tool in a pipeline whose reader has gone ends quietly, by SIGPIPE.
    const int reader_gone_status = 128 + SIGPIPE;
    const std::string reader_gone_err;
#endif
    const struct {
        CliStreams streams;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string err;
    } cases[] = {
        {CliStreams::OutputFull, {"parse"}, many_lines, 3, write_error(ENOSPC)},  // in the middle of a batch
        {CliStreams::OutputFull, {"solve"}, "2\t-4\n", 3, write_error(ENOSPC)},  // at the last flush
        {CliStreams::OutputFull, {"solve", "2", "-4"}, "", 3, write_error(ENOSPC)},
        {CliStreams::OutputFull, {"--version"}, "", 3, write_error(ENOSPC)},
        {CliStreams::OutputReaderGone, {"format"}, std::string(1000, '\n'), reader_gone_status, reader_gone_err},
        {CliStreams::InputDirectory, {"parse"}, "", 3,
         "flinear-cli: read error on standard input: " + std::string(std::strerror(unreadable_directory)) + "\n"},
    };
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE("row " + std::to_string(row));
        if (!cli_streams_available(c.streams)) continue;
        const CliRun run = run_cli(c.args, c.input, c.streams);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(CliStreams, AnUnreadableInputGivesNoOutput) {
    const CliRun run = run_cli({"solve"}, "", CliStreams::InputDirectory);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "");
}

#if !defined(_WIN32)
TEST(CliSignals, AFloatingPointSignalSentByAProcessEndsTheTool) {
    // The fault conversion takes only faults of instructions; a SIGFPE sent
    // by kill has its default effect, as it would without the conversion.
    std::string lines;
    for (int i = 0; i < 100'000; ++i) lines += "0\n";  // more than a pipe and a read block hold
    EXPECT_EQ(signal_running_cli({"parse"}, lines, SIGFPE), 128 + SIGFPE);
    // The same run without the signal ends normally once its input ends.
    EXPECT_EQ(signal_running_cli({"parse"}, lines, 0), 0);
}
#endif

}  // namespace
