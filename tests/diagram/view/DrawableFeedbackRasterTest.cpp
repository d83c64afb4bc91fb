// Drag outlines of a drawable with children on the raster backend: drawn twice in NOT-XOR they
// leave the buffer as it was.
#include <gtest/gtest.h>

#include <QImage>

#include "diagram/Drawable.h"
#include "diagram/DrawableFixture.h"
#include "diagram/view/InvertedTwice.h"

namespace zarn {
namespace {

// Puts a tree of boxes three levels deep over a patterned bitmap. Each test hands DrawTwice a
// feedback call, which runs twice on that one buffer: the first run has to change it and the
// second has to bring every pixel back.
class DrawableFeedbackRaster : public testing::DrawableFixture {
 protected:
  DrawableFeedbackRaster() : image(testing::PatternedImage(160, 160)) {
    parent = AddBox(nullptr, {20, 20, 120, 110});
    CDrawable* child = AddBox(parent, {10, 10, 60, 50});
    AddBox(child, {5, 5, 25, 20});
    AddBox(parent, {70, 60, 95, 85});
  }

  template <typename Draw>
  void DrawTwice(Draw draw) {
    testing::ExpectDrawnTwiceRestores(image, draw);
  }

  QImage image;
  CDrawable* parent = nullptr;
};

TEST_F(DrawableFeedbackRaster, MoveFeedbackDrawnTwiceLeavesTheBufferAsItWas) {
  const CGridSteps grid;
  DrawTwice([&](CDC& dc) { parent->DrawMoveFeedback(dc, 1.0f, 17, -9, &grid, true); });
  // At zoom 1.3 model units no longer fall on whole pixels, so both runs must round alike or stray
  // pixels would stay behind.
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
