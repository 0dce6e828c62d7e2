#include "solver.h"

#include "app/errors.h"

namespace flinear {

float read_coefficient(std::string_view text, numtext::separators seps) {
    const numtext::parse_result parsed = numtext::parse_coefficient(text, seps);
    if (parsed.ec == numtext::errc::overflow) throw Error(ErrorKind::ArithmeticOverflow);
    if (parsed.ec == numtext::errc::invalid) throw Error(ErrorKind::Conversion, numtext::invalid_float_message(text));
    const numtext::narrow_result narrowed = numtext::narrow_to_float(parsed.value);
    if (narrowed.ec != numtext::errc::ok) throw Error(ErrorKind::ArithmeticOverflow);
    return narrowed.value;
}

Coefficients WERTUEBERGABE(std::string_view a_text, std::string_view b_text, numtext::separators seps) {
    const float a = read_coefficient(a_text, seps);
    const float b = read_coefficient(b_text, seps);
    return {a, b};
}

void LOESEN(float a, float b, float& x, std::string& msg) {
    if (a == 0.0f) {
        msg = zero_coefficient_text;
        return;
    }
    // Traps on overflow: the quotient is never stored then.
    x = (-b) / a;
}

std::string calculate(std::string_view a_text, std::string_view b_text, numtext::separators seps) {
    constexpr int decimals = 2;
    float x = 0.0f;
    std::string msg;
    const Coefficients coefficients = WERTUEBERGABE(a_text, b_text, seps);
    LOESEN(coefficients.a, coefficients.b, x, msg);
    if (!msg.empty()) return msg;
    return numtext::format_number(x, decimals, seps);
}

}  // namespace flinear
