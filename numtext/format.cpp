#include "format_by_levels.h"
#include "numtext.h"
#include "powers.h"

#include <array>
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

// The significant digits: digits[0] is the reserved carry position.
struct digit_string {
    // Zeros beyond the digits, written at once: the layout may copy a
    // fixed 16 bytes from any of the first three places.
    char digits[2 + significant_digit_budget + largest_decimal_count];
    int length = 0;

    digit_string() { std::memset(digits, '0', sizeof digits); }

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

// What the digit generation hands to the layout: the digit string with
// its reserved carry position, the decimal exponent of the place after
// that position, and the count of integer levels.
struct expansion {
    digit_string d;
    int exponent = 0;
    int level_count = 0;
};

int decimal_count(int digits) {
    const int decimals = digits == -1 ? 2 : digits;
    return decimals > largest_decimal_count ? largest_decimal_count : decimals < 0 ? 0 : decimals;
}

// Half a unit of the last kept place, 0.5 / 10^budget, divided once at
// compile time.
constexpr auto half_units = [] {
    std::array<double, largest_decimal_count + 1> table{};
    for (std::size_t k = 0; k < table.size(); ++k) table[k] = 0.5 / detail::powers_of_ten[k];
    return table;
}();

// Rounding by adding half a unit of the last kept place, then the
// decimals one by one, each a product by 10 of the remaining fraction.
void append_decimals(digit_string& d, double fraction, int budget, double half_unit) {
    if (fraction >= half_unit) fraction = fraction + half_unit;
    if (whole_part(fraction) == 1.0) {
        d.add_one();
        fraction = fraction_part(fraction);
    }
    for (int k = 0; k < budget; ++k) {
        fraction = fraction_part(fraction) * 10.0;
        d.append(digit_of(whole_part(fraction)));
    }
}

// The expansion after the integer levels (x.level_count and x.exponent
// set, `budget` what they left of the 10 digits): the fraction of v, a
// value below the level threshold scaled up to its first digit, rounded
// by adding half a unit of the last kept place, and its digits. The
// scaling stops once the budget is spent as well: from then on no digit
// is written and the text shows only zeros, whatever the exponent.
void expand_fraction(double v, int decimals, int budget, expansion& x) {
    if (v > level_threshold) v = fraction_part(v);
    if (budget > decimals) budget = decimals;
    if (x.level_count == 0 && v != 0.0) {
        while (v < scaling_threshold && budget >= 0) {
            v = v * 10.0;
            --x.exponent;
            --budget;
        }
        --x.exponent;
    }
    if (budget >= 0) append_decimals(x.d, v, budget, half_units[static_cast<std::size_t>(budget)]);
}

// The integer levels v, v/10, v/100, ... by a chain of divisions while
// above the level threshold, each digit taken from a level less ten times
// the whole part of the level above it: the way for values where the
// direct one below cannot decide.
void expand_by_levels(double v, int decimals, expansion& x) {
    x = expansion{};
    digit_string& d = x.d;
    d.append('0');
    int budget = significant_digit_budget;

    // A float stays below 10^39, so there are at most 39 levels.
    double levels[40];
    int level_count = 0;
    for (double level = v; level > level_threshold; level = level / 10.0) levels[level_count++] = level;

    if (level_count >= 1) {
        x.exponent = level_count - 1;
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
    x.level_count = level_count;
    expand_fraction(v, decimals, budget, x);
}

// 10^-k for the levels' fast path, each within two roundings of the
// exact value: up to one place beyond the largest float's 39 digits.
constexpr int largest_scale_power = 39;
constexpr std::array<double, largest_scale_power + 1> inverse_powers_of_ten = [] {
    std::array<double, largest_scale_power + 1> table{};
    for (int k = 0; k <= largest_scale_power; ++k) {
        table[static_cast<std::size_t>(k)] =
            k <= 22 ? 1.0 / detail::powers_of_ten[static_cast<std::size_t>(k)]
                    : (1.0 / 1e22) / detail::powers_of_ten[static_cast<std::size_t>(k - 22)];
    }
    return table;
}();

// Any level of the chain is within 38 roundings of v / 10^k: relatively
// 38 * 2^-53 < 4.3e-15. The levels whose digits are written are below
// 10^11, so each is within 4.3e-4 of its exact value; the product by
// 10^-k that estimates them below is within 3.3e-5. A fraction at least
// this far from a whole number therefore leaves no doubt about the whole
// part of any level.
constexpr double fraction_margin = 1e-3;
// Whether the level v / 10^k passes the level threshold decides the level
// count. The chain's level has gone through at most 39 roundings, so it
// is within 39 * 2^-53 < 4.4e-15 of the exact quotient, relatively; the
// estimate below, v times 10^-k (that power within two roundings, the
// product one more), within 3 * 2^-53 < 3.4e-16. Where the estimate lies
// more than 1e-12 from the threshold, relatively, the exact quotient and
// the chain's level lie on the same side of it as the estimate does.
constexpr double threshold_margin = 1e-12;

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes `count` (up to 5) decimal digits of `value`, zeros in front, at `out`.
void write_short_digits(std::uint32_t value, int count, char* out) {
    while (count >= 2) {
        const auto pair = static_cast<std::size_t>(value % 100) * 2;
        value /= 100;
        count -= 2;
        // Two bytes at once: byte by byte, the compiler merges all ten
        // into one word, a long chain of shifts.
        std::memcpy(out + count, digit_pairs + pair, 2);
    }
    if (count == 1) out[0] = static_cast<char>('0' + value % 10);
}

// Writes `count` (up to 10) decimal digits of `value`, zeros in front, at
// `out`: two halves of five, each a chain of its own in 32 bits, so that
// the processor works on both at once.
void write_digits(std::uint64_t value, int count, char* out) {
    if (count <= 5) return write_short_digits(static_cast<std::uint32_t>(value), count, out);
    write_short_digits(static_cast<std::uint32_t>(value / 100000), count - 5, out);
    write_short_digits(static_cast<std::uint32_t>(value % 100000), 5, out + count - 5);
}

// The integer levels' digits without the chain: the exact whole parts of
// v / 10^k for the (at most 11) top levels, taken from one product. False
// where v lies so close to where a level's whole part or the level count
// changes that the chain's roundings could decide it: there the chain
// itself must run.
bool expand_levels_directly(double v, expansion& x, int& budget) {
    // floor(log10(v)) from the binary exponent, then corrected by one
    // comparison with 10^k. Up to k = 22 the power is exact. Above, it
    // carries up to k - 22 roundings (less than 2e-15, relatively), and a
    // value that close to 10^k may be placed one power too low or too
    // high. Its level count comes out right all the same: its level
    // v / 10^k lies within 2e-15 of 1, above the level threshold and far
    // outside its margin. Placed one power too low, next_level below is
    // that level, which passes the threshold and adds the level back;
    // placed one too high, next_level is about 0.1 and adds none.
    const int binary_exponent = static_cast<int>((std::bit_cast<std::uint64_t>(v) >> 52) & 0x7FF) - 1023;
    if (binary_exponent < 0) {
        // (level threshold, 1): the value is the one level, and its digit is 0.
        x.d.append('0');
        x.exponent = 0;
        x.level_count = 1;
        budget = significant_digit_budget - 1;
        return true;
    }
    int top_power = (binary_exponent * 78913) >> 18;  // floor(e * log10(2))
    if (v >= detail::powers_of_ten[static_cast<std::size_t>(top_power + 1)]) ++top_power;

    // A level more when v / 10^(top_power + 1), in [0.1, 1), passes the
    // threshold: v just below a power of ten.
    const double next_level = v * inverse_powers_of_ten[static_cast<std::size_t>(top_power + 1)];
    if (next_level > level_threshold * (1.0 - threshold_margin) &&
        next_level < level_threshold * (1.0 + threshold_margin))
        return false;
    const int level_count = top_power + 1 + (next_level > level_threshold ? 1 : 0);

    // The lowest level whose whole part counts: the 11th from the top,
    // which decides the rounding of the 10th digit, or v itself.
    const int lowest = level_count > significant_digit_budget ? level_count - significant_digit_budget : 1;
    std::uint64_t whole;
    if (lowest == 1) {
        // v itself, exact, with no margin to check: every level's whole
        // part is the chain's. A level count of 10 or less means v is below
        // 10^10 and the chain makes at most 9 divisions, so a level is
        // within 9 * 2^-53 < 1e-15 of v / 10^j, relatively. Where v / 10^j
        // is whole, the chain divides exactly: v is then a multiple of
        // 10^j, and every quotient down to it is a whole number below 2^53.
        // Where it is not, it lies from a whole number at least one unit in
        // the last place of the float v divided by 10^j, 2^-24 relatively,
        // when v has a fraction; and at least 10^-j, 1 / v > 1e-10
        // relatively, when v is whole: each far more than the chain's
        // roundings. No rounding of the chain therefore reaches or passes
        // a whole number.
        whole = static_cast<std::uint64_t>(v);
    } else {
        const double level = v * inverse_powers_of_ten[static_cast<std::size_t>(lowest - 1)];
        // Below 10^11: the signed conversions, which need no correction
        // for values from 2^63 on.
        const auto signed_whole = static_cast<std::int64_t>(level);
        whole = static_cast<std::uint64_t>(signed_whole);
        const double fraction = level - static_cast<double>(signed_whole);
        if (fraction < fraction_margin || fraction > 1.0 - fraction_margin) return false;
    }

    const int written = level_count - lowest + 1;  // 11 at most
    char* const first = x.d.digits + x.d.length;
    x.exponent = level_count - 1;
    x.level_count = level_count;
    if (written <= significant_digit_budget) {
        write_digits(whole, written, first);
        x.d.length += written;
        budget = significant_digit_budget - written;
    } else {
        write_digits(whole / 10, significant_digit_budget, first);
        x.d.length += significant_digit_budget;
        budget = -1;
        if (whole % 10 >= 5) x.d.add_one();
    }
    return true;
}

// An expansion laid out as the same text as expand_by_levels' (only the
// exponent of a text of zeros may differ), in a faster way.
void expand(double v, int decimals, expansion& x) {
    x.d.append('0');
    int budget = significant_digit_budget;
    if (v > level_threshold && !expand_levels_directly(v, x, budget)) return expand_by_levels(v, decimals, x);
    // Integer levels that spent the budget leave the fraction nothing to do.
    if (budget >= 0) expand_fraction(v, decimals, budget, x);
}

std::size_t write_non_finite(std::uint32_t bits, char* out) {
    const char* text = (bits & 0x007FFFFF) != 0 ? "Nan" : (bits >> 31) != 0 ? "-Inf" : "+Inf";
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return length;
}

// The significant digits of an expansion, its reserved carry position and
// an extra top level's zero dealt with, and the decimal exponent of the
// first of them.
struct significant_digits {
    const char* digits;
    int count;
    int exponent;

    char at(int i) const { return i < count ? digits[i] : '0'; }
};

significant_digits significant_of(const expansion& x) {
    significant_digits s{x.d.digits, x.d.length, x.exponent};
    if (s.digits[0] == '0') {
        ++s.digits;
        --s.count;
    } else {
        ++s.exponent;
    }
    if (x.level_count >= 1 && s.count >= 2 && s.digits[0] == '0') {
        ++s.digits;
        --s.count;
        --s.exponent;
    }
    return s;
}

// The text of a value below 1, which takes no group: "-" when `sign` is
// set, "0", and the `decimals` places behind the given byte standing for
// the point, zeros up to the first significant digit.
std::size_t write_below_one(const significant_digits& s, bool sign, int decimals, char point, char* out) {
    std::size_t length = 0;
    if (sign) out[length++] = '-';
    out[length++] = '0';
    if (decimals > 0) out[length++] = point;
    const int leading_zeros = -s.exponent - 1;
    for (int i = 0; i < decimals; ++i) out[length++] = i < leading_zeros ? '0' : s.at(i - leading_zeros);
    return length;
}

// Whether a digit of the text leaves it showing only zeros: a zero, or a
// digit that is also a separator.
bool zero_like(char digit, separators seps) {
    return digit == '0' || digit == seps.decimal || digit == seps.thousands;
}

// The text of an expansion, for separators of any bytes: "-" unless the
// text shows only zeros (its other bytes all zeros, signs, exponent
// letters or separators), then the exponent notation from 10^36 on, or
// else the fixed notation with `decimals` places, the decimal separator
// standing for the point, and the thousands separator between groups of
// three integer digits counted leftwards from the first occurrence of the
// decimal separator, never directly after the minus sign. Written at
// once, in its place: the integer digits in their groups, from a copy of
// the digits with zeros behind them.
[[gnu::always_inline]] inline std::size_t lay_out(const expansion& x, bool negative, int decimals, separators seps,
                                                char* out) {
    const significant_digits s = significant_of(x);
    if (s.exponent > largest_fixed_exponent) {
        // The first decimal separator of this text stands at most two
        // places in, so nothing is grouped.
        const char exponent_text[4] = {'E', '+', static_cast<char>('0' + s.exponent / 10),
                                       static_cast<char>('0' + s.exponent % 10)};
        bool sign = false;
        if (negative) {
            for (int i = 0; i < s.count && !sign; ++i) sign = !zero_like(s.digits[i], seps);
            sign = sign || !zero_like(exponent_text[2], seps) || !zero_like(exponent_text[3], seps);
        }
        // Only values from 10^36 on come here: their first digit is not 0.
        std::size_t length = 0;
        if (sign) out[length++] = '-';
        out[length++] = s.digits[0];
        out[length++] = seps.decimal;
        // The digits after the first in one copy of 16 bytes, of which the
        // first count - 1 stay.
        static_assert(sizeof(x.d.digits) >= 2 + 1 + 16 && 3 + 16 + 4 <= max_formatted_length);
        std::memcpy(out + length, s.digits + 1, 16);
        length += static_cast<std::size_t>(s.count - 1);
        std::memcpy(out + length, exponent_text, 4);
        return length + 4;
    }

    // The digits shown are the first `shown` significant ones, behind the
    // leading zeros of a value below 1; the rest of the text is zeros.
    const int leading_zeros = s.exponent >= 0 ? 0 : -s.exponent - 1;
    const int places = s.exponent >= 0 ? s.exponent + 1 + decimals : decimals - leading_zeros;
    const int shown = places < s.count ? (places > 0 ? places : 0) : s.count;
    bool sign = false;
    if (negative) {
        for (int i = 0; i < shown && !sign; ++i) sign = !zero_like(s.digits[i], seps);
    }
    // Below 1 the first decimal separator stands at most two places in.
    if (s.exponent < 0) return write_below_one(s, sign, decimals, seps.decimal, out);

    std::size_t length = 0;
    if (sign) out[length++] = '-';
    const int integer_count = s.exponent + 1;
    char digits[largest_fixed_exponent + 1 + largest_decimal_count];
    std::memset(digits, '0', sizeof digits);
    // One copy of 16 bytes, the zeros behind the digits included, so that
    // the groups below read bytes of one store rather than of several.
    static_assert(sizeof(x.d.digits) >= 2 + 16);
    if (shown == s.count && s.digits + 16 <= x.d.digits + sizeof x.d.digits) {
        std::memcpy(digits, s.digits, 16);
    } else {
        for (int i = 0; i < shown; ++i) digits[i] = s.digits[i];
    }
    // The integer digits in front of the first decimal separator are
    // grouped: all of them, unless the separator is a digit among them, or
    // the minus sign that the text without groups starts with (whether or
    // not the text shows it).
    int grouped = integer_count;
    if (seps.decimal >= '0' && seps.decimal <= '9') {
        for (int i = 0; i < integer_count; ++i) {
            if (digits[i] == seps.decimal) {
                grouped = i;
                break;
            }
        }
    } else if (seps.decimal == '-' && negative) {
        grouped = 0;
    }
    // Three digits or fewer in front of that separator take no group: with
    // the minus sign in front, three take the sign's place in the first.
    int place = 0;
    if (grouped > 3) {
        place = grouped % 3 == 0 ? 3 : grouped % 3;
        for (int i = 0; i < place; ++i) out[length++] = digits[i];
        for (; place < grouped && place < shown; place += 3) {
            if (seps.thousands != '\0') out[length++] = seps.thousands;
            std::memcpy(out + length, digits + place, 3);
            length += 3;
        }
        // The groups past the digits are zeros: four groups at a time from
        // a pattern in registers, with nothing to read back. The last
        // copy may reach 15 bytes past them, where the point and the
        // decimals follow; the groups end 48 bytes in at most (a sign, 36
        // digits and 11 separators), so it stays inside the 64.
        static_assert(1 + largest_fixed_exponent + 1 + 11 + 15 <= max_formatted_length);
        if (place < grouped) {
            const bool separated = seps.thousands != '\0';
            char pattern[16];
            for (int i = 0; i < 16; ++i) pattern[i] = separated && i % 4 == 0 ? seps.thousands : '0';
            const auto zeros_length = static_cast<std::size_t>((grouped - place) / 3 * (separated ? 4 : 3));
            for (std::size_t written = 0; written < zeros_length; written += 16)
                std::memcpy(out + length + written, pattern, 16);
            length += zeros_length;
            place = grouped;
        }
    }
    for (; place < integer_count; ++place) out[length++] = digits[place];
    if (decimals > 0) out[length++] = seps.decimal;
    for (int i = 0; i < decimals; ++i) out[length++] = digits[integer_count + i];
    return length;
}

// The text of a value by the given expansion.
// Below 10^-(decimals + 2) the scaling of the fraction spends the budget
// of decimals before the value reaches its first digit: its products stay
// below 0.01, whatever their roundings, far from the scaling threshold.
// The text is then a zero and its decimals, without a sign, under any
// separators.
constexpr auto zero_text_bounds = [] {
    std::array<double, largest_decimal_count + 1> table{};
    for (std::size_t k = 0; k < table.size(); ++k) table[k] = 1.0 / detail::powers_of_ten[k + 2];
    return table;
}();

std::size_t write_zero(int decimals, char point, char* out) {
    out[0] = '0';
    if (decimals == 0) return 1;
    out[1] = point;
    for (int i = 0; i < decimals; ++i) out[2 + i] = '0';
    return static_cast<std::size_t>(2 + decimals);
}

template <void (*Expand)(double, int, expansion&)>
std::size_t format_by(float value, int digits, separators seps, char* out) {
    const int decimals = decimal_count(digits);
    const auto float_bits = std::bit_cast<std::uint32_t>(value);
    if ((float_bits & 0x7F800000) == 0x7F800000) return write_non_finite(float_bits, out);
    const bool negative = (float_bits >> 31) != 0;
    const double v = static_cast<double>(std::bit_cast<float>(float_bits & 0x7FFFFFFF));
    if (v < zero_text_bounds[static_cast<std::size_t>(decimals)]) return write_zero(decimals, seps.decimal, out);
    expansion x;
    Expand(v, decimals, x);
    return lay_out(x, negative, decimals, seps, out);
}

}  // namespace

std::size_t format_number(float value, int digits, separators seps, char* out) noexcept {
    return format_by<expand>(value, digits, seps, out);
}

std::string format_number(float value, int digits, separators seps) {
    char buffer[max_formatted_length];
    return std::string(buffer, format_number(value, digits, seps, buffer));
}

std::size_t detail::format_number_by_levels(float value, int digits, separators seps, char* out) noexcept {
    return format_by<expand_by_levels>(value, digits, seps, out);
}

}  // namespace numtext
