// The device context's one mapping and its stretched bitmaps, seen through the recording
// backend.
#include "platform/DC.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/RecordingDC.h"

namespace zarn {
namespace {

using testing::RecordingDC;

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
  EXPECT_LE(std::abs(back.x - c.logical.x), 2);
  EXPECT_LE(std::abs(back.y - c.logical.y), 2);
}

INSTANTIATE_TEST_SUITE_P(DC, Mapping, ::testing::ValuesIn(kMappings));

TEST(DC, SettersReturnThePreviousStateAndTheResolutionIsTheDevices) {
  RecordingDC dc(120);
  EXPECT_EQ(dc.SetMapMode(MM_LOMETRIC), MM_TEXT);
  EXPECT_EQ(dc.SetMapMode(MM_TEXT), MM_LOMETRIC);
  EXPECT_EQ(dc.SetWindowOrg(3, 4), (CPoint{0, 0}));
  EXPECT_EQ(dc.SetWindowOrg(0, 0), (CPoint{3, 4}));
  EXPECT_EQ(dc.SetStretchBltMode(COLORONCOLOR), BLACKONWHITE);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 120);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 120);
  dc.SetMapMode(MM_LOMETRIC);
  EXPECT_EQ(dc.LPtoDP(CPoint{254, 0}), (CPoint{120, 0}));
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
  DibView View() const { return DibView{&header, nullptr, 0, bits, sizeof bits}; }
  BITMAPINFOHEADER header;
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
  shortBits.bitsSize = 23;
  EXPECT_EQ(dc.StretchDIBits(0, 0, 10, 10, {0, 0, 3, 2}, shortBits), 0);
  EXPECT_EQ(dc.StretchDIBits(0, 0, 10, 10, {1, 0, 3, 2}, dib.View()), 0);
  EXPECT_EQ(dc.StretchDIBits(0, 0, 10, 10, {0, 0, 0, 2}, dib.View()), 0);
  dib.header.biCompression = BI_RLE8;
  EXPECT_EQ(dc.StretchDIBits(0, 0, 10, 10, {0, 0, 3, 2}, dib.View()), 0);
  EXPECT_TRUE(dc.stretches.empty());
}

}  // namespace
}  // namespace zarn
