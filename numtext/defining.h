// The defining procedures of the number core, step by step and operation
// by operation: the chain of divisions that forms the integer levels of a
// result text, and the digit-by-digit accumulation with powers built by
// repeated products that reads a coefficient text. numtext's public
// functions take faster roads to the same results; these stay as the
// reference that the tests, the fuzz targets and the exhaustive tool
// (tools/exhaustive, numtext_format_exhaustive) hold the fast roads
// against. They are slower, but exact: same results, same error kinds, no
// trapping flag raised. The steps where the roads do not differ are one
// code for both: the reading of the syntax and the preparation of the
// text, the digits after the integer levels, and the layout for
// separators that the direct layout cannot place.
#pragma once

#include "numtext.h"

#include <cstddef>
#include <string_view>

namespace numtext::detail {

// format_number by the chain of up to 39 dependent divisions.
std::size_t format_number_by_definition(float value, int digits, separators seps, char* out) noexcept;

// parse_coefficient by digit accumulation (value * 10 + d for every digit)
// and powers of ten multiplied out from 1.0 at each use.
parse_result parse_coefficient_by_definition(std::string_view text, separators seps) noexcept;

}  // namespace numtext::detail
