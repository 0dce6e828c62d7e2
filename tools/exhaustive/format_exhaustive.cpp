// Holds numtext::format_number against the yardstick (numtext/yardstick),
// which follows the number style's rules step by step and shares no code
// with numtext, over float bit patterns: every one of the 2^32 by default,
// or every K-th with --stride K (a prime stride reaches every exponent and
// both signs). Each pattern is written under every pair of separators and
// every count of decimals asked for, by numtext and by the yardstick, and
// the texts must be equal byte for byte. With --levels, numtext's code
// through the chain of divisions (format_number_by_levels), which
// format_number takes only for the few values its quicker way cannot
// decide, is held against the yardstick as well. All cores share the work.
//
//   numtext_format_exhaustive [--stride K] [--digits N[,N...]]
//                             [--separators DT]... [--levels] [--threads T]
//
// --separators takes the decimal and the thousands separator as two
// bytes, "\0" for the byte 0 and "\t" for the tab; it may be given more
// than once. --digits defaults to 2, the only count of decimals the
// program asks for.
//
// The default separator pairs are one for each way numtext's layout
// treats a separator: "," and "." (the German ones), which stand apart
// from every character the text writes, and "0" and "-", a digit and a
// sign, which it must look for among the digits and count as zeros where
// it decides the sign. The run with no arguments thus compares 2^32 patterns x 2
// pairs x 1 count of decimals = 2^33 texts. The yardstick forms a
// pattern's digits once for all pairs and lays out its text once; only
// its separators are placed for each pair.
//
// Prints the count of differing cases, the first few of them, and the
// time taken (wall and processor); exits with 0 only when none differ and
// neither raised the overflow, division-by-zero or invalid-operation flag.

#include "numtext/format_by_levels.h"
#include "numtext/numtext.h"
#include "numtext/yardstick/yardstick.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfenv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct settings {
    std::uint64_t stride = 1;
    std::vector<int> digits;
    std::vector<numtext::separators> separator_pairs;
    bool levels = false;
    unsigned threads = 0;
};

[[noreturn]] void usage(const char* complaint) {
    std::fprintf(stderr,
                 "numtext_format_exhaustive: %s\n"
                 "usage: numtext_format_exhaustive [--stride K] [--digits N[,N...]] [--separators DT]... "
                 "[--levels] [--threads T]\n",
                 complaint);
    std::exit(2);
}

long long number_argument(std::string_view text, long long lowest, long long highest) {
    char* end = nullptr;
    const std::string copy(text);
    const long long number = std::strtoll(copy.c_str(), &end, 10);
    if (copy.empty() || *end != '\0' || number < lowest || number > highest) usage("a number out of range");
    return number;
}

// "\0" means the byte 0 and "\t" the tab, so a separator pair
// reads as two bytes.
numtext::separators separator_argument(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == "\\0") {
            bytes += '\0';
            ++i;
        } else if (text.substr(i, 2) == "\\t") {
            bytes += '\t';
            ++i;
        } else {
            bytes += text[i];
        }
    }
    if (bytes.size() != 2) usage("--separators takes two bytes: the decimal and the thousands separator");
    return {bytes[0], bytes[1]};
}

settings read_settings(int argc, char** argv) {
    settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--levels") {
            s.levels = true;
            continue;
        }
        if (i + 1 >= argc) usage("an option without its value");
        const std::string_view value = argv[++i];
        if (option == "--stride") {
            s.stride = static_cast<std::uint64_t>(number_argument(value, 1, 1LL << 32));
        } else if (option == "--digits") {
            for (std::size_t begin = 0; begin <= value.size();) {
                const std::size_t comma = std::min(value.find(',', begin), value.size());
                s.digits.push_back(static_cast<int>(number_argument(value.substr(begin, comma - begin), -1, 20)));
                begin = comma + 1;
            }
        } else if (option == "--separators") {
            s.separator_pairs.push_back(separator_argument(value));
        } else if (option == "--threads") {
            s.threads = static_cast<unsigned>(number_argument(value, 1, 256));
        } else {
            usage("an unknown option");
        }
    }
    if (s.digits.empty()) s.digits.push_back(2);
    if (s.separator_pairs.empty()) s.separator_pairs = {{',', '.'}, {'0', '-'}};
    if (s.threads == 0) s.threads = std::max(1u, std::thread::hardware_concurrency());
    return s;
}

constexpr int trapping_flags = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;
constexpr std::size_t shown_differences = 10;

struct tally {
    std::mutex lock;
    std::uint64_t cases = 0;
    std::uint64_t differing = 0;
    bool flags_raised = false;
    std::vector<std::string> examples;
};

std::string quoted(const char* text, std::size_t length) {
    std::string out = "\"";
    for (std::size_t i = 0; i < length; ++i) out += text[i] == '\0' ? std::string("\\0") : std::string(1, text[i]);
    return out + "\"";
}

// The patterns k * stride for k in [begin, end).
void check_slice(const settings& s, std::uint64_t begin, std::uint64_t end, tally& total) {
    std::uint64_t cases = 0;
    std::uint64_t differing = 0;
    std::vector<std::string> examples;
    std::feclearexcept(FE_ALL_EXCEPT);
    auto compare = [&](std::uint32_t bits, int digits, const char* entry, const char* got, std::size_t got_length,
                       const char* expected, std::size_t expected_length) {
        if (std::string_view(got, got_length) == std::string_view(expected, expected_length)) return;
        ++differing;
        if (examples.size() < shown_differences) {
            char head[64];
            std::snprintf(head, sizeof head, "0x%08X digits %d: ", static_cast<unsigned>(bits), digits);
            examples.push_back(head + quoted(got, got_length) + " by " + entry + ", " +
                               quoted(expected, expected_length) + " by the yardstick");
        }
    };
    for (std::uint64_t k = begin; k < end; ++k) {
        const auto bits = static_cast<std::uint32_t>(k * s.stride);
        const float value = std::bit_cast<float>(bits);
        for (const int digits : s.digits) {
            const numtext_yardstick::unseparated_text laid_out = numtext_yardstick::lay_out(value, digits);
            for (const numtext::separators seps : s.separator_pairs) {
                char expected[numtext::max_formatted_length];
                const std::size_t expected_length = numtext_yardstick::separate(laid_out, seps, expected);
                char got[numtext::max_formatted_length];
                const std::size_t got_length = numtext::format_number(value, digits, seps, got);
                ++cases;
                compare(bits, digits, "format_number", got, got_length, expected, expected_length);
                if (s.levels) {
                    const std::size_t levels_length = numtext::detail::format_number_by_levels(value, digits, seps, got);
                    ++cases;
                    compare(bits, digits, "the levels", got, levels_length, expected, expected_length);
                }
            }
        }
    }
    // Neither numtext nor the yardstick raises these flags.
    const bool flags_raised = std::fetestexcept(trapping_flags) != 0;
    const std::scoped_lock hold(total.lock);
    total.cases += cases;
    total.differing += differing;
    total.flags_raised = total.flags_raised || flags_raised;
    for (auto& example : examples) {
        if (total.examples.size() < shown_differences) total.examples.push_back(std::move(example));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const settings s = read_settings(argc, argv);
    const std::uint64_t patterns = ((std::uint64_t{1} << 32) + s.stride - 1) / s.stride;
    constexpr std::uint64_t slice = 1 << 16;

    const auto started = std::chrono::steady_clock::now();
    const std::clock_t processor_started = std::clock();
    tally total;
    std::atomic<std::uint64_t> next{0};
    std::vector<std::thread> workers;
    // A line on standard error after every 64th of the patterns of a long
    // run, so that it shows how far it got and how fast it goes.
    const std::uint64_t report_every = patterns >= (std::uint64_t{1} << 28) ? patterns / 64 : patterns + 1;
    std::atomic<std::uint64_t> done{0};
    for (unsigned t = 0; t < s.threads; ++t) {
        workers.emplace_back([&] {
            for (std::uint64_t begin; (begin = next.fetch_add(slice)) < patterns;) {
                const std::uint64_t end = std::min(begin + slice, patterns);
                check_slice(s, begin, end, total);
                const std::uint64_t before = done.fetch_add(end - begin);
                if ((before + end - begin) / report_every != before / report_every) {
                    const double elapsed =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                    const double processor = static_cast<double>(std::clock() - processor_started) / CLOCKS_PER_SEC;
                    std::fprintf(stderr, "%llu of %llu bit patterns, %.0f s (processor %.0f s)\n",
                                 static_cast<unsigned long long>(before + end - begin),
                                 static_cast<unsigned long long>(patterns), elapsed, processor);
                }
            }
        });
    }
    for (auto& worker : workers) worker.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The process's processor time, all threads: on a shared machine the
    // wall time says more about the neighbours.
    const double processor_seconds = static_cast<double>(std::clock() - processor_started) / CLOCKS_PER_SEC;

    for (const auto& example : total.examples) std::printf("differs: %s\n", example.c_str());
    std::string covered = s.levels ? "format_number and the levels against the yardstick, separators"
                                   : "format_number against the yardstick, separators";
    for (const numtext::separators seps : s.separator_pairs) {
        const char pair[] = {seps.decimal, seps.thousands};
        covered += ' ';
        covered += quoted(pair, 2);
    }
    covered += ", digits";
    for (const int digits : s.digits) {
        covered += ' ';
        covered += std::to_string(digits);
    }
    std::printf("%llu bit patterns (stride %llu), %s: %llu cases, %u threads, %.1f s (processor %.1f s): "
                "%llu differing\n",
                static_cast<unsigned long long>(patterns), static_cast<unsigned long long>(s.stride), covered.c_str(),
                static_cast<unsigned long long>(total.cases), s.threads, seconds, processor_seconds,
                static_cast<unsigned long long>(total.differing));
    if (total.flags_raised) std::printf("a trapping floating-point flag was raised\n");
    return total.differing == 0 && !total.flags_raised ? 0 : 1;
}
