#include "numtext.h"
#include "powers.h"

#include <bit>
#include <cassert>
#include <cstring>

namespace numtext {
namespace {

constexpr int significant_digit_budget = 10;
constexpr int largest_decimal_count = 10;
constexpr int largest_fixed_exponent = 35;
// The float epsilon as written with 10 digits, nearest double.
constexpr double correction = std::bit_cast<double>(std::uint64_t{0x3E7FFFFFFFFF196A});
constexpr double level_threshold = 1.0 - correction;
constexpr double scaling_threshold = 0.1 - correction;
static_assert(level_threshold == 0.99999988079071044921875);
static_assert(std::bit_cast<std::uint64_t>(scaling_threshold) == 0x3FB999979999999A);

// int(y) for y >= 0: truncation toward zero. From 2^52 on every double is
// whole; below, the round trip through a 64-bit integer is exact and
// cannot raise the invalid-operation exception.
double whole_part(double y) {
    return y >= 0x1p52 ? y : static_cast<double>(static_cast<std::int64_t>(y));
}

double fraction_part(double y) { return y - whole_part(y); }

char digit_of(double whole) {
    assert(whole >= 0.0 && whole <= 9.0);
    return static_cast<char>('0' + static_cast<int>(whole));
}

// The significant digits: D[0] is the reserved carry position.
struct digit_string {
    char digits[2 + significant_digit_budget + largest_decimal_count];
    int length = 0;

    void append(char c) { digits[length++] = c; }

    void add_one() {
        for (int i = length - 1; i >= 0; --i) {
            if (digits[i] != '9') {
                ++digits[i];
                return;
            }
            digits[i] = '0';
        }
    }
};

std::size_t write_non_finite(std::uint32_t bits, char* out) {
    const char* text = (bits & 0x007FFFFF) != 0 ? "Nan" : (bits >> 31) != 0 ? "-Inf" : "+Inf";
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return length;
}

}  // namespace

std::size_t format_number(float value, int digits, separators seps, char* out) noexcept {
    int decimals = digits == -1 ? 2 : digits;
    if (decimals > largest_decimal_count) decimals = largest_decimal_count;
    if (decimals < 0) decimals = 0;

    const auto float_bits = std::bit_cast<std::uint32_t>(value);
    if ((float_bits & 0x7F800000) == 0x7F800000) return write_non_finite(float_bits, out);
    const bool negative = (float_bits >> 31) != 0;
    double v = static_cast<double>(std::bit_cast<float>(float_bits & 0x7FFFFFFF));

    digit_string d;
    d.append('0');
    int exponent = 0;
    int budget = significant_digit_budget;

    // Integer levels: v, v/10, v/100, ... while above the level threshold.
    // A float stays below 10^39, so there are at most 39 of them.
    double levels[40];
    int level_count = 0;
    for (double level = v; level > level_threshold; level = level / 10.0) levels[level_count++] = level;

    if (level_count >= 1) {
        exponent = level_count - 1;
        double carried = 0.0;
        for (int j = level_count; j >= 1; --j) {
            const double level = levels[j - 1];
            d.append(digit_of(whole_part(level - carried)));
            --budget;
            carried = whole_part(level) * 10.0;
            if (budget == 0 && j > 1) {
                budget = -1;
                if (whole_part(levels[j - 2] - carried) >= 5.0) d.add_one();
                break;
            }
        }
    }
    if (v > level_threshold) v = fraction_part(v);
    if (budget > decimals) budget = decimals;
    if (level_count == 0 && v != 0.0) {
        while (v < scaling_threshold) {
            v = v * 10.0;
            --exponent;
            --budget;
        }
        --exponent;
    }
    if (budget >= 0) {
        const double half_unit = 0.5 / detail::powers_of_ten[static_cast<std::size_t>(budget)];
        if (v >= half_unit) v = v + half_unit;
        if (whole_part(v) == 1.0) {
            d.add_one();
            v = fraction_part(v);
        }
        for (int k = 0; k < budget; ++k) {
            v = fraction_part(v) * 10.0;
            d.append(digit_of(whole_part(v)));
        }
    }

    const char* significant = d.digits;
    int significant_count = d.length;
    if (significant[0] == '0') {
        ++significant;
        --significant_count;
    } else {
        ++exponent;
    }
    if (level_count >= 1 && significant_count >= 2 && significant[0] == '0') {
        ++significant;
        --significant_count;
        --exponent;
    }
    auto significant_at = [&](int i) { return i < significant_count ? significant[i] : '0'; };

    // Layout, with "." standing for the decimal separator.
    char text[max_formatted_length];
    std::size_t length = 0;
    if (negative) text[length++] = '-';
    if (exponent > largest_fixed_exponent) {
        text[length++] = significant_at(0);
        text[length++] = '.';
        for (int i = 1; i < significant_count; ++i) text[length++] = significant[i];
        text[length++] = 'E';
        text[length++] = '+';
        text[length++] = static_cast<char>('0' + exponent / 10);
        text[length++] = static_cast<char>('0' + exponent % 10);
    } else if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i) text[length++] = significant_at(i);
        if (decimals > 0) text[length++] = '.';
        for (int i = 0; i < decimals; ++i) text[length++] = significant_at(exponent + 1 + i);
    } else {
        text[length++] = '0';
        if (decimals > 0) text[length++] = '.';
        const int leading_zeros = -exponent - 1;
        for (int i = 0; i < decimals; ++i) text[length++] = i < leading_zeros ? '0' : significant_at(i - leading_zeros);
    }

    // Separators: the decimal one in place of ".", then the thousands one
    // between groups of three integer digits, counted leftwards from the
    // first occurrence of the decimal separator.
    std::size_t decimal_at = length;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '.') text[i] = seps.decimal;
        if (text[i] == seps.decimal && decimal_at == length) decimal_at = i;
    }
    // A text that shows only zeros carries no sign. Grouping inserts only
    // thousands separators, which this test accepts, so it can come first.
    bool drop_sign = length > 1 && text[0] == '-';
    for (std::size_t i = 1; i < length && drop_sign; ++i) {
        const char c = text[i];
        drop_sign = c == '0' || c == '+' || c == 'E' || c == seps.decimal || c == seps.thousands;
    }
    bool inserts_before[max_formatted_length] = {};
    if (seps.thousands != '\0') {
        for (std::size_t position = decimal_at; position > 3;) {
            position -= 3;
            if (text[position - 1] != '-') inserts_before[position] = true;
        }
    }
    const std::size_t first = drop_sign ? 1 : 0;
    std::size_t written = 0;
    for (std::size_t i = first; i < length; ++i) {
        if (inserts_before[i]) out[written++] = seps.thousands;
        out[written++] = text[i];
    }
    return written;
}

std::string format_number(float value, int digits, separators seps) {
    char buffer[max_formatted_length];
    return std::string(buffer, format_number(value, digits, seps, buffer));
}

}  // namespace numtext
