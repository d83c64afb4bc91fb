/*
 * Converts pixel lengths to tenths of a millimetre and hands out the current scale through one
 * process-wide function pointer. The source is called anew on each query and nothing is cached
 * here; the pointer has no lock.
 */
#include "platform/ScreenScale.h"

#include <cmath>
#include <limits>

namespace zarn {
namespace {

ScreenScaleSource g_source = nullptr;

int PixelsToTenths(long long pixels, int pixelsPerInch) {
  if (pixelsPerInch <= 0) return 0;
  // The sign is dropped: 96 or -96 pixels at 96 per inch both give 254.
  const double tenths = std::fabs(static_cast<double>(pixels)) * 254.0 / pixelsPerInch;
  constexpr double kMax = std::numeric_limits<int>::max();
  // Compared before the cast, since a value beyond int must not reach it.
  return tenths >= kMax ? std::numeric_limits<int>::max() : static_cast<int>(std::lround(tenths));
}

}  // namespace

ScreenScale DefaultScreenScale() {
  ScreenScale scale;
  scale.widthPixels = 1024;
  scale.heightPixels = 768;
  // 1024 / 96 inches and 768 / 96 inches, rounded to whole millimetres.
  scale.widthMillimetres = 271;
  scale.heightMillimetres = 203;
  scale.pixelsPerInchX = 96;
  scale.pixelsPerInchY = 96;
  return scale;
}

int ScreenScale::PixelsToTenthMillimetresX(long long pixels) const {
  return PixelsToTenths(pixels, pixelsPerInchX);
}

int ScreenScale::PixelsToTenthMillimetresY(long long pixels) const {
  return PixelsToTenths(pixels, pixelsPerInchY);
}

ScreenScale GetScreenScale() { return g_source != nullptr ? g_source() : DefaultScreenScale(); }

ScreenScaleSource SetScreenScaleSource(ScreenScaleSource source) {
  ScreenScaleSource previous = g_source;
  g_source = source;
  return previous;
}

}  // namespace zarn
