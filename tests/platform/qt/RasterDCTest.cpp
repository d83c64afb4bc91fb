// Bitmaps drawn into a QImage through the raster device context: upright under the y-up
// mapping, mirrored only by a negative device extent, stretched to the nearest pixel, clipped.
#include "platform/qt/RasterDC.h"

#include <gtest/gtest.h>

#include <QImage>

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
