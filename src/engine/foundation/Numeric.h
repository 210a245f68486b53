#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

namespace Tessel {

/// The one way a floating-point number becomes an integer: truncated toward zero, NaN is 0, and a
/// value beyond the type's range is its nearest end. Nothing here is undefined behaviour.
template <std::integral I, std::floating_point F>
constexpr I SaturateCast(F value) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<F>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (value >= static_cast<F>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

/// Rounds to nearest (halves away from zero) before the saturating conversion.
template <std::integral I, std::floating_point F>
constexpr I RoundCast(F value) {
    return SaturateCast<I>(std::round(value));
}

/// Integer conversion between widths, saturating at the target's ends.
template <std::integral To, std::integral From>
constexpr To ClampCast(From value) {
    if (std::cmp_less(value, std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
    if (std::cmp_greater(value, std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
    return static_cast<To>(value);
}

}  // namespace Tessel
