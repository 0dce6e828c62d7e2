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

// value / power, rounded once. A quotient below the normal range takes
// the processor a slow road (a microcode assist for every subnormal
// result), so it is formed in the normal range instead and rounded to the
// grid of subnormal numbers here: the normal quotient is the exact one
// rounded to 53 bits, where every point halfway between two subnormals is
// a grid point, so it lies on the same side of that point as the exact
// quotient, except when it falls on it; then the processor divides.
double divide(double value, double power) {
    const int exponent_difference = binary_exponent(value) - binary_exponent(power);
    if (exponent_difference > -1024 || binary_exponent(value) == -1023) return value / power;
    // |value| * 2^lift has the exponent of power, and the quotient
    // lies in (0.5, 2).
    const auto value_bits = std::bit_cast<std::uint64_t>(value);
    constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;
    const int lift = -exponent_difference;
    const double lifted = std::bit_cast<double>((value_bits & ~sign_bit) + (static_cast<std::uint64_t>(lift) << 52));
    const auto quotient_bits = std::bit_cast<std::uint64_t>(lifted / power);
    constexpr std::uint64_t hidden_bit = std::uint64_t{1} << 52;
    const std::uint64_t significand = (quotient_bits & (hidden_bit - 1)) | hidden_bit;
    // The quotient is significand * 2^(quotient exponent - lift); in units
    // of the smallest subnormal, 2^-1074, that drops this many bits.
    const int quotient_exponent = static_cast<int>(quotient_bits >> 52) - 1023 - 52;
    const int dropped = lift - 1074 - quotient_exponent;  // at least 2
    const std::uint64_t sign = value_bits & sign_bit;
    if (dropped >= 54) return std::bit_cast<double>(sign);  // below half the smallest subnormal
    const std::uint64_t kept = significand >> dropped;
    const std::uint64_t rest = significand & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    if (rest == half) return value / power;
    // A carry out of the subnormals makes the smallest normal number,
    // whose bit pattern follows on.
    return std::bit_cast<double>(sign | (kept + (rest > half ? 1 : 0)));
}

// Bytes 0..32 are trimmed from both ends of a text.
bool trimmable(unsigned char c) { return c <= 32; }

// A separator byte that the number syntax never reads and the trimming
// never removes. With two such separators the rules can be checked while
// the syntax is read, on the text as it is.
bool outside_syntax_and_trim(unsigned char c) {
    return !trimmable(c) && !is_digit(c) && c != '+' && c != '-' && c != 'e' && c != 'E';
}

// What reading the syntax [+-] digits [point digits] [(e|E) [+-] digits]
// found: the one reader of the syntax, for both ways of preparing the
// text. The digits are also summed in an integer, which
// wraps only past 19 digits other than leading zeros.
struct scanned_number {
    bool complete = false;  // false: rejected at once (no digit, or a bare exponent letter)
    bool mantissa_negative = false;
    const unsigned char* mantissa_begin = nullptr;  // digits, with the point among them
    const unsigned char* mantissa_end = nullptr;
    std::size_t digit_count = 0;
    std::size_t fraction_digits = 0;
    std::uint64_t whole = 0;
    bool exponent_negative = false;
    long long exponent = 0;
    const unsigned char* stop = nullptr;  // where the reading stopped
};

// Inlined where it is used, so that the result lives in registers.
[[gnu::always_inline]] inline scanned_number scan(const unsigned char* p, const unsigned char* end,
                                                  unsigned char point) {
    // Locals, not the result's members: the text's bytes may alias the
    // result, which would keep every step of the sums in memory.
    scanned_number number;
    std::uint64_t whole = 0;
    bool mantissa_negative = false;
    if (p != end && (*p == '+' || *p == '-')) mantissa_negative = *p++ == '-';
    number.mantissa_negative = mantissa_negative;
    const unsigned char* const mantissa_begin = p;
    for (; p != end && is_digit(*p); ++p) whole = whole * 10 + static_cast<unsigned>(*p - '0');
    std::size_t digit_count = static_cast<std::size_t>(p - mantissa_begin);
    std::size_t fraction_digits = 0;
    if (p != end && *p == point) {
        const unsigned char* const fraction_begin = ++p;
        for (; p != end && is_digit(*p); ++p) whole = whole * 10 + static_cast<unsigned>(*p - '0');
        fraction_digits = static_cast<std::size_t>(p - fraction_begin);
        digit_count += fraction_digits;
    }
    number.mantissa_begin = mantissa_begin;
    number.mantissa_end = p;
    number.digit_count = digit_count;
    number.fraction_digits = fraction_digits;
    number.whole = whole;
    if (digit_count == 0) return number;

    // The exponent counts at its full value; anything from 10^6 on is
    // already far past the point where every folded exponent overflows.
    long long exponent = 0;
    bool exponent_negative = false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-')) exponent_negative = *p++ == '-';
        if (p == end || !is_digit(*p)) return number;
        for (; p != end && is_digit(*p); ++p) {
            if (exponent < 1'000'000) exponent = exponent * 10 + (*p - '0');
        }
    }
    number.exponent_negative = exponent_negative;
    number.exponent = exponent;
    number.complete = true;
    number.stop = p;
    return number;
}

// Digits accumulate as value = value * 10 + d in double precision, left to
// right, the point skipped.
double accumulate_digits(const unsigned char* begin, const unsigned char* end) {
    double value = 0.0;
    for (const unsigned char* p = begin; p != end; ++p) {
        if (!is_digit(*p)) continue;
        value = value * 10.0;
        value = value + static_cast<double>(*p - '0');
    }
    return value;
}

// The exponent folded with the count of fraction digits, and whether the
// power divides or multiplies.
struct folded_exponent {
    long long n;
    bool dividing;
};

folded_exponent fold(const scanned_number& number) {
    const auto fraction_count = static_cast<long long>(number.fraction_digits);
    const long long n = number.exponent_negative ? number.exponent + fraction_count : number.exponent - fraction_count;
    return {n < 0 ? -n : n, number.exponent_negative || n < 0};
}

constexpr parse_result overflow_result{0.0, errc::overflow};

// value, the digits' whole number (below 10^255), times or divided by
// 10^n, in the two steps of the definition for n above 306, with the
// powers from the table; the overflow result when a product passes the
// largest double or n is 615 or more.
parse_result apply_power(double value, long long n, bool dividing) {
    // Up to 10^22 a product stays below 10^277 and a quotient of a whole
    // number is 0 or normal: one operation, nothing to check.
    if (n <= 22) {
        const double power = detail::powers_of_ten[static_cast<std::size_t>(n)];
        return {dividing ? value / power : value * power, errc::ok};
    }
    if (n >= overflowing_exponent) return overflow_result;
    auto step = [&](long long k) {
        const double power = detail::powers_of_ten[static_cast<std::size_t>(k)];
        if (dividing) {
            value = divide(value, power);  // power >= 1: never overflows
            return true;
        }
        return multiply_in_range(value, power, value);
    };
    if (n > first_step_power) {
        if (!step(first_step_power)) return overflow_result;
        n -= first_step_power;
    }
    // n <= 308 here, the largest power that stays finite; 10^0 = 1 changes
    // no value.
    if (n != 0 && !step(n)) return overflow_result;
    return {value, errc::ok};
}

// The digits' accumulated value. While their integer stays at or below
// 2^53, so does every step of the accumulation in double precision, and
// each of those steps is exact: the integer is the value. Leading zeros
// keep the accumulation at exactly 0 and the integer from growing, so
// they do not count toward the 19 digits that the integer holds.
double accumulated_value(const scanned_number& number) {
    constexpr std::uint64_t exact_limit = std::uint64_t{1} << 53;
    if (number.digit_count <= 19 && number.whole <= exact_limit) return static_cast<double>(number.whole);
    const unsigned char* first = number.mantissa_begin;
    while (first != number.mantissa_end && (*first == '0' || !is_digit(*first))) ++first;
    std::size_t significant_count = 0;
    for (const unsigned char* p = first; p != number.mantissa_end; ++p) significant_count += is_digit(*p) ? 1u : 0u;
    if (significant_count <= 19 && number.whole <= exact_limit) return static_cast<double>(number.whole);
    return accumulate_digits(first, number.mantissa_end);
}

// The value of a completely read number, or the overflow error.
parse_result compute_value(const scanned_number& number) {
    double value = accumulated_value(number);
    const folded_exponent folded = fold(number);
    if (number.mantissa_negative) value = value * -1.0;
    return apply_power(value, folded.n, folded.dividing);
}

// A text with separators of any bytes: the rules on the raw text, then a
// copy with the first decimal separator replaced by ".", which the syntax
// reads. Every rejection here is the same conversion error, so their order
// does not matter, and a text too long after trimming needs no more look.
struct prepared_text {
    unsigned char bytes[max_trimmed_length];
    std::size_t length;
};

bool prepare(std::string_view raw, separators seps, prepared_text& out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
    const std::size_t size = raw.size();
    const auto decimal = static_cast<unsigned char>(seps.decimal);
    const auto thousands = static_cast<unsigned char>(seps.thousands);
    const bool thousands_rejected = thousands != decimal;

    // A decimal separator of 0..32 is read as "." where it first occurs,
    // which ends the trimming there.
    std::size_t point_at = size;
    if (trimmable(decimal) && size != 0) {
        if (const void* first = std::memchr(bytes, decimal, size))
            point_at = static_cast<std::size_t>(static_cast<const unsigned char*>(first) - bytes);
    }
    auto trimmed_away = [&](std::size_t i) { return trimmable(bytes[i]) && i != point_at; };
    std::size_t begin = 0;
    std::size_t end = size;
    while (begin < end && trimmed_away(begin)) ++begin;
    while (end > begin && trimmed_away(end - 1)) --end;
    if (end - begin > max_trimmed_length) return false;

    // Of the separator rules, only a thousands separator of 0..32 can
    // apply to the bytes that were trimmed away.
    if (thousands_rejected && trimmable(thousands) && size != 0 && std::memchr(bytes, thousands, size)) return false;
    const int rejected_thousands = thousands_rejected ? thousands : -1;
    const int rejected_point = decimal != '.' ? '.' : -1;
    out.length = end - begin;
    for (std::size_t i = begin; i < end; ++i) {
        const unsigned char c = bytes[i];
        if (c == rejected_thousands || c == rejected_point) return false;
        if (c == decimal && point_at == size) point_at = i;
        out.bytes[i - begin] = c;
    }
    if (point_at < end) out.bytes[point_at - begin] = '.';
    return true;
}

}  // namespace

parse_result parse_coefficient(std::string_view text, separators seps) noexcept {
    constexpr parse_result invalid{0.0, errc::invalid};
    const auto decimal = static_cast<unsigned char>(seps.decimal);
    const auto thousands = static_cast<unsigned char>(seps.thousands);

    scanned_number number;
    const unsigned char* end = nullptr;
    prepared_text prepared;
    if (outside_syntax_and_trim(decimal) && outside_syntax_and_trim(thousands)) {
        // The first decimal separator can only stand where the syntax
        // expects the point, and a byte that breaks a separator rule stops
        // the reading; the rules need a look only at what is left then.
        const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
        end = begin + text.size();
        while (begin != end && trimmable(*begin)) ++begin;
        while (end != begin && trimmable(end[-1])) --end;
        if (static_cast<std::size_t>(end - begin) > max_trimmed_length) return invalid;
        number = scan(begin, end, decimal);
        if (!number.complete) return invalid;
        for (const unsigned char* rest = number.stop; rest != end; ++rest) {
            if ((*rest == thousands && thousands != decimal) || (*rest == '.' && decimal != '.')) return invalid;
        }
    } else {
        if (!prepare(text, seps, prepared)) return invalid;
        end = prepared.bytes + prepared.length;
        number = scan(prepared.bytes, end, '.');
        if (!number.complete) return invalid;
    }

    const parse_result result = compute_value(number);
    if (result.ec == errc::ok && number.stop != end) return invalid;
    return result;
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
