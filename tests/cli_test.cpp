// flinear-cli as a script sees it: arguments, standard input, standard
// output and error, and the exit status.
#include "cli_run.h"
#include "table_rows.h"
#include "numtext/numtext.h"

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

// These are put in front of most solve, parse and format calls whose expected text has a decimal
// comma, so that the result does not depend on the locale of the machine that runs the tests.
const std::string german_options[] = {"--decimal-separator=,", "--thousands-separator=."};

// Takes the arguments by value and inserts the two options in front of them, so the command still
// follows its options: german({"solve", "2", "-4"}) gives the decimal option, the thousands
// option, "solve", "2", "-4".
std::vector<std::string> german(std::vector<std::string> rest) {
    rest.insert(rest.begin(), std::begin(german_options), std::end(german_options));
    return rest;
}

// Digits, a point, digits, a point, digits.
bool is_three_part_number(std::string_view text) {
    // Each round takes one group of digits off the front and then the point after it. "1.2.3" ends
    // with an empty text after the third group and is accepted; "1.2" ends after the second and is
    // not.
    int parts = 0;
    while (true) {
        // find_first_not_of gives npos when only digits are left, and min turns that into the
        // length of the rest. A count of 0 means that a group is missing, which rejects an empty
        // text, a leading point, "1..2" and also "1.2.", whose last point leaves an empty text for
        // the next round.
        const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
        if (digits == 0) return false;
        ++parts;
        text.remove_prefix(digits);
        if (text.empty()) return parts == 3;
        if (text.front() != '.') return false;
        text.remove_prefix(1);
    }
}

// The tool prints -b/a with two decimals: 4 and -4000 give 1000, and -3 and 1 give 0,33. A first
// coefficient of zero, with or without a sign, counts as an answer and not as a failure: its
// message goes to standard output with exit status 0.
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

// In the first row both texts are invalid and the message names only the first. 1e-30 and 1e30 can
// each be held by a float, but their quotient of magnitude 1e60 cannot; 1e39 is already too large
// as an operand. "1.5" fails because the point is the thousands separator here, not the decimal
// one.
TEST(CliSolve, PrintsTheErrorMessageAndExitsOne) {
    const struct {
        const char* a;
        const char* b;
        const char* err;
    } cases[] = {
        {"abc", "x", "flinear-cli: \"abc\" is an invalid float\n"},
        {"1e-30", "1e30", "flinear-cli: Floating point overflow\n"},
        {"1e39", "1", "flinear-cli: Floating point overflow\n"},
        {"2", "1.5", "flinear-cli: \"1.5\" is an invalid float\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = run_cli(german({"solve", c.a, c.b}));
        EXPECT_EQ(run.status, 1) << c.a;
        EXPECT_EQ(run.out, "") << c.a;
        EXPECT_EQ(run.err, c.err) << c.a;
    }
}

// The expected text with the byte 0 needs its length, 9, because a std::string made from the bare
// literal would end at that byte. The literal is also split after \0, since the two zeros that
// follow would otherwise be read as part of the same octal escape.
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

// Without operands, solve reads one pair per line, split at the tab. Unlike a bad operand, a bad
// line does not change the exit status: its error takes the place of the result on standard
// output, and standard error stays empty.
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
    // Nine input lines give nine output lines in the same order, so a script can match them by
    // position. The line "5" and the empty line both fail on an empty text, which is why the same
    // error stands twice in a row.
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

// The rows cover the edges of the float range: 1e-45 rounds to the smallest subnormal,
// 3,4028235e38 is the largest finite value, and 3,4028236e38 is already past the point where
// rounding would still reach it. 94669630483726336 lies exactly halfway between 5BA82AC3 and
// 5BA82AC4, 2^32 from each; the expected pattern is the lower one, where rounding half to even
// would give 5BA82AC4.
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

// Hex digits are taken in either case, but there must be exactly eight of them. Nothing is
// trimmed: the carriage return that solve accepts at the end of a line makes this line an error
// and is shown in it as \r. Negative zero loses its sign in the text, and the largest float is
// printed with an exponent.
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
              "error: \"449A5000\\r\" is not 8 hex digits\n"
              "error: \"xyzxyzxy\" is not 8 hex digits\n");
}

// Each line has its own expected answer, so one comparison of the whole output finds lost,
// doubled, swapped and wrongly joined lines. No separator options are needed, because the input
// holds only digits, blanks and newlines.
TEST(CliLines, KeepOrderAndCountAcrossLargeInputs) {
    // Lines longer than any read buffer, and many short ones around them.
    std::string input;
    std::string expected;
    const std::string long_line(100'000, ' ');
    for (int i = 0; i < 30'000; ++i) {
        // True for i = 5, 10005 and 20005, so three lines of 200,002 bytes stand between the short
        // ones. Each must still be read as the plain number 7, with pattern 40E00000.
        if (i % 10'000 == 5) {
            input += long_line + "7" + long_line + "\n";
            expected += "40E00000\n";
        }
        input += std::to_string(i) + "\n";
        char hex[16];
        // The cast is exact, as a float holds every whole number up to 2^24 and i stays below
        // 30,000. The expected pattern therefore does not depend on any rounding. Eight digits,
        // the newline and the closing zero byte take 10 of the 16 characters.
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

// Each call but the first and the last would be misuse or a normal run without --version: "solve"
// with one operand, a complete solve call, and an unknown command. Status 0 and nothing but the
// version line show that the option is acted on before the command and its operands are checked.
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
    // rfind with position 0 can only match at the very beginning, so this tests that the output
    // starts with the usage line, not just that it contains it.
    EXPECT_EQ(help.out.rfind("Usage: flinear-cli", 0), 0u);
    EXPECT_NE(help.out.find("\n  --version "), std::string::npos);
}

// One minus makes an operand, two make an option, unless "--" came before. After "--" the texts
// "--5" and "--version" reach the number parser, so the status is 1 for an invalid number and not
// 2 for misuse.
TEST(CliUsage, NegativeCoefficientsAreOperands) {
    EXPECT_EQ(run_cli({"solve", "-2", "-4"}).out, "-2.00\n");
    const CliRun run = run_cli({"solve", "--", "--5", "1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "flinear-cli: \"--5\" is an invalid float\n");
    const CliRun version = run_cli({"solve", "--", "--version", "1"});
    EXPECT_EQ(version.status, 1);
    EXPECT_EQ(version.out, "");
    EXPECT_EQ(version.err, "flinear-cli: \"--version\" is an invalid float\n");
}

// The text has to come back in the message exactly as it was given. On Windows run_cli turns the
// UTF-8 of these literals into UTF-16 for the command line, and the last row needs two 16-bit
// units for its one character.
TEST(CliArguments, OperandsKeepTheirTextOutsideAscii) {
    const struct {
        const char* operand;
        const char* err;
    } cases[] = {
        {"\u20135", "flinear-cli: \"\u20135\" is an invalid float\n"},   // en dash
        {"1\u00A0000", "flinear-cli: \"1\u00A0000\" is an invalid float\n"},
        {"\U0001F600", "flinear-cli: \"\U0001F600\" is an invalid float\n"},  // outside the 16-bit range
    };
    for (const auto& c : cases) {
        const CliRun run = run_cli(german({"solve", c.operand, "1"}));
        EXPECT_EQ(run.status, 1) << c.operand;
        EXPECT_EQ(run.err, c.err);
    }
}

// The expected output holds the single byte of the code page: the euro sign goes in as a character
// and comes out as \x80. The literals are split after such a byte because a hex escape takes in
// all hex digits that follow, here the zeros of "000". Rows with status 2 expect no output at all.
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
    // parse answers each of the 100,000 lines with 9 bytes, 900,000 in all, so the output fails
    // while there is still input to work on. The single line of the next row, by contrast, can
    // fail as late as the last flush.
    std::string many_lines;
    for (int i = 0; i < 100'000; ++i) many_lines += std::to_string(i) + "\n";
    const auto write_error = [](int error_number) {
        return "flinear-cli: write error on standard output: " + std::string(std::strerror(error_number)) + "\n";
    };
#if defined(_WIN32)
    // The system reads no bytes from a directory: an invalid function.
    const int unreadable_directory = EINVAL;
    // Windows has no SIGPIPE, so the failed write comes back to the tool as an error, which it
    // reports like any other write error.
    const int reader_gone_status = 3;
    const std::string reader_gone_err = write_error(EPIPE);
#else
    // A directory can be opened for reading on POSIX systems; it is the read that fails, so the
    // tool meets the error on its standard input and not at the start.
    const int unreadable_directory = EISDIR;
    // A tool in a pipeline whose reader has gone ends quietly, by SIGPIPE.
    const int reader_gone_status = 128 + SIGPIPE;
    const std::string reader_gone_err;
#endif
    // There is no field for the output, since the rows with a full device or a closed pipe have
    // nowhere to capture it from. The error texts are built with strerror in the test itself, so
    // they follow the wording of the C library in use.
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
        // Leaves out only the rows that need a device that is always full, on systems where it
        // cannot be opened; the others still run.
        if (!cli_streams_available(c.streams)) continue;
        const CliRun run = run_cli(c.args, c.input, c.streams);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
    }
}

// The other streams test does not look at standard output. This one makes sure that a failed read
// is not also answered with a result, such as the error line of an empty text.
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
    // A death by signal is given as 128 plus the signal number, the way a shell reports it, and as
    // for the closed pipe above.
    EXPECT_EQ(signal_running_cli({"parse"}, lines, SIGFPE), 128 + SIGFPE);
    // The same run without the signal ends normally once its input ends.
    EXPECT_EQ(signal_running_cli({"parse"}, lines, 0), 0);
}
#endif

using flinear::test_rows::operator<<;
using flinear::test_rows::row_name;

// A call of the tool and all that it gives back.
struct CliCall {
    const char* name;
    std::vector<std::string> args;
    // Empty for calls that take everything from their arguments.
    std::string input;
    int status;
    // A std::string and not a C string, because some rows expect a zero byte within the text.
    std::string out;
    std::string err;
};

class CliCalls : public testing::TestWithParam<CliCall> {};

// The one body for all tables of CliCall rows. It checks both streams in full, so each row also
// states which of the two must stay empty; a message sent to the wrong stream fails twice.
TEST_P(CliCalls, GiveTheStatusAndTheOutputs) {
    const CliCall& call = GetParam();
    const CliRun run = run_cli(call.args, call.input);
    EXPECT_EQ(run.status, call.status);
    EXPECT_EQ(run.out, call.out);
    EXPECT_EQ(run.err, call.err);
}

// The tables below join this text into their rows while the program's globals are being
// initialized. Within one source file that happens in order of definition, so this string, like
// separator_rule and invalid, has to stand above the tables that use it.
const std::string try_help = "Try 'flinear-cli --help' for more information.\n";

// The decimal separator "," and the thousands separator ".", each given
// in one of the forms that getopt_long reads.
const CliCall option_forms[] = {
    {"value_after_equals", {"--decimal-separator=,", "--thousands-separator=.", "solve", "4", "-4000"}, "", 0,
     "1.000,00\n", ""},
    {"value_as_next_argument", {"--decimal-separator", ",", "--thousands-separator", ".", "solve", "4", "-4000"}, "",
     0, "1.000,00\n", ""},
    {"shortened_names", {"--dec=,", "--thou=.", "solve", "4", "-4000"}, "", 0, "1.000,00\n", ""},
    {"shortest_names_and_next_argument", {"--d", ",", "--t", ".", "solve", "4", "-4000"}, "", 0, "1.000,00\n", ""},
    {"options_among_the_operands", {"solve", "4", "--decimal-separator", ",", "-4000", "--thousands-separator=."},
     "", 0, "1.000,00\n", ""},
    {"the_last_of_an_option_given_twice", {"--dec=.", "--dec=,", "--thou=.", "solve", "4", "-4000"}, "", 0,
     "1.000,00\n", ""},
    {"empty_value_after_equals", {"--decimal-separator=", "--thousands-separator=.", "solve", "4", "-4000"}, "", 0,
     std::string("1.000\0" "00\n", 9), ""},
    {"empty_value_as_next_argument", {"--decimal-separator", "", "--thousands-separator", ".", "solve", "4", "-4000"},
     "", 0, std::string("1.000\0" "00\n", 9), ""},
    {"minus_value_after_equals", {"--decimal-separator=,", "--thousands-separator=-", "solve", "4", "4000"}, "", 0,
     "-1-000,00\n", ""},
    {"minus_value_as_next_argument", {"--decimal-separator", ",", "--thousands-separator", "-", "solve", "4", "4000"},
     "", 0, "-1-000,00\n", ""},
    // Arguments with one "-" are operands: negative numbers.
    {"negative_second_operand", {"--thousands-separator=,", "solve", "4", "-4000"}, "", 0, "1,000.00\n", ""},
    {"negative_operands", {"--thousands-separator=,", "solve", "-4", "-4000"}, "", 0, "-1,000.00\n", ""},
    {"negative_operands_before_an_option", {"solve", "-4", "-4000", "--thousands-separator=,"}, "", 0,
     "-1,000.00\n", ""},
    {"version_shortened", {"--vers"}, "", 0, "flinear-cli " FLINEAR_VERSION "\n", ""},
    {"version_shortest", {"--v", "solve"}, "", 0, "flinear-cli " FLINEAR_VERSION "\n", ""},
};
// The last argument makes the name of each row's test. GoogleTest wants these names to be unique
// within the suite and made of letters, digits and underscores, so a new row has to keep to that.
INSTANTIATE_TEST_SUITE_P(OptionForms, CliCalls, testing::ValuesIn(option_forms), row_name);

#if defined(_WIN32)
// Begins with a blank because the rows put "the decimal" or "the thousands" in front of it, and
// ends before the quoted value. The wording differs by system in the same way as the accepted
// values do.
const std::string separator_rule = " separator must be one character of Windows-1252, or empty: ";
#else
const std::string separator_rule = " separator must be one byte, or empty: ";
#endif

// Misuse: the reason on one line, then where to read more; exit status 2.
const CliCall misuses[] = {
    {"no_arguments", {}, "", 2, "", "flinear-cli: no command given\n" + try_help},
    {"only_options", {"--dec=,"}, "", 2, "", "flinear-cli: no command given\n" + try_help},
    {"solve_with_one_operand", {"solve", "1"}, "", 2, "", "flinear-cli: wrong number of operands for solve\n" + try_help},
    {"solve_with_three_operands", {"solve", "1", "2", "3"}, "", 2, "",
     "flinear-cli: wrong number of operands for solve\n" + try_help},
    {"parse_with_an_operand", {"parse", "1"}, "", 2, "", "flinear-cli: wrong number of operands for parse\n" + try_help},
    {"format_with_an_operand", {"format", "x"}, "", 2, "",
     "flinear-cli: wrong number of operands for format\n" + try_help},
    {"unknown_command", {"frobnicate"}, "", 2, "", "flinear-cli: unknown command: \"frobnicate\"\n" + try_help},
    {"unknown_command_with_an_escape_sequence", {"\x1b[2J"}, "", 2, "",
     "flinear-cli: unknown command: \"\\033[2J\"\n" + try_help},
    {"single_minus_is_no_option", {"-h"}, "", 2, "", "flinear-cli: unknown command: \"-h\"\n" + try_help},
    {"unknown_option", {"--frobnicate", "solve", "1", "2"}, "", 2, "",
     "flinear-cli: unknown option: \"--frobnicate\"\n" + try_help},
    {"longer_than_an_option", {"--versions"}, "", 2, "", "flinear-cli: unknown option: \"--versions\"\n" + try_help},
    {"option_without_a_name", {"--=,"}, "", 2, "", "flinear-cli: unknown option: \"--=,\"\n" + try_help},
    {"value_for_an_option_without_one", {"--version=1"}, "", 2, "",
     "flinear-cli: option that takes no value: \"--version=1\"\n" + try_help},
    {"value_for_a_shortened_option_without_one", {"--he=x"}, "", 2, "",
     "flinear-cli: option that takes no value: \"--he=x\"\n" + try_help},
    {"value_missing_at_the_end", {"solve", "1", "2", "--thousands-separator"}, "", 2, "",
     "flinear-cli: option without its value: \"--thousands-separator\"\n" + try_help},
    {"separator_of_two_bytes", {"--decimal-separator=ab", "solve", "1", "2"}, "", 2, "",
     "flinear-cli: the decimal" + separator_rule + "\"ab\"\n" + try_help},
    {"command_taken_as_the_value", {"--thousands-separator", "solve", "1", "2"}, "", 2, "",
     "flinear-cli: the thousands" + separator_rule + "\"solve\"\n" + try_help},
    {"end_of_options_taken_as_the_value", {"--thousands-separator", "--", "solve", "1", "2"}, "", 2, "",
     "flinear-cli: the thousands" + separator_rule + "\"--\"\n" + try_help},
    {"version_after_the_end_of_options", {"--", "--version"}, "", 2, "",
     "flinear-cli: unknown command: \"--version\"\n" + try_help},
    {"help_after_the_end_of_options", {"--", "--help"}, "", 2, "",
     "flinear-cli: unknown command: \"--help\"\n" + try_help},
};
// A separator option without "=" takes the next argument whatever it is, even "solve" or "--".
// Those rows therefore expect a complaint about the separator's value and not about a missing
// command.
INSTANTIATE_TEST_SUITE_P(Misuse, CliCalls, testing::ValuesIn(misuses), row_name);

// "--he" is enough to tell --help from the other options, and the "solve" after it is not checked
// for its operands.
TEST(CliUsage, HelpShortenedGoesToStandardOutput) {
    const CliRun run = run_cli({"--he", "solve"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("Usage: flinear-cli", 0), 0u);
    EXPECT_EQ(run.err, "");
}

// Follows the closing quote of the text. When the text was cut, "..." stands between the quote and
// these words, so the rows write it out themselves.
const std::string invalid = " is an invalid float\n";

// Texts of the input and of the arguments in messages: printable text on
// one line, whatever bytes they hold.
const CliCall quoted_texts[] = {
    {"terminal_title_sequence", {"solve", "\x1b]0;x\a", "1"}, "", 1, "",
     "flinear-cli: \"\\033]0;x\\a\"" + invalid},
    {"control_characters_with_names", {"solve", "1", "\a\b\t\n\v\f\r"}, "", 1, "",
     "flinear-cli: \"\\a\\b\\t\\n\\v\\f\\r\"" + invalid},
    {"other_control_characters_in_octal", {"solve", "\x01\x1f\x7f", "1"}, "", 1, "",
     "flinear-cli: \"\\001\\037\\177\"" + invalid},
    {"quote_and_backslash", {"solve", "a\"b\\", "1"}, "", 1, "", "flinear-cli: \"a\\\"b\\\\\"" + invalid},
    {"c1_control_character", {"solve", "\u009b31m", "1"}, "", 1, "", "flinear-cli: \"\\302\\23331m\"" + invalid},
    {"direction_override", {"solve", "\u202e1", "1"}, "", 1, "", "flinear-cli: \"\\342\\200\\2561\"" + invalid},
    {"line_separator", {"solve", "1\u2028", "1"}, "", 1, "", "flinear-cli: \"1\\342\\200\\250\"" + invalid},
    {"printable_text_outside_ascii", {"solve", "\u00e4\u20ac\u00a0", "1"}, "", 1, "",
     "flinear-cli: \"\u00e4\u20ac\u00a0\"" + invalid},
    {"text_of_256_bytes_whole", {"solve", std::string(256, 'x'), "1"}, "", 1, "",
     "flinear-cli: \"" + std::string(256, 'x') + "\"" + invalid},
    {"text_of_257_bytes_cut", {"solve", std::string(257, '0'), "1"}, "", 1, "",
     "flinear-cli: \"" + std::string(256, '0') + "\"..." + invalid},
    {"cut_before_a_character_that_does_not_fit", {"solve", std::string(255, 'x') + "\u00e4", "1"}, "", 1, "",
     "flinear-cli: \"" + std::string(255, 'x') + "\"..." + invalid},
    {"escaped_bytes_of_a_cut_text", {"solve", std::string(300, '\x1b'), "1"}, "", 1, "",
     [] {
         // The limit of 256 counts the bytes of the text, not the characters printed for them. Of
         // the 300 escape bytes 256 are shown, each as the four characters \033, which makes 1024
         // characters between the quotes.
         std::string escaped;
         for (int i = 0; i < 256; ++i) escaped += "\\033";
         return "flinear-cli: \"" + escaped + "\"..." + invalid;
     }()},
    // Input lines: bytes that no argument can hold.
    {"null_and_escape_in_a_line", {"parse"}, std::string("5\0x\n\x1b[31m\n", 10), 0,
     "error: \"5\\000x\"" + invalid + "error: \"\\033[31m\"" + invalid, ""},
    {"bytes_that_are_not_utf8", {"parse"}, "\xff\xfe\n\xc3(\n\xe2\x82\n\xc0\xaf\n\xed\xa0\x80\n\xf4\x90\x80\x80\n", 0,
     "error: \"\\377\\376\"" + invalid + "error: \"\\303(\"" + invalid + "error: \"\\342\\202\"" + invalid +
         "error: \"\\300\\257\"" + invalid + "error: \"\\355\\240\\200\"" + invalid +
         "error: \"\\364\\220\\200\\200\"" + invalid,
     ""},
    {"second_text_of_a_solve_line", {"solve"}, "2\t\x1b\x07\n", 0, "error: \"\\033\\a\"" + invalid, ""},
    {"format_line", {"format"}, "449A5000\x1b\n", 0, "error: \"449A5000\\033\" is not 8 hex digits\n", ""},
};
// A text of 256 bytes is quoted whole, one of 257 is cut. A cut never splits a character: 255
// times "x" and a two-byte letter make 257 bytes, and the quote ends after 255. Bytes that are not
// valid UTF-8, such as an overlong form or a surrogate, are each shown in octal.
INSTANTIATE_TEST_SUITE_P(Quoting, CliCalls, testing::ValuesIn(quoted_texts), row_name);

#if !defined(_WIN32)
// Arguments are bytes here, not necessarily UTF-8.
const CliCall quoted_byte_arguments[] = {
    {"operand_that_is_not_utf8", {"solve", "\xff" "1", "1"}, "", 1, "", "flinear-cli: \"\\3771\"" + invalid},
    {"unknown_command_that_is_not_utf8", {"\xc3"}, "", 2, "", "flinear-cli: unknown command: \"\\303\"\n" + try_help},
};
// These rows cannot run on Windows, where run_cli converts each argument from UTF-8 and throws if
// it is not valid.
INSTANTIATE_TEST_SUITE_P(QuotingBytes, CliCalls, testing::ValuesIn(quoted_byte_arguments), row_name);
#endif

// For texts of more than one character, which the constructor of std::string cannot repeat: an
// escaped tab in a message is a backslash and a "t".
std::string repeated(std::string_view text, std::size_t count) {
    std::string result;
    result.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i) result.append(text);
    return result;
}

// Blanks and tabs are both trimmed around a number, so a line may have a million of them on either
// side and still be a valid one.
const std::string million_blanks(1'000'000, ' ');
const std::string million_tabs(1'000'000, '\t');
// The decimal separator a blank, which the reading puts before the
// trimming: where it stands among the blanks decides.
const std::vector<std::string> blank_decimal = {"--decimal-separator= ", "--thousands-separator=", "parse"};

// Lines longer than the tool keeps whole, each answered as the whole line
// would be, and the line after it as well.
const CliCall long_lines[] = {
    {"million_blanks_around_a_number", {"parse"}, million_blanks + "7" + million_tabs + "\n7\n", 0,
     "40E00000\n40E00000\n", ""},
    {"million_blanks_around_both_texts", {"solve"}, "5" + million_blanks + "\t" + million_blanks + "-10\n", 0,
     "2.00\n", ""},
    {"million_blanks_after_the_second_text", {"solve"}, "2\t-4" + million_blanks, 0, "2.00\n", ""},
    {"decimal_blank_after_a_million_tabs", blank_decimal, million_tabs + " 5\n", 0, "3F000000\n", ""},
    {"decimal_blank_followed_by_a_tab", blank_decimal, million_tabs + " \t5\n", 0,
     "error: \"" + repeated("\\t", 256) + "\"..." + invalid, ""},
    {"decimal_blank_after_200_trailing_tabs", blank_decimal, "1e400" + std::string(200, '\t') + " " + million_tabs + "\n",
     0, "error: Floating point overflow\n", ""},
    {"decimal_blank_after_300_trailing_tabs", blank_decimal, "1e400" + std::string(300, '\t') + " " + million_tabs + "\n",
     0, "error: \"1e400" + repeated("\\t", 251) + "\"..." + invalid, ""},
    {"thousands_blank_far_in_a_run", {"--thousands-separator=\v", "parse"},
     std::string(5000, ' ') + "\v" + million_blanks + "5\n5" + million_blanks + "\n", 0,
     "error: \"" + std::string(256, ' ') + "\"..." + invalid + "40A00000\n", ""},
    {"million_digits", {"parse"}, std::string(1'000'000, '1') + "\n", 0,
     "error: \"" + std::string(256, '1') + "\"..." + invalid, ""},
    {"million_blanks_inside_a_number", {"parse"}, "1" + million_blanks + "2\n", 0,
     "error: \"1" + std::string(255, ' ') + "\"..." + invalid, ""},
    {"bit_pattern_with_a_million_blanks", {"format"}, "449A5000" + million_blanks + "\n", 0,
     "error: \"449A5000" + std::string(248, ' ') + "\"... is not 8 hex digits\n", ""},
    {"long_first_text_of_solve", {"solve"}, std::string(1'000'000, 'x') + "\t1\n", 0,
     "error: \"" + std::string(256, 'x') + "\"..." + invalid, ""},
    {"long_second_text_of_solve", {"solve"}, "2\t" + std::string(1'000'000, 'y') + "\n", 0,
     "error: \"" + std::string(256, 'y') + "\"..." + invalid, ""},
};
// The quoted beginnings add up to 256 bytes of the line: "1e400" and 251 tabs, "449A5000" and 248
// blanks, "1" and 255 blanks. Several rows put a short number on the next line, or after a long
// run, to show that the tool finds its place again.
INSTANTIATE_TEST_SUITE_P(LongLines, CliCalls, testing::ValuesIn(long_lines), row_name);

// Long lines of runs of blanks and control bytes around numbers, with
// separators among those bytes: the tool, which keeps only a part of such
// runs, answers each as the number core answers the whole line.
TEST(CliLongLines, AnswerAsTheWholeLine) {
    // The length is given because the third escape is a zero byte, where a C string would end. The
    // blank stands twice and so is drawn twice as often as each other byte. A newline must not be
    // added: one generated line has to stay one line of input.
    const std::string run_bytes("  \t\0\v\r\x01,", 8);
    const std::string contents[] = {"5", "1e400", "-1,5", "2e-3", "x", std::string(250, '1'), "1 5", "7\t8"};
    // Lengths just below, at and above 256, the most that a message quotes, and around 320, next
    // to very short and very long runs. 0 leaves the number without a run on that side.
    const std::size_t run_lengths[] = {0, 1, 100, 254, 255, 256, 318, 319, 320, 321, 640, 5000, 40000};
    // Each pair is the decimal and then the thousands separator, with '\0' for none. Most of them
    // also occur in run_bytes, so a run can hold separators, and the last pair uses the same byte
    // for both.
    const numtext::separators settings[] = {{' ', '\0'}, {',', '\v'}, {'\t', ','}, {'.', ','}, {'\r', '\r'}};
    // A fixed start value makes a given build produce the same lines in every run, so a failing
    // line number can be looked up again.
    std::uint32_t random = 20270103;
    const auto next = [&random](std::size_t below) {
        // The arithmetic wraps at 2^32, which is well defined for unsigned numbers. The low bits
        // of such a generator repeat after a few steps, so the lowest eight are dropped before the
        // remainder is taken. The argument must not be 0.
        random = random * 1664525u + 1013904223u;
        return static_cast<std::size_t>(random >> 8) % below;
    };
    const auto blank_run = [&] {
        // One byte, and up to two others once each, anywhere in the run:
        // the first occurrence of a separator far from where it begins.
        std::string run(run_lengths[next(std::size(run_lengths))], run_bytes[next(run_bytes.size())]);
        // An empty run has no position to replace, and next(0) would divide by zero, so the loop
        // must test for it.
        for (std::size_t others = next(3); others > 0 && !run.empty(); --others)
            run[next(run.size())] = run_bytes[next(run_bytes.size())];
        return run;
    };
    for (const numtext::separators seps : settings) {
        SCOPED_TRACE("decimal " + std::to_string(seps.decimal) + ", thousands " + std::to_string(seps.thousands));
        std::string input;
        std::vector<std::string> expected;
        for (int line_number = 0; line_number < 150; ++line_number) {
            std::string line = blank_run() + contents[next(std::size(contents))] + blank_run();
            // About every third line gets a second content after the middle run, which puts a long
            // run inside the text instead of at its end.
            if (next(3) == 0) line += contents[next(std::size(contents))] + blank_run();
            input += line + "\n";
            const numtext::parse_result parsed = numtext::parse_coefficient(line, seps);
            // Computed for every line, but used only if the parser did not call the text invalid.
            // Overflow has two sources, the parser and the narrowing to float, and both lead to
            // the same message.
            const numtext::narrow_result narrowed = numtext::narrow_to_float(parsed.value);
            if (parsed.ec == numtext::errc::invalid) {
                // This exact text also serves as a mark: the comparison below accepts any answer
                // that begins with it, and the count of invalid lines looks for it. The quoted
                // rest is checked by the tables above.
                expected.push_back("error: \"");  // the beginning of the conversion error
            } else if (parsed.ec == numtext::errc::overflow || narrowed.ec == numtext::errc::overflow) {
                expected.push_back("error: Floating point overflow");
            } else {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%08X", std::bit_cast<std::uint32_t>(narrowed.value));
                expected.push_back(hex);
            }
        }
        // An argument cannot hold a zero byte, so a separator of 0 is passed as an empty value,
        // which the tool takes as that byte.
        const std::string decimal_option = std::string("--decimal-separator=") + (seps.decimal ? std::string(1, seps.decimal) : "");
        const std::string thousands_option =
            std::string("--thousands-separator=") + (seps.thousands ? std::string(1, seps.thousands) : "");
        const CliRun run = run_cli({decimal_option, thousands_option, "parse"}, input);
        ASSERT_EQ(run.status, 0);
        std::size_t begin = 0;
        std::size_t differing = 0;
        std::size_t invalid_lines = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::size_t end = run.out.find('\n', begin);
            // Has to end the test: without a newline the position is npos, and the next search
            // would start from a meaningless place.
            ASSERT_NE(end, std::string::npos) << "line " << i << " has no answer";
            const std::string_view got = std::string_view(run.out).substr(begin, end - begin);
            const bool same = expected[i] == "error: \"" ? got.starts_with(expected[i]) : got == expected[i];
            // Every difference is counted, but only the first five of a setting are printed, so
            // that a general failure does not flood the log.
            if (!same && ++differing <= 5) ADD_FAILURE() << "line " << i << ": " << got << " instead of " << expected[i];
            invalid_lines += expected[i] == "error: \"";
            begin = end + 1;
        }
        // After the loop begin stands behind the newline of the last expected answer. If it is not
        // the end of the output, the tool wrote more lines than it was given.
        EXPECT_EQ(begin, run.out.size());
        EXPECT_EQ(differing, 0u);
        // Numbers and errors both among the lines.
        EXPECT_GT(invalid_lines, 0u);
        EXPECT_LT(invalid_lines, expected.size());
    }
}

// A line of 200 MB through a pipe: the tool answers it in bounded memory,
// and its error line quotes only the beginning.
struct StreamedLine {
    const char* name;
    // Each piece is a text and how often it is sent, so 200 MiB need only one mebibyte in the test
    // itself.
    std::vector<InputPiece> input;
    std::string out;
};

class CliHugeLines : public testing::TestWithParam<StreamedLine> {};

constexpr std::size_t mebibyte = 1 << 20;
// Well below the 200 MiB of each input, so a tool that kept the whole line would go over it, with
// room left for the program and its libraries.
constexpr std::size_t memory_bound = 64 * mebibyte;

// Uses run_cli_streamed because run_cli takes the input as one string and does not measure memory.
TEST_P(CliHugeLines, AreAnsweredInBoundedMemory) {
    const StreamedCliRun streamed = run_cli_streamed({"parse"}, GetParam().input);
    EXPECT_EQ(streamed.run.status, 0);
    EXPECT_EQ(streamed.run.out, GetParam().out);
    // The longest expected answer has 289 bytes: 8 before the quoted text, 256 of it, 4 for the
    // quote and the dots, and 21 for the rest of the line.
    EXPECT_LT(streamed.run.out.size(), 4096u);
    EXPECT_EQ(streamed.run.err, "");
    // Puts the measured peak into GoogleTest's report even when the test passes, so that growth
    // can be seen before the bound is reached.
    RecordProperty("peak_memory_bytes", std::to_string(streamed.peak_memory));
    // The Windows runner leaves the peak at 0 when it could not be read. Without this check the
    // upper bound would then be met without anything having been measured.
    EXPECT_GT(streamed.peak_memory, 0u);
    EXPECT_LT(streamed.peak_memory, memory_bound) << streamed.peak_memory / mebibyte << " MiB";
}

const StreamedLine huge_lines[] = {
    {"digits", {{std::string(mebibyte, '1'), 200}, {"\n"}},
     "error: \"" + std::string(256, '1') + "\"..." + invalid},
    {"blanks_around_a_number", {{std::string(mebibyte, ' '), 100}, {"7"}, {std::string(mebibyte, '\t'), 100}, {"\n8"}},
     "40E00000\n41000000\n"},
    {"no_newline", {{std::string(mebibyte, 'x'), 200}}, "error: \"" + std::string(256, 'x') + "\"..." + invalid},
};
// In the second row 100 MiB of blanks and 100 MiB of tabs surround the 7, and the 8 after the
// newline shows that the next line is read from its right beginning. The last row ends without a
// newline, so the end of the input has to complete the line.
INSTANTIATE_TEST_SUITE_P(Pipe, CliHugeLines, testing::ValuesIn(huge_lines), row_name);

}  // namespace
