// Integer arithmetic of coordinates and sizes: worked out in 64 bits and saturated to int, so
// that values from files and scripts never overflow.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zarn {

constexpr int SaturateToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// value * numerator / denominator, rounded half away from zero, saturated to int; the
// denominator is positive.
constexpr int MulDivRound(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t product = value * numerator;
  const std::int64_t half = denominator / 2;
  return SaturateToInt(product >= 0 ? (product + half) / denominator
                                    : -((-product + half) / denominator));
}

}  // namespace zarn
