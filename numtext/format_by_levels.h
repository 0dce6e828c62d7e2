// format_number with its integer levels always formed by the chain of
// divisions, for the tests. format_number uses the chain only where its
// quicker way cannot decide the levels (near a change of a digit or of
// the level count), and those values are too few for a sampled test to
// meet. This entry uses the chain for every value, so that a test can
// check that code against the yardstick on its own.
//
// format_number_by_levels is numtext's own code: it differs from
// format_number only in how it forms the integer levels; the fraction
// digits (expand_fraction) and the layout (lay_out) are shared. The
// yardstick (numtext/yardstick, a separate library that the tests, the fuzz
// targets and numtext_format_exhaustive link) shares none of this code with
// numtext, only the types of numtext.h. Both ways of forming the levels
// are checked against the yardstick, never against each other.
#pragma once

#include "numtext.h"

#include <cstddef>

namespace numtext::detail {

// format_number with the integer levels by the chain of up to 39
// dependent divisions, for every value.
std::size_t format_number_by_levels(float value, int digits, separators seps, char* out) noexcept;

}  // namespace numtext::detail
