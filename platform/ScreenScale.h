// The one screen scale: the display's size in pixels and millimetres and its pixels per inch,
// from which diagrams, forms, image export and the unit builtins convert between 0.1 mm and
// pixels. The window layer registers the primary screen's; without a screen (core tests, a
// program without a display) a 96 DPI display of a fixed size answers.
#pragma once

namespace zarn {

struct ScreenScale {
  int widthPixels = 0;
  int heightPixels = 0;
  int widthMillimetres = 0;
  int heightMillimetres = 0;
  int pixelsPerInchX = 0;
  int pixelsPerInchY = 0;

  // 25.4 mm to the inch.
  double PixelsPerTenthMillimetreX() const { return pixelsPerInchX / 254.0; }
  double PixelsPerTenthMillimetreY() const { return pixelsPerInchY / 254.0; }

  // A length of pixels as a magnitude in 0.1 mm, rounded to the nearest unit and saturated; 0
  // for a scale without pixels per inch.
  int PixelsToTenthMillimetresX(long long pixels) const;
  int PixelsToTenthMillimetresY(long long pixels) const;
};

// The scale without a screen: 1024 by 768 pixels at 96 DPI (271 by 203 mm).
ScreenScale DefaultScreenScale();

// The registered screen's scale; the default one until a source is registered.
ScreenScale GetScreenScale();
using ScreenScaleSource = ScreenScale (*)();
// Registers source (null restores the default) and returns the previous one.
ScreenScaleSource SetScreenScaleSource(ScreenScaleSource source);

}  // namespace zarn
