#include "numtext.h"
#include "powers.h"

#include <bit>
#include <cstring>

namespace numtext {
namespace {

// Folded exponents from here on overflow whatever the digits: building the
// power of ten by repeated products overflows at its 309th product.
constexpr long long overflowing_exponent = 615;
// Powers above this are applied in two steps, 10^306 first.
constexpr int first_step_power = 306;
constexpr std::size_t max_trimmed_length = 255;

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// floor(log2(|x|)) for normal x; -1023 for zero and subnormals, which
// bounds them from above.
int binary_exponent(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return static_cast<int>((bits >> 52) & 0x7FF) - 1023;
}

// value * power, rounded once, without ever executing a multiplication
// that overflows: the unit may be set to trap on overflow. Returns false
// when the rounded product is beyond the largest finite double.
bool multiply_in_range(double value, double power, double& product) {
    const int exponent_sum = binary_exponent(value) + binary_exponent(power);
    if (exponent_sum <= 1021) {
        product = value * power;  // below 2^1023 before rounding
        return true;
    }
    if (exponent_sum >= 1024) return false;
    // Scaling by a power of two is exact in the normal range and leaves
    // the rounding of the product unchanged.
    const double scaled = (value * 0x1p-64) * power;
    if (scaled >= 0x1p960 || scaled <= -0x1p960) return false;
    product = scaled * 0x1p64;
    return true;
}

struct prepared_text {
    char bytes[max_trimmed_length];
    std::size_t length;
};

// The separator rules, trimming and the length limit. Works on the raw
// text in place, so a huge paste costs one scan and no copy.
bool prepare(std::string_view raw, separators seps, prepared_text& out) {
    const char* data = raw.data();
    const std::size_t size = raw.size();
    if (seps.thousands != seps.decimal && size != 0 && std::memchr(data, seps.thousands, size)) return false;
    if (seps.decimal != '.' && size != 0 && std::memchr(data, '.', size)) return false;

    const void* first_decimal = size != 0 ? std::memchr(data, seps.decimal, size) : nullptr;
    const std::size_t point_at = first_decimal ? static_cast<std::size_t>(static_cast<const char*>(first_decimal) - data) : size;
    auto byte_at = [&](std::size_t i) -> unsigned char {
        return i == point_at ? static_cast<unsigned char>('.') : static_cast<unsigned char>(data[i]);
    };

    std::size_t begin = 0;
    std::size_t end = size;
    while (begin < end && byte_at(begin) <= 32) ++begin;
    while (end > begin && byte_at(end - 1) <= 32) --end;
    if (end - begin > max_trimmed_length) return false;

    out.length = end - begin;
    for (std::size_t i = begin; i < end; ++i) out.bytes[i - begin] = static_cast<char>(byte_at(i));
    return true;
}

}  // namespace

parse_result parse_coefficient(std::string_view text, separators seps) noexcept {
    constexpr parse_result invalid{0.0, errc::invalid};
    constexpr parse_result overflow{0.0, errc::overflow};

    prepared_text prepared;
    if (!prepare(text, seps, prepared)) return invalid;
    const auto* s = reinterpret_cast<const unsigned char*>(prepared.bytes);
    const std::size_t length = prepared.length;

    // Syntax: [+-] digits [. digits] [(e|E) [+-] digits]
    std::size_t i = 0;
    bool mantissa_negative = false;
    if (i < length && (s[i] == '+' || s[i] == '-')) mantissa_negative = s[i++] == '-';
    const std::size_t integer_begin = i;
    while (i < length && is_digit(s[i])) ++i;
    const std::size_t integer_end = i;
    std::size_t fraction_begin = i;
    std::size_t fraction_end = i;
    if (i < length && s[i] == '.') {
        fraction_begin = ++i;
        while (i < length && is_digit(s[i])) ++i;
        fraction_end = i;
    }
    const std::size_t fraction_digits = fraction_end - fraction_begin;
    if (integer_end == integer_begin && fraction_digits == 0) return invalid;

    // The exponent counts at its full value; anything from 10^6 on is
    // already far past the point where every folded exponent overflows.
    long long exponent = 0;
    bool exponent_negative = false;
    if (i < length && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < length && (s[i] == '+' || s[i] == '-')) exponent_negative = s[i++] == '-';
        if (i == length || !is_digit(s[i])) return invalid;
        while (i < length && is_digit(s[i])) {
            if (exponent < 1'000'000) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
    }
    const bool ends_at_text_end = i == length;

    double value = 0.0;
    auto accumulate_digits = [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            value = value * 10.0;
            value = value + static_cast<double>(s[k] - '0');
        }
    };
    accumulate_digits(integer_begin, integer_end);
    accumulate_digits(fraction_begin, fraction_end);

    const long long fraction_count = static_cast<long long>(fraction_digits);
    bool divide = exponent_negative;
    long long n = exponent_negative ? exponent + fraction_count : exponent - fraction_count;
    if (n < 0) {
        divide = true;
        n = -n;
    }

    if (mantissa_negative) value = value * -1.0;

    if (n >= overflowing_exponent) return overflow;
    auto apply_power = [&](int k) {
        const double power = detail::powers_of_ten[static_cast<std::size_t>(k)];
        if (divide) {
            value = value / power;  // power >= 1: never overflows
            return true;
        }
        return multiply_in_range(value, power, value);
    };
    if (n > first_step_power) {
        if (!apply_power(first_step_power)) return overflow;
        n -= first_step_power;
    }
    // n <= 308 here, the largest power that stays finite.
    if (!apply_power(static_cast<int>(n))) return overflow;

    if (!ends_at_text_end) return invalid;
    return {value, errc::ok};
}

narrow_result narrow_to_float(double value) noexcept {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
    // 2^128 - 2^103: halfway between the largest float and 2^128.
    constexpr std::uint64_t overflow_bound = std::bit_cast<std::uint64_t>(0x1.ffffffp127);
    constexpr std::uint64_t infinity = 0x7FF0000000000000;
    if (magnitude > infinity) return {std::bit_cast<float>(0x7FC00000u), errc::ok};  // NaN stays NaN
    if (magnitude >= overflow_bound) return {0.0f, errc::overflow};
    return {static_cast<float>(value), errc::ok};
}

std::string invalid_float_message(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 22);
    message += '"';
    message += text;
    message += "\" is an invalid float";
    return message;
}

}  // namespace numtext
