// Text in a rectangle through the recording backend's fixed measures: a font 20 pixels high
// has cells 25 high, characters 10 wide and tab stops every 80 pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DC.h"
#include "support/RecordingDC.h"

namespace zarn {
namespace {

using testing::RecordingDC;

constexpr unsigned kWrapped = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;

struct Placed {
  CPoint origin;
  std::string text;
  friend bool operator==(const Placed&, const Placed&) = default;
  friend void PrintTo(const Placed& placed, std::ostream* out) {
    *out << "(" << placed.origin.x << ", " << placed.origin.y << ") \"" << placed.text << "\"";
  }
};

class DCDrawText : public ::testing::Test {
 protected:
  DCDrawText() {
    dc.SetMapMode(MM_LOMETRIC);  // one pixel a logical unit at 254 DPI, y up
    LOGFONT description;
    description.lfHeight = -20;
    description.lfEscapement = 900;  // text in a rectangle is never turned
    SetFaceName(description, "Arial");
    EXPECT_TRUE(font.CreateFontIndirect(description));
    dc.SelectObject(&font);
  }
  std::vector<Placed> Placements() const {
    std::vector<Placed> placed;
    for (const auto& text : dc.texts) placed.push_back({text.origin, text.text});
    return placed;
  }

  RecordingDC dc{254};
  CFont font;
};

TEST_F(DCDrawText, LinesBreakBetweenWordsTabsAndLineEnds) {
  const struct {
    const char* text;
    unsigned format;
    int lines;
    std::vector<Placed> placed;
  } cases[] = {
      {"one two three four", kWrapped, 2, {{{0, 0}, "one two"}, {{0, 25}, "three four"}}},
      {"one two three four", DT_NOPREFIX, 1, {{{0, 0}, "one two three four"}}},
      {"a\r\nb\rc", kWrapped, 3, {{{0, 0}, "a"}, {{0, 25}, "b"}, {{0, 50}, "c"}}},
      // The second pair of tabs would reach 240, past the edge.
      {"a\tb\t\tc", kWrapped, 2, {{{0, 0}, "a"}, {{80, 0}, "b"}, {{0, 25}, "c"}}},
      {"a\t\tb", DT_NOPREFIX, 1, {{{0, 0}, "a"}, {{160, 0}, "b"}}},
      {"x abcdefghijklmnop y", kWrapped, 3,
       {{{0, 0}, "x"}, {{0, 25}, "abcdefghijklmnop"}, {{0, 50}, "y"}}},
      {"&Save", kWrapped, 1, {{{0, 0}, "&Save"}}},
  };
  for (const auto& c : cases) {
    dc.texts.clear();
    EXPECT_EQ(dc.DrawText(c.text, {0, 0, 100, -200}, c.format), 25 * c.lines) << c.text;
    EXPECT_EQ(Placements(), c.placed) << c.text;
  }
}

TEST_F(DCDrawText, TextIsCutAtTheRectangleInItsColours) {
  dc.SetViewportOrg(5, 7);
  dc.SetTextColor(0x0000FF);
  dc.SetBkColor(0x00FF00);
  dc.SetBkMode(TRANSPARENT);
  // Three lines, of which only two start above the bottom; all three are counted.
  EXPECT_EQ(dc.DrawText("one\r\ntwo\r\nthree", {10, -20, 110, -50}, kWrapped), 75);
  ASSERT_EQ(dc.texts.size(), 2u);
  for (const auto& text : dc.texts) {
    EXPECT_TRUE(text.clipped);
    EXPECT_EQ(text.clipFrom, (CPoint{15, 27}));
    EXPECT_EQ(text.clipTo, (CPoint{115, 57}));
    EXPECT_EQ(text.colour, 0x0000FFu);
    EXPECT_FALSE(text.opaque);
    EXPECT_EQ(text.font.escapement, 0);
    EXPECT_EQ(text.font.height, 20);
  }
  EXPECT_EQ(dc.texts[1].origin, (CPoint{15, 52}));

  dc.texts.clear();
  dc.SetBkMode(OPAQUE);
  dc.DrawText("x", {0, 0, 0, -50}, kWrapped);  // no room: nothing drawn
  EXPECT_TRUE(dc.texts.empty());
  dc.DrawText("x", {0, 0, 50, -50}, kWrapped);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_TRUE(dc.texts[0].opaque);
  EXPECT_EQ(dc.texts[0].bkColour, 0x00FF00u);
}

TEST_F(DCDrawText, NoClipDrawsEveryLineWholeAndCalcRectOnlyMeasures) {
  // The rectangle has no height: without DT_NOCLIP nothing would show.
  EXPECT_EQ(dc.DrawText("one two three", {10, -20, 110, -20}, kWrapped | DT_NOCLIP), 50);
  ASSERT_EQ(dc.texts.size(), 2u);
  EXPECT_FALSE(dc.texts[0].clipped);
  EXPECT_EQ(dc.texts[1].origin, (CPoint{10, 45})) << "below the rectangle";

  dc.texts.clear();
  EXPECT_EQ(dc.DrawText("one two three", {10, -20, 110, -200}, kWrapped | DT_CALCRECT), 50);
  EXPECT_TRUE(dc.texts.empty());
}

}  // namespace
}  // namespace zarn
