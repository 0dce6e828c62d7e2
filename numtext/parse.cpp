#include "numtext.h"
#include "powers.h"

#include <array>
#include <bit>
#include <cmath>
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
// the processor a slow path (a microcode assist for every subnormal
// result), so it is formed in the normal range instead and rounded to the
// grid of subnormal numbers there: the normal quotient is the exact one
// rounded to 53 bits, where every point halfway between two subnormals is
// a grid point, so it lies on the same side of that point as the exact
// quotient, except when it falls on it; then the processor divides.
// `lifted_value` is |value| * 2^1022, exact: formed by the caller beside value,
// so that no product waits for value here.
[[gnu::always_inline]] inline double divide(double value, double lifted_value, double power) {
    const int exponent_difference = binary_exponent(value) - binary_exponent(power);
    if (exponent_difference > -1024 || binary_exponent(value) == -1023) return value / power;
    // Here value is normal and |value| < 1, as power < 2^1024; the
    // quotient is below 2^-1023,
    // and lifted it is below 1/2, where the subnormals' grid, 2^-1074,
    // becomes 2^-52: the spacing of the doubles in [1, 2). Added to 1, the
    // lifted quotient is rounded to that grid, ties to even, by the
    // addition itself, and the sum's bits less those of 1 are the
    // subnormal's. A lifted quotient below the normal range (a quotient
    // below 2^-2044) adds nothing to 1, and the quotient is 0 indeed.
    const double lifted = lifted_value / power;
    const double sum = 1.0 + lifted;
    // How far the addition moved the lifted quotient: exact, a multiple of
    // its unit in the last place no larger than 2^-53.
    const double moved = (sum - 1.0) - lifted;
    if (moved == 0x1p-53 || moved == -0x1p-53) return value / power;
    const std::uint64_t sign = std::bit_cast<std::uint64_t>(value) & (std::uint64_t{1} << 63);
    return std::bit_cast<double>(sign | (std::bit_cast<std::uint64_t>(sum) - std::bit_cast<std::uint64_t>(1.0)));
}

// Bytes 0..32 are trimmed from both ends of a text.
bool trimmable(unsigned char c) { return c <= 32; }

// A separator byte that the number syntax never reads and the trimming
// never removes: found in a text, it stops the reading there.
bool outside_syntax_and_trim(unsigned char c) {
    return !trimmable(c) && !is_digit(c) && c != '+' && c != '-' && c != 'e' && c != 'E';
}

// Long runs of digits and blanks are read eight bytes at a time, as one
// 64-bit word with the first byte in its lowest eight bits, on a processor
// of either byte order.
std::uint64_t eight_bytes(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t reversed = 0;
        for (int i = 0; i < 8; ++i) reversed |= ((word >> (8 * i)) & 0xFF) << (8 * (7 - i));
        word = reversed;
    }
    return word;
}

constexpr std::uint64_t each_byte(unsigned char c) { return std::uint64_t{0x0101010101010101} * c; }

// The top bit of each byte that is not a digit: a byte below "0" borrows
// into its top bit, one above "9" carries into it. Bytes after the first
// that is not a digit may have theirs set by its borrow or carry; while
// all are digits, nothing carries from one byte into the next. So the
// lowest bit set marks the first byte that is not a digit.
std::uint64_t non_digit_bits(std::uint64_t word) {
    return ((word + each_byte(0x46)) | (word - each_byte('0'))) & each_byte(0x80);
}

// Whether all eight bytes are digits.
bool eight_digits(std::uint64_t word) { return non_digit_bits(word) == 0; }

// How many of the word's bytes, from the first, are digits.
int leading_digit_count(std::uint64_t word) {
    const std::uint64_t bits = non_digit_bits(word);
    return bits == 0 ? 8 : std::countr_zero(bits) / 8;
}

// The number that eight digits write, the first the most significant:
// neighbouring digits, then pairs, then fours are combined in parallel.
std::uint32_t value_of_eight_digits(std::uint64_t word) {
    word -= each_byte('0');
    word = word * 10 + (word >> 8);  // each even byte: 10 * digit + the next digit
    constexpr std::uint64_t pair_mask = 0x000000FF000000FF;
    constexpr std::uint64_t first_pairs = 100 + (std::uint64_t{1000000} << 32);
    constexpr std::uint64_t second_pairs = 1 + (std::uint64_t{10000} << 32);
    return static_cast<std::uint32_t>(
        (((word & pair_mask) * first_pairs) + (((word >> 16) & pair_mask) * second_pairs)) >> 32);
}

// The number that the first `count` bytes of the word write, digits all,
// for a count from 1 to 8: they move to the end of the word, behind zeros.
std::uint32_t value_of_leading_digits(std::uint64_t word, int count) {
    const int dropped = 8 * (8 - count);
    if (dropped == 0) return value_of_eight_digits(word);
    return value_of_eight_digits((word << dropped) | (each_byte('0') >> (64 - dropped)));
}

// The word of the last eight bytes before `end`, the first `consumed` of
// them made zeros.
std::uint64_t last_bytes_after(const unsigned char* end, int consumed) {
    const std::uint64_t consumed_bytes = ~std::uint64_t{0} >> (64 - 8 * consumed);
    return (eight_bytes(end - 8) & ~consumed_bytes) | (each_byte('0') & consumed_bytes);
}

// Fewer digits than these take less time one by one.
constexpr int few_digits = 4;

constexpr std::array<std::uint64_t, 9> small_powers_of_ten{1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                                           100000000};

// Whether all eight bytes are 0..32: with a byte of 128 or more the top
// bit is set in the word itself, and while all are below 128, adding 95 to
// each sets it exactly in those above 32, with no carry between them.
bool eight_trimmable(std::uint64_t word) { return ((word | (word + each_byte(95))) & each_byte(0x80)) == 0; }

// Whether one of the eight bytes is c: a byte that is 0 after the
// exclusive or borrows into its top bit, and while none is, nothing
// borrows.
bool holds_byte(std::uint64_t word, unsigned char c) {
    const std::uint64_t x = word ^ each_byte(c);
    return ((x - each_byte(1)) & ~x & each_byte(0x80)) != 0;
}

// Trimming, out of the way of the common text that starts and ends with
// neither a blank nor a control byte: [begin, end) without the bytes 0..32
// at its front, or at its end, but never the first occurrence of `kept`,
// the decimal separator: trimming stops at it.
bool removable_word(std::uint64_t word, unsigned char kept) {
    return eight_trimmable(word) && !holds_byte(word, kept);
}

[[gnu::noinline]] const unsigned char* trimmed_front(const unsigned char* begin, const unsigned char* end,
                                                     unsigned char kept) {
    while (begin != end && trimmable(*begin) && *begin != kept) {
        if (end - begin >= 8 && removable_word(eight_bytes(begin), kept)) {
            begin += 8;
        } else {
            ++begin;
        }
    }
    return begin;
}

[[gnu::noinline]] const unsigned char* trimmed_back(const unsigned char* begin, const unsigned char* end,
                                                    unsigned char kept) {
    while (end != begin && trimmable(end[-1])) {
        if (end[-1] == kept) {
            // Kept if it is the first: no other one before it.
            const unsigned char* p = begin;
            while (*p != kept) ++p;
            if (p == end - 1) break;
        }
        if (end - begin >= 8 && removable_word(eight_bytes(end - 8), kept)) {
            end -= 8;
        } else {
            --end;
        }
    }
    return end;
}

[[gnu::always_inline]] inline void trim(const unsigned char*& begin, const unsigned char*& end, unsigned char kept) {
    if (begin != end && trimmable(*begin) && *begin != kept) begin = trimmed_front(begin, end, kept);
    if (end != begin && trimmable(end[-1])) end = trimmed_back(begin, end, kept);
}

// The first occurrence of c in [p, end), or end.
[[gnu::always_inline]] inline const unsigned char* find_byte(const unsigned char* p, const unsigned char* end,
                                                            unsigned char c) {
    if (end - p >= 32) {
        const void* found = std::memchr(p, c, static_cast<std::size_t>(end - p));
        return found != nullptr ? static_cast<const unsigned char*>(found) : end;
    }
    while (p != end && *p != c) ++p;
    return p;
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
    const unsigned char* point = nullptr;           // where the point stands, or null
    const unsigned char* exponent_letter = nullptr;  // where the exponent letter stands, or null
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
    const unsigned char* const text_begin = p;
    std::uint64_t whole = 0;
    bool mantissa_negative = false;
    if (p != end && (*p == '+' || *p == '-')) mantissa_negative = *p++ == '-';
    number.mantissa_negative = mantissa_negative;
    const unsigned char* const mantissa_begin = p;
    // Taken modulo 2^64 either way, the sum of eight digits at a time is
    // the sum digit by digit; a text as short as most are takes the loop
    // alone. A run that ends before eight more bytes is summed from the
    // word that holds it: the word at the run when eight bytes follow it,
    // else the last eight bytes of the text, those read already made
    // zeros. An integer part is read so only from 16 bytes on, where it
    // is not the "0" or the few digits in front of most fractions.
    auto read_digits = [&](std::ptrdiff_t words_from) {
        if (end - p >= words_from) {
            for (;;) {
                std::uint64_t word;
                int count;
                if (end - p >= 8) {
                    word = eight_bytes(p);
                    count = leading_digit_count(word);
                    if (count == 8) {
                        whole = whole * 100000000 + value_of_eight_digits(word);
                        p += 8;
                        continue;
                    }
                    if (count < few_digits) break;
                } else {
                    const auto consumed = static_cast<int>(8 - (end - p));
                    if (end - p < few_digits || end - text_begin < 8) break;
                    word = last_bytes_after(end, consumed);
                    count = leading_digit_count(word);
                    if (count == consumed) return;
                    // The zeros in front change no number.
                    whole = whole * small_powers_of_ten[static_cast<std::size_t>(count - consumed)] +
                            value_of_leading_digits(word, count);
                    p += count - consumed;
                    return;
                }
                whole = whole * small_powers_of_ten[static_cast<std::size_t>(count)] +
                        value_of_leading_digits(word, count);
                p += count;
                return;
            }
        }
        for (; p != end && is_digit(*p); ++p) whole = whole * 10 + static_cast<unsigned>(*p - '0');
    };
    read_digits(16);
    std::size_t digit_count = static_cast<std::size_t>(p - mantissa_begin);
    std::size_t fraction_digits = 0;
    const unsigned char* point_at = nullptr;
    if (p != end && *p == point) {
        point_at = p;
        const unsigned char* const fraction_begin = ++p;
        read_digits(8);
        fraction_digits = static_cast<std::size_t>(p - fraction_begin);
        digit_count += fraction_digits;
    }
    number.mantissa_begin = mantissa_begin;
    number.point = point_at;
    number.mantissa_end = p;
    number.digit_count = digit_count;
    number.fraction_digits = fraction_digits;
    number.whole = whole;
    if (digit_count == 0) return number;

    // The exponent counts at its full value; anything from 10^6 on is
    // already far past the point where every folded exponent overflows.
    long long exponent = 0;
    bool exponent_negative = false;
    const unsigned char* exponent_letter = nullptr;
    if (p != end && (*p == 'e' || *p == 'E')) {
        exponent_letter = p++;
        if (p != end && (*p == '+' || *p == '-')) exponent_negative = *p++ == '-';
        if (p == end || !is_digit(*p)) return number;
        for (; p != end && is_digit(*p); ++p) {
            if (exponent < 1'000'000) exponent = exponent * 10 + (*p - '0');
        }
    }
    number.exponent_letter = exponent_letter;
    number.exponent_negative = exponent_negative;
    number.exponent = exponent;
    number.complete = true;
    number.stop = p;
    return number;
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
constexpr std::uint64_t exact_limit = std::uint64_t{1} << 53;

// value, the digits' whole number (below 10^255), times or divided by
// 10^n for n above 22, in the two steps of the definition for n above
// 306, with the powers from the table; the overflow result when a product
// passes the largest double or n is 615 or more.
[[gnu::always_inline]] inline parse_result apply_large_power(double value, long long n, bool dividing) {
    if (n >= overflowing_exponent) return overflow_result;
    if (dividing) {
        // The whole number's quotient by at most 10^306 is 0 or at least
        // 10^-306, normal: one division, nothing to check. Only a second
        // step can fall below the normal range.
        if (n <= first_step_power) return {value / detail::powers_of_ten[static_cast<std::size_t>(n)], errc::ok};
        const double quotient = value / detail::powers_of_ten[first_step_power];
        // The same quotient's magnitude lifted by 2^1022, by a division of
        // its own by the power lowered as much (exact, and normal): as the
        // quotient is normal, and so is the lifted one, both are the same
        // exact quotient rounded once.
        constexpr double lowered_first_power = detail::powers_of_ten[first_step_power] * 0x1p-1022;
        const double lifted_quotient = std::fabs(value) / lowered_first_power;
        // n - 306 is above 0 here: 10^0 would change no value.
        return {divide(quotient, lifted_quotient, detail::powers_of_ten[static_cast<std::size_t>(n - first_step_power)]),
                errc::ok};
    }
    if (n > first_step_power) {
        if (!multiply_in_range(value, detail::powers_of_ten[first_step_power], value)) return overflow_result;
        n -= first_step_power;
    }
    // n <= 308 here, the largest power that stays finite; 10^0 = 1 changes
    // no value.
    if (n != 0 && !multiply_in_range(value, detail::powers_of_ten[static_cast<std::size_t>(n)], value))
        return overflow_result;
    return {value, errc::ok};
}

[[gnu::always_inline]] inline parse_result apply_power(double value, long long n, bool dividing) {
    // Up to 10^22 a product stays below 10^277 and a quotient of a whole
    // number is 0 or normal: one operation, nothing to check.
    if (n <= 22) {
        // A whole number as it is: no product by 1 for it to wait on.
        if (n == 0) return {value, errc::ok};
        const double power = detail::powers_of_ten[static_cast<std::size_t>(n)];
        return {dividing ? value / power : value * power, errc::ok};
    }
    return apply_large_power(value, n, dividing);
}

// Digits accumulate as value = value * 10 + d in double precision, left to
// right, the point skipped. While the integer that the digits so far
// write stays at or below 2^53, so does every step, and every step is
// exact: the accumulated value is that integer. From there on the steps
// round, and each waits for the one before. From 2^54 on, value * 10 is
// at least 2^57, where a unit in the last place is 32 or more: adding a
// digit, 9 at most, rounds back to the product, so only the products
// remain, one for each digit left.

constexpr std::uint64_t integer_power_of_ten(int k) {
    std::uint64_t power = 1;
    for (int i = 0; i < k; ++i) power *= 10;
    return power;
}

// The number that the 16 digits at `first` write, read in two words.
std::uint64_t value_of_sixteen_digits(const unsigned char* first) {
    return std::uint64_t{value_of_eight_digits(eight_bytes(first))} * 100000000 +
           value_of_eight_digits(eight_bytes(first + 8));
}

// The rounded steps of one digit.
double digit_step(double value, unsigned digit) {
    value = value * 10.0;
    return value + static_cast<double>(digit);
}

// The accumulation over 16 digits or fewer whose integer is
// `first_sixteen`: all but the last write less than 10^15, so every step
// up to them is exact; the last product, 10 times an integer below 10^15,
// is an even integer below 2^54, exact as well, and only the sum with the
// last digit rounds. So the value is the integer rounded to a double.
double accumulated_sixteen(std::uint64_t first_sixteen) { return static_cast<double>(first_sixteen); }

// From the 18th digit on the accumulated value is at least 10^17, past
// 2^54: the 19th digit and every later one add only a product.
constexpr int digits_with_sums = 18;

// The accumulation over 16 + TailCount significant digits whose integer
// is `leading` (the first digit not 0): the first 16 at once, then rounded
// steps for the digits after them, taken from the integer.
template <int TailCount>
double accumulated_beyond_exact(std::uint64_t leading) {
    constexpr std::uint64_t tail_power = integer_power_of_ten(TailCount);
    double value = accumulated_sixteen(leading / tail_power);
    if constexpr (TailCount > 0) {
        std::uint64_t tail = leading % tail_power;
        std::uint64_t power = tail_power;
#pragma GCC unroll 4
        for (int i = 0; i < TailCount; ++i) {
            power /= 10;
            if (16 + i < digits_with_sums) {
                value = digit_step(value, static_cast<unsigned>(tail / power));
            } else {
                value = value * 10.0;
            }
            tail %= power;
        }
    }
    return value;
}

// The same, of the 16 + TailCount digits that end the text's digits at
// `end`: when the point is not among them, the first 16 are summed again
// from the text in two words, and the steps after them take their digits
// from the text, so that none waits for the scan's sum of the last ones.
// That pays for 19 digits, whose last three the scan sums one by one; of
// 17 and 18 the integer split is quicker. A call of its own, which keeps
// its code off the short texts' path.
template <int TailCount>
[[gnu::noinline]] double accumulated_at_end(std::uint64_t leading, const unsigned char* end,
                                           const unsigned char* point) {
    const unsigned char* const first = end - (16 + TailCount);
    if (point != nullptr && point >= first) return accumulated_beyond_exact<TailCount>(leading);
    double value = accumulated_sixteen(value_of_sixteen_digits(first));
#pragma GCC unroll 4
    for (int i = 0; i < TailCount; ++i) {
        if (16 + i < digits_with_sums) {
            value = digit_step(value, static_cast<unsigned>(first[16 + i] - '0'));
        } else {
            value = value * 10.0;
        }
    }
    return value;
}

// The accumulation over the significant digits whose integer is `leading`
// (no leading zero, 19 digits at most).
[[gnu::always_inline]] inline double accumulated_value_of_leading(std::uint64_t leading) {
    if (leading < integer_power_of_ten(16)) return accumulated_sixteen(leading);
    if (leading < integer_power_of_ten(17)) return accumulated_beyond_exact<1>(leading);
    if (leading < integer_power_of_ten(18)) return accumulated_beyond_exact<2>(leading);
    return accumulated_beyond_exact<3>(leading);
}

// The accumulated value of digits whose integer is above 2^53, or of
// more than 19 digits. Leading zeros keep the accumulation at exactly 0
// and add nothing to the integer. Up to 19 digits after them, the scan's
// integer is exact. Of more, the first 16, when they stand together
// without the point, are summed again from the text in two words, which
// wait for nothing, and the next 2 take rounded steps; else the first 19
// are summed again. Every digit after the 18th adds only a product.
[[gnu::noinline]] double accumulated_value_of_many(const unsigned char* first, const unsigned char* end,
                                                   const unsigned char* point, std::uint64_t whole) {
    for (;;) {
        if (end - first >= 8 && eight_bytes(first) == each_byte('0')) {
            first += 8;
        } else if (first != end && (*first == '0' || first == point)) {
            ++first;
        } else {
            break;
        }
    }
    constexpr int integer_digits = 19;
    const bool point_after = point != nullptr && point >= first;
    const auto significant_count = static_cast<std::size_t>(end - first) - (point_after ? 1u : 0u);
    const unsigned char* p = first;
    double value;
    if (significant_count <= integer_digits) return accumulated_value_of_leading(whole);
    if (!(point_after && point < first + 16)) {
        value = accumulated_sixteen(value_of_sixteen_digits(first));
        p = first + 16;
        for (int taken = 16; taken < digits_with_sums; ++p) {
            if (p == point) continue;
            value = digit_step(value, static_cast<unsigned>(*p - '0'));
            ++taken;
        }
    } else {
        std::uint64_t leading = 0;
        int taken = 0;
        while (taken < integer_digits) {
            std::uint64_t word;
            if (integer_digits - taken >= 8 && end - p >= 8 && eight_digits(word = eight_bytes(p))) {
                leading = leading * 100000000 + value_of_eight_digits(word);
                taken += 8;
                p += 8;
            } else {
                if (p != point) {
                    leading = leading * 10 + static_cast<unsigned>(*p - '0');
                    ++taken;
                }
                ++p;
            }
        }
        value = accumulated_value_of_leading(leading);
    }
    std::size_t products = static_cast<std::size_t>(end - p) - (point != nullptr && point >= p ? 1u : 0u);
    for (; products >= 4; products -= 4) {
        value = value * 10.0;
        value = value * 10.0;
        value = value * 10.0;
        value = value * 10.0;
    }
    for (; products != 0; --products) value = value * 10.0;
    return value;
}

// The digits' accumulated value: up to 19 digits, the integer the scan
// summed is exact, and at or below 2^53 it is the value. The steps past
// 2^53 of a pasted double, 16 to 19 digits, are taken here, where the
// integer is; a call for them took as long as they do.
[[gnu::always_inline]] inline double accumulated_value(const scanned_number& number) {
    // A pasted 0.xxx may have 19 digits after the point.
    if (number.digit_count <= 19 || (number.digit_count == 20 && *number.mantissa_begin == '0')) {
        const std::uint64_t whole = number.whole;
        if (whole < integer_power_of_ten(16)) return accumulated_sixteen(whole);
        if (whole < integer_power_of_ten(17)) return accumulated_beyond_exact<1>(whole);
        if (whole < integer_power_of_ten(18)) return accumulated_beyond_exact<2>(whole);
        return accumulated_at_end<3>(whole, number.mantissa_end, number.point);
    }
    return accumulated_value_of_many(number.mantissa_begin, number.mantissa_end, number.point, number.whole);
}

// The value of a completely read number, or the overflow error.
[[gnu::always_inline]] inline parse_result compute_value(const scanned_number& number) {
    double value = accumulated_value(number);
    const folded_exponent folded = fold(number);
    if (number.mantissa_negative) value = value * -1.0;
    return apply_power(value, folded.n, folded.dividing);
}

// A text whose decimal separator is a sign or a digit: the rules on the
// raw text, then a copy of the trimmed text with the first decimal
// separator replaced by ".", which the syntax reads. Such a separator is
// never trimmed, and "." always breaks a rule.
struct prepared_text {
    unsigned char bytes[max_trimmed_length];
    std::size_t length;
};

bool prepare(std::string_view raw, separators seps, prepared_text& out) {
    const auto* const raw_begin = reinterpret_cast<const unsigned char*>(raw.data());
    const auto* const raw_end = raw_begin + raw.size();
    const auto decimal = static_cast<unsigned char>(seps.decimal);
    const auto thousands = static_cast<unsigned char>(seps.thousands);
    const unsigned char* begin = raw_begin;
    const unsigned char* end = raw_end;
    trim(begin, end, decimal);
    if (static_cast<std::size_t>(end - begin) > max_trimmed_length) return false;
    if (thousands != decimal && find_byte(raw_begin, raw_end, thousands) != raw_end) return false;
    if (find_byte(raw_begin, raw_end, '.') != raw_end) return false;
    out.length = static_cast<std::size_t>(end - begin);
    if (out.length != 0) std::memcpy(out.bytes, begin, out.length);
    if (void* point = std::memchr(out.bytes, decimal, out.length)) *static_cast<unsigned char*>(point) = '.';
    return true;
}

// Whether a thousands separator that does not stop the reading is in the
// text: in the bytes trimmed from [raw_begin, raw_end) to [begin, end), or
// read as a sign, the exponent letter or a digit before `stop`, where the
// reading stopped; what follows was looked at already.
[[gnu::always_inline]] inline bool holds_read_thousands(const unsigned char* raw_begin, const unsigned char* raw_end,
                                            const unsigned char* begin, const unsigned char* end,
                                            const unsigned char* exponent_letter, const unsigned char* stop,
                                            unsigned char thousands) {
    if (trimmable(thousands))
        return find_byte(raw_begin, begin, thousands) != begin || find_byte(end, raw_end, thousands) != raw_end;
    if (thousands == '+' || thousands == '-')
        return *begin == thousands || (exponent_letter != nullptr && exponent_letter[1] == thousands);
    if (thousands == 'e' || thousands == 'E') return exponent_letter != nullptr && *exponent_letter == thousands;
    return find_byte(begin, stop, thousands) != stop;
}

// A decimal separator that the reader would take for a sign or a digit.
bool sign_or_digit(unsigned char c) { return is_digit(c) || c == '+' || c == '-'; }

constexpr parse_result invalid_result{0.0, errc::invalid};

// The value of a completely read number, or the error: the overflow error
// first, the conversion error for bytes left after the reading.
[[gnu::always_inline]] inline parse_result value_of(const scanned_number& number, const unsigned char* end) {
    const parse_result result = compute_value(number);
    if (result.ec == errc::ok && number.stop != end) return invalid_result;
    return result;
}

// A sign or a digit as the decimal separator: the reader would take it
// for itself, so it reads a copy with the point in place. Apart, so that
// its buffer weighs on no other call.
[[gnu::noinline]] parse_result parse_prepared(std::string_view text, separators seps) {
    prepared_text prepared;
    if (!prepare(text, seps, prepared)) return invalid_result;
    const unsigned char* const end = prepared.bytes + prepared.length;
    const scanned_number number = scan(prepared.bytes, end, '.');
    if (!number.complete) return invalid_result;
    return value_of(number, end);
}

// The rules in full: trimming, a text too long, bytes left after the
// reading. Read on the text as it is. The first decimal separator stands
// where the reader expects the point, as nothing before it there is that
// byte: neither the trimmed bytes (unless the separator is one of them,
// and then the trimming stops at it), nor a sign or a digit. A byte that
// breaks a separator rule and that the reader does not know stops the
// reading; only what is left then needs a look for it.
[[gnu::noinline]] parse_result parse_with_trimming(std::string_view text, separators seps) {
    const auto decimal = static_cast<unsigned char>(seps.decimal);
    const auto thousands = static_cast<unsigned char>(seps.thousands);
    const bool thousands_rejected = thousands != decimal;
    const auto* const raw_begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const raw_end = raw_begin + text.size();
    const unsigned char* begin = raw_begin;
    const unsigned char* end = raw_end;
    trim(begin, end, decimal);
    if (static_cast<std::size_t>(end - begin) > max_trimmed_length) return invalid_result;
    const scanned_number number = scan(begin, end, decimal);
    if (!number.complete) return invalid_result;
    for (const unsigned char* rest = number.stop; rest != end; ++rest) {
        if ((*rest == thousands && thousands_rejected) || (*rest == '.' && decimal != '.')) return invalid_result;
    }
    if (thousands_rejected && !outside_syntax_and_trim(thousands) &&
        holds_read_thousands(raw_begin, raw_end, begin, end, number.exponent_letter, number.stop, thousands))
        return invalid_result;
    return value_of(number, end);
}

// A byte that the reader takes for a sign, an exponent letter or a digit.
bool read_by_reader(unsigned char c) { return sign_or_digit(c) || c == 'e' || c == 'E'; }

// A text as typed: nothing to trim, and a decimal separator the reader
// does not take for anything else. Read to its end, the rules come down to
// a thousands separator that the reader took for a sign, an exponent
// letter or a digit; a text with bytes left goes through every rule.
// Read in parse_coefficient itself, without a call or a jump on the way.
[[gnu::always_inline]] inline parse_result parse_as_typed(std::string_view text, separators seps) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = begin + text.size();
    const scanned_number number = scan(begin, end, static_cast<unsigned char>(seps.decimal));
    if (!number.complete) return invalid_result;
    // The text again from where the reading took place: what that needs
    // alive up to here is only the reading's bounds.
    if (number.stop != end)
        return parse_with_trimming({reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)}, seps);
    const auto decimal = static_cast<unsigned char>(seps.decimal);
    const auto thousands = static_cast<unsigned char>(seps.thousands);
    if (thousands != decimal && read_by_reader(thousands) &&
        holds_read_thousands(begin, end, begin, end, number.exponent_letter, number.stop, thousands))
        return invalid_result;
    return compute_value(number);
}

}  // namespace

// A paste too long to hold a number, with nothing to trim at either end,
// is turned away before anything else. The functions that trim or
// prepare the text are calls of their own, so that the text as typed,
// read here, pays for none of their registers. On a cache line of its own: where the
// linker happens to place it moved the short texts' times by a tenth,
// with the same instructions.
[[gnu::aligned(64)]] parse_result parse_coefficient(std::string_view text, separators seps) noexcept {
    // One comparison for both an empty text and one too long.
    if (text.size() - 1 >= max_trimmed_length) [[unlikely]] {
        if (text.empty()) return invalid_result;  // no digit
        if (!trimmable(static_cast<unsigned char>(text.front())) && !trimmable(static_cast<unsigned char>(text.back())))
            return invalid_result;
        if (sign_or_digit(static_cast<unsigned char>(seps.decimal))) return parse_prepared(text, seps);
        return parse_with_trimming(text, seps);
    }
    if (sign_or_digit(static_cast<unsigned char>(seps.decimal))) return parse_prepared(text, seps);
    if (trimmable(static_cast<unsigned char>(text.front())) || trimmable(static_cast<unsigned char>(text.back())))
        return parse_with_trimming(text, seps);
    return parse_as_typed(text, seps);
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
