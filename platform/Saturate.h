// The nearest int to a value worked out in 64 bits, so that sums and products of coordinates
// from files and scripts never overflow.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zarn {

constexpr int SaturateToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace zarn
