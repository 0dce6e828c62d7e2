// flinear-cli: the solver, the coefficient conversion and the result
// formatting from a terminal or a script.
#include "runtime/errors.h"
#include "runtime/fpenv.h"
#include "runtime/locale_settings.h"
#include "numtext/numtext.h"
#include "numtext/separators.h"
#include "ulinear/solver.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#if defined(_WIN32)
#include "runtime/utf16.h"

#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr std::string_view usage_text =
    "Usage: flinear-cli [OPTION]... solve [A B]\n"
    "       flinear-cli [OPTION]... parse\n"
    "       flinear-cli [OPTION]... format\n"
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
    "\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  solve A B failed; its error message is on standard error\n"
    "  2  misuse; the reason and the usage are on standard error\n";

// The project's version, from CMake's project() command.
constexpr std::string_view version_text = "flinear-cli " FLINEAR_VERSION "\n";

// Output is written in blocks of this size.
constexpr std::size_t output_block_size = 1 << 16;

class Output {
public:
    Output() { buffer_.reserve(output_block_size); }
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void line(std::string_view text) {
        if (buffer_.size() + text.size() + 1 > output_block_size) flush();
        buffer_.append(text);
        buffer_.push_back('\n');
    }
    void error_line(std::string_view message) {
        buffer_.append("error: ");
        line(message);
    }
    void flush() {
        if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
        buffer_.clear();
    }

private:
    std::string buffer_;
};

// Calls `handle` with each line of standard input: the bytes between two
// newlines, and the bytes after the last newline if there are any.
template <typename Handler>
void for_each_input_line(Handler&& handle) {
    std::vector<char> chunk(1 << 16);
    std::string pending;
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), stdin)) > 0) {
        std::string_view data(chunk.data(), got);
        for (std::size_t newline; (newline = data.find('\n')) != std::string_view::npos;) {
            if (pending.empty()) {
                handle(data.substr(0, newline));
            } else {
                pending.append(data.substr(0, newline));
                handle(std::string_view(pending));
                pending.clear();
            }
            data.remove_prefix(newline + 1);
        }
        pending.append(data);
    }
    if (!pending.empty()) handle(std::string_view(pending));
}

void solve_lines(numtext::separators seps) {
    Output out;
    for_each_input_line([&](std::string_view line) {
        const std::size_t tab = line.find('\t');
        const std::string_view a = line.substr(0, tab);
        const std::string_view b = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        try {
            auto result = flinear::calculate_or_error(a, b, seps);
            if (const auto* error = std::get_if<flinear::Error>(&result)) {
                out.error_line(error->message());
            } else {
                out.line(std::get<std::string>(result));
            }
        } catch (const flinear::Error& error) {  // the quotient's overflow, from the fault conversion
            out.error_line(error.message());
        }
    });
}

void parse_lines(numtext::separators seps) {
    Output out;
    for_each_input_line([&](std::string_view line) {
        const auto converted = flinear::convert_coefficient(line, seps);
        if (const auto* error = std::get_if<flinear::Error>(&converted)) {
            out.error_line(error->message());
            return;
        }
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", std::bit_cast<std::uint32_t>(std::get<float>(converted)));
        out.line(std::string_view(hex, 8));
    });
}

std::optional<std::uint32_t> bit_pattern(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    std::uint32_t bits = 0;
    for (char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else return std::nullopt;
        bits = bits << 4 | digit;
    }
    return bits;
}

void format_lines(numtext::separators seps) {
    Output out;
    for_each_input_line([&](std::string_view line) {
        if (const auto bits = bit_pattern(line)) {
            char text[numtext::max_formatted_length];
            out.line(std::string_view(text, numtext::format_number(std::bit_cast<float>(*bits), 2, seps, text)));
        } else {
            std::string message = "\"";
            message.append(line);
            message.append("\" is not 8 hex digits");
            out.error_line(message);
        }
    });
}

int misuse(std::string_view why) {
    std::fprintf(stderr, "flinear-cli: %.*s\n%.*s", static_cast<int>(why.size()), why.data(),
                 static_cast<int>(usage_text.size()), usage_text.data());
    return 2;
}

bool take_separator_option(std::string_view arg, std::string_view name, std::optional<char>& target) {
    if (!arg.starts_with(name)) return false;
    const std::string_view value = arg.substr(name.size());
#if defined(_WIN32)
    // Arguments arrive as UTF-16 and are handed on in UTF-8: a value of one
    // character that Windows-1252 holds is that byte (which is not 0 for a
    // character of more than one UTF-8 byte).
    if (value.size() > 1) {
        const char byte = numtext::separator_from_locale_text(value, true, '\0');
        if (byte == '\0') return false;
        target = byte;
        return true;
    }
#endif
    if (value.size() > 1) return false;
    target = value.empty() ? '\0' : value[0];
    return true;
}

int run(int argc, char** argv) {
    flinear::fpenv::install_fault_conversion();
    flinear::fpenv::load_settings();

    std::optional<char> decimal_option;
    std::optional<char> thousands_option;
    std::vector<std::string_view> operands;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options_ended || !arg.starts_with("--")) {
            operands.push_back(arg);
        } else if (arg == "--") {
            options_ended = true;
        } else if (arg == "--help") {
            std::fwrite(usage_text.data(), 1, usage_text.size(), stdout);
            return 0;
        } else if (arg == "--version") {
            std::fwrite(version_text.data(), 1, version_text.size(), stdout);
            return 0;
        } else if (!take_separator_option(arg, "--decimal-separator=", decimal_option) &&
                   !take_separator_option(arg, "--thousands-separator=", thousands_option)) {
            return misuse("unknown option or separator of more than one byte: " + std::string(arg));
        }
    }
    if (operands.empty()) return misuse("no command given");

    numtext::separators seps = numtext::default_separators;
    if (!decimal_option || !thousands_option) seps = flinear::load_locale_separators();
    if (decimal_option) seps.decimal = *decimal_option;
    if (thousands_option) seps.thousands = *thousands_option;

    const std::string_view command = operands.front();
    const std::size_t operand_count = operands.size() - 1;
    if (command == "solve" && operand_count == 2) {
        try {
            const std::string result = flinear::calculate(operands[1], operands[2], seps);
            std::fwrite(result.data(), 1, result.size(), stdout);
            std::fputc('\n', stdout);
            return 0;
        } catch (const flinear::Error& error) {
            std::fwrite(error.message().data(), 1, error.message().size(), stderr);
            std::fputc('\n', stderr);
            return 1;
        }
    }
    if (operand_count == 0) {
        if (command == "solve") return solve_lines(seps), 0;
        if (command == "parse") return parse_lines(seps), 0;
        if (command == "format") return format_lines(seps), 0;
    }
    if (command == "solve" || command == "parse" || command == "format")
        return misuse("wrong number of operands for " + std::string(command));
    return misuse("unknown command: " + std::string(command));
}

}  // namespace

#if defined(_WIN32)

// Standard input and output are bytes, as on POSIX systems: no carriage
// returns added or taken away. The arguments are converted from UTF-16 to
// UTF-8, as an edit field gives its text.
int wmain(int argc, wchar_t** wide_argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Fully buffered in blocks of the line output's size: without a buffer
    // of its own, a C runtime may write what does not fill one byte by byte.
    std::setvbuf(stdout, nullptr, _IOFBF, output_block_size);
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) argv.push_back(arguments.emplace_back(flinear::to_utf8(wide_argv[i])).data());
    argv.push_back(nullptr);
    return run(argc, argv.data());
}

#else

int main(int argc, char** argv) { return run(argc, argv); }

#endif
