/*
 * Turns two coefficient texts into the text shown as the solution. Data passes from conversion
 * through WERTUEBERGABE to LOESEN and then to the formatter. Text errors travel back as variant
 * values until calculate throws them, whereas an overflowing quotient leaves LOESEN as an
 * exception.
 */
#include "solver.h"

#include "runtime/fpenv.h"

#include <utility>

namespace flinear {

std::variant<float, Error> convert_coefficient(std::string_view text, numtext::separators seps) {
    const numtext::parse_result parsed = numtext::parse_coefficient(text, seps);
    if (parsed.ec == numtext::errc::overflow) return Error(ErrorKind::ArithmeticOverflow);
    if (parsed.ec == numtext::errc::invalid) return Error(ErrorKind::Conversion, numtext::invalid_float_message(text));
    // A value such as 1e39 fits a double but exceeds the float maximum of about 3.4e38, so the
    // range needs this second check.
    const numtext::narrow_result narrowed = numtext::narrow_to_float(parsed.value);
    if (narrowed.ec != numtext::errc::ok) return Error(ErrorKind::ArithmeticOverflow);
    return narrowed.value;
}

std::variant<Coefficients, Error> WERTUEBERGABE(std::string_view a_text, std::string_view b_text,
                                                numtext::separators seps) {
    auto a = convert_coefficient(a_text, seps);
    if (auto* error = std::get_if<Error>(&a)) return std::move(*error);
    auto b = convert_coefficient(b_text, seps);
    if (auto* error = std::get_if<Error>(&b)) return std::move(*error);
    return Coefficients{std::get<float>(a), std::get<float>(b)};
}

// For a = 2 and b = -5 the dividend is 5 and x becomes 2.5. When a is zero, x keeps the caller's
// value, so msg must be tested before x is used.
void LOESEN(float a, float b, float& x, std::string& msg) {
    if (a == 0.0f) {
        msg = zero_coefficient_text;
        return;
    }
    // An overflow raises its error: the quotient is never stored then.
    x = fpenv::checked([](float dividend, float divisor) { return dividend / divisor; }, -b, a);
}

std::variant<std::string, Error> calculate_or_error(std::string_view a_text, std::string_view b_text,
                                                    numtext::separators seps) {
    constexpr int decimals = 2;
    float x = 0.0f;
    std::string msg;
    auto coefficients = WERTUEBERGABE(a_text, b_text, seps);
    if (auto* error = std::get_if<Error>(&coefficients)) return std::move(*error);
    const auto [a, b] = std::get<Coefficients>(coefficients);
    LOESEN(a, b, x, msg);
    // LOESEN writes msg only for a zero a, so an empty msg means x holds the quotient.
    if (!msg.empty()) return msg;
    return numtext::format_number(x, decimals, seps);
}

std::string calculate(std::string_view a_text, std::string_view b_text, numtext::separators seps) {
    auto result = calculate_or_error(a_text, b_text, seps);
    if (auto* error = std::get_if<Error>(&result)) throw std::move(*error);
    return std::move(std::get<std::string>(result));
}

}  // namespace flinear
