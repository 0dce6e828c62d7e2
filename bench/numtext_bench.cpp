// numtext against the standard library's conversions, as ratios that a
// shared machine cannot move: each row times numtext and its counterpart
// (std::to_chars, std::from_chars, or the C library) in alternating
// rounds of one process, on the same inputs and the same output buffer,
// and reports the median of the per-round ratios. Drift on the host (a
// neighbour's load, the clock) changes both sides of a round alike and
// cancels in the ratio; a round that a burst hits alone falls outside the
// median. The rows take their rounds in turn, so that each spreads its
// rounds over the whole run.
//
// The address layout is drawn anew for each process, and it moves the
// one-value rows by itself (where the branch predictor and the caches map
// the code, the stack and the inputs): a run measures in several
// processes of its own and reports the median of their ratios, with
// their range.
//
//   numtext_bench [--processes P] [--rounds N] [--round-us U] [--filter TEXT]
//
// A ratio below 1 means numtext is faster. The two time columns are
// medians of the nanoseconds a conversion takes and move with the
// machine; only the ratios are meant to be compared between runs.
//
// Every value is read through a register barrier in each pass: Google
// Benchmark's DoNotOptimize on a float lost the store of the value under
// GCC 12, so that its one-value rows formatted whatever the stack slot
// held, and their timings moved with the address layout.

#include "numtext/numtext.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>
#include <string_view>
#include <vector>

namespace {

// Barriers that keep the compiler from folding a conversion away or
// hoisting it out of the loop: the value is re-read from a register the
// compiler must assume changed, and the output counts as read.
template <typename T>
inline void opaque(T& value) {
    if constexpr (std::is_floating_point_v<T>)
        asm volatile("" : "+x"(value));
    else
        asm volatile("" : "+r"(value));
}

template <typename T>
inline void consumed(const T& value) {
    if constexpr (std::is_floating_point_v<T>)
        asm volatile("" : : "x"(value) : "memory");
    else
        asm volatile("" : : "r"(value) : "memory");
}

struct settings {
    int processes = 5;
    int rounds = 201;
    int round_us = 200;
    std::string filter;
    // A process that measures for another prints its rows as
    // tab-separated numbers.
    bool rows_for_parent = false;
};

// One side of a row: runs its conversions over the row's inputs `passes`
// times. The inputs and the buffer belong to the row, so both sides see
// the same memory.
using pass_function = void (*)(const void* inputs, long passes);

// How many of a row's inputs the two sides convert to different results:
// texts that are not the same number, or different values.
using differing_function = std::size_t (*)(const void* inputs);

struct row {
    std::string name;
    std::size_t conversions_per_pass;
    const void* inputs;
    pass_function ours;
    pass_function theirs;
    const char* theirs_name;
    differing_function differing;
};

double seconds_of(pass_function run, const void* inputs, long passes) {
    const auto started = std::chrono::steady_clock::now();
    run(inputs, passes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// The shortest of three timings: one that the scheduler interrupted does
// not count.
double fastest_seconds_of(pass_function run, const void* inputs, long passes) {
    double fastest = seconds_of(run, inputs, passes);
    for (int again = 0; again < 2; ++again) fastest = std::min(fastest, seconds_of(run, inputs, passes));
    return fastest;
}

// Passes that make one side's round last about `round_seconds`; the
// slower side decides, so neither round is too short to time.
long passes_per_round(const row& r, double round_seconds) {
    // A first call pays for page faults and lazy binding, which would make
    // the rounds far too short: each side runs before it is timed.
    for (int warm = 0; warm < 3; ++warm) {
        seconds_of(r.ours, r.inputs, 16);
        seconds_of(r.theirs, r.inputs, 16);
    }
    long passes = 1;
    for (;;) {
        const double slower =
            std::max(fastest_seconds_of(r.ours, r.inputs, passes), fastest_seconds_of(r.theirs, r.inputs, passes));
        if (slower >= round_seconds / 4 || passes >= (1L << 30)) {
            const double scaled = static_cast<double>(passes) * round_seconds / std::max(slower, 1e-9);
            return std::max(1L, static_cast<long>(scaled));
        }
        passes *= 2;
    }
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

// One row's rounds as they are taken.
struct samples {
    long passes = 0;
    std::vector<double> ratios;
    std::vector<double> ours_ns;
    std::vector<double> theirs_ns;
};

void take_round(const row& r, int round, samples& out) {
    // The order alternates, so that a side does not always run on the
    // caches and the clock speed the other one left behind.
    double ours = 0.0;
    double theirs = 0.0;
    if (round % 2 == 0) {
        ours = seconds_of(r.ours, r.inputs, out.passes);
        theirs = seconds_of(r.theirs, r.inputs, out.passes);
    } else {
        theirs = seconds_of(r.theirs, r.inputs, out.passes);
        ours = seconds_of(r.ours, r.inputs, out.passes);
    }
    const double per_round = static_cast<double>(out.passes) * static_cast<double>(r.conversions_per_pass);
    out.ratios.push_back(ours / theirs);
    out.ours_ns.push_back(ours / per_round * 1e9);
    out.theirs_ns.push_back(theirs / per_round * 1e9);
}

// The rows take their rounds in turn, so that each row samples the same
// spread of the machine's states over the whole run: a neighbour's load
// that lasts for seconds, and slows numtext and its counterpart unequally,
// then weighs alike on every row and in every run.
// What a process found for a row: medians of its rounds.
struct row_result {
    double ours_ns = 0.0;
    double theirs_ns = 0.0;
    double ratio = 0.0;
};

std::vector<row_result> measure(const std::vector<const row*>& rows, const settings& s) {
    const double round_seconds = s.round_us * 1e-6;
    std::vector<samples> taken(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) taken[i].passes = passes_per_round(*rows[i], round_seconds);
    for (int round = 0; round < s.rounds; ++round) {
        for (std::size_t i = 0; i < rows.size(); ++i) take_round(*rows[i], round, taken[i]);
    }
    std::vector<row_result> results;
    for (const samples& t : taken)
        results.push_back({quantile(t.ours_ns, 0.5), quantile(t.theirs_ns, 0.5), quantile(t.ratios, 0.5)});
    return results;
}

[[noreturn]] void exit_with_system_error(const char* what) {
    std::fprintf(stderr, "numtext_bench: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

// Runs this program once more, to measure in a layout of its own, and
// returns its rows.
std::vector<row_result> measure_in_child(const settings& s, std::size_t row_count) {
    const std::string rounds = std::to_string(s.rounds);
    const std::string round_us = std::to_string(s.round_us);
    std::vector<const char*> arguments{"numtext_bench", "--rows-for-parent", "1", "--processes", "1",
                                       "--rounds",      rounds.c_str(),      "--round-us", round_us.c_str()};
    if (!s.filter.empty()) {
        arguments.push_back("--filter");
        arguments.push_back(s.filter.c_str());
    }
    arguments.push_back(nullptr);
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) exit_with_system_error("pipe");
    const pid_t child = fork();
    if (child < 0) exit_with_system_error("fork");
    if (child == 0) {
        dup2(pipe_ends[1], STDOUT_FILENO);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        execv("/proc/self/exe", const_cast<char* const*>(arguments.data()));
        std::_Exit(127);
    }
    close(pipe_ends[1]);
    std::string output;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(pipe_ends[0], chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            exit_with_system_error("reading a measuring process");
        }
        output.append(chunk, static_cast<std::size_t>(got));
    }
    close(pipe_ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) exit_with_system_error("waiting for a measuring process");
    }
    std::vector<row_result> results;
    std::istringstream lines(output);
    row_result r;
    while (lines >> r.ours_ns >> r.theirs_ns >> r.ratio) results.push_back(r);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || results.size() != row_count) {
        std::fprintf(stderr, "numtext_bench: a measuring process failed (status %d, %zu of %zu rows)\n", status,
                     results.size(), row_count);
        std::exit(1);
    }
    return results;
}

double median_of(std::vector<double> values) { return quantile(std::move(values), 0.5); }

void report(const std::vector<const row*>& rows, const std::vector<std::vector<row_result>>& by_process,
            const settings& s) {
    std::printf("numtext's time over the other's: median of %d processes, each the median of %d per-round ratios,\n"
                "rounds of about %d us a side; ns a conversion, medians; the processes' lowest and highest ratio;\n"
                "differ: of the row's inputs, how many the two sides convert to different results (texts that are\n"
                "not the same number or not in the same notation, or different values), \"-\" for none\n\n",
                s.processes, s.rounds, s.round_us);
    std::printf("%-36s %-13s %8s %8s   %5s   %-11s  %s\n", "row", "against", "numtext", "other", "ratio", "processes",
                "differ");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<double> ours;
        std::vector<double> theirs;
        std::vector<double> ratios;
        for (const std::vector<row_result>& results : by_process) {
            ours.push_back(results[i].ours_ns);
            theirs.push_back(results[i].theirs_ns);
            ratios.push_back(results[i].ratio);
        }
        const std::size_t differing = rows[i]->differing(rows[i]->inputs);
        const std::string differ = differing == 0 ? std::string("-")
                                                  : std::to_string(differing) + "/" +
                                                        std::to_string(rows[i]->conversions_per_pass);
        std::printf("%-36s %-13s %8.1f %8.1f   %5.2f   %5.2f-%-5.2f   %s\n", rows[i]->name.c_str(),
                    rows[i]->theirs_name, median_of(ours), median_of(theirs), median_of(ratios),
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                    differ.c_str());
    }
}

constexpr numtext::separators english{'.', ','};
constexpr numtext::separators german{',', '.'};

// The output buffer, shared by both sides of every row.
char buffer[128];

// --- Formatting: a float with 2 decimals ---

struct float_inputs {
    std::vector<float> values;
    numtext::separators seps;
};

// One side's text of a value, in `out`.
using float_writer = std::size_t (*)(float value, numtext::separators seps, char* out);

std::size_t write_numtext(float value, numtext::separators seps, char* out) {
    return numtext::format_number(value, 2, seps, out);
}

// Fixed notation with 2 decimals: every digit of the value's exact expansion.
std::size_t write_to_chars(float value, numtext::separators, char* out) {
    return static_cast<std::size_t>(std::to_chars(out, out + 64, value, std::chars_format::fixed, 2).ptr - out);
}

// The work numtext does: 10 significant digits at most, in fixed notation
// with 2 decimals below 10^36 and in exponent notation from there on.
// Below 10^10 the fixed notation with 2 decimals shows no more than that;
// from 10^10 on, the 10 digits of the exponent notation are written out
// with zeros up to the point, as numtext writes them (1e30: 31 integer
// digits, not the 15 bytes of "1.000000015e+30").
std::size_t write_to_chars_ten_digits(float value, numtext::separators, char* out) {
    const bool fixed = std::fabs(value) < 1e10f;
    const char* const end = fixed ? std::to_chars(out, out + 64, value, std::chars_format::fixed, 2).ptr
                                  : std::to_chars(out, out + 64, value, std::chars_format::scientific, 9).ptr;
    const auto length = static_cast<std::size_t>(end - out);
    if (fixed) return length;
    // "[-]d.ddddddddde+XX": a float from 10^10 on has a two-digit exponent.
    const int exponent = (end[-2] - '0') * 10 + (end[-1] - '0');
    if (exponent > 35) return length;
    // The digits after the point move one place left, over it; then zeros
    // up to the point (26 at most, all written, the buffer has room), and
    // the decimals.
    char* const first = out + (out[0] == '-' ? 1 : 0);
    char after_point[9];
    std::memcpy(after_point, first + 2, 9);
    std::memcpy(first + 1, after_point, 9);
    std::memset(first + 10, '0', 26);
    char* const point = first + exponent + 1;
    std::memcpy(point, ".00", 3);
    return static_cast<std::size_t>(point + 3 - out);
}

std::size_t write_snprintf(float value, numtext::separators, char* out) {
    return static_cast<std::size_t>(std::snprintf(out, 64, "%.2f", static_cast<double>(value)));
}

template <float_writer Write>
void format_pass(const void* inputs, long passes) {
    const auto& in = *static_cast<const float_inputs*>(inputs);
    for (long p = 0; p < passes; ++p) {
        for (float value : in.values) {
            opaque(value);
            const std::size_t length = Write(value, in.seps, buffer);
            consumed(length);
        }
    }
}

// A number text as sign, significant digits and the power of ten of the
// first, so that texts of one number in different notations compare equal.
std::string number_of(std::string_view text) {
    std::size_t i = 0;
    const bool minus = i < text.size() && text[i] == '-';
    if (minus) ++i;
    std::string digits;
    long point = -1;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            point = static_cast<long>(digits.size());
        } else {
            digits += text[i];
        }
    }
    long exponent = i < text.size() ? std::atol(std::string(text.substr(i + 1)).c_str()) : 0;
    if (point < 0) point = static_cast<long>(digits.size());
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    const std::size_t last = digits.find_last_not_of('0');
    exponent += point - static_cast<long>(first) - 1;
    std::string number = minus ? "-" : "+";
    number.append(digits, first, last - first + 1);
    number += 'e';
    number += std::to_string(exponent);
    return number;
}

// Whether a text is in exponent notation.
bool in_exponent_notation(std::string_view text) { return text.find_first_of("eE") != std::string_view::npos; }

// numtext's digits are the same under any separators: its text with "."
// and no grouping represents the row's. Texts of one number in different
// notations are different work, and differ as well.
template <float_writer Theirs>
std::size_t format_differing(const void* inputs) {
    const auto& in = *static_cast<const float_inputs*>(inputs);
    std::size_t differing = 0;
    for (float value : in.values) {
        char ours[128];
        char theirs[128];
        const std::string_view our_text(ours, numtext::format_number(value, 2, {'.', '\0'}, ours));
        const std::string_view their_text(theirs, Theirs(value, in.seps, theirs));
        if (number_of(our_text) != number_of(their_text) ||
            in_exponent_notation(our_text) != in_exponent_notation(their_text))
            ++differing;
    }
    return differing;
}

// --- Parsing: a coefficient text to a double ---

// numtext reads `texts` under `seps`; the others read `plain`, the same
// numbers in the notation they know.
struct text_inputs {
    std::vector<std::string> texts;
    std::vector<std::string> plain;
    numtext::separators seps;
};

// The other side of a parse row: false for a text it rejects.
using text_reader = bool (*)(const char* begin, const char* end, double& value);

bool read_from_chars(const char* begin, const char* end, double& value) {
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// The rounded steps that the rules prescribe for the digits, and nothing
// else: value = value * 10 + digit, left to right, each operation rounded
// (no fused multiply-add: the build turns contraction off). Past 2^53 no
// reader can shorten this chain of dependent steps, so a row of many
// digits has it as its floor. It reads the digits alone: of a whole
// number, the text itself; of a text with a sign or a point, its digits,
// whose scaling and sign it leaves out.
bool read_digit_chain(const char* begin, const char* end, double& value) {
    double chain = 0.0;
    for (const char* p = begin; p != end; ++p) chain = chain * 10.0 + static_cast<double>(*p - '0');
    value = chain;
    return true;
}

// Whether the chain's value of the digits is numtext's value of them,
// read as a whole number.
std::size_t digit_chain_differing(const void* inputs) {
    const auto& in = *static_cast<const text_inputs*>(inputs);
    std::size_t differing = 0;
    for (const std::string& digits : in.plain) {
        const numtext::parse_result ours = numtext::parse_coefficient(digits, english);
        double value = 0.0;
        read_digit_chain(digits.data(), digits.data() + digits.size(), value);
        const bool same_bits = std::bit_cast<std::uint64_t>(ours.value) == std::bit_cast<std::uint64_t>(value);
        if (ours.ec != numtext::errc::ok || !same_bits) ++differing;
    }
    return differing;
}

bool read_strtod(const char* begin, const char*, double& value) {
    char* stop = nullptr;
    value = std::strtod(begin, &stop);
    return stop != begin;
}

// The work numtext does for a paste in the English notation: bytes 0..32
// trimmed from both ends, more than 255 left rejected, the rest read. A
// call of its own, as numtext's conversion is.
[[gnu::noinline]] bool read_trimmed_from_chars(const char* begin, const char* end, double& value) {
    while (begin != end && static_cast<unsigned char>(*begin) <= 32) ++begin;
    while (end != begin && static_cast<unsigned char>(end[-1]) <= 32) --end;
    if (end - begin > 255) return false;
    return read_from_chars(begin, end, value);
}

void parse_numtext(const void* inputs, long passes) {
    const auto& in = *static_cast<const text_inputs*>(inputs);
    for (long p = 0; p < passes; ++p) {
        for (const std::string& text : in.texts) {
            const char* data = text.data();
            opaque(data);
            const numtext::parse_result result = numtext::parse_coefficient({data, text.size()}, in.seps);
            consumed(result.value);
            consumed(result.ec);
        }
    }
}

template <text_reader Read>
void parse_pass(const void* inputs, long passes) {
    const auto& in = *static_cast<const text_inputs*>(inputs);
    for (long p = 0; p < passes; ++p) {
        for (const std::string& text : in.plain) {
            const char* data = text.c_str();
            opaque(data);
            double value = 0.0;
            const bool read = Read(data, data + text.size(), value);
            consumed(value);
            consumed(read);
        }
    }
}

template <text_reader Theirs>
std::size_t parse_differing(const void* inputs) {
    const auto& in = *static_cast<const text_inputs*>(inputs);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < in.texts.size(); ++i) {
        const numtext::parse_result ours = numtext::parse_coefficient(in.texts[i], in.seps);
        double value = 0.0;
        const bool read = Theirs(in.plain[i].data(), in.plain[i].data() + in.plain[i].size(), value);
        const bool same = (ours.ec == numtext::errc::ok) == read &&
                          (!read || std::bit_cast<std::uint64_t>(ours.value) == std::bit_cast<std::uint64_t>(value));
        if (!same) ++differing;
    }
    return differing;
}

// English texts for numtext, and their digits alone for the digit chain.
text_inputs digits_of(const std::vector<std::string>& texts) {
    std::vector<std::string> digits;
    for (const std::string& text : texts) {
        digits.emplace_back();
        for (char c : text) {
            if (c >= '0' && c <= '9') digits.back() += c;
        }
    }
    return {texts, std::move(digits), english};
}

// An English text in a notation whose decimal separator is `point`.
text_inputs texts_of(std::vector<std::string> plain, numtext::separators seps) {
    std::vector<std::string> texts = plain;
    for (std::string& text : texts) {
        for (char& c : text) {
            if (c == '.') c = seps.decimal;
        }
    }
    return {std::move(texts), std::move(plain), seps};
}

// Small, fractional, large, near the top of the float range, negative,
// zero and subnormal.
const std::vector<float> format_values{
    0.5f,   2.5f,           -0.333333313f, 1234.5f,        -1234567.0f, 123456792.0f,
    0.375f, 0.00499999989f, 1e30f,         3.40282347e38f, -3.4e38f,    1e-45f,
};

const std::vector<std::string> short_texts{"-1234.5", "0.1", "3.4028235e38", "12.5e-1", "7", "00012"};
const std::vector<std::string> long_exponent_texts{"1e-300", "1e300", "5e-320"};

// Texts of 16 to 19 significant digits, as a double is pasted (the
// shortest text that reads back as the double, 17 digits at most) or
// typed with every digit a 64-bit integer holds. All but the 16 digits of
// pi take their integer past 2^53.
const std::vector<std::string> pasted_texts{"0.30000000000000004", "1.2345678901234567", "9007199254740993",
                                            "-0.1234567890123456789", "123456.78901234568"};
const std::string pi_text = "3.141592653589793";

// A whole number of `count` digits, none of them a leading zero, drawn
// from a fixed sequence, so that every run reads the same text.
std::string whole_number_of(std::size_t count) {
    std::string digits;
    std::uint32_t state = 20270103;
    while (digits.size() < count) {
        state = state * 1664525u + 1013904223u;  // a linear congruential sequence
        const char digit = static_cast<char>('0' + (state >> 16) % 10);
        if (digits.empty() && digit == '0') continue;
        digits += digit;
    }
    return digits;
}

// Many digits, up to the longest text that the reader accepts.
const std::vector<std::size_t> long_digit_counts{40, 100, 255};

std::string label_of(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

settings read_settings(int argc, char** argv) {
    settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--processes") {
            s.processes = std::max(1, std::atoi(argv[i + 1]));
        } else if (option == "--rounds") {
            s.rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (option == "--round-us") {
            s.round_us = std::max(1, std::atoi(argv[i + 1]));
        } else if (option == "--rows-for-parent") {
            s.rows_for_parent = std::atoi(argv[i + 1]) != 0;
        } else if (option == "--filter") {
            s.filter = argv[i + 1];
        } else {
            std::fprintf(stderr, "usage: numtext_bench [--processes P] [--rounds N] [--round-us U] [--filter TEXT]\n");
            std::exit(2);
        }
    }
    if (argc % 2 == 0) {
        std::fprintf(stderr, "usage: numtext_bench [--processes P] [--rounds N] [--round-us U] [--filter TEXT]\n");
        std::exit(2);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const settings s = read_settings(argc, argv);

    // Every input set lives until the end; the rows point at them.
    std::vector<float_inputs> floats;
    floats.reserve(2 + format_values.size());
    std::vector<text_inputs> texts;
    texts.reserve(16 + 2 * short_texts.size() + long_exponent_texts.size() + 2 * (1 + pasted_texts.size()) + 1 +
                  long_digit_counts.size());
    std::vector<row> rows;
    auto format_row = [&](std::string name, const float_inputs* in, pass_function theirs, const char* theirs_name,
                          differing_function differing) {
        rows.push_back({std::move(name), in->values.size(), in, format_pass<write_numtext>, theirs, theirs_name,
                        differing});
    };
    auto parse_row = [&](std::string name, const text_inputs* in, pass_function theirs, const char* theirs_name,
                         differing_function differing) {
        rows.push_back({std::move(name), in->texts.size(), in, parse_numtext, theirs, theirs_name, differing});
    };
    const pass_function to_chars = format_pass<write_to_chars>;
    const pass_function ten_digits = format_pass<write_to_chars_ten_digits>;
    const differing_function to_chars_differing = format_differing<write_to_chars>;
    const differing_function ten_digits_differing = format_differing<write_to_chars_ten_digits>;

    floats.push_back({format_values, german});
    format_row("format mix (12 values)", &floats.back(), to_chars, "to_chars", to_chars_differing);
    format_row("format mix (12 values)", &floats.back(), ten_digits, "to_chars 10 d", ten_digits_differing);
    format_row("format mix (12 values)", &floats.back(), format_pass<write_snprintf>, "snprintf",
               format_differing<write_snprintf>);
    // A thousands separator that is a sign, which the text may hold for
    // itself.
    floats.push_back({format_values, {',', '-'}});
    format_row("format mix, thousands \"-\"", &floats.back(), to_chars, "to_chars", to_chars_differing);
    format_row("format mix, thousands \"-\"", &floats.back(), ten_digits, "to_chars 10 d", ten_digits_differing);
    for (float value : format_values) {
        floats.push_back({{value}, german});
        format_row("format " + label_of(value), &floats.back(), to_chars, "to_chars", to_chars_differing);
        if (format_differing<write_to_chars>(&floats.back()) != 0 &&
            format_differing<write_to_chars_ten_digits>(&floats.back()) == 0)
            format_row("format " + label_of(value), &floats.back(), ten_digits, "to_chars 10 d", ten_digits_differing);
    }

    const pass_function from_chars = parse_pass<read_from_chars>;
    const differing_function from_chars_differing = parse_differing<read_from_chars>;
    texts.push_back(texts_of(short_texts, english));
    parse_row("parse short texts, English", &texts.back(), from_chars, "from_chars", from_chars_differing);
    parse_row("parse short texts, English", &texts.back(), parse_pass<read_strtod>, "strtod",
              parse_differing<read_strtod>);
    texts.push_back(texts_of(short_texts, german));
    parse_row("parse short texts, German", &texts.back(), from_chars, "from_chars", from_chars_differing);
    // Separators that the syntax or the trimming knows: the text is
    // prepared before it is read.
    texts.push_back(texts_of(short_texts, {'\t', '\0'}));
    parse_row("parse short texts, tab as point", &texts.back(), from_chars, "from_chars", from_chars_differing);
    texts.push_back(texts_of(short_texts, {'E', '+'}));
    parse_row("parse short texts, E as point", &texts.back(), from_chars, "from_chars", from_chars_differing);
    for (const std::string& text : short_texts) {
        texts.push_back(texts_of({text}, english));
        parse_row("parse " + text, &texts.back(), from_chars, "from_chars", from_chars_differing);
    }
    texts.push_back(texts_of(long_exponent_texts, english));
    parse_row("parse long exponents", &texts.back(), from_chars, "from_chars", from_chars_differing);
    for (const std::string& text : long_exponent_texts) {
        texts.push_back(texts_of({text}, english));
        parse_row("parse " + text, &texts.back(), from_chars, "from_chars", from_chars_differing);
    }
    // The longest text accepted, 255 bytes.
    texts.push_back(texts_of({std::string(254, '0') + "1"}, english));
    parse_row("parse 255-byte text", &texts.back(), from_chars, "from_chars", from_chars_differing);
    // Past 2^53 the digits take rounded steps, which bound the time of a
    // row from there on: each row of them has one against the chain.
    const pass_function digit_chain = parse_pass<read_digit_chain>;
    texts.push_back(texts_of(pasted_texts, english));
    parse_row("parse 16-19 digits", &texts.back(), from_chars, "from_chars", from_chars_differing);
    texts.push_back(digits_of(pasted_texts));
    parse_row("parse 16-19 digits", &texts.back(), digit_chain, "digit chain", digit_chain_differing);
    for (const std::string& text : pasted_texts) {
        texts.push_back(texts_of({text}, english));
        parse_row("parse " + text, &texts.back(), from_chars, "from_chars", from_chars_differing);
        texts.push_back(digits_of({text}));
        parse_row("parse " + text, &texts.back(), digit_chain, "digit chain", digit_chain_differing);
    }
    // 16 digits below 2^53: no rounded step.
    texts.push_back(texts_of({pi_text}, english));
    parse_row("parse " + pi_text, &texts.back(), from_chars, "from_chars", from_chars_differing);
    for (std::size_t count : long_digit_counts) {
        texts.push_back(texts_of({whole_number_of(count)}, english));
        const std::string name = "parse " + std::to_string(count) + " digits";
        parse_row(name, &texts.back(), from_chars, "from_chars", from_chars_differing);
        parse_row(name, &texts.back(), digit_chain, "digit chain", digit_chain_differing);
    }
    // A 1 MB paste: digits throughout, which the length limit rejects, and
    // a number in 1 MB of blanks, which the trimming leaves; against the
    // same rules (trimming, length limit) in front of from_chars.
    const pass_function trimmed = parse_pass<read_trimmed_from_chars>;
    const differing_function trimmed_differing = parse_differing<read_trimmed_from_chars>;
    texts.push_back(texts_of({std::string(std::size_t{1} << 20, '7')}, english));
    parse_row("parse 1 MB paste", &texts.back(), trimmed, "trim+from_ch", trimmed_differing);
    const std::string blanks(std::size_t{1} << 19, ' ');
    texts.push_back(texts_of({blanks + "-12.5" + blanks}, english));
    parse_row("parse 1 MB paste, blanks around", &texts.back(), trimmed, "trim+from_ch", trimmed_differing);

    std::vector<const row*> chosen;
    for (const row& r : rows) {
        if (s.filter.empty() || r.name.find(s.filter) != std::string::npos) chosen.push_back(&r);
    }
    if (s.rows_for_parent) {
        for (const row_result& r : measure(chosen, s)) std::printf("%.17g\t%.17g\t%.17g\n", r.ours_ns, r.theirs_ns, r.ratio);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    std::vector<std::vector<row_result>> by_process;
    if (s.processes == 1) {
        by_process.push_back(measure(chosen, s));
    } else {
        for (int p = 0; p < s.processes; ++p) by_process.push_back(measure_in_child(s, chosen.size()));
    }
    report(chosen, by_process, s);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
