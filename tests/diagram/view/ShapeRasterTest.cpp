// Shapes drawn through the raster backend: which way each semicircle faces, where the ellipse
// ends, and every kind in every sort of style drawn twice in NOT-XOR leaving the picture as it
// was.
#include <gtest/gtest.h>

#include <QImage>

#include <random>

#include "diagram/NamedImage.h"
#include "diagram/Shape.h"
#include "platform/MemFile.h"
#include "platform/qt/RasterDC.h"
#include "support/BmpBytes.h"

namespace zarn {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

// One part in the box (10, -10) to (50, -50) at 254 dots per inch under the y-up mapping: one
// unit is one pixel, so the box is the device pixels 10 to 50 on both axes.
void DrawPart(QImage& image, int kind, int style, CNamedImage* pattern = nullptr,
              int rop2 = R2_COPYPEN) {
  CRasterDC dc(image, 254);
  dc.SetMapMode(MM_LOMETRIC);
  dc.SetROP2(rop2);
  CSubShape part(kind, 0, 0, 0, 0);
  if (pattern != nullptr) part.SetColours(0x00C080, 0x800000, pattern);
  CShapeDrawAttrs attrs{10, -10, 0, 50, -50};
  attrs.style = style;
  attrs.fill = 0x00C080;
  attrs.line = 0x800000;
  attrs.dc = &dc;
  part.Draw(attrs);
}

QImage White() {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(kWhite);
  return image;
}

TEST(ShapeRaster, EachSemicircleFacesItsWayAndAnOpenOneHasNoFlatSide) {
  struct Case {
    int kind;
    QPoint inside;   // in the filled half
    QPoint outside;  // in the other half of the box
    QPoint flat;     // the middle of the flat side
  };
  const Case cases[] = {
      {SCIRCLE1, {30, 20}, {30, 55}, {30, 49}},  // upper half, flat along the bottom
      {SCIRCLE2, {30, 40}, {30, 5}, {30, 11}},   // lower half, flat a unit below the top
      {SCIRCLE3, {20, 30}, {55, 30}, {49, 30}},  // left half, flat along the right
      {SCIRCLE4, {40, 30}, {5, 30}, {10, 30}},   // right half, flat along the left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    QImage filled = White();
    DrawPart(filled, c.kind, SHAPE_SOLID | SHAPE_FILL);
    EXPECT_EQ(filled.pixel(c.inside), 0xFF80C000);
    EXPECT_EQ(filled.pixel(c.outside), kWhite);
    EXPECT_NE(filled.pixel(c.flat), kWhite);
    QImage open = White();
    DrawPart(open, c.kind, SHAPE_SOLID);
    EXPECT_EQ(open.pixel(c.inside), kWhite);
    EXPECT_EQ(open.pixel(c.flat), kWhite);
  }
}

TEST(ShapeRaster, TheEllipseTouchesTheBoxsRightAndBottomEdges) {
  QImage image = White();
  DrawPart(image, ELLIPSE, SHAPE_SOLID);
  int left = 64, right = -1, top = 64, bottom = -1;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      if (image.pixel(x, y) == kWhite) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  EXPECT_EQ(left, 10);
  EXPECT_EQ(top, 10);
  EXPECT_EQ(right, 50);
  EXPECT_EQ(bottom, 50);
}

TEST(ShapeRaster, EveryKindDrawnTwiceInvertedLeavesThePictureAsItWas) {
  CNamedImage pattern("pattern.bmp");
  CMemFile file;
  file.Attach(testing::MakeBmp(testing::BmpSpec{}));
  ASSERT_EQ(pattern.GetDib().ReadBmp(file), ERR_NONE);
  QImage noise(64, 64, QImage::Format_RGB32);
  std::mt19937 random(36);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) noise.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFF));
  }
  const struct {
    int style;
    bool pattern;
  } styles[] = {
      {SHAPE_SOLID, false},
      {SHAPE_SOLID | SHAPE_FILL, false},
      {SHAPE_DASH | SHAPE_FILL | SHAPE_C_HATCH, false},
      {SHAPE_DOT | SHAPE_FILL | SHAPE_U_HATCH, false},
      {SHAPE_DOT_DASH | SHAPE_FILL, true},
      {SHAPE_FILL, false},
  };
  for (int kind = RECT1; kind <= NOTE; ++kind) {
    for (const auto& style : styles) {
      SCOPED_TRACE(::testing::Message() << "kind " << kind << " style " << style.style);
      QImage image = noise.copy();
      DrawPart(image, kind, style.style, style.pattern ? &pattern : nullptr, R2_NOTXORPEN);
      if (style.style == SHAPE_SOLID) {
        EXPECT_NE(image, noise);
      }
      DrawPart(image, kind, style.style, style.pattern ? &pattern : nullptr, R2_NOTXORPEN);
      EXPECT_EQ(image, noise);
    }
  }
}

}  // namespace
}  // namespace zarn
