#pragma once

#include <numbers>

namespace tamb {

// Degrees to radians in the precision of the argument (degrees × π first, then ÷ 180).
template <typename T>
constexpr T radians(T degrees)
{
    return degrees * std::numbers::pi_v<T> / T(180);
}

} // namespace tamb
