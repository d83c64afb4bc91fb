// The shared geometry helpers of the diagram editor.
#include "diagram/Geometry.h"

#include <cmath>

namespace zarn {

namespace {

// Rounds down to a multiple of step (toward minus infinity), after adding half a step.
std::int32_t SnapOne(std::int32_t value, std::int32_t step) {
  // This also keeps a zero step away from the division below.
  if (step <= 0) return value;
  // With step 25 the half step is 12, so 12 becomes 24 and snaps to 0, while 13 becomes 25 and
  // snaps to 25.
  const std::int64_t shifted = static_cast<std::int64_t>(value) + (step >> 1);
  std::int64_t quotient = shifted / step;
  // Integer division truncates toward zero, so a negative value with a remainder goes one multiple
  // lower: -13 shifts to -1, its quotient 0 becomes -1, and the result is -25.
  if (shifted % step != 0 && shifted < 0) --quotient;
  return Saturate(quotient * step);
}

void ClampOne(std::int32_t& value, std::int32_t extent) {
  if (value < 0) value = 0;
  // Runs after the lower bound and wins over it: an extent of 20500 leaves the value at -500.
  if (static_cast<std::int64_t>(value) + extent > kCanvasSize)
    value = Saturate(static_cast<std::int64_t>(kCanvasSize) - extent);
}

}  // namespace

std::int32_t MulDivTrunc(std::int64_t a, std::int64_t b, std::int64_t c) {
  // Two 33-bit factors need more than 64 bits; the quotient truncates toward zero.
  const __int128 product = static_cast<__int128>(a) * b;
  const __int128 quotient = product / c;
  if (quotient > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (quotient < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(quotient);
}

std::int32_t TruncSaturated(double value) {
  // NaN fails both comparisons below and would reach the cast, so it is caught first.
  if (std::isnan(value)) return 0;
  // The limits are tested before the cast because converting an out-of-range double to an integer
  // is undefined.
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(std::trunc(value));
}

std::int32_t UnzoomUnits(std::int64_t logical, float zoom) {
  // A zoom of 0 gives an infinity, which saturates, or NaN and so 0 when logical is 0 too.
  return TruncSaturated(static_cast<float>(logical) / zoom);
}

std::int32_t ZoomUnits(std::int64_t units, float zoom) {
  return TruncSaturated(static_cast<double>(units) * static_cast<double>(zoom));
}

void SnapToGrid(std::int32_t& x, std::int32_t& y, const CGridSteps* grid) {
  if (grid == nullptr) return;
  x = SnapOne(x, grid->x);
  y = SnapOne(y, grid->y);
}

void ClampToCanvas(std::int32_t& x, std::int32_t& y, std::int32_t width, std::int32_t height) {
  ClampOne(x, width);
  ClampOne(y, height);
}

}  // namespace zarn
