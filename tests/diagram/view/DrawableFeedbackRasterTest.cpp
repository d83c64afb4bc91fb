// Drag outlines of a drawable with children on the raster backend: drawn twice in NOT-XOR they
// leave the buffer as it was.
#include <gtest/gtest.h>

#include <QImage>

#include "diagram/Drawable.h"
#include "diagram/DrawableFixture.h"
#include "platform/qt/RasterDC.h"

namespace zarn {
namespace {

class DrawableFeedbackRaster : public testing::DrawableFixture {
 protected:
  DrawableFeedbackRaster() : image(160, 160, QImage::Format_RGB32) {
    // A pattern, so that inverting twice has something to restore.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x, y, (x * y) & 0xFF));
    parent = AddBox(nullptr, {20, 20, 120, 110});
    CDrawable* child = AddBox(parent, {10, 10, 60, 50});
    AddBox(child, {5, 5, 25, 20});
    AddBox(parent, {70, 60, 95, 85});
  }

  // 254 dots an inch: one model unit is one pixel at zoom 1, y downward on the device.
  template <typename Draw>
  void DrawTwice(Draw draw) {
    const QImage before = image.copy();
    CRasterDC dc(image, 254);
    dc.SetMapMode(MM_LOMETRIC);
    dc.SetROP2(R2_NOTXORPEN);
    draw(dc);
    EXPECT_NE(image, before) << "the outline drew nothing";
    draw(dc);
    EXPECT_EQ(image, before);
  }

  QImage image;
  CDrawable* parent = nullptr;
};

TEST_F(DrawableFeedbackRaster, MoveFeedbackDrawnTwiceLeavesTheBufferAsItWas) {
  const CGridSteps grid;
  DrawTwice([&](CDC& dc) { parent->DrawMoveFeedback(dc, 1.0f, 17, -9, &grid, true); });
  DrawTwice([&](CDC& dc) { parent->DrawMoveFeedback(dc, 1.3f, -30, 12, nullptr, false); });
}

TEST_F(DrawableFeedbackRaster, ResizeFeedbackDrawnTwiceLeavesTheBufferAsItWas) {
  DrawTwice([&](CDC& dc) {
    parent->DrawResizeFeedback(dc, 1.0f, kHandleBottomRight, 23, 31, nullptr);
  });
  const CGridSteps grid;
  DrawTwice([&](CDC& dc) { parent->DrawResizeFeedback(dc, 0.8f, kHandleLeft, -15, 0, &grid); });
}

}  // namespace
}  // namespace zarn
