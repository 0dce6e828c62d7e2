#include "cli.h"

#include "cli_io.h"
#include "quoting.h"
#include "runtime/errors.h"
#include "runtime/fpenv.h"
#include "runtime/locale_settings.h"
#include "numtext/numtext.h"
#include "numtext/separators.h"
#include "ulinear/solver.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <getopt.h>

namespace flinear::cli {

namespace {

// Laid out as GNU programs lay out their help, since help2man makes the
// manual page of it: usage lines after the first begin with "or:", and a
// heading ends in a colon with its text indented under it (a paragraph
// flush left after a heading's entries continues that heading's section).
constexpr std::string_view usage_text =
    "Usage: flinear-cli [OPTION]... solve [A B]\n"
    "  or:  flinear-cli [OPTION]... parse\n"
    "  or:  flinear-cli [OPTION]... format\n"
    "Solves 0 = ax + b and converts numbers as the flinear window does.\n"
    "\n"
    "Commands:\n"
    "  solve A B   print x = -B / A as the result field shows it\n"
    "  solve       the same for each line of standard input: A, a tab, B\n"
    "  parse       each line of standard input is a coefficient text; print\n"
    "              its single-precision bit pattern as 8 hex digits\n"
    "  format      each line of standard input is 8 hex digits of a\n"
    "              single-precision bit pattern; print its text with 2 decimals\n"
    "Each line of standard input gives one line of output: the result text, or\n"
    "\"error: \" and the error's message.\n"
    "\n"
    "Options:\n"
    "  --decimal-separator=C    use the byte C as decimal separator\n"
    "  --thousands-separator=C  use the byte C as thousands separator\n"
    "                           (an empty C is the byte 0; without these\n"
    "                           options the locale's separators apply)\n"
    "  --help                   print this help and exit\n"
    "  --version                print the program's name and version and exit\n"
    "  --                       end of options: what follows are operands\n"
    "An option's value may also be the argument after it, as in\n"
    "--decimal-separator , and an option may be shortened to a beginning that no\n"
    "other option has, as in --dec=, or --vers. An argument that begins with a\n"
    "single \"-\", such as -4000, is an operand.\n"
    "\n"
    "Messages:\n"
    "  Messages on standard error begin with \"flinear-cli: \". A text of the\n"
    "  input or of an argument is shown in double quotes, on one line: control\n"
    "  characters, bytes that are not UTF-8, and characters that break a line or\n"
    "  turn its direction are written as C escapes (\\t, \\r, \\033 in octal),\n"
    "  and \" and \\ as \\\" and \\\\. Of a text longer than 256 bytes, the first\n"
    "  256 are shown, followed by ... after the closing quote.\n"
    "\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  solve A B failed; its error message is on standard error\n"
    "  2  misuse; the reason is on standard error, and where to read more\n"
    "  3  reading standard input or writing standard output failed; the\n"
    "     output ends where it failed, and the reason is on standard error\n";

// The project's version, from CMake's project() command.
constexpr std::string_view version_text = "flinear-cli " FLINEAR_VERSION "\n";

// A line on standard error, after the program's name. Nothing is left to
// report a failure of standard error to, and the status already says that
// something failed.
void tell(std::string_view text) {
    // A view need not end in a zero byte, so its length goes along as the precision, which printf
    // takes as an int.
    std::fprintf(stderr, "flinear-cli: %.*s\n", static_cast<int>(text.size()), text.data());
}

// What a long line keeps holds every byte that a message shows of it.
static_assert(BoundedLine::run_kept > shown_text_limit);

// The message of an error that converting `text` returned or raised: the
// conversion error quotes the text as messages show texts, in the number
// core's words.
std::string message_of(const Error& error, std::string_view text) {
    if (error.kind() != ErrorKind::Conversion) return error.message();
    static const std::string unquoted = numtext::invalid_float_message({});  // "" is an invalid float
    return quoted(text).append(unquoted, 2);
}

// The text of a and b whose conversion failed: a's, unless it converts.
std::string_view failed_text(std::string_view a, std::string_view b, numtext::separators seps) {
    return std::holds_alternative<Error>(convert_coefficient(a, seps)) ? a : b;
}

void solve_line(std::string_view line, numtext::separators seps, LineOutput& out) {
    const std::size_t tab = line.find('\t');
    const std::string_view a = line.substr(0, tab);
    const std::string_view b = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    try {
        auto result = calculate_or_error(a, b, seps);
        if (const auto* error = std::get_if<Error>(&result)) {
            out.error_line(message_of(*error, failed_text(a, b, seps)));
        } else {
            out.line(std::get<std::string>(result));
        }
    } catch (const Error& error) {  // the quotient's overflow, raised where it happens
        out.error_line(error.message());
    }
}

void parse_line(std::string_view line, numtext::separators seps, LineOutput& out) {
    const auto converted = convert_coefficient(line, seps);
    if (const auto* error = std::get_if<Error>(&converted)) {
        out.error_line(message_of(*error, line));
        return;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", std::bit_cast<std::uint32_t>(std::get<float>(converted)));
    out.line(std::string_view(hex, 8));
}

// Takes exactly 8 digits of either case, without prefix or blanks. A line ending in a carriage
// return has 9 bytes and is refused.
std::optional<std::uint32_t> bit_pattern(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    std::uint32_t bits = 0;
    for (char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else return std::nullopt;
        // Each digit moves the earlier ones up by 4 bits: "3F8" goes 3, 3F, 3F8. Eight digits fill
        // the 32 bits exactly, so nothing is shifted out.
        bits = bits << 4 | digit;
    }
    return bits;
}

void format_line(std::string_view line, numtext::separators seps, LineOutput& out) {
    if (const auto bits = bit_pattern(line)) {
        char text[numtext::max_formatted_length];
        out.line(std::string_view(text, numtext::format_number(std::bit_cast<float>(*bits), 2, seps, text)));
    } else {
        out.error_line(quoted(line) + " is not 8 hex digits");
    }
}

// solve A B: the result on standard output, or the error on standard error.
int solve_operands(std::string_view a, std::string_view b, numtext::separators seps) {
    try {
        std::string result = calculate(a, b, seps);
        result.push_back('\n');
        write_standard_output(result);
        return exit_done;
    } catch (const Error& error) {
        tell(message_of(error, failed_text(a, b, seps)));
        return exit_solve_failed;
    }
}

// A null with_operands marks a command that works on standard input only; dispatch must test it
// before the call.
struct Command {
    std::string_view name;
    // What each line of standard input gives.
    void (*each_line)(std::string_view line, numtext::separators seps, LineOutput& out);
    // The command with two operands, where it has that form.
    int (*with_operands)(std::string_view a, std::string_view b, numtext::separators seps);
};

constexpr Command commands[] = {
    {"solve", solve_line, solve_operands},
    {"parse", parse_line, nullptr},
    {"format", format_line, nullptr},
};

// After a failed write the buffer is not flushed again: LineOutput clears it only once a write
// succeeded, so a second flush would send the same block twice.
int run_on_lines(const Command& command, numtext::separators seps) {
    LineOutput out;
    try {
        for_each_input_line([&](std::string_view line) { command.each_line(line, seps, out); });
    } catch (const StreamError& error) {
        // The results of the lines before a failed read are kept.
        if (error.stream() == StreamError::Stream::StandardInput) out.flush();
        throw;
    }
    out.flush();
    return exit_done;
}

int misuse(std::string_view why) {
    tell(why);
    std::fputs("Try 'flinear-cli --help' for more information.\n", stderr);
    return exit_misuse;
}

// What the options and operands ask for.
struct Invocation {
    // Unset means the option was not given, which differs from a given byte 0.
    std::optional<char> decimal;
    std::optional<char> thousands;
    // The command's name comes first, then its operands. The views refer to the caller's
    // arguments, which must outlive this.
    std::vector<std::string_view> operands;
    std::string_view text_to_print;  // --help or --version: print it and end
    std::string misuse;              // why the arguments cannot be taken
};

// The byte that the value of a separator option names, if it names one.
std::optional<char> separator_byte(std::string_view value) {
#if defined(_WIN32)
    // Arguments arrive as UTF-16 and are handed on in UTF-8: a value of one
    // character that Windows-1252 holds is that byte (which is not 0 for a
    // character of more than one UTF-8 byte).
    if (value.size() > 1) {
        const char byte = numtext::separator_from_locale_text(value, true, '\0');
        if (byte == '\0') return std::nullopt;
        return byte;
    }
#endif
    if (value.size() > 1) return std::nullopt;
    return value.empty() ? '\0' : value[0];
}

#if defined(_WIN32)
constexpr const char* separator_rule = " separator must be one character of Windows-1252, or empty: ";
#else
constexpr const char* separator_rule = " separator must be one byte, or empty: ";
#endif

enum OptionCode : int {
    decimal_option = 'd',
    thousands_option = 't',
    help_option = 'h',
    version_option = 'v',
};

constexpr option long_options[] = {
    {"decimal-separator", required_argument, nullptr, decimal_option},
    {"thousands-separator", required_argument, nullptr, thousands_option},
    {"help", no_argument, nullptr, help_option},
    {"version", no_argument, nullptr, version_option},
    {nullptr, 0, nullptr, 0},
};

// getopt_long reads each argument that begins with "--" (other than "--"
// itself, the end of options): its name, shortened or whole, and its value
// after "=" or in the next argument. The rest are operands, also between
// options and after the command, and so are arguments with a single "-",
// which are negative numbers here, not short options. Its own messages are
// off: ours quote the argument exactly as given, in the same words on every
// system.
Invocation read_arguments(std::span<const std::string_view> arguments) {
    Invocation invocation;
    // C strings for getopt_long, after the program's name.
    std::vector<std::string> strings{"flinear-cli"};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& string : strings) argv.push_back(string.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(strings.size());

    opterr = 0;
    for (int next = 1; next < argc;) {
        const std::string_view arg = strings[static_cast<std::size_t>(next)];
        if (arg == "--") {
            invocation.operands.insert(invocation.operands.end(), arguments.begin() + next, arguments.end());
            break;
        }
        if (!arg.starts_with("--")) {
            invocation.operands.push_back(arguments[static_cast<std::size_t>(next - 1)]);
            ++next;
            continue;
        }
        // A long option leaves getopt_long's state clear: nothing of the
        // argument remains to be read at the next call, which starts here.
        // "+": no moving of operands behind the options, which this loop
        // sorts out itself; ":" tells a missing value from an unknown option.
        optind = next;
        const int code = getopt_long(argc, argv.data(), "+:", long_options, nullptr);
        next = optind;
        switch (code) {
        case decimal_option:
        case thousands_option: {
            auto& target = code == decimal_option ? invocation.decimal : invocation.thousands;
            target = separator_byte(optarg);
            if (!target) {
                invocation.misuse = std::string("the ") + (code == decimal_option ? "decimal" : "thousands") +
                                    separator_rule + quoted(optarg);
                return invocation;
            }
            break;
        }
        case help_option: invocation.text_to_print = usage_text; return invocation;
        case version_option: invocation.text_to_print = version_text; return invocation;
        case ':':
            // A value missing, or, from MinGW-w64's getopt_long, one given
            // after "=" to an option that takes none.
            invocation.misuse =
                (arg.find('=') != std::string_view::npos ? "option that takes no value: " : "option without its value: ") +
                quoted(arg);
            return invocation;
        default:
            // glibc gives an option with a value that takes none as "?",
            // with its code in optopt.
            invocation.misuse = (optopt != 0 ? "option that takes no value: " : "unknown option: ") + quoted(arg);
            return invocation;
        }
    }
    if (invocation.operands.empty()) invocation.misuse = "no command given";
    return invocation;
}

// The options' separators, and the locale's for those not given.
numtext::separators resolve_separators(const Invocation& invocation) {
    numtext::separators seps = numtext::default_separators;
    // The locale is left alone when both separators are given.
    if (!invocation.decimal || !invocation.thousands) seps = load_locale_separators();
    if (invocation.decimal) seps.decimal = *invocation.decimal;
    if (invocation.thousands) seps.thousands = *invocation.thousands;
    return seps;
}

int dispatch(std::span<const std::string_view> arguments) {
    const Invocation invocation = read_arguments(arguments);
    if (!invocation.text_to_print.empty()) {
        write_standard_output(invocation.text_to_print);
        return exit_done;
    }
    if (!invocation.misuse.empty()) return misuse(invocation.misuse);

    const std::string_view name = invocation.operands.front();
    const auto operands = std::span(invocation.operands).subspan(1);
    for (const Command& command : commands) {
        if (command.name != name) continue;
        if (operands.empty()) return run_on_lines(command, resolve_separators(invocation));
        if (operands.size() == 2 && command.with_operands)
            return command.with_operands(operands[0], operands[1], resolve_separators(invocation));
        return misuse("wrong number of operands for " + std::string(name));
    }
    return misuse("unknown command: " + quoted(name));
}

}  // namespace

int run(std::span<const std::string_view> arguments) {
    fpenv::install_fault_conversion();
    fpenv::load_settings();
    try {
        const int status = dispatch(arguments);
        // Closing comes before the status is returned because buffered output may fail only now;
        // the StreamError then replaces even a status of 0 with exit_stream_failed.
        finish_standard_output();
        return status;
    } catch (const StreamError& error) {
        tell(error.message());
        return exit_stream_failed;
    }
}

}  // namespace flinear::cli
