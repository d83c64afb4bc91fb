// Drag feedback of links on the raster backend: a dragged point and moved shapes, with a label,
// drawn twice in NOT-XOR leave the buffer as it was.
#include <gtest/gtest.h>

#include <QImage>

#include "base/SortedPtrSet.h"
#include "diagram/Link.h"
#include "diagram/LinkFixture.h"
#include "diagram/PaintContext.h"
#include "diagram/view/InvertedTwice.h"

namespace zarn {
namespace {

class LinkFeedbackRaster : public testing::LinkFixture {
 protected:
  LinkFeedbackRaster() : image(testing::PatternedImage(160, 160)) {
    source = AddBox(nullptr, {10, 10, 50, 40});
    destination = AddBox(nullptr, {100, 90, 140, 130});
    link = AddLink({{50, 25}, {80, 25}, {80, 110}, {100, 110}}, source, destination);
    AddBox(link, {5, 5, 25, 15});
  }

  // With the drag offset (13, -7) and the clamp byte, on the grid of 5.
  template <typename Draw>
  void DrawTwice(Draw draw) {
    testing::ExpectDrawnTwiceRestores(image, [&](CDC& dc) {
      const CIntRect area{0, 0, 160, 160};
      CPaintContext context(dc, &area, 1.0f, &selection, &grid);
      context.dx = 13;
      context.dy = -7;
      context.clamp = 1;
      draw(context);
    });
  }

  QImage image;
  CGridSteps grid{5, 5};
  CSortedPtrSet selection{4};
  CDrawable* source = nullptr;
  CDrawable* destination = nullptr;
  CLink* link = nullptr;
};

TEST_F(LinkFeedbackRaster, PointAndShapeDragFeedbackDrawnTwiceLeavesTheBufferAsItWas) {
  DrawTwice([&](CPaintContext& context) { link->DrawDragFeedback(context, 2, 0, 0); });
  DrawTwice([&](CPaintContext& context) { link->DrawDragFeedback(context, 1, 0, 0); });
  DrawTwice([&](CPaintContext& context) { link->DrawDragFeedback(context, -1, 4, 3); });
  selection.Add(source);
  DrawTwice([&](CPaintContext& context) { link->DrawFeedbackForMovedShapes(context); });
  selection.Add(destination);
  DrawTwice([&](CPaintContext& context) { link->DrawFeedbackForMovedShapes(context); });
}

}  // namespace
}  // namespace zarn
