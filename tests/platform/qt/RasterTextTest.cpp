// Text, raised frames and the halftone brush in the raster device context: the stand-in faces,
// measures of real fonts, and text that stays inside its clip and turns with its escapement.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/QtFonts.h"
#include "platform/qt/RasterDC.h"

namespace zarn {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

// The box of the pixels that are no longer white; empty (right < left) when there is none.
struct InkBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Empty() const { return right < left; }
};

InkBox FindInk(const QImage& image) {
  InkBox box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == kWhite) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

int CountPixels(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
  }
  return count;
}

class RasterText : public ::testing::Test {
 protected:
  RasterText() : image(80, 80, QImage::Format_RGB32), dc(image, 254) {
    image.fill(kWhite);
    dc.SetMapMode(MM_LOMETRIC);
  }
  void Select(int height, int escapement = 0) {
    LOGFONT logical;
    logical.lfHeight = height;
    logical.lfEscapement = escapement;
    SetFaceName(logical, "Arial");
    ASSERT_TRUE(font.CreateFontIndirect(logical));
    dc.SelectObject(&font);
  }
  QImage image;
  CRasterDC dc;
  CFont font;
};

TEST_F(RasterText, ArialIsShownInLiberationSansWithItsOwnMeasures) {
  EXPECT_EQ(QFontInfo(ScreenFont(DeviceFont{"Arial", 20})).family(), "Liberation Sans");
  EXPECT_EQ(QFontInfo(ScreenFont(DeviceFont{"Courier New", 20})).family(), "Liberation Mono");

  Select(-20);  // one unit a pixel
  TEXTMETRIC metrics;
  ASSERT_TRUE(dc.GetTextMetrics(&metrics));
  // Liberation Sans: a cell about 1.15 em high, the extra above the characters.
  EXPECT_GE(metrics.tmHeight, 22);
  EXPECT_LE(metrics.tmHeight, 24);
  EXPECT_EQ(metrics.tmInternalLeading, metrics.tmHeight - 20);
  EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, metrics.tmHeight);
  EXPECT_GE(metrics.tmExternalLeading, 0);
  const int one = dc.GetTextExtent("W").cx;
  EXPECT_GT(one, 0);
  EXPECT_EQ(dc.GetTextExtent("WWW").cx, 3 * one);

  // A positive height is the cell's.
  Select(metrics.tmHeight);
  TEXTMETRIC cell;
  ASSERT_TRUE(dc.GetTextMetrics(&cell));
  EXPECT_LE(std::abs(cell.tmHeight - metrics.tmHeight), 1);
}

TEST_F(RasterText, ClippedOpaqueTextChangesNoPixelOutsideItsRectangle) {
  Select(-20);
  dc.SetBkColor(0x00FF00);
  dc.SetTextColor(0);
  dc.SetROP2(R2_NOTXORPEN);
  const CRect rect{10, -5, 40, -20};
  ASSERT_TRUE(dc.ExtTextOut(2, -2, ETO_CLIPPED, &rect, "WWWWWW"));
  const InkBox ink = FindInk(image);
  ASSERT_FALSE(ink.Empty());
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.top, 5);
  EXPECT_EQ(ink.right, 39);
  EXPECT_EQ(ink.bottom, 19);
  EXPECT_GT(CountPixels(image, 0xFF00FF00), 0);
  EXPECT_GT(CountPixels(image, 0xFF000000), 0);
}

TEST_F(RasterText, TransparentTextLeavesTheBackgroundAndTurnsCounterClockwise) {
  Select(-20, 900);
  dc.SetBkMode(TRANSPARENT);
  dc.SetBkColor(0x00FF00);
  ASSERT_TRUE(dc.TextOut(30, -60, "WWW"));
  const InkBox ink = FindInk(image);
  ASSERT_FALSE(ink.Empty());
  EXPECT_EQ(CountPixels(image, 0xFF00FF00), 0);
  // Turned a quarter to the left: the line runs up from the origin, its cell to the right.
  const CSize extent = dc.GetTextExtent("WWW");
  EXPECT_GE(ink.left, 30);
  EXPECT_LT(ink.right, 30 + extent.cy);
  EXPECT_LE(ink.bottom, 60);
  EXPECT_GE(ink.top, 60 - extent.cx - 1);
  EXPECT_GT(60 - ink.top, ink.right - ink.left);
}

TEST_F(RasterText, RaisedFramesAndBrushFillsAreDrawnPixelForPixel) {
  QImage small(6, 4, QImage::Format_RGB32);
  small.fill(0xFF808080);
  CRasterDC frame(small, 254);
  frame.SetMapMode(MM_LOMETRIC);
  frame.Draw3dRect(0, 0, 4, -4, 0xFFFFFF, 0);
  CBrush halftone;
  halftone.CreateHalftoneBrush(0xFFFFFF, 0);
  // The brush's box is FillSolidRect's, whatever the pen and the raster operation.
  frame.SetROP2(R2_NOTXORPEN);
  frame.FillRect(CRect{4, 0, 6, -4}, &halftone);
  frame.FillRect(CRect{0, 0, 6, -4}, GetStockBrush(HOLLOW_BRUSH));
  std::string rows;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      const QRgb pixel = small.pixel(x, y);
      rows += pixel == kWhite ? 'W' : pixel == 0xFF000000 ? '#' : '.';
    }
    rows += '\n';
  }
  EXPECT_EQ(rows,
            "WWW#W#\n"
            "W..##W\n"
            "W..#W#\n"
            "#####W\n");
}

// Screen fonts are kept by their whole description: a font that differs in any one part, asked
// for between uses of another, or after more fonts than are kept, is made afresh, never an older
// one handed back.
TEST(ScreenFonts, EachDescriptionGetsItsOwnFontWhateverWasAskedForBefore) {
  DeviceFont base;
  base.face = "Arial";
  base.height = 20;
  struct Case {
    const char* part;
    std::function<void(DeviceFont&)> change;
    std::function<bool(const QFont&, const QFont&)> differs;
  };
  const Case cases[] = {
      {"height", [](DeviceFont& f) { f.height = 31; },
       [](const QFont& a, const QFont& b) { return a.pixelSize() != b.pixelSize(); }},
      {"cell height", [](DeviceFont& f) { f.cellHeight = true; },
       [](const QFont& a, const QFont& b) { return a.pixelSize() != b.pixelSize(); }},
      {"weight", [](DeviceFont& f) { f.weight = FW_BOLD; },
       [](const QFont& a, const QFont& b) { return a.weight() != b.weight(); }},
      {"italic", [](DeviceFont& f) { f.italic = true; },
       [](const QFont& a, const QFont& b) { return a.italic() != b.italic(); }},
      {"underline", [](DeviceFont& f) { f.underline = true; },
       [](const QFont& a, const QFont& b) { return a.underline() != b.underline(); }},
      {"strike-out", [](DeviceFont& f) { f.strikeOut = true; },
       [](const QFont& a, const QFont& b) { return a.strikeOut() != b.strikeOut(); }},
      {"face", [](DeviceFont& f) { f.face = "Courier New"; },
       [](const QFont& a, const QFont& b) { return a.family() != b.family(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    DeviceFont changed = base;
    c.change(changed);
    const QFont before = ScreenFont(base);
    const QFont after = ScreenFont(changed);
    EXPECT_TRUE(c.differs(before, after));
    EXPECT_EQ(ScreenFont(base), before);
    EXPECT_EQ(ScreenFont(changed), after);
  }
  // More sizes in turn than any handful kept, twice over.
  for (int round = 0; round < 2; ++round) {
    for (int height = 10; height < 30; ++height) {
      DeviceFont sized = base;
      sized.height = height;
      EXPECT_EQ(ScreenFont(sized).pixelSize(), height);
    }
  }
}

// Measures on a device are kept by the font's whole description and the device's resolution:
// whatever was measured before, in another font, on another device or before more fonts than
// are kept, a text measures as fresh metrics measure it on that device.
TEST(ScreenFonts, DeviceMeasuresAreTheFontsOnThatDeviceWhateverWasMeasuredBefore) {
  QImage fine(8, 8, QImage::Format_RGB32), coarse(8, 8, QImage::Format_RGB32);
  fine.setDotsPerMeterX(47244);  // 1200 dpi
  fine.setDotsPerMeterY(47244);
  coarse.setDotsPerMeterX(3780);  // 96 dpi
  coarse.setDotsPerMeterY(3780);
  std::vector<DeviceFont> fonts;
  for (int height = 10; height < 22; ++height) {
    DeviceFont font;
    font.face = height % 2 == 0 ? "Arial" : "Courier New";
    font.height = height * 3;
    font.weight = height % 3 == 0 ? FW_BOLD : FW_NORMAL;
    fonts.push_back(font);
  }
  const char* const texts[] = {"W", "WW", "W W", "iiii", "Widget 42"};
  for (int round = 0; round < 2; ++round) {
    for (const DeviceFont& font : fonts) {
      for (QImage* device : {&fine, &coarse}) {
        const QFontMetrics fresh(ScreenFont(font), device);
        for (const char* text : texts) {
          SCOPED_TRACE(std::string(text) + " at " + std::to_string(font.height));
          EXPECT_EQ(ScreenTextWidth(font, text, device),
                    fresh.horizontalAdvance(QString::fromLatin1(text)));
        }
        const DeviceTextMetrics measures = ScreenFontMetrics(font, device);
        EXPECT_EQ(measures.height, fresh.ascent() + fresh.descent());
        EXPECT_EQ(measures.ascent, fresh.ascent());
        EXPECT_EQ(measures.averageCharWidth, fresh.averageCharWidth());
      }
    }
  }
}

}  // namespace
}  // namespace zarn
