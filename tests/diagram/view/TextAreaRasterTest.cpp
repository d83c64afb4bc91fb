// Text areas on the raster backend: text wrapped between words, a word too long for the area
// cut at its edge, CR LF starting a line and a tab reaching the next stop, all inside the area.
#include <gtest/gtest.h>

#include <QImage>

#include "diagram/MetaText.h"
#include "diagram/MetaTypesFixture.h"
#include "diagram/TextArea.h"
#include "platform/qt/RasterDC.h"

namespace zarn::testing {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

class TextAreaRaster : public MetaTypesFixture {
 protected:
  TextAreaRaster() : image(400, 500, QImage::Format_RGB32) { image.fill(Qt::white); }

  // The columns with ink in the rows from top to bottom: first and last, or -1 when none.
  void InkColumns(int top, int bottom, int& first, int& last) const {
    first = last = -1;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) == kWhite) continue;
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
    }
  }
  bool HasInk(int top, int bottom, int left, int right) const {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (image.pixel(x, y) != kWhite) return true;
    return false;
  }

  QImage image;
  CMetaTextArea& type = Make<CMetaTextArea>("TEXT_AREA", "Note");
};

TEST_F(TextAreaRaster, WordsWrapLongWordsAreCutAndTabsReachTheirStop) {
  auto& area = Add<CTextArea>(type);
  area.SetRect({20, 20, 270, 420});  // one pixel a model unit below
  area.SetFontSize(40);
  ASSERT_TRUE(area.SetText("short words wrap\r\nAnExtraordinarilyLongWordThatNeverFits\r\nx\ty"));
  CRasterDC dc(image, 254);
  dc.SetMapMode(MM_LOMETRIC);
  area.Draw(dc, 1.0f, 0, 0);

  LOGFONT description = area.GetFont();
  description.lfHeight = -40;
  CFont font;
  ASSERT_TRUE(font.CreateFontIndirect(description));
  dc.SelectObject(&font);
  TEXTMETRIC metrics;
  ASSERT_TRUE(dc.GetTextMetrics(&metrics));
  const int line = metrics.tmHeight;
  const int tabStop = 8 * metrics.tmAveCharWidth;

  // Nothing outside the area.
  EXPECT_FALSE(HasInk(0, 20, 0, image.width()));
  EXPECT_FALSE(HasInk(0, image.height(), 0, 20));
  EXPECT_FALSE(HasInk(0, image.height(), 270, image.width()));
  // Four lines: "short words", "wrap", the long word and the tabbed one; nothing after.
  int first = 0, last = 0;
  for (int i = 0; i < 4; ++i) {
    InkColumns(20 + i * line, 20 + (i + 1) * line, first, last);
    EXPECT_GE(first, 20) << "line " << i;
  }
  EXPECT_FALSE(HasInk(20 + 4 * line, image.height(), 0, image.width()));
  InkColumns(20, 20 + line, first, last);
  EXPECT_LT(last, 20 + metrics.tmAveCharWidth * 14) << "the third word stayed on the first line";
  // The long word runs to the edge and is cut there.
  InkColumns(20 + 2 * line, 20 + 3 * line, first, last);
  EXPECT_GE(last, 265);
  // The y after the tab starts at the first stop.
  EXPECT_TRUE(HasInk(20 + 3 * line, 20 + 4 * line, 20, 20 + tabStop / 2));
  EXPECT_FALSE(HasInk(20 + 3 * line, 20 + 4 * line, 20 + tabStop / 2, 20 + tabStop));
  EXPECT_TRUE(HasInk(20 + 3 * line, 20 + 4 * line, 20 + tabStop, 20 + tabStop + line));
}

}  // namespace
}  // namespace zarn::testing
