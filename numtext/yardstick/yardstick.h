// The number core's yardstick: the conversion of a coefficient text and
// the number style of a result text, transcribed step by step from their
// written rules, with no code of numtext's own. The tests, the fuzz
// targets and numtext_format_exhaustive hold numtext against it.
//
// It reads and writes the way the rules are written, not the way numtext
// is built: the separator rules, the trimming and the syntax are read from
// a copy of the raw text, character by character; every power of ten comes
// from 1.0 multiplied by 10.0, one rounded product after the other; a
// result's digits come from the chain of divisions (the integer levels)
// and the scaling and decimal loops, each a double operation in the
// written order, with truncation by std::trunc; the text is laid out with
// "." as the point and then given its separators by inserting bytes at
// the positions the rules count. Of numtext it takes only the types of
// its interface (separators, parse_result, errc).
//
// It is slower than numtext, and not meant for the program. It raises no
// overflow, division-by-zero or invalid-operation flag, so that a test can
// watch numtext's flags around it.
#pragma once

#include "numtext/numtext.h"

#include <cstddef>
#include <string_view>

namespace numtext_yardstick {

// The conversion of a coefficient text: value, or the conversion error
// (errc::invalid), or the overflow error.
numtext::parse_result parse(std::string_view text, numtext::separators seps);

// A result text before its separators: "-", digits, "." for the point,
// and "E+" in the exponent notation; or "Nan", "+Inf", "-Inf", which get
// no separators.
struct unseparated_text {
    char bytes[64];
    std::size_t length;
    bool finite;
};

// The digits of `value` with `digits` decimals (-1 means 2, more than
// 10 is 10, less than -1 is 0) and the layout of the text.
unseparated_text lay_out(float value, int digits);

// The separators and the sign rule applied to a laid-out text; writes at
// most numtext::max_formatted_length bytes to `out` and returns how many.
std::size_t separate(const unseparated_text& text, numtext::separators seps, char* out);

// lay_out, then separate.
std::size_t format(float value, int digits, numtext::separators seps, char* out);

}  // namespace numtext_yardstick
