// Solving 0 = ax + b from the texts of the two coefficient fields.
//
// The calculate command reads a, then b (each converted in double precision
// and narrowed to float at once), and solves x = (-b) / a in single
// precision. Its errors are the conversion error for a text that is not a
// number, and the arithmetic overflow error for a value or a quotient
// beyond the float range. The quotient's overflow is raised as the
// floating-point settings detect it (runtime/fpenv.h), so they must be
// loaded and the fault conversion installed (as every entry point of the
// program does).
#pragma once

#include "runtime/errors.h"
#include "numtext/numtext.h"

#include <string>
#include <string_view>
#include <variant>

namespace flinear {

inline constexpr std::string_view zero_coefficient_text = "Eingabefehler, Division durch NULL!";

struct Coefficients {
    float a;
    float b;
};

// A coefficient text converted and narrowed, or the error it raises. Bulk
// callers use this form: returning an error costs far less than raising it.
std::variant<float, Error> convert_coefficient(std::string_view text, numtext::separators seps);

// Value transfer: `a_text` is converted completely before `b_text` is
// looked at, so of two bad texts only a's error is returned.
std::variant<Coefficients, Error> WERTUEBERGABE(std::string_view a_text, std::string_view b_text,
                                                numtext::separators seps);

// Solve: either sets `msg` (for a == 0, +0 and -0 alike) or `x`.
void LOESEN(float a, float b, float& x, std::string& msg);

// The text the result field shows after a calculation: the solution with
// 2 decimals in the number style, or zero_coefficient_text. The conversion
// errors are returned; the quotient's overflow is raised.
std::variant<std::string, Error> calculate_or_error(std::string_view a_text, std::string_view b_text,
                                                    numtext::separators seps);

// The same with every error raised: the calculate command.
std::string calculate(std::string_view a_text, std::string_view b_text, numtext::separators seps);

}  // namespace flinear
