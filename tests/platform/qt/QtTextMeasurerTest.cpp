// The display's text measurer: extents in 0.1 mm that follow the font's height, face and
// weight, whatever the font's escapement.
#include "platform/qt/QtTextMeasurer.h"

#include <gtest/gtest.h>

#include "platform/ScreenScale.h"

namespace zarn {
namespace {

LOGFONT Font(const char* face, std::int32_t height, std::int32_t weight = FW_NORMAL) {
  LOGFONT font;
  SetFaceName(font, face);
  font.lfHeight = height;
  font.lfWeight = weight;
  return font;
}

class QtTextMeasurerTest : public ::testing::Test {
 protected:
  CQtTextMeasurer measurer;
};

TEST_F(QtTextMeasurerTest, ALineIsAboutAsHighAsItsCharacters) {
  for (std::int32_t height : {35, 100, 400}) {
    const CSize extent = measurer.GetTextExtent(Font("Arial", -height), "Hg");
    // Ascent and descent reach a little beyond the character height; one pixel of rounding.
    const int pixel = 254 / GetScreenScale().pixelsPerInchY + 1;
    EXPECT_GE(extent.cy, height - pixel) << height;
    EXPECT_LE(extent.cy, height * 3 / 2 + pixel) << height;
    EXPECT_EQ(measurer.GetTextExtent(Font("Arial", -height), "").cy, extent.cy) << height;
  }
}

TEST_F(QtTextMeasurerTest, WidthsFollowTheTextFaceAndWeight) {
  const LOGFONT arial = Font("Arial", -100);
  EXPECT_EQ(measurer.GetTextExtent(arial, "").cx, 0);
  const int one = measurer.GetTextExtent(Font("Courier New", -100), "x").cx;
  EXPECT_GT(one, 0);
  EXPECT_NEAR(measurer.GetTextExtent(Font("Courier New", -100), "xxxxxxxxxx").cx, 10 * one, 10);
  EXPECT_GT(measurer.GetTextExtent(arial, "WWWW").cx, measurer.GetTextExtent(arial, "iiii").cx);
  EXPECT_GT(measurer.GetTextExtent(Font("Arial", -100, FW_BOLD), "measure").cx,
            measurer.GetTextExtent(arial, "measure").cx);
  LOGFONT turned = arial;
  turned.lfEscapement = 900;
  EXPECT_EQ(measurer.GetTextExtent(turned, "measure"), measurer.GetTextExtent(arial, "measure"));
}

}  // namespace
}  // namespace zarn
