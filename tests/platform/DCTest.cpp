// The device context's one mapping and its stretched bitmaps, seen through the recording
// backend.
#include "platform/DC.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "support/RecordingDC.h"

namespace zarn {
namespace {

using testing::RecordingDC;

// One mapping and the pair of points it must relate. The window origin is subtracted in logical
// units, the difference is scaled, and the viewport origin is added in pixels. In the last row x
// is 354 - 100 = 254 units, 96 pixels, plus 50 gives 146; y is -354 + 100 = -254, which turns over
// to 96, plus 60 gives 156.
struct MappingCase {
  int mode;
  CPoint windowOrg;
  CPoint viewportOrg;
  CPoint logical;
  CPoint device;
};

// 96 pixels per inch: 254 tenths of a millimetre are 96 pixels.
const MappingCase kMappings[] = {
    {MM_TEXT, {0, 0}, {0, 0}, {7, -3}, {7, -3}},
    {MM_TEXT, {10, 20}, {100, 200}, {15, 25}, {105, 205}},
    {MM_LOMETRIC, {0, 0}, {0, 0}, {254, 254}, {96, -96}},
    {MM_LOMETRIC, {0, 0}, {0, 0}, {-254, -508}, {-96, 192}},
    // 4 units are 1.51 pixels, 5 are 1.89: rounded half away from zero on both sides of 0.
    {MM_LOMETRIC, {0, 0}, {0, 0}, {4, -4}, {2, 2}},
    {MM_LOMETRIC, {0, 0}, {0, 0}, {-4, 1}, {-2, 0}},
    {MM_LOMETRIC, {100, -100}, {50, 60}, {354, -354}, {146, 156}},
};

class Mapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(Mapping, LogicalToDeviceAndBack) {
  const MappingCase& c = GetParam();
  RecordingDC dc;
  dc.SetMapMode(c.mode);
  dc.SetWindowOrg(c.windowOrg.x, c.windowOrg.y);
  dc.SetViewportOrg(c.viewportOrg.x, c.viewportOrg.y);
  EXPECT_EQ(dc.LPtoDP(c.logical), c.device);
  // Back to the logical point within one pixel's worth of units.
  const CPoint back = dc.DPtoLP(c.device);
  // The device point was already rounded to whole pixels of 2.65 units, so exact equality cannot
  // be asked for: 4 units become 2 pixels, and those are 5.29 units.
  EXPECT_LE(std::abs(back.x - c.logical.x), 2);
  EXPECT_LE(std::abs(back.y - c.logical.y), 2);
}

INSTANTIATE_TEST_SUITE_P(DC, Mapping, ::testing::ValuesIn(kMappings));

TEST(DC, SettersReturnThePreviousStateAndTheResolutionIsTheDevices) {
  // A resolution other than the default 96, so that a scale tied to 96 would fail the last line.
  RecordingDC dc(120);
  // Each call is checked against the state the one before it left, so the order of these lines
  // matters.
  EXPECT_EQ(dc.SetMapMode(MM_LOMETRIC), MM_TEXT);
  EXPECT_EQ(dc.SetMapMode(MM_TEXT), MM_LOMETRIC);
  EXPECT_EQ(dc.SetWindowOrg(3, 4), (CPoint{0, 0}));
  EXPECT_EQ(dc.SetWindowOrg(0, 0), (CPoint{3, 4}));
  EXPECT_EQ(dc.SetStretchBltMode(COLORONCOLOR), BLACKONWHITE);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 120);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 120);
  // The mode went back to MM_TEXT above and must be set again before tenths of a millimetre are
  // scaled: 254 * 120 / 254 = 120.
  dc.SetMapMode(MM_LOMETRIC);
  EXPECT_EQ(dc.LPtoDP(CPoint{254, 0}), (CPoint{120, 0}));
}

TEST(DC, TheClipBoxIsGivenInDevicePixelsAndReadInLogicalUnits) {
  RecordingDC dc;
  EXPECT_TRUE(dc.GetClipBox().IsRectEmpty()) << "a context that no one clipped";
  dc.SetDeviceClipBox({96, 0, 192, 48});
  dc.SetMapMode(MM_LOMETRIC);
  dc.SetViewportOrg(-96, 0);  // scrolled one inch to the right
  // The viewport origin is taken off first: 96 + 96 = 192 pixels are 508 units, and 192 + 96 = 288
  // pixels are 762. The 48 rows are 127 units, negative below the origin.
  EXPECT_EQ(dc.GetClipBox(), (CRect{508, 0, 762, -127})) << "top above bottom, y up";
  // A box with height but no width comes back as the all-zero rectangle, not as converted
  // coordinates.
  dc.SetDeviceClipBox({10, 10, 10, 40});
  EXPECT_EQ(dc.GetClipBox(), CRect{});
}

TEST(DC, ARectangleIsVisibleWhenAnyOfItLiesInTheClipBox) {
  RecordingDC dc;
  dc.SetDeviceClipBox({96, 0, 192, 48});
  dc.SetMapMode(MM_LOMETRIC);
  dc.SetViewportOrg(-96, 0);  // the box is logical 508..762 by 0..-127
  // Only shared area counts. A rectangle that starts at 762 shares an edge with the box and no
  // area, and one without width has none even at 600, inside the box.
  const struct {
    CRect rect;
    bool visible;
  } kCases[] = {
      {{508, 0, 600, -50}, true},
      {{600, -50, 508, 0}, true},     // corners in the other order
      {{0, 0, 254, -127}, false},     // left of the box, touching its edge
      {{762, 0, 900, -50}, false},    // right of it, touching
      {{700, -100, 900, -300}, true}, // overlapping a corner
      {{600, 0, 600, -50}, false},    // no width
      {{0, 100, 2000, -2000}, true},  // around it
  };
  for (const auto& [rect, visible] : kCases) {
    EXPECT_EQ(dc.RectVisible(rect), visible)
        << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
  }
  // With an empty clip box even the rectangle that surrounded the former box is not visible.
  dc.SetDeviceClipBox({});
  EXPECT_FALSE(dc.RectVisible({0, 100, 2000, -2000})) << "nothing may be drawn";
}

// A 3 by 2 bitmap of 24 bits whose bits are all there.
struct SmallDib {
  SmallDib() {
    header.biSize = 40;
    header.biWidth = 3;
    header.biHeight = 2;
    header.biPlanes = 1;
    header.biBitCount = 24;
  }
  // The view carries the address of the header, so this object must outlive it.
  DibView View() const { return DibView{&header, nullptr, 0, bits, sizeof bits}; }
  BITMAPINFOHEADER header;
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 3 bytes are 9, stored as 12, and two
  // rows make 24.
  unsigned char bits[24] = {};
};

TEST(DC, StretchedBitmapsKeepTheSignOfTheirExtentsThroughTheMapping) {
  SmallDib dib;
  RecordingDC dc;
  dc.SetMapMode(MM_LOMETRIC);
  const DibSourceRect whole{0, 0, 3, 2};
  // A negative logical height under y up is a positive device height: upright.
  EXPECT_EQ(dc.StretchDIBits(254, -254, 508, -254, whole, dib.View()), 2);
  // A negative logical width stays negative in device units: mirrored.
  EXPECT_EQ(dc.StretchDIBits(254, -254, -254, -254, whole, dib.View()), 2);
  // Asserted, because the lines below index the vector. The value 2 returned above is the bitmap's
  // number of rows.
  ASSERT_EQ(dc.stretches.size(), 2u);
  EXPECT_EQ(dc.stretches[0].destination.origin, (CPoint{96, 96}));
  EXPECT_EQ(dc.stretches[0].destination.extent, (CSize{192, 96}));
  EXPECT_EQ(dc.stretches[1].destination.extent, (CSize{-96, 96}));
  EXPECT_EQ(dc.stretches[0].source.width, 3);
}

TEST(DC, BitmapsThatCannotBeDrawnAreRefused) {
  SmallDib dib;
  RecordingDC dc;
  DibView shortBits = dib.View();
  // One byte short of the 24 that two padded rows need.
  shortBits.bitsSize = 23;
  EXPECT_EQ(dc.StretchDIBits(0, 0, 10, 10, {0, 0, 3, 2}, shortBits), 0);
  // Starting at column 1, a width of 3 ends at 4, past the bitmap's 3 columns.
  EXPECT_EQ(dc.StretchDIBits(0, 0, 10, 10, {1, 0, 3, 2}, dib.View()), 0);
  EXPECT_EQ(dc.StretchDIBits(0, 0, 10, 10, {0, 0, 0, 2}, dib.View()), 0);
  // The header is changed last, since the cases above must fail for their own reasons and not for
  // the compression.
  dib.header.biCompression = BI_RLE8;
  EXPECT_EQ(dc.StretchDIBits(0, 0, 10, 10, {0, 0, 3, 2}, dib.View()), 0);
  // A refusal returns 0 and also hands nothing to the backend.
  EXPECT_TRUE(dc.stretches.empty());
}

}  // namespace
}  // namespace zarn

namespace zarn {
namespace {

TEST(DCObjects, SelectingReturnsThePreviousObjectAndTheStockOnesAreShared) {
  RecordingDC dc;
  EXPECT_EQ(dc.GetCurrentPen(), GetStockPen(BLACK_PEN));
  EXPECT_EQ(dc.GetCurrentBrush(), GetStockBrush(WHITE_BRUSH));
  CPen pen(PS_DOT, 0, 0x0000FF);
  CBrush brush;
  ASSERT_TRUE(brush.CreateHatchBrush(HS_CROSS, 0x00FF00));
  // The stock getters return the same object every time, so comparing pointers is enough here and
  // below.
  EXPECT_EQ(dc.SelectObject(&pen), GetStockPen(BLACK_PEN));
  EXPECT_EQ(dc.SelectObject(&brush), GetStockBrush(WHITE_BRUSH));
  // The cast picks the pen overload. Selecting null returns null and leaves the current pen in
  // place, as the next line checks.
  EXPECT_EQ(dc.SelectObject(static_cast<CPen*>(nullptr)), nullptr);
  EXPECT_EQ(dc.GetCurrentPen(), &pen);
  // One function serves pens and brushes and returns the previous object of the same kind: the pen
  // here, the brush on the next line.
  EXPECT_EQ(dc.SelectStockObject(NULL_PEN), &pen);
  EXPECT_EQ(dc.SelectStockObject(HOLLOW_BRUSH), &brush);
  EXPECT_EQ(dc.SelectStockObject(LTGRAY_BRUSH), GetStockBrush(HOLLOW_BRUSH));
  EXPECT_EQ(dc.SelectStockObject(99), nullptr);
  EXPECT_EQ(GetStockBrush(LTGRAY_BRUSH)->GetColour(), 0xC0C0C0u);
  EXPECT_EQ(GetStockPen(NULL_PEN)->GetStyle(), PS_NULL);
  EXPECT_EQ(dc.SetROP2(R2_NOTXORPEN), R2_COPYPEN);
  EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
  EXPECT_EQ(dc.SetBkColor(0x123456), 0xFFFFFFu);

  CPen bad;
  // Bad arguments are reported by the result: a style that is not accepted, a negative width, a
  // hatch one past HS_DIAGCROSS, and a pattern without a bitmap.
  EXPECT_FALSE(bad.CreatePen(4, 0, 0));
  EXPECT_FALSE(bad.CreatePen(PS_SOLID, -1, 0));
  EXPECT_FALSE(brush.CreateHatchBrush(6, 0));
  EXPECT_FALSE(brush.CreatePatternBrush(nullptr));
}

TEST(DCObjects, TheCurrentPositionOutlivesPenChangesAndLinesCarryTheirDashesOn) {
  RecordingDC dc;
  dc.MoveTo(1, 2);
  dc.LineTo(5, 2);
  CPen dashed(PS_DASH, 0, 0);
  dc.SelectObject(&dashed);
  EXPECT_EQ(dc.GetCurrentPosition(), (CPoint{5, 2}));
  dc.LineTo(5, 9);
  dc.LineTo(0, 9);
  dc.Rectangle(0, 0, 1, 1);
  dc.LineTo(3, 3);
  // Figure 0 is the line in the stock pen, 1 and 2 are the dashed lines, 3 is the rectangle and 4
  // the line after it.
  ASSERT_EQ(dc.figures.size(), 5u);
  EXPECT_EQ(dc.figures[1].points, (std::vector<CPoint>{{5, 2}, {5, 9}}));
  EXPECT_EQ(dc.figures[1].pen.GetStyle(), PS_DASH);
  // A new pen starts its dashes afresh; a connected line goes on; any other figure breaks the
  // line.
  EXPECT_FALSE(dc.figures[0].continuesLine);
  EXPECT_FALSE(dc.figures[1].continuesLine);
  EXPECT_TRUE(dc.figures[2].continuesLine);
  EXPECT_FALSE(dc.figures[4].continuesLine);
  // The rectangle did not move the current position, so this line starts where figure 2 ended.
  EXPECT_EQ(dc.figures[4].points[0], (CPoint{0, 9}));
}

TEST(DCObjects, FiguresAndPenWidthsAreMappedToTheDevice) {
  // At 254 pixels an inch one unit is one pixel, so only the origin and the direction of y change
  // the numbers.
  RecordingDC dc(254);
  dc.SetMapMode(MM_LOMETRIC);
  dc.SetViewportOrg(10, 20);
  dc.Arc(0, 0, 100, -50, 100, -25, 0, -25);
  dc.RoundRect(0, 0, 100, -100, 30, 40);
  ASSERT_EQ(dc.figures.size(), 2u);
  // The box's two corners, then the start and end points, each mapped as a point: (100, -50)
  // becomes 100 + 10 and 50 + 20.
  EXPECT_EQ(dc.figures[0].points,
            (std::vector<CPoint>{{10, 20}, {110, 70}, {110, 45}, {10, 45}}));
  // Corner sizes are extents, so neither the viewport origin nor the turned y axis touches them.
  EXPECT_EQ(dc.figures[1].corner, (CSize{30, 40}));
  EXPECT_EQ(dc.DPtoLP(CSize{1, 1}), (CSize{1, 1}));
  EXPECT_EQ(dc.GetDevicePenWidth(), 1);
  CPen wide(PS_SOLID, 5, 0);
  dc.SelectObject(&wide);
  EXPECT_EQ(dc.GetDevicePenWidth(), 5);

  // At 96 pixels an inch a pixel is 2.65 units, which rounds to 3, as a size of either sign.
  RecordingDC screen;
  screen.SetMapMode(MM_LOMETRIC);
  EXPECT_EQ(screen.DPtoLP(CSize{1, -1}), (CSize{3, 3}));
  // The magnitude of INT_MIN does not fit an int, though the result does: 2147483648 * 96 / 254 =
  // 811647363.02.
  EXPECT_EQ(screen.LPtoDP(CSize{INT_MIN, 0}), (CSize{811647363, 0}));
  // The top byte of the colour is dropped, and 3 units are 1.13 pixels, so the point lands on
  // pixel 1.
  EXPECT_EQ(screen.SetPixel(3, -3, 0xFF123456), 0x123456u);
  ASSERT_EQ(screen.pixels.size(), 1u);
  EXPECT_EQ(screen.pixels[0].at, (CPoint{1, 1}));
}

TEST(DCObjects, SolidRectanglesKeepTheSignOfTheirExtentsAndEmptyOnesDrawNothing) {
  RecordingDC dc(254);
  dc.SetMapMode(MM_LOMETRIC);
  dc.SetViewportOrg(10, 20);
  dc.FillSolidRect(5, -5, 30, -40, 0xFF00FF00);
  dc.FillSolidRect(5, -5, -30, 40, 0x0000FF);
  dc.FillSolidRect(5, -5, 0, 40, 0x0000FF);
  ASSERT_EQ(dc.fills.size(), 2u);
  // The extents keep their signs, so the second corner may lie on either side of the first: 5 + 30
  // + 10 = 45 here, and 5 - 30 + 10 = -15 in the second fill.
  EXPECT_EQ(dc.fills[0].from, (CPoint{15, 25}));
  EXPECT_EQ(dc.fills[0].to, (CPoint{45, 65}));
  EXPECT_EQ(dc.fills[0].colour, 0x00FF00u);
  EXPECT_EQ(dc.fills[1].to, (CPoint{-15, -15}));
  EXPECT_TRUE(dc.figures.empty());
}

}  // namespace
}  // namespace zarn
