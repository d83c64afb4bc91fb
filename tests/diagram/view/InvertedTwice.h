// Raster feedback tests: a buffer with a pattern, so that inverting twice has something to
// restore, and the check that an outline drawn twice in NOT-XOR leaves it as it was.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include "platform/qt/RasterDC.h"

namespace zarn::testing {

inline QImage PatternedImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x, y, (x * y) & 0xFF));
  return image;
}

// draw(dc) twice on image at 254 dots an inch (one model unit is one pixel at zoom 1) in the
// low-metric mapping: the first pass must change the buffer and the second restore it.
template <typename Draw>
void ExpectDrawnTwiceRestores(QImage& image, Draw draw) {
  const QImage before = image.copy();
  CRasterDC dc(image, 254);
  dc.SetMapMode(MM_LOMETRIC);
  dc.SetROP2(R2_NOTXORPEN);
  draw(dc);
  EXPECT_NE(image, before) << "the outline drew nothing";
  draw(dc);
  EXPECT_EQ(image, before);
}

}  // namespace zarn::testing
