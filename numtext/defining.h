// A road of format_number that the tests take on purpose. format_number
// forms the integer levels of a value by the chain of divisions only
// where its direct road cannot decide them, near a change of a digit or
// of the level count: too few values for a sampled test to meet. This
// entry takes the chain for every value, so that a test can hold that
// road against the yardstick on its own.
//
// What the two share and what not: format_number_by_levels is numtext's
// code through and through. It differs from format_number only in how it
// forms the integer levels; the fraction tail (expand_fraction) and the
// layout (lay_out) are one code for both. The yardstick (numtext/yardstick, a library of its own
// that the tests, the fuzz targets and numtext_format_exhaustive link)
// shares none of it with numtext: no reader of the syntax, no preparation
// of the text, no power table, no fraction tail, no layout; only the types
// of numtext.h. Both numtext's roads are held against the yardstick, never
// against each other.
#pragma once

#include "numtext.h"

#include <cstddef>

namespace numtext::detail {

// format_number with the integer levels by the chain of up to 39
// dependent divisions, for every value.
std::size_t format_number_by_levels(float value, int digits, separators seps, char* out) noexcept;

}  // namespace numtext::detail
