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

// The trimmed text as the syntax reads it: the first decimal separator
// replaced by ".", followed by a NUL that ends every scan (a NUL inside the
// text ends a scan too, and fails the end-of-text test).
struct prepared_text {
    unsigned char bytes[max_trimmed_length + 1];
    std::size_t length;
};

// The separator rules, trimming and the length limit. Every rejection here
// is the same conversion error, so their order does not matter, and a text
// that is too long after trimming needs no further look: a huge paste costs
// at most one scan.
bool prepare(std::string_view raw, separators seps, prepared_text& out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
    const std::size_t size = raw.size();
    const auto decimal = static_cast<unsigned char>(seps.decimal);
    const auto thousands = static_cast<unsigned char>(seps.thousands);
    const bool thousands_rejected = thousands != decimal;
    const bool point_rejected = decimal != '.';

    // Trimming removes bytes 0..32 only. A decimal separator in that range
    // is read as "." where it first occurs, which ends the trimming there.
    std::size_t point_at = size;
    if (decimal <= 32 && size != 0) {
        if (const void* first = std::memchr(bytes, decimal, size))
            point_at = static_cast<std::size_t>(static_cast<const unsigned char*>(first) - bytes);
    }
    auto trimmable = [&](std::size_t i) { return bytes[i] <= 32 && i != point_at; };
    std::size_t begin = 0;
    std::size_t end = size;
    while (begin < end && trimmable(begin)) ++begin;
    while (end > begin && trimmable(end - 1)) --end;
    if (end - begin > max_trimmed_length) return false;

    // Of the separator rules, only a thousands separator of 0..32 can
    // apply to the bytes that were trimmed away.
    if (thousands_rejected && thousands <= 32 && size != 0 && std::memchr(bytes, thousands, size)) return false;
    const int rejected_thousands = thousands_rejected ? thousands : -1;
    const int rejected_point = point_rejected ? '.' : -1;
    out.length = end - begin;
    for (std::size_t i = begin; i < end; ++i) {
        const unsigned char c = bytes[i];
        if (c == rejected_thousands || c == rejected_point) return false;
        if (c == decimal && point_at == size) point_at = i;
        out.bytes[i - begin] = c;
    }
    out.bytes[out.length] = '\0';
    if (point_at < end) out.bytes[point_at - begin] = '.';
    return true;
}

// Digits accumulate as value = value * 10 + d in double precision, left to
// right, the point skipped.
double accumulate_digits(const unsigned char* begin, const unsigned char* end) {
    double value = 0.0;
    for (const unsigned char* p = begin; p != end; ++p) {
        if (*p == '.') continue;
        value = value * 10.0;
        value = value + static_cast<double>(*p - '0');
    }
    return value;
}

}  // namespace

parse_result parse_coefficient(std::string_view text, separators seps) noexcept {
    constexpr parse_result invalid{0.0, errc::invalid};
    constexpr parse_result overflow{0.0, errc::overflow};

    prepared_text prepared;
    if (!prepare(text, seps, prepared)) return invalid;
    const unsigned char* p = prepared.bytes;
    const unsigned char* const end = prepared.bytes + prepared.length;

    // Syntax: [+-] digits [. digits] [(e|E) [+-] digits]. The digits are
    // also summed in an integer: while the sum stays at or below 2^53, so
    // does every step of the accumulation in double precision, and each of
    // those steps is then exact.
    bool mantissa_negative = false;
    if (*p == '+' || *p == '-') mantissa_negative = *p++ == '-';
    const unsigned char* const mantissa_begin = p;
    std::uint64_t whole = 0;
    for (; is_digit(*p); ++p) whole = whole * 10 + static_cast<unsigned>(*p - '0');
    const std::size_t integer_digits = static_cast<std::size_t>(p - mantissa_begin);
    std::size_t fraction_digits = 0;
    if (*p == '.') {
        const unsigned char* const fraction_begin = ++p;
        for (; is_digit(*p); ++p) whole = whole * 10 + static_cast<unsigned>(*p - '0');
        fraction_digits = static_cast<std::size_t>(p - fraction_begin);
    }
    if (integer_digits + fraction_digits == 0) return invalid;
    // 19 digits cannot wrap a 64-bit sum.
    const bool exact = integer_digits + fraction_digits <= 19 && whole <= (std::uint64_t{1} << 53);
    double value = exact ? static_cast<double>(whole) : accumulate_digits(mantissa_begin, p);

    // The exponent counts at its full value; anything from 10^6 on is
    // already far past the point where every folded exponent overflows.
    long long exponent = 0;
    bool exponent_negative = false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') exponent_negative = *p++ == '-';
        if (!is_digit(*p)) return invalid;
        for (; is_digit(*p); ++p) {
            if (exponent < 1'000'000) exponent = exponent * 10 + (*p - '0');
        }
    }
    const bool ends_at_text_end = p == end;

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
    // n <= 308 here, the largest power that stays finite; 10^0 = 1 changes
    // no value.
    if (n != 0 && !apply_power(static_cast<int>(n))) return overflow;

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
