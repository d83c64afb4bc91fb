// Bitmaps drawn into a QImage through the raster device context: upright under the y-up
// mapping, mirrored only by a negative device extent, stretched to the nearest pixel, clipped.
#include "platform/qt/RasterDC.h"

#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <random>
#include <vector>

#include "diagram/Dib.h"
#include "platform/MemFile.h"
#include "support/BmpBytes.h"

namespace zarn {
namespace {

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr QRgb kGrey = 0xFF808080;

// Red and green over blue and white.
void LoadFour(CDib& dib) {
  testing::BmpSpec spec;
  spec.bits = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
  CMemFile file;
  file.Attach(testing::MakeBmp(spec));
  ASSERT_EQ(dib.ReadBmp(file), ERR_NONE);
}

// The image's pixels in rows of text, one letter a colour, for readable failures.
std::string Picture(const QImage& image, int left, int top, int width, int height) {
  std::string text;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      switch (image.pixel(x, y)) {
        case kRed: text += 'R'; break;
        case kGreen: text += 'G'; break;
        case kBlue: text += 'B'; break;
        case kWhite: text += 'W'; break;
        case kGrey: text += '.'; break;
        default: text += '?'; break;
      }
    }
    text += '\n';
  }
  return text;
}

class RasterDCTest : public ::testing::Test {
 protected:
  RasterDCTest() : image(16, 8, QImage::Format_RGB32) { image.fill(kGrey); }
  QImage image;
};

TEST_F(RasterDCTest, ANegativeLogicalHeightUnderYUpIsUprightAndStretchedToTheNearestPixel) {
  CDib dib;
  LoadFour(dib);
  // 254 dots per inch: one logical unit is one pixel.
  CRasterDC dc(image, 254);
  dc.SetMapMode(MM_LOMETRIC);
  ASSERT_TRUE(dib.Draw(dc, 1, -1, 4, -4));
  ASSERT_TRUE(dib.Draw(dc, 6, -1, 3, -2));
  EXPECT_EQ(Picture(image, 0, 0, 10, 6),
            ".........."
            "\n.RRGG.RGG."
            "\n.RRGG.BWW."
            "\n.BBWW....."
            "\n.BBWW....."
            "\n..........\n");
}

TEST_F(RasterDCTest, OnlyANegativeDeviceExtentMirrors) {
  CDib dib;
  LoadFour(dib);
  CRasterDC dc(image, 254);
  dc.SetMapMode(MM_LOMETRIC);
  ASSERT_TRUE(dib.Draw(dc, 3, -1, -2, -2));  // mirrored left to right
  ASSERT_TRUE(dib.Draw(dc, 4, -3, 2, 2));    // upside down
  dc.SetMapMode(MM_TEXT);
  ASSERT_TRUE(dib.Draw(dc, 7, 1, 2, 2));  // y down: upright with a positive height
  EXPECT_EQ(Picture(image, 0, 0, 10, 4),
            ".........."
            "\n.GR.BW.RG."
            "\n.WB.RG.BW."
            "\n..........\n");
}

TEST_F(RasterDCTest, DrawingPastTheImageIsClippedAndFarExtentsFinish) {
  CDib dib;
  LoadFour(dib);
  CRasterDC dc(image);
  dc.SetViewportOrg(-2, -2);
  ASSERT_TRUE(dib.Draw(dc, 0, 0, 6, 6));
  EXPECT_EQ(Picture(image, 0, 0, 5, 2), "RGGG.\nBWWW.\n");
  // A destination of a thousand million pixels each way touches only the image's.
  ASSERT_TRUE(dib.Draw(dc, -1000000000, -1000000000, 2000000000, 2000000000));
  EXPECT_EQ(image.pixel(0, 0), kWhite);
}

}  // namespace
}  // namespace zarn

namespace zarn {
namespace {

constexpr QRgb kInk = 0xFF000000;

// '#' for black, 'o' for grey, '.' for white, '?' for anything else.
std::string Ink(const QImage& image) {
  std::string text;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      text += pixel == kInk ? '#' : pixel == kWhite ? '.' : pixel == kGrey ? 'o' : '?';
    }
    text += '\n';
  }
  return text;
}

class RasterFigures : public ::testing::Test {
 protected:
  explicit RasterFigures(int width = 8, int height = 4)
      : image(width, height, QImage::Format_RGB32), dc(image) {
    image.fill(kWhite);
  }
  QImage image;
  CRasterDC dc;
};

TEST_F(RasterFigures, LinesLeaveOutTheirLastPixelSoInvertedVerticesAreDrawnOnce) {
  dc.SetROP2(R2_NOTXORPEN);
  const CPoint points[] = {{0, 0}, {3, 0}, {3, 2}, {6, 3}};
  dc.Polyline(points, 4);
  EXPECT_EQ(Ink(image),
            "####....\n"
            "...#....\n"
            "...##...\n"
            ".....#..\n");
}

TEST_F(RasterFigures, RectanglesExcludeTheirRightAndBottomEdges) {
  CBrush grey;
  grey.CreateSolidBrush(0x808080);
  dc.SelectObject(&grey);
  dc.Rectangle(0, 0, 4, 4);
  dc.SelectStockObject(NULL_PEN);
  // Without a pen, a pixel narrower and shorter still.
  dc.Rectangle(5, 0, 8, 3);
  EXPECT_EQ(Ink(image),
            "####.oo.\n"
            "#oo#.oo.\n"
            "#oo#....\n"
            "####....\n");
}

TEST_F(RasterFigures, HatchesAreDrawnInTheFillColourOverWhatIsThere) {
  image.fill(kGrey);
  CBrush hatch;
  hatch.CreateHatchBrush(HS_CROSS, 0);
  dc.SelectObject(&hatch);
  dc.SelectStockObject(NULL_PEN);
  dc.SetBkMode(TRANSPARENT);
  dc.Rectangle(0, 0, 10, 5);
  dc.SetBkMode(OPAQUE);
  dc.SetBkColor(0xFFFFFF);
  dc.Rectangle(4, 2, 10, 5);
  EXPECT_EQ(Ink(image),
            "########\n"
            "#ooooooo\n"
            "#ooo....\n"
            "#ooo....\n");
}

TEST_F(RasterFigures, DashesGoOnAlongConnectedLinesAndStartAfreshAfterAMove) {
  QImage wide(40, 3, QImage::Format_RGB32);
  wide.fill(kWhite);
  CRasterDC line(wide);
  CPen dashed(PS_DASH, 0, 0);
  line.SelectObject(&dashed);
  line.MoveTo(0, 0);
  line.LineTo(40, 0);
  line.MoveTo(0, 1);
  line.LineTo(10, 1);
  line.LineTo(40, 1);
  line.MoveTo(0, 2);
  line.LineTo(10, 2);
  line.MoveTo(10, 2);
  line.LineTo(40, 2);
  const std::string rows = Ink(wide);
  const std::string dashes = "##################......################";
  EXPECT_EQ(rows.substr(0, 41), dashes + "\n");
  EXPECT_EQ(rows.substr(41, 41), dashes + "\n");
  EXPECT_EQ(rows.substr(82, 40), std::string(28, '#') + "......######");
}

TEST_F(RasterFigures, SolidRectanglesIgnoreTheRasterOperationPenAndBrush) {
  dc.SetROP2(R2_NOTXORPEN);
  dc.SelectStockObject(HOLLOW_BRUSH);
  // From the far corner: the box is the same, its right and bottom edges left out.
  dc.FillSolidRect(4, 3, -3, -2, 0x808080);
  dc.FillSolidRect(4, 3, -3, -2, 0x808080);
  dc.FillSolidRect(6, 2, 100, 100, 0);
  EXPECT_EQ(Ink(image),
            "........\n"
            ".ooo....\n"
            ".ooo..##\n"
            "......##\n");
}

TEST_F(RasterFigures, PolygonsFillAlternately) {
  QImage square(9, 9, QImage::Format_RGB32);
  square.fill(kWhite);
  CRasterDC polygon(square);
  CBrush black;
  black.CreateSolidBrush(0);
  polygon.SelectObject(&black);
  polygon.SelectStockObject(NULL_PEN);
  // An outer square and, traced the same way, an inner one: the inner one is a hole.
  const CPoint points[] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0},
                           {3, 3}, {6, 3}, {6, 6}, {3, 6}, {3, 3}};
  polygon.Polygon(points, 10);
  EXPECT_EQ(square.pixel(1, 1), kInk);
  EXPECT_EQ(square.pixel(8, 8), kInk);
  EXPECT_EQ(square.pixel(4, 4), kWhite);
  EXPECT_EQ(square.pixel(3, 3), kWhite);
  EXPECT_EQ(square.pixel(2, 4), kInk);
}

TEST_F(RasterFigures, FiguresFarBeyondTheImageAreClippedNotWalked) {
  CBrush grey;
  grey.CreateSolidBrush(0x808080);
  dc.SelectObject(&grey);
  dc.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_EQ(Ink(image), std::string(4, 'o') + "oooo\noooooooo\noooooooo\noooooooo\n");
  dc.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  dc.Chord(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, 0, INT_MIN, 0);
  dc.MoveTo(INT_MIN, 1);
  dc.LineTo(INT_MAX, 1);
  EXPECT_EQ(image.pixel(0, 1), kInk);
  EXPECT_EQ(image.pixel(7, 1), kInk);
  EXPECT_EQ(image.pixel(0, 2), kGrey);
}

// Inverting onto white gives the colour itself (~(c ^ white) is c), so a figure inverted onto
// white must come out as the same figure copied onto white: the copy goes straight to the
// pixels while inverting gathers every mark first, and the two must never part.
TEST(RasterPaths, CopyingOntoWhiteDrawsWhatInvertingOntoWhiteDraws) {
  enum Kind { kLine, kPolyline, kPolygon, kRectangle, kRoundRect, kEllipse, kArc, kChord, kKinds };
  constexpr int kPenStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_NULL};
  constexpr int kPenWidths[] = {0, 1, 2, 3, 5};
  std::mt19937 random(66);
  const auto coordinate = [&] { return static_cast<int>(random() % 60) - 10; };
  for (int round = 0; round < 600; ++round) {
    const int kind = static_cast<int>(random() % kKinds);
    const int style = kPenStyles[random() % std::size(kPenStyles)];
    const int width = kPenWidths[random() % std::size(kPenWidths)];
    const int brushKind = static_cast<int>(random() % 3);
    const int bkMode = random() % 2 ? OPAQUE : TRANSPARENT;
    std::vector<CPoint> points(kind == kPolyline || kind == kPolygon ? 3 + random() % 4 : 4);
    for (CPoint& point : points) point = {coordinate(), coordinate()};
    SCOPED_TRACE(::testing::Message() << "round " << round << ": kind " << kind << ", pen "
                                      << style << " width " << width << ", brush " << brushKind
                                      << ", background mode " << bkMode);
    QImage images[2] = {QImage(40, 40, QImage::Format_RGB32), QImage(40, 40, QImage::Format_RGB32)};
    for (int inverted = 0; inverted < 2; ++inverted) {
      images[inverted].fill(kWhite);
      CRasterDC dc(images[inverted]);
      CPen pen(style, width, 0x2040C0);
      CBrush brush;
      if (brushKind == 1) brush.CreateSolidBrush(0x30A050);
      if (brushKind == 2) brush.CreateHatchBrush(HS_DIAGCROSS, 0x30A050);
      dc.SelectObject(&pen);
      dc.SelectObject(&brush);
      dc.SetBkMode(bkMode);
      dc.SetBkColor(0xC08010);
      dc.SetROP2(inverted ? R2_NOTXORPEN : R2_COPYPEN);
      const CPoint* p = points.data();
      switch (kind) {
        case kLine:
          dc.MoveTo(p[0].x, p[0].y);
          dc.LineTo(p[1].x, p[1].y);
          break;
        case kPolyline: dc.Polyline(p, static_cast<int>(points.size())); break;
        case kPolygon: dc.Polygon(p, static_cast<int>(points.size())); break;
        case kRectangle: dc.Rectangle(p[0].x, p[0].y, p[1].x, p[1].y); break;
        case kRoundRect: dc.RoundRect(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x + 10, p[2].y + 10); break;
        case kEllipse: dc.Ellipse(p[0].x, p[0].y, p[1].x, p[1].y); break;
        case kArc: dc.Arc(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y); break;
        case kChord: dc.Chord(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y); break;
      }
      dc.SelectStockObject(BLACK_PEN);
      dc.SelectStockObject(WHITE_BRUSH);
    }
    ASSERT_TRUE(images[0] == images[1]);
  }
}

}  // namespace
}  // namespace zarn
