// numtext: coefficient texts to numbers and numbers to result texts.
//
// A dependency-free library. Every function takes the two separators as
// arguments and reads nothing else: no global locale, no environment.
// Separators are single bytes of the Windows-1252 code page; either may be
// the byte 0 and the two may be equal. Texts are bytes (UTF-8 as typed).
//
// parse_coefficient reads a decimal number into a double by a fixed order
// of operations (digit by digit, then one power of ten built by repeated
// multiplication), so results are reproducible bit for bit, and not always
// the correctly rounded ones:
//
//   separators de{',', '.'};
//   parse_coefficient("12,5e-1", de)          -> {1.25, errc::ok}
//   parse_coefficient("1.5", de)              -> {0.0, errc::invalid}
//   parse_coefficient("2e308", de)            -> {0.0, errc::overflow}
//   narrow_to_float(parse_coefficient("94669630483726336", de).value)
//                                             -> {94669626188759040.0f, errc::ok}
//   narrow_to_float(1e39)                     -> {0.0f, errc::overflow}
//
// format_number writes a float in the number style: fixed notation with
// `digits` decimals, grouped integer digits, at most 10 significant digits
// rounded by adding half a unit in double precision, exponent notation from
// 1e36 on, and no sign on a text that shows only zeros:
//
//   format_number(-1234567.0f, 2, de)         -> "-1.234.567,00"
//   format_number(0.375f, 2, de)              -> "0,37"
//   format_number(-0.004f, 2, de)             -> "0,00"
//   format_number(3.4028235e38f, 2, de)       -> "3,402823466E+38"
//
// Both are implemented faster than these orders of operations, with the same
// results; the tests hold them against numtext/yardstick, which follows
// the orders step by step and shares no code with numtext.
//
// Only the functions that return a std::string allocate (and may throw
// std::bad_alloc). No function raises a floating-point exception flag other
// than inexact and underflow, so none of them traps where overflow,
// division by zero or invalid operations are unmasked. The running time is
// linear in the length of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace numtext {

struct separators {
    char decimal;
    char thousands;
};

// The settings used when the regional settings give no usable separator.
inline constexpr separators default_separators{'.', ','};

enum class errc : std::uint8_t {
    ok,
    invalid,   // not a number: the conversion error
    overflow,  // the value left the range of its type
};

struct parse_result {
    double value;  // 0.0 unless ec == errc::ok
    errc ec;
};

// Converts a coefficient text. Rules, in order:
//  - rejected if it holds the thousands separator (unless it equals the
//    decimal separator), or a "." while the decimal separator is not ".";
//  - the first decimal separator becomes "."; bytes 0..32 are trimmed from
//    both ends; more than 255 bytes left is rejected;
//  - syntax [+-]digits[.digits][(e|E)[+-]digits] with at least one mantissa
//    digit; trailing garbage is rejected only after the value is computed,
//    so "1e400x" is an overflow and "1e300x" is invalid.
parse_result parse_coefficient(std::string_view text, separators seps) noexcept;

struct narrow_result {
    float value;  // 0.0f unless ec == errc::ok
    errc ec;
};

// Rounds to the nearest float, ties to even. Magnitudes from
// 2^128 - 2^103 on overflow; below that the largest float is the result.
narrow_result narrow_to_float(double value) noexcept;

// The conversion error's message: "<text>" is an invalid float, quoting
// the text exactly as given.
std::string invalid_float_message(std::string_view text);

// Longest text format_number writes for a float with up to 10 decimals.
inline constexpr std::size_t max_formatted_length = 64;

// Writes the number-style text of `value` with `digits` decimals (-1 stands
// for 2, above 10 is 10, below -1 is 0) into `out`, which must hold
// max_formatted_length bytes, and returns the length written. NaN gives
// "Nan", infinities "+Inf" and "-Inf". No terminating NUL is written.
std::size_t format_number(float value, int digits, separators seps, char* out) noexcept;

std::string format_number(float value, int digits, separators seps);

}  // namespace numtext
