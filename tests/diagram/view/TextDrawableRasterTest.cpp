// Text drawables on the raster backend, laid out by the display's measurer: the ink of turned
// text lies inside its turned box, and the feedback of a turning drag, drawn twice in NOT-XOR,
// leaves the buffer as it was.
#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <tuple>

#include "diagram/MetaTypesFixture.h"
#include "diagram/MetaText.h"
#include "diagram/TextDrawable.h"
#include "platform/ScreenScale.h"
#include "platform/qt/QtTextMeasurer.h"
#include "platform/qt/RasterDC.h"

namespace zarn::testing {
namespace {

class TextDrawableRaster : public MetaTypesFixture {
 protected:
  TextDrawableRaster() : image(500, 500, QImage::Format_RGB32) {
    EXPECT_EQ(model.SetTypeProperty(&label, "Rotation", Integer(1)), ERR_NONE);
  }
  ~TextDrawableRaster() override { SetTextMeasurer(previous_); }

  CTextDrawable& Place(const char* text, std::int32_t x, std::int32_t y) {
    auto& drawable = Add<CTextDrawable>(label);
    EXPECT_TRUE(drawable.SetText(text));
    drawable.MoveTo(x, y);
    return drawable;
  }
  // A pattern, so that inverting twice has something to restore.
  void FillPattern() {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x, y, (x * y) & 0xFF));
  }

  QImage image;
  CMetaTextDrawable& label = Make<CMetaTextDrawable>("TEXT_DRAWABLE", "Label");

 private:
  CQtTextMeasurer measurer_;
  ITextMeasurer* previous_ = SetTextMeasurer(&measurer_);
};

// How far (x, y) lies outside the convex polygon, in pixels; 0 or less inside.
double OutsideBy(const std::array<QPointF, 4>& polygon, double x, double y) {
  double area = 0;
  for (int i = 0; i < 4; ++i) {
    const QPointF& a = polygon[i];
    const QPointF& b = polygon[(i + 1) % 4];
    area += a.x() * b.y() - b.x() * a.y();
  }
  const double sense = area > 0 ? 1 : -1;
  double outside = -1e9;
  for (int i = 0; i < 4; ++i) {
    const QPointF& a = polygon[i];
    const QPointF& b = polygon[(i + 1) % 4];
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    if (length == 0) continue;
    const double cross = (b.x() - a.x()) * (y - a.y()) - (b.y() - a.y()) * (x - a.x());
    outside = std::max(outside, -sense * cross / length);
  }
  return outside;
}

TEST_F(TextDrawableRaster, TheInkOfTurnedTextLiesInsideItsTurnedBox) {
  const int dotsPerInch = GetScreenScale().pixelsPerInchY;
  for (const int angle : {0, 30, 90, 200}) {
    image.fill(Qt::white);
    CTextDrawable& text = Place("Turning Text", 0, 0);
    text.SetFontSize(120);
    const CIntRect unturned = text.GetRect();
    text.MoveTo(660 - unturned.right / 2, 660 - unturned.bottom / 2);
    text.SetAngle(angle);
    CRasterDC dc(image, dotsPerInch);
    dc.SetMapMode(MM_LOMETRIC);
    text.Draw(dc, 1.0f, 0, 0);

    const CIntRect r = text.GetRect();
    std::array<QPointF, 4> box;
    for (std::size_t i = 0; i < 4; ++i) {
      const CPoint corner = text.GetCorners()[i];
      const CPoint pixel = dc.LPtoDP(CPoint{ModelToLogicalX(r.left + corner.x, 1.0f),
                                            ModelToLogicalY(r.top + corner.y, 1.0f)});
      box[i] = QPointF(pixel.x, pixel.y);
    }
    int ink = 0;
    double worst = -1e9;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) == qRgb(255, 255, 255)) continue;
        ++ink;
        // The pixel's centre.
        worst = std::max(worst, OutsideBy(box, x + 0.5, y + 0.5));
      }
    }
    EXPECT_GT(ink, 300) << angle;
    EXPECT_LE(worst, 1.5) << "ink outside the box at " << angle << " degrees";
  }
}

TEST_F(TextDrawableRaster, RotationFeedbackDrawnTwiceLeavesTheBufferAsItWas) {
  FillPattern();
  CTextDrawable& text = Place("a turning label", 100, 150);
  const CGridSteps grid;
  for (const auto& [code, dx, dy] : {std::tuple{kHandleTopRight, 0, 200},
                                     std::tuple{kHandleBottomLeft, 37, -90},
                                     std::tuple{kHandleTopLeft, -400, 13}}) {
    const QImage before = image.copy();
    // 254 dots an inch: one model unit is one pixel at zoom 1.
    CRasterDC dc(image, 254);
    dc.SetMapMode(MM_LOMETRIC);
    dc.SetROP2(R2_NOTXORPEN);
    text.DrawResizeFeedback(dc, 1.0f, code, dx, dy, &grid);
    EXPECT_NE(image, before) << "the feedback drew nothing";
    text.DrawResizeFeedback(dc, 1.0f, code, dx, dy, &grid);
    EXPECT_EQ(image, before) << code;
  }
}

}  // namespace
}  // namespace zarn::testing
