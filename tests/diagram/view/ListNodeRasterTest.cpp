// List shapes and nodes on the raster backend with real fonts: at zoom 0.74 a list's lines stay
// inside its frame and its thumb inside its track, scrolled or not; a node shows its shape or
// its own bitmap.
#include <gtest/gtest.h>

#include <QImage>

#include <string>

#include "diagram/ListNodeFixture.h"
#include "platform/qt/RasterDC.h"
#include "support/PictureBytes.h"

namespace zarn::testing {
namespace {

constexpr QRgb kSentinel = 0xFFFF00FF, kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;
constexpr QRgb kBar = 0xFFC0C0C0, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Device pixels for 254 dots an inch, where a logical unit is a pixel. The list lies at
// (10, 10)-(310, 210); at zoom 0.74 its frame covers columns 7 to 228 and rows 7 to 154, its
// lines columns 14 to 192 and rows 14 to 147, its up box rows 14 to 42, its down box rows 119
// to 147, and the thumb's track columns 204 to 224 and rows 47 to 114.
struct Box {
  int left, top, right, bottom;  // inclusive
  bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
constexpr Box kFrame{7, 7, 228, 154};
constexpr Box kLines{14, 14, 192, 147};
constexpr Box kTrack{204, 47, 224, 114};

class ListNodeRaster : public ListNodeFixture {
 protected:
  ListNodeRaster() : image(260, 200, QImage::Format_RGB32) { image.fill(kSentinel); }

  void Draw(CDrawable& drawable, float zoom) {
    CRasterDC dc(image, 254);
    dc.SetMapMode(MM_LOMETRIC);
    if (auto* list = dynamic_cast<CListShape*>(&drawable)) list->Draw(dc, zoom, 0, 0);
    if (auto* node = dynamic_cast<CNode*>(&drawable)) node->Draw(dc, zoom, 0, 0);
  }
  // The rows of the track's columns that show the bar's halftone: white where x + y is even.
  bool HalftoneRows(int top, int bottom) const {
    for (int y = top; y <= bottom; ++y) {
      for (int x = kTrack.left; x <= kTrack.right; ++x) {
        if (image.pixel(x, y) != ((x + y) % 2 == 0 ? kWhite : kBar)) return false;
      }
    }
    return true;
  }
  void ExpectLinesInsideTheFrame(const std::string& when) {
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        if (!kFrame.Holds(x, y)) {
          ASSERT_EQ(pixel, kSentinel) << when << " at " << x << "," << y;
        } else if (x > kFrame.left && x < 200 && y > kFrame.top && y < kFrame.bottom) {
          if (kLines.Holds(x, y)) {
            ink += pixel != kWhite;
          } else {
            ASSERT_EQ(pixel, kWhite) << when << " at " << x << "," << y;
          }
        }
      }
    }
    EXPECT_GT(ink, 200) << when;
  }

  QImage image;
};

TEST_F(ListNodeRaster, AtZoom074LinesStayInsideTheFrameAndTheThumbInsideItsTrack) {
  CListShape& list = AddList({10, 10, 310, 210}, kListBorder | kListVScroll);
  for (int i = 0; i < 30; ++i) AddItem(list, "Wg item " + std::to_string(i));
  Draw(list, 0.74f);
  ExpectLinesInsideTheFrame("at the top");
  EXPECT_TRUE(HalftoneRows(43, 46));
  EXPECT_TRUE(HalftoneRows(kTrack.bottom + 1, 118));
  EXPECT_EQ(image.pixel(214, kTrack.top), kWhite);  // the thumb's raised top

  // One click down scrolls 8 units: the first line is cut by the top of the lines' box.
  ASSERT_TRUE(list.ClickAt(290, 200));
  image.fill(kSentinel);
  Draw(list, 0.74f);
  ExpectLinesInsideTheFrame("scrolled by a click");

  while (list.ClickAt(290, 200)) {
  }
  image.fill(kSentinel);
  Draw(list, 0.74f);
  ExpectLinesInsideTheFrame("scrolled to the end");
  EXPECT_TRUE(HalftoneRows(43, 46));
  EXPECT_TRUE(HalftoneRows(kTrack.bottom + 1, 118));
  EXPECT_EQ(image.pixel(214, kTrack.bottom), kBlack);  // the thumb's shaded foot
}

TEST_F(ListNodeRaster, ANodeShowsItsShapeOrItsOwnBitmap) {
  CNode& node = AddNode({10, 10, 50, 40});
  node.SetFg(0x00FF00);  // the fill
  node.SetBg(0x0000FF);  // the line
  Draw(node, 1.0f);
  EXPECT_EQ(image.pixel(30, 25), kGreen);
  EXPECT_EQ(image.pixel(10, 25), kRed);
  EXPECT_EQ(image.pixel(49, 25), kRed);
  EXPECT_EQ(image.pixel(50, 25), kSentinel);

  const std::string path = ::testing::TempDir() + "zarn-node-raster.png";
  const std::vector<unsigned char> png = MakePng(2, 1, {0xFF0000, 0x0000FF});
  {
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    file.Write(png.data(), static_cast<unsigned>(png.size()));
  }
  ASSERT_EQ(node.LoadImage(path), ERR_NONE);
  image.fill(kSentinel);
  Draw(node, 1.0f);
  EXPECT_EQ(image.pixel(15, 25), kRed);
  EXPECT_EQ(image.pixel(45, 25), kBlue);
  EXPECT_EQ(image.pixel(50, 25), kSentinel);
}

}  // namespace
}  // namespace zarn::testing
