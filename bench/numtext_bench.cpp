// Format and parse timings: numtext next to std::to_chars / std::from_chars
// and the C library, each over the same fixed inputs.
//
// Run with --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
// and compare medians within one run: the machine is shared.

#include "numtext/numtext.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Items per second: one item is one conversion.
void count_items(benchmark::State& state, std::size_t per_iteration) {
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(per_iteration));
}

constexpr numtext::separators english{'.', ','};
constexpr numtext::separators german{',', '.'};

// Small, fractional, large, near the top of the float range, negative,
// zero and subnormal.
constexpr std::array<float, 12> format_inputs{
    0.5f,     2.5f,         -0.333333313f, 1234.5f,         -1234567.0f,  123456792.0f,
    0.375f,   0.00499999989f, 1e30f,        3.40282347e38f,  -3.4e38f,    1e-45f,
};

void format_numtext(benchmark::State& state) {
    char buffer[numtext::max_formatted_length];
    for (auto _ : state) {
        for (float value : format_inputs) {
            benchmark::DoNotOptimize(value);
            const std::size_t length = numtext::format_number(value, 2, german, buffer);
            benchmark::DoNotOptimize(length);
            benchmark::DoNotOptimize(buffer);
        }
    }
    count_items(state, format_inputs.size());
}

void format_to_chars(benchmark::State& state) {
    char buffer[128];
    for (auto _ : state) {
        for (float value : format_inputs) {
            benchmark::DoNotOptimize(value);
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
            benchmark::DoNotOptimize(result.ptr);
            benchmark::DoNotOptimize(buffer);
        }
    }
    count_items(state, format_inputs.size());
}

void format_snprintf(benchmark::State& state) {
    char buffer[128];
    for (auto _ : state) {
        for (float value : format_inputs) {
            benchmark::DoNotOptimize(value);
            const int length = std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
            benchmark::DoNotOptimize(length);
            benchmark::DoNotOptimize(buffer);
        }
    }
    count_items(state, format_inputs.size());
}

// One value at a time, by its index in format_inputs: where the cost lies.
void format_numtext_each(benchmark::State& state) {
    const float value = format_inputs[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::to_string(value));
    char buffer[numtext::max_formatted_length];
    for (auto _ : state) {
        float v = value;
        benchmark::DoNotOptimize(v);
        const std::size_t length = numtext::format_number(v, 2, german, buffer);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(buffer);
    }
}

void format_to_chars_each(benchmark::State& state) {
    const float value = format_inputs[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::to_string(value));
    char buffer[128];
    for (auto _ : state) {
        float v = value;
        benchmark::DoNotOptimize(v);
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2);
        benchmark::DoNotOptimize(result.ptr);
        benchmark::DoNotOptimize(buffer);
    }
}

// The same numbers twice: in the German notation for numtext, in the
// notation the standard functions read for them.
struct text_pair {
    std::string_view german;
    std::string_view plain;
};

constexpr std::array<text_pair, 6> short_texts{{
    {"-1234,5", "-1234.5"},
    {"0,1", "0.1"},
    {"3,4028235e38", "3.4028235e38"},
    {"12,5e-1", "12.5e-1"},
    {"7", "7"},
    {"00012", "00012"},
}};

constexpr std::array<std::string_view, 3> long_exponent_texts{"1e-300", "1e300", "5e-320"};

template <std::size_t N>
std::vector<std::string_view> plain_of(const std::array<text_pair, N>& pairs) {
    std::vector<std::string_view> out;
    for (const auto& p : pairs) out.push_back(p.plain);
    return out;
}

template <std::size_t N>
std::vector<std::string_view> german_of(const std::array<text_pair, N>& pairs) {
    std::vector<std::string_view> out;
    for (const auto& p : pairs) out.push_back(p.german);
    return out;
}

std::vector<std::string_view> long_exponents() { return {long_exponent_texts.begin(), long_exponent_texts.end()}; }

void run_numtext(benchmark::State& state, const std::vector<std::string_view>& texts, numtext::separators seps) {
    for (auto _ : state) {
        for (std::string_view text : texts) {
            benchmark::DoNotOptimize(text);
            const auto result = numtext::parse_coefficient(text, seps);
            benchmark::DoNotOptimize(result);
        }
    }
    count_items(state, texts.size());
}

void run_from_chars(benchmark::State& state, const std::vector<std::string_view>& texts) {
    for (auto _ : state) {
        for (std::string_view text : texts) {
            benchmark::DoNotOptimize(text);
            double value = 0.0;
            const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
            benchmark::DoNotOptimize(value);
            benchmark::DoNotOptimize(result.ptr);
        }
    }
    count_items(state, texts.size());
}

// strtod needs terminated texts: the copies are made once, outside the loop.
void run_strtod(benchmark::State& state, const std::vector<std::string_view>& texts) {
    std::vector<std::string> terminated(texts.begin(), texts.end());
    for (auto _ : state) {
        for (const std::string& text : terminated) {
            const char* p = text.c_str();
            benchmark::DoNotOptimize(p);
            char* end = nullptr;
            const double value = std::strtod(p, &end);
            benchmark::DoNotOptimize(value);
            benchmark::DoNotOptimize(end);
        }
    }
    count_items(state, texts.size());
}

void parse_short_numtext_english(benchmark::State& state) { run_numtext(state, plain_of(short_texts), english); }
void parse_short_numtext_german(benchmark::State& state) { run_numtext(state, german_of(short_texts), german); }
void parse_short_from_chars(benchmark::State& state) { run_from_chars(state, plain_of(short_texts)); }
void parse_short_strtod(benchmark::State& state) { run_strtod(state, plain_of(short_texts)); }

void parse_long_exponent_numtext(benchmark::State& state) { run_numtext(state, long_exponents(), english); }
void parse_long_exponent_from_chars(benchmark::State& state) { run_from_chars(state, long_exponents()); }
void parse_long_exponent_strtod(benchmark::State& state) { run_strtod(state, long_exponents()); }

// One short text at a time, by its index in short_texts.
void parse_short_numtext_each(benchmark::State& state) {
    const std::string_view text = short_texts[static_cast<std::size_t>(state.range(0))].plain;
    state.SetLabel(std::string(text));
    run_numtext(state, {text}, english);
}

void parse_short_from_chars_each(benchmark::State& state) {
    const std::string_view text = short_texts[static_cast<std::size_t>(state.range(0))].plain;
    state.SetLabel(std::string(text));
    run_from_chars(state, {text});
}

// One long exponent at a time, by its index in long_exponent_texts.
void parse_long_exponent_numtext_each(benchmark::State& state) {
    const std::string_view text = long_exponent_texts[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(text));
    run_numtext(state, {text}, english);
}

void parse_long_exponent_from_chars_each(benchmark::State& state) {
    const std::string_view text = long_exponent_texts[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(text));
    run_from_chars(state, {text});
}

// A 255-byte text, the longest accepted, and a 1 MB paste that the length
// limit rejects: the cost of the preparation scan.
void parse_longest_text_numtext(benchmark::State& state) {
    const std::string text = std::string(254, '0') + "1";
    run_numtext(state, {text}, english);
}

void parse_huge_paste_numtext(benchmark::State& state) {
    const std::string text(std::size_t{1} << 20, '7');
    run_numtext(state, {text}, english);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

}  // namespace

BENCHMARK(format_numtext);
BENCHMARK(format_to_chars);
BENCHMARK(format_snprintf);
BENCHMARK(format_numtext_each)->DenseRange(0, static_cast<int>(format_inputs.size()) - 1);
BENCHMARK(format_to_chars_each)->DenseRange(0, static_cast<int>(format_inputs.size()) - 1);
BENCHMARK(parse_short_numtext_english);
BENCHMARK(parse_short_numtext_german);
BENCHMARK(parse_short_from_chars);
BENCHMARK(parse_short_strtod);
BENCHMARK(parse_short_numtext_each)->DenseRange(0, static_cast<int>(short_texts.size()) - 1);
BENCHMARK(parse_short_from_chars_each)->DenseRange(0, static_cast<int>(short_texts.size()) - 1);
BENCHMARK(parse_long_exponent_numtext);
BENCHMARK(parse_long_exponent_from_chars);
BENCHMARK(parse_long_exponent_strtod);
BENCHMARK(parse_long_exponent_numtext_each)->DenseRange(0, static_cast<int>(long_exponent_texts.size()) - 1);
BENCHMARK(parse_long_exponent_from_chars_each)->DenseRange(0, static_cast<int>(long_exponent_texts.size()) - 1);
BENCHMARK(parse_longest_text_numtext);
BENCHMARK(parse_huge_paste_numtext);

BENCHMARK_MAIN();
