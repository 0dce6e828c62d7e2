// Powers of ten as the number routines build them: 1.0 multiplied by 10.0
// k times, each product rounded to double. Up to 10^22 the products are
// exact; beyond that they carry the rounding of every step, which is part
// of what the routines must reproduce. The tables are filled at compile
// time by that very loop; the tests check them against a run-time loop.
#pragma once

#include <array>

namespace numtext::detail {

// 10^309 by repeated products is the first to overflow.
inline constexpr int largest_finite_power = 308;

template <std::size_t Count>
constexpr std::array<double, Count> repeated_powers_of_ten() {
    std::array<double, Count> table{};
    double power = 1.0;
    for (std::size_t k = 0; k < Count; ++k) {
        table[k] = power;
        if (k + 1 < Count) power *= 10.0;
    }
    return table;
}

inline constexpr auto powers_of_ten = repeated_powers_of_ten<std::size_t{largest_finite_power} + 1>();

}  // namespace numtext::detail
