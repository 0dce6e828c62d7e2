/*
 * Reads a number from text and writes a float as text, by plain steps on local copies. parse
 * prepares the text, checks its syntax, gathers the digits into a double and scales it by powers
 * of ten from a table built on first use. format passes a float through lay_out, which makes the
 * text with a point, and gives the result to separate. finite_product serves both the table and
 * the scaling, so an overflow is found before it happens.
 */
#include "numtext/yardstick/yardstick.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace numtext_yardstick {
namespace {

using numtext::errc;
using numtext::parse_result;
using numtext::separators;

// a * b, when its rounded value is finite. The product of the two
// significands, each in [0.5, 1), rounds exactly as the product itself
// does, as long as that stays in the normal range; the exponent then says
// whether the rounded product passes the largest double, without the
// product that would raise the overflow flag ever being formed.
bool finite_product(double a, double b, double& product) {
    int a_exponent = 0;
    int b_exponent = 0;
    const double a_significand = std::frexp(a, &a_exponent);
    const double b_significand = std::frexp(b, &b_exponent);
    double significand = std::fabs(a_significand * b_significand);
    int exponent = a_exponent + b_exponent;
    // Two significands in [0.5, 1) give a product no smaller than 0.25, so one doubling is enough.
    // For 10 * 10, 0.390625 becomes 0.78125 and the exponent 4 + 4 becomes 7: 0.78125 * 128 = 100.
    if (significand != 0.0 && significand < 0.5) {
        significand = significand * 2.0;
        exponent = exponent - 1;
    }
    // |a * b| rounded is significand * 2^exponent, significand in [0.5, 1].
    if (exponent > 1024 || (exponent == 1024 && significand >= 1.0)) return false;
    // Written only on success. The operands are copies, so a caller may pass one variable as both
    // operand and result.
    product = a * b;
    return true;
}

// 10^k for every k whose power stays finite: 1.0 multiplied by 10.0, k
// times, each product rounded.
struct power_table {
    std::array<double, 400> power{};
    int largest = 0;
};

// The loop ends at the first refused product, which leaves p and largest as they were, so largest
// is the index of the last filled entry.
const power_table& powers() {
    static const power_table table = [] {
        power_table t;
        double p = 1.0;
        t.power[0] = p;
        while (finite_product(p, 10.0, p)) t.power[static_cast<std::size_t>(++t.largest)] = p;
        return t;
    }();
    return table;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

parse_result parse(std::string_view raw, separators seps) {
    const parse_result invalid{0.0, errc::invalid};
    const parse_result overflow{0.0, errc::overflow};

    // Preparation, on the raw text.
    if (seps.thousands != seps.decimal && raw.find(seps.thousands) != std::string_view::npos) return invalid;
    if (seps.decimal != '.' && raw.find('.') != std::string_view::npos) return invalid;
    std::string text(raw);
    if (const std::size_t at = text.find(seps.decimal); at != std::string::npos) text[at] = '.';
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
    text = text.substr(first, last - first);
    // With at most 255 characters the digits stay near 10^255 or below, so gathering them into a
    // double cannot overflow.
    if (text.size() > 255) return invalid;

    // The syntax, left to right.
    std::size_t i = 0;
    // Past the end this gives a zero byte, which matches no digit, sign, point or exponent letter,
    // so the scans stop there.
    auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    bool mantissa_minus = false;
    if (at(i) == '+' || at(i) == '-') mantissa_minus = text[i++] == '-';
    std::string digits;
    while (is_digit(at(i))) digits += text[i++];
    long long fraction_count = 0;
    if (at(i) == '.') {
        ++i;
        while (is_digit(at(i))) {
            digits += text[i++];
            ++fraction_count;
        }
    }
    if (digits.empty()) return invalid;
    // The exponent at its full value; it is held at 10^12 on the way, far
    // beyond where every folded exponent overflows.
    long long exponent = 0;
    bool exponent_minus = false;
    if (at(i) == 'e' || at(i) == 'E') {
        ++i;
        if (at(i) == '+' || at(i) == '-') exponent_minus = text[i++] == '-';
        if (!is_digit(at(i))) return invalid;
        while (is_digit(at(i))) {
            exponent = exponent * 10 + (text[i++] - '0');
            if (exponent > 1'000'000'000'000LL) exponent = 1'000'000'000'000LL;
        }
    }
    // Kept for the end, because overflow outranks leftover text: "1e999x" is an overflow, while
    // "1x" is invalid.
    const bool read_to_end = i == text.size();

    // The value.
    double value = 0.0;
    for (const char d : digits) {
        value = value * 10.0;
        value = value + static_cast<double>(d - '0');
    }
    bool dividing = exponent_minus;
    // The digits were gathered as an integer, so each decimal lowers the power by one. "1.25e1" is
    // 125 with n = 1 - 2 = -1, divided by 10; "1.25e-1" has n = 1 + 2 = 3, divided by 1000.
    long long n = exponent_minus ? exponent + fraction_count : exponent - fraction_count;
    if (n < 0) {
        dividing = true;
        n = -n;
    }
    if (mantissa_minus) value = value * -1.0;
    auto apply = [&](long long k) {
        // Tested before the value or the direction is looked at, so "0e999" and "1e-999" count as
        // overflow too.
        if (k > powers().largest) return false;  // the power's own products overflow
        const double p = powers().power[static_cast<std::size_t>(k)];
        if (dividing) {
            value = value / p;
            return true;
        }
        return finite_product(value, p, value);
    };
    if (n > 306) {
        if (!apply(306)) return overflow;
        n = n - 306;
    }
    if (!apply(n)) return overflow;
    if (!read_to_end) return invalid;
    return {value, errc::ok};
}

// Digits collect in d, e is the power of ten of the first one after the reserved position, and r
// is how many more may follow. 123.5 with two decimals has the levels 123.5, 12.35 and 1.235, so e
// = 2; the digits 12350 become "123.50".
unseparated_text lay_out(float input, int digits) {
    unseparated_text out{};
    auto put = [&out](char c) { out.bytes[out.length++] = c; };
    auto put_text = [&](const char* text) {
        for (; *text != '\0'; ++text) put(*text);
    };

    int decimals = digits == -1 ? 2 : digits;
    if (decimals > 15) decimals = 15;
    if (decimals > 10) decimals = 10;
    if (decimals < 0) decimals = 0;

    // Told apart by their bits: widening a signalling NaN, or comparing
    // it, would raise the invalid-operation flag.
    const auto bits = std::bit_cast<std::uint32_t>(input);
    const bool negative = (bits >> 31) != 0;
    if ((bits & 0x7F800000) == 0x7F800000) {
        put_text((bits & 0x007FFFFF) != 0 ? "Nan" : negative ? "-Inf" : "+Inf");
        return out;
    }
    out.finite = true;
    double v = std::fabs(static_cast<double>(input));

    const double correction = std::bit_cast<double>(std::uint64_t{0x3E7FFFFFFFFF196A});
    const double level_threshold = 1.0 - correction;
    const double scaling_threshold = 0.1 - correction;

    // The digit string D, its first character the reserved carry position.
    char d[32] = {'0'};
    int d_length = 1;
    // Adds one to the last digit kept, with the carry running left: "0999" becomes "1000". The
    // reserved zero takes a carry that passes through nines only.
    auto add_one = [&] {
        for (int k = d_length - 1; k >= 0; --k) {
            if (d[k] != '9') {
                ++d[k];
                return;
            }
            d[k] = '0';
        }
    };
    auto append_digit = [&](double whole) { d[d_length++] = static_cast<char>('0' + static_cast<int>(whole)); };

    int e = 0;
    int r = 10;
    double q[48];  // q[j - 1] is the level q_j
    int n = 0;
    for (double level = v; level > level_threshold; level = level / 10.0) q[n++] = level;
    if (n >= 1) {
        e = n - 1;
        double k = 0.0;
        for (int j = n; j >= 1; --j) {
            append_digit(std::trunc(q[j - 1] - k));
            r = r - 1;
            k = std::trunc(q[j - 1]) * 10.0;
            // After ten integer digits the next one only decides the rounding. r = -1 then skips
            // the decimal loops below, and digit_at supplies zeros for the dropped places.
            if (r == 0 && j > 1) {
                r = -1;
                if (std::trunc(q[j - 2] - k) >= 5.0) add_one();
                break;
            }
        }
    }
    if (v > level_threshold) v = v - std::trunc(v);
    if (r > decimals) r = decimals;
    if (n == 0 && v != 0.0) {
        // Each zero after the point uses up one wanted decimal. 0.006 with two decimals becomes
        // 0.6 with r = 0; adding h = 0.5 then carries into the reserved position, which gives
        // "0.01".
        while (v < scaling_threshold) {
            v = v * 10.0;
            e = e - 1;
            r = r - 1;
        }
        e = e - 1;
    }
    if (r >= 0) {
        double t = 1.0;
        for (int k = 0; k < r; ++k) t = t * 10.0;
        const double h = 0.5 / t;
        if (v >= h) v = v + h;
        if (std::trunc(v) == 1.0) {
            add_one();
            v = v - std::trunc(v);
        }
        for (int k = 0; k < r; ++k) {
            v = (v - std::trunc(v)) * 10.0;
            append_digit(std::trunc(v));
        }
    }
    const char* s = d;
    int count = d_length;
    if (s[0] == '0') {
        ++s;
        --count;
    } else {
        e = e + 1;
    }
    // A level that passed the threshold while still under 1 gives the digit 0. When it is dropped,
    // e must fall by one so that the other digits keep their places.
    if (n >= 1 && count >= 2 && s[0] == '0') {
        ++s;
        --count;
        e = e - 1;
    }
    auto digit_at = [&](int i) { return i < count ? s[i] : '0'; };

    if (negative) put('-');
    if (e > 35) {
        put(digit_at(0));
        put('.');
        for (int i = 1; i < count; ++i) put(s[i]);
        put('E');
        put('+');
        char exponent_digits[8];
        int exponent_length = 0;
        for (int rest = e; rest > 0; rest /= 10) exponent_digits[exponent_length++] = static_cast<char>('0' + rest % 10);
        while (exponent_length > 0) put(exponent_digits[--exponent_length]);
    } else if (e >= 0) {
        for (int i = 0; i <= e; ++i) put(digit_at(i));
        if (decimals > 0) put('.');
        for (int i = 0; i < decimals; ++i) put(digit_at(e + 1 + i));
    } else {
        put('0');
        if (decimals > 0) put('.');
        const int zeros = -e - 1;
        for (int i = 0; i < decimals; ++i) put(i < zeros ? '0' : digit_at(i - zeros));
    }
    return out;
}

std::size_t separate(const unseparated_text& laid_out, separators seps, char* out) {
    if (!laid_out.finite) {
        std::memcpy(out, laid_out.bytes, laid_out.length);
        return laid_out.length;
    }
    char text[96];
    std::size_t length = laid_out.length;
    std::memcpy(text, laid_out.bytes, length);

    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '.') {
            text[i] = seps.decimal;
            break;
        }
    }
    // Positions count from 1 here, as in the rules.
    std::size_t p = length + 1;
    // Without a decimal separator p stays one past the last character, so "1234" has p = 5 and
    // gets its separator at position 2, as "1,234".
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == seps.decimal) {
            p = i + 1;
            break;
        }
    }
    // Runs from right to left, so an insertion does not shift the positions still to come. The
    // position is signed because p - 3 can be negative.
    for (long position = static_cast<long>(p) - 3; position > 1; position -= 3) {
        const auto at = static_cast<std::size_t>(position);
        if (text[at - 2] != '-' && seps.thousands != '\0') {
            std::memmove(text + at, text + at - 1, length - (at - 1));
            text[at - 1] = seps.thousands;
            ++length;
        }
    }
    // A negative value that rounded to zero loses its sign: "-0.00" is written as "0.00".
    std::size_t first = 0;
    if (length > 1 && text[0] == '-') {
        bool only_zeros = true;
        for (std::size_t i = 1; i < length; ++i) {
            const char c = text[i];
            only_zeros = only_zeros && (c == '0' || c == '+' || c == 'E' || c == seps.decimal || c == seps.thousands);
        }
        if (only_zeros) first = 1;
    }
    // No terminating zero is written; the returned length alone marks the end.
    std::memcpy(out, text + first, length - first);
    return length - first;
}

std::size_t format(float value, int digits, separators seps, char* out) {
    return separate(lay_out(value, digits), seps, out);
}

}  // namespace numtext_yardstick
