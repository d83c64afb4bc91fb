// Fonts, text measures and text output of the device context, seen through the recording
// backend and its fixed measures; the halftone brush and the raised frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/DC.h"
#include "platform/GdiObject.h"
#include "support/RecordingDC.h"

namespace zarn {
namespace {

using testing::RecordingDC;

// A font size in tenths of a point and the height it must produce in the units of the map mode.
struct PointFontCase {
  int tenths;
  int dotsPerInch;
  int mapMode;
  // Negative, as Windows has it for the height of the characters without internal leading; a
  // positive value would mean the whole cell.
  int height;  // the LOGFONT's
};

// The height is rounded twice, first to whole pixels and then to units. For 10 points at 96 DPI,
// 13 pixels give 34, while a direct conversion would give 35.28 and so 35.
const PointFontCase kPointFonts[] = {
    // 10 points at 96 DPI: 13.33 pixels, 13; in 0.1 mm: 13 * 254 / 96 = 34.4.
    {100, 96, MM_TEXT, -13},
    {100, 96, MM_LOMETRIC, -34},
    // At 254 DPI a pixel is a tenth of a millimetre: 35.28 pixels.
    {100, 254, MM_LOMETRIC, -35},
    // 7.4 points: 9.87 pixels rounded up.
    {74, 96, MM_TEXT, -10},
    {0, 96, MM_LOMETRIC, 0},
};

class PointFont : public ::testing::TestWithParam<PointFontCase> {};

TEST_P(PointFont, TakesTheCharactersHeightThroughTheResolutionAndTheMapping) {
  const PointFontCase& c = GetParam();
  RecordingDC dc(c.dotsPerInch);
  // The mode must be set before the font is created, because the height is stored in the units in
  // force at that moment.
  dc.SetMapMode(c.mapMode);
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(c.tenths, "Arial", &dc));
  EXPECT_EQ(font.GetLogFont().lfHeight, c.height);
  EXPECT_STREQ(font.GetLogFont().lfFaceName, "Arial");
}

INSTANTIATE_TEST_SUITE_P(DCText, PointFont, ::testing::ValuesIn(kPointFonts));

TEST(DCText, PointFontsWithoutAContextTakeTheScreensPixelsAndFacesAreCut) {
  CFont font;
  // Forty characters are cut to 31, which leaves room for the terminating zero in the array of 32.
  ASSERT_TRUE(font.CreatePointFont(100, std::string(40, 'x')));
  EXPECT_EQ(font.GetLogFont().lfHeight, -13);
  EXPECT_EQ(std::strlen(font.GetLogFont().lfFaceName), 31u);

  LOGFONT unterminated;
  // Every place is filled, so the name has no terminating zero. Such a structure is refused, not
  // cut, and the font stays uncreated.
  std::memset(unterminated.lfFaceName, 'x', sizeof unterminated.lfFaceName);
  CFont refused;
  EXPECT_FALSE(refused.CreateFontIndirect(unterminated));
  EXPECT_FALSE(refused.IsCreated());
}

TEST(DCText, TheDeviceRealisesTheFontInPixelsAtLeastOneHigh) {
  RecordingDC dc;
  dc.SetMapMode(MM_LOMETRIC);
  const DeviceFont stock = dc.GetDeviceFont();
  // No font has been selected yet, so this is the stock font, whose height of 16 is that of the
  // cell and not of the characters.
  EXPECT_TRUE(stock.cellHeight);
  EXPECT_EQ(stock.height, 16);

  LOGFONT logical;
  logical.lfHeight = -35;  // 13.2 pixels
  logical.lfEscapement = 900;
  logical.lfWeight = FW_BOLD;
  logical.lfItalic = 1;
  SetFaceName(logical, "Arial");
  CFont font;
  ASSERT_TRUE(font.CreateFontIndirect(logical));
  EXPECT_EQ(dc.SelectObject(&font), GetStockFont(SYSTEM_FONT));
  DeviceFont device = dc.GetDeviceFont();
  EXPECT_EQ(device.face, "Arial");
  EXPECT_EQ(device.height, 13);
  EXPECT_FALSE(device.cellHeight);
  EXPECT_EQ(device.escapement, 900);
  EXPECT_EQ(device.weight, FW_BOLD);
  EXPECT_TRUE(device.italic);
  EXPECT_FALSE(device.underline);

  // A height that truncated to 0, or to less than a pixel, never grows into a default size.
  for (int height : {0, 1, -1}) {
    logical.lfHeight = height;
    // The font is created anew while it is still selected, and the context sees the new height
    // without another SelectObject.
    ASSERT_TRUE(font.CreateFontIndirect(logical));
    // One unit is 0.38 of a pixel and would round to 0; the height is raised to 1 instead.
    EXPECT_EQ(dc.GetDeviceFont().height, 1) << height;
  }
  EXPECT_EQ(dc.SelectStockObject(SYSTEM_FONT), &font);
}

TEST(DCText, MeasuresComeBackInLogicalUnits) {
  // One unit a pixel: the fixed measures of a 35-pixel em come back as they are.
  RecordingDC dc(254);
  dc.SetMapMode(MM_LOMETRIC);
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(100, "Arial", &dc));
  dc.SelectObject(&font);
  TEXTMETRIC metrics;
  ASSERT_TRUE(dc.GetTextMetrics(&metrics));
  // The cell is ascent plus descent, 35 + 8 = 43, and the internal leading is what the cell has
  // beyond the em, 43 - 35 = 8.
  EXPECT_EQ(metrics.tmHeight, 43);
  EXPECT_EQ(metrics.tmAscent, 35);
  EXPECT_EQ(metrics.tmDescent, 8);
  EXPECT_EQ(metrics.tmInternalLeading, 8);
  EXPECT_EQ(metrics.tmExternalLeading, 3);
  EXPECT_EQ(metrics.tmAveCharWidth, 17);
  // Three characters of 17 units each. The height is the cell's and does not depend on the text,
  // so the empty string below still has 43.
  EXPECT_EQ(dc.GetTextExtent("abc"), (CSize{51, 43}));
  EXPECT_EQ(dc.GetTextExtent(""), (CSize{0, 43}));
  EXPECT_FALSE(dc.GetTextMetrics(nullptr));

  // At 96 DPI a 10-point font is 13 pixels (em) and 16 (cell), each character 6 wide.
  RecordingDC screen;
  screen.SetMapMode(MM_LOMETRIC);
  ASSERT_TRUE(font.CreatePointFont(100, "Arial", &screen));
  screen.SelectObject(&font);
  ASSERT_TRUE(screen.GetTextMetrics(&metrics));
  // Each measure is converted and rounded on its own: 16 pixels are 42.33 units, 13 are 34.4, the
  // 3 between them 7.94, and one pixel is 2.65.
  EXPECT_EQ(metrics.tmHeight, 42);    // 16 pixels
  EXPECT_EQ(metrics.tmAscent, 34);    // 13 pixels
  EXPECT_EQ(metrics.tmDescent, 8);
  EXPECT_EQ(metrics.tmExternalLeading, 3);  // 1 pixel
  // 24 pixels are 63.5 units, rounded up.
  EXPECT_EQ(screen.GetTextExtent("abcd").cx, 64);  // 4 * 6 pixels
}

// A context with one unit to the pixel, so that expected positions differ from the logical ones
// only in the sign of y. The two colours differ, so a text colour mistaken for the background
// would show.
class DCTextOutput : public ::testing::Test {
 protected:
  DCTextOutput() : dc(254) {
    dc.SetMapMode(MM_LOMETRIC);
    dc.SetTextColor(0x0000FF);
    dc.SetBkColor(0x00FF00);
  }
  RecordingDC dc;
};

TEST_F(DCTextOutput, TextStartsAtItsCellsTopLeftInTheColoursOfTheMoment) {
  // The drawing mode applies to figures; the text below must still carry its plain colour.
  dc.SetROP2(R2_NOTXORPEN);
  ASSERT_TRUE(dc.TextOut(10, -20, "line"));
  dc.SetBkMode(TRANSPARENT);
  ASSERT_TRUE(dc.TextOut(10, -40, "next"));
  // An empty text succeeds but records nothing, hence two entries for three calls.
  ASSERT_TRUE(dc.TextOut(10, -60, ""));
  ASSERT_EQ(dc.texts.size(), 2u);
  EXPECT_EQ(dc.texts[0].origin, (CPoint{10, 20}));
  EXPECT_EQ(dc.texts[0].text, "line");
  EXPECT_EQ(dc.texts[0].colour, 0x0000FFu);
  // Each entry keeps the background mode of its own call: the first was written before TRANSPARENT
  // was set.
  EXPECT_TRUE(dc.texts[0].opaque);
  EXPECT_EQ(dc.texts[0].bkColour, 0x00FF00u);
  EXPECT_FALSE(dc.texts[0].clipped);
  EXPECT_FALSE(dc.texts[1].opaque);
  EXPECT_EQ(dc.texts[1].font, dc.GetDeviceFont());
  // An opaque background travels with the text entry and is not a separate fill.
  EXPECT_TRUE(dc.fills.empty());
}

TEST_F(DCTextOutput, TheRectangleClipsAndFillsOnlyAsTheOptionsSay) {
  const CRect rect{5, -10, 100, -50};
  dc.ExtTextOut(10, -20, ETO_CLIPPED, &rect, "clipped");
  dc.ExtTextOut(10, -20, ETO_OPAQUE, &rect, "filled");
  dc.ExtTextOut(10, -20, 0, &rect, "neither");
  // Without a rectangle both options have no effect, yet the text is still written.
  dc.ExtTextOut(10, -20, ETO_CLIPPED | ETO_OPAQUE, nullptr, "no rectangle");
  ASSERT_EQ(dc.texts.size(), 4u);
  EXPECT_TRUE(dc.texts[0].clipped);
  EXPECT_EQ(dc.texts[0].clipFrom, (CPoint{5, 10}));
  EXPECT_EQ(dc.texts[0].clipTo, (CPoint{100, 50}));
  EXPECT_FALSE(dc.texts[1].clipped);
  EXPECT_FALSE(dc.texts[2].clipped);
  EXPECT_FALSE(dc.texts[3].clipped);
  // Only the second call has both ETO_OPAQUE and a rectangle. The fill takes the background
  // colour, not the brush.
  ASSERT_EQ(dc.fills.size(), 1u);
  EXPECT_EQ(dc.fills[0].from, (CPoint{5, 10}));
  EXPECT_EQ(dc.fills[0].to, (CPoint{100, 50}));
  EXPECT_EQ(dc.fills[0].colour, 0x00FF00u);
}

TEST_F(DCTextOutput, AnEmptyClipShowsNothingWhileAnOpaqueRectangleFillsWithoutText) {
  // Left equals right, so nothing can show through this clip; the call still reports success.
  const CRect empty{5, -10, 5, -50};
  EXPECT_TRUE(dc.ExtTextOut(10, -20, ETO_CLIPPED, &empty, "hidden"));
  const CRect rect{5, -10, 20, -30};
  // Callers can clear an area this way: the fill does not depend on there being text.
  EXPECT_TRUE(dc.ExtTextOut(10, -20, ETO_OPAQUE, &rect, ""));
  EXPECT_TRUE(dc.texts.empty());
  EXPECT_EQ(dc.fills.size(), 1u);
}

TEST(DCBrushes, TheHalftoneBrushIsACheckerOfItsTwoColours) {
  CBrush brush;
  brush.CreateHalftoneBrush(0xFFFFFF, 0xC0C0C0);
  // Kind and size are asserted first, since the loop indexes the pattern as 8 rows of 8.
  ASSERT_EQ(brush.GetKind(), CBrush::Kind::kPattern);
  ASSERT_EQ(brush.GetPatternWidth(), 8);
  ASSERT_EQ(brush.GetPatternHeight(), 8);
  const auto& pattern = brush.GetPattern();
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      // The first colour takes the places where row plus column is even, such as 0,0 and 1,1. The
      // stored pixels have their top byte set to FF.
      EXPECT_EQ(pattern[row * 8 + column], (row + column) % 2 == 0 ? 0xFFFFFFFFu : 0xFFC0C0C0u)
          << row << "," << column;
    }
  }
}

TEST(DCFrames, ARaisedFrameLiesJustInsideTheFilledRectangleWhateverItsCorner) {
  RecordingDC dc(254);
  dc.SetMapMode(MM_LOMETRIC);
  // From the top-left and from the bottom-right corner: the same box of columns 2..5, rows 3..6.
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass must start from an empty list, because the checks index its four fills from 0.
    dc.fills.clear();
    if (pass == 0) {
      dc.Draw3dRect(2, -3, 4, -4, 0xFFFFFF, 0);
    } else {
      // Both extents are reversed: 6 - 4 = 2 and -7 + 4 = -3 lead back to the corner of the first
      // pass.
      dc.Draw3dRect(6, -7, -4, 4, 0xFFFFFF, 0);
    }
    // The second corner of a fill is exclusive: 2,3 to 5,4 covers columns 2 to 4 of row 3. The
    // top-right and bottom-left pixels therefore belong to the second colour.
    ASSERT_EQ(dc.fills.size(), 4u) << pass;
    EXPECT_EQ(dc.fills[0].from, (CPoint{2, 3}));  // top row, short of the right column
    EXPECT_EQ(dc.fills[0].to, (CPoint{5, 4}));
    EXPECT_EQ(dc.fills[1].to, (CPoint{3, 6}));  // left column, short of the bottom row
    EXPECT_EQ(dc.fills[2].from, (CPoint{5, 3}));  // right column
    EXPECT_EQ(dc.fills[2].to, (CPoint{6, 7}));
    EXPECT_EQ(dc.fills[3].from, (CPoint{2, 6}));  // bottom row
    EXPECT_EQ(dc.fills[0].colour, 0xFFFFFFu);
    EXPECT_EQ(dc.fills[1].colour, 0xFFFFFFu);
    EXPECT_EQ(dc.fills[2].colour, 0u);
    EXPECT_EQ(dc.fills[3].colour, 0u);
  }
  dc.fills.clear();
  // Without width there is no frame at all, not even a single column.
  dc.Draw3dRect(2, -3, 0, -4, 0xFFFFFF, 0);
  EXPECT_TRUE(dc.fills.empty());
}

}  // namespace
}  // namespace zarn
