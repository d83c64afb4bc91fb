// The geometry the whole diagram layer shares: the canvas, rectangles in model units, the grid
// snap and canvas clamp, the one conversion from model units to logical units by the float
// zoom, and the overflow-free arithmetic on coordinates that files and scripts set unchecked.
#pragma once

#include <cstdint>

#include "platform/Saturate.h"

namespace zarn {

// Both axes of every diagram run from 0 to this many model units (0.1 mm each).
inline constexpr std::int32_t kCanvasSize = 20000;

// A rectangle of 32-bit coordinates: model units (y down) or logical units (y up), as its
// producer says.
struct CIntRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  friend bool operator==(const CIntRect&, const CIntRect&) = default;
};

// The view's grid steps in model units; code that snaps takes a pointer, null for no grid.
struct CGridSteps {
  std::int32_t x = 25;
  std::int32_t y = 25;
};

// The nearest value of a 32-bit coordinate: sums and products of stored coordinates are taken
// in 64 bits and stored through this, so no unchecked input overflows.
constexpr std::int32_t Saturate(std::int64_t value) { return SaturateToInt(value); }

// rect moved by (dx, dy), its edges saturated.
inline CIntRect Shifted(const CIntRect& rect, std::int64_t dx, std::int64_t dy) {
  return {Saturate(rect.left + dx), Saturate(rect.top + dy), Saturate(rect.right + dx),
          Saturate(rect.bottom + dy)};
}

// trunc(a * b / c) without overflow, saturated; c must not be 0.
std::int32_t MulDivTrunc(std::int64_t a, std::int64_t b, std::int64_t c);

// A real truncated toward zero; out-of-range values saturate and NaN gives 0.
std::int32_t TruncSaturated(double value);

// trunc(units * zoom): every conversion of model units by the zoom factor, into logical units or
// into scaled model units, goes through here so that truncation is the same everywhere. The
// product of the float zoom and the integer is taken exactly (in double, which holds it) before
// truncating toward zero; out-of-range results saturate and NaN gives 0.
std::int32_t ZoomUnits(std::int64_t units, float zoom);

// trunc(logical / zoom) in single precision: every conversion of logical units back into model
// units. At zoom 0.74, 37 is 50 (in double precision it would be 49). Out-of-range results
// saturate and NaN gives 0.
std::int32_t UnzoomUnits(std::int64_t logical, float zoom);

// A model point in the low-metric mapping (0.1 mm, y up) at a zoom: (trunc(x * zoom),
// -trunc(y * zoom)).
inline std::int32_t ModelToLogicalX(std::int64_t x, float zoom) { return ZoomUnits(x, zoom); }
inline std::int32_t ModelToLogicalY(std::int64_t y, float zoom) {
  return Saturate(-static_cast<std::int64_t>(ZoomUnits(y, zoom)));
}

// Each coordinate to the nearest multiple of its step, a half step going up, for negative
// coordinates too. Nothing without a grid; an axis whose step is not positive stays.
void SnapToGrid(std::int32_t& x, std::int32_t& y, const CGridSteps* grid);

// Keeps a width x height rectangle with its top-left at (x, y) on the canvas: a negative x
// becomes 0, and one whose right edge passes the canvas becomes kCanvasSize - width; y the same.
void ClampToCanvas(std::int32_t& x, std::int32_t& y, std::int32_t width, std::int32_t height);

}  // namespace zarn
