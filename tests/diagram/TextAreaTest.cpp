// Text areas: their font from the type and the setters, sizes in points, scaling, and the
// binary and XML forms with the text as the element's character data.
#include <gtest/gtest.h>

#include <string>

#include "DrawableStreams.h"
#include "MetaTypesFixture.h"
#include "diagram/MetaText.h"
#include "diagram/TextArea.h"
#include "support/RecordingDC.h"
#include "support/XmlElementBody.h"

namespace zarn::testing {
namespace {

// Gives each test its own text area type, which the test adjusts through SetType before it makes
// an area.
class TextAreaTest : public MetaTypesFixture {
 protected:
  void SetType(const char* name, CScriptValue value) {
    // An ASSERT in a helper leaves only the helper; the test is marked as failed but carries on.
    ASSERT_EQ(model.SetTypeProperty(&type, name, value), ERR_NONE) << name;
  }
  CTextArea& NewArea(CIntRect rect = {100, 200, 500, 400}) {
    auto& area = Add<CTextArea>(type);
    area.SetRect(rect);
    return area;
  }

  CMetaTextArea& type = Make<CMetaTextArea>("TEXT_AREA", "Note");
};

TEST_F(TextAreaTest, ANewAreaTakesTextAndFontFromItsType) {
  SetType("Text", Text("first\r\nsecond"));
  SetType("Font", Text("Courier New"));
  SetType("FontSize", Integer(50));
  SetType("Bold", Integer(1));
  SetType("Strike", Integer(1));
  CTextArea& area = NewArea();
  EXPECT_EQ(area.GetText(), "first\r\nsecond");
  EXPECT_EQ(area.GetFontName(), "Courier New");
  EXPECT_EQ(area.GetFontSize(), 50);
  // The two type properties arrive as bits of a single style value, and the LOGFONT checked below
  // is derived from the same bits.
  EXPECT_EQ(area.GetStyle(), kTextBold | kTextStrikeOut);
  const LOGFONT& font = area.GetFont();
  EXPECT_STREQ(font.lfFaceName, "Courier New");
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  EXPECT_EQ(font.lfStrikeOut, 1);
  EXPECT_EQ(font.lfItalic, 0);
  EXPECT_EQ(font.lfEscapement, 0);
  EXPECT_EQ(font.lfOutPrecision, 1);
  EXPECT_EQ(font.lfQuality, 1);
}

TEST_F(TextAreaTest, TheFontFollowsTheSetters) {
  CTextArea& area = NewArea();
  area.SetStyle(kTextItalic | kTextUnderline | kTextOpaque);
  EXPECT_EQ(area.GetFont().lfWeight, FW_NORMAL);
  EXPECT_EQ(area.GetFont().lfItalic, 1);
  EXPECT_EQ(area.GetFont().lfUnderline, 1);
  // LOGFONT has room for 32 characters including the terminating null, so the face name is cut to
  // 31, while the area itself keeps all 35.
  ASSERT_TRUE(area.SetFontName(std::string(35, 'x')));
  EXPECT_EQ(area.GetFontName().size(), 35u);
  EXPECT_EQ(area.GetFont().lfFaceName, std::string(31, 'x'));
}

TEST_F(TextAreaTest, PointSizesConvertToTenthsOfAMillimetre) {
  CTextArea& area = NewArea();
  // A point is 1/72 inch and an inch is 254 tenths of a millimetre: 10 * 254 / 72 = 35.28, stored
  // as 35. Converting back gives 35 * 72 / 254 = 9.92, which is why the property below reads 9 and
  // not 10.
  area.SetFontPointSize(10);
  EXPECT_EQ(area.GetFontSize(), 35);
  EXPECT_NEAR(area.GetFontPointSize(), 9.92, 0.01);
  // The row gives the points truncated.
  CScriptValue value;
  ASSERT_EQ(area.GetPropertyValue("FontPointSize", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 9);
}

TEST_F(TextAreaTest, ScalingHalvesTheFontAndTheRectangleAboutThePoint) {
  CTextArea& area = NewArea();
  // The fixed point is the rectangle's own first corner, which therefore stays. The other one
  // moves to 100 + 400 / 2 = 300 and 200 + 200 / 2 = 300, and the font size of 35 becomes 17.5,
  // cut to 17.
  area.Scale(0.5f, 100, 200);
  EXPECT_EQ(area.GetFontSize(), 17);
  EXPECT_EQ(area.GetRect(), (CIntRect{100, 200, 300, 300}));
}

TEST_F(TextAreaTest, DrawnFontHeightsAreNeverZero) {
  // A negative height asks GDI for a character height instead of a cell height, and zero would
  // make it choose a default size. So 3 * 0.25 = 0.75, which truncates to 0, is raised to one
  // unit.
  const struct {
    std::int32_t size;
    float zoom;
    std::int32_t height;
  } cases[] = {{35, 1.0f, -35}, {35, 0.5f, -17}, {3, 0.25f, -1}, {0, 1.0f, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(DrawnFontHeight(c.size, c.zoom), c.height) << c.size << " at " << c.zoom;
}

TEST_F(TextAreaTest, ItDrawsItsTextWrappedInTheMovedRectangleInBgOnFg) {
  CTextArea& area = NewArea();  // (100, 200) to (500, 400)
  ASSERT_TRUE(area.SetText("alpha beta"));
  area.SetFg(0x00FF00);
  area.SetBg(0x0000FF);
  area.SetStyle(kTextOpaque);
  RecordingDC dc(254);  // one pixel a logical unit
  dc.SetMapMode(MM_LOMETRIC);
  CFont* before = dc.GetCurrentFont();
  // The offset is added before the zoom: (100 + 10) * 0.5 = 55 and (200 + 20) * 0.5 = 110, and
  // likewise (255, 210) for the far corner.
  area.Draw(dc, 0.5f, 10, 20);
  ASSERT_EQ(dc.texts.size(), 1u);
  const RecordedText& text = dc.texts[0];
  EXPECT_EQ(text.text, "alpha beta");
  EXPECT_EQ(text.origin, (CPoint{55, 110}));
  EXPECT_EQ(text.clipFrom, (CPoint{55, 110}));
  EXPECT_EQ(text.clipTo, (CPoint{255, 210}));
  EXPECT_EQ(text.font.height, 17);  // 35 at half size
  // The roles are the reverse of what the setters suggest: the Bg colour draws the letters and the
  // Fg colour fills behind them.
  EXPECT_EQ(text.colour, 0x0000FFu);
  EXPECT_TRUE(text.opaque);
  EXPECT_EQ(text.bkColour, 0x00FF00u);
  // What the area changed is put back.
  EXPECT_EQ(dc.GetCurrentFont(), before);
  EXPECT_EQ(dc.GetBkMode(), OPAQUE);
  EXPECT_EQ(dc.GetBkColor(), 0xFFFFFFu);
  EXPECT_EQ(dc.GetTextColor(), 0u);

  area.SetStyle(0);
  dc.texts.clear();
  area.Draw(dc, 1.0f, 0, 0);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_FALSE(dc.texts[0].opaque);
}

TEST_F(TextAreaTest, AnEmptyAreaShowsTheTypesBlankText) {
  SetType("BlankText", Text("(no text)"));
  CTextArea& area = NewArea();
  RecordingDC dc;
  dc.SetMapMode(MM_LOMETRIC);
  area.Draw(dc, 1.0f, 0, 0);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_EQ(dc.texts[0].text, "(no text)");
  // The blank text is used for drawing only and does not become the area's own text.
  EXPECT_EQ(area.GetText(), "");

  dc.texts.clear();
  area.SetFlag(kDrawableVisible, false);
  area.Draw(dc, 1.0f, 0, 0);
  EXPECT_TRUE(dc.texts.empty());
}

TEST_F(TextAreaTest, TheStoredFormsKeepTextAndFont) {
  CTextArea& original = NewArea();
  // The leading space, the line break and the markup characters would be lost or altered by a form
  // that trims, normalises or fails to escape its text.
  ASSERT_TRUE(original.SetText(" two\r\nlines & <tags>"));
  ASSERT_TRUE(original.SetFontName("A\"B"));
  original.SetFontSize(42);
  original.SetStyle(kTextBold);

  // The copies start with an empty rectangle, so the comparison at the end passes only if the
  // rectangle was really loaded.
  CTextArea& binary = NewArea({0, 0, 0, 0});
  ASSERT_EQ(LoadBinary(binary, StoredBinary(original)), ERR_NONE);
  const std::string body = XmlBody(original);
  // Cutting at the first rectangle attribute leaves the text area's own ones. The quote in the
  // font name must be escaped, or it would end the attribute value early.
  EXPECT_EQ(body.substr(0, body.find(" x1=")),
            " font=\"A&quot;B\" font_size=\"42\" style=\"8\"");
  CTextArea& xml = NewArea({0, 0, 0, 0});
  ASSERT_EQ(ReadXmlBody(xml, body), ERR_NONE);
  for (const CTextArea* copy : {&binary, &xml}) {
    EXPECT_EQ(copy->GetText(), " two\r\nlines & <tags>");
    EXPECT_EQ(copy->GetFontName(), "A\"B");
    EXPECT_EQ(copy->GetFontSize(), 42);
    // The weight shows that loading also rebuilds the LOGFONT and does not merely store the style.
    EXPECT_EQ(copy->GetFont().lfWeight, FW_BOLD);
    EXPECT_EQ(copy->GetRect(), original.GetRect());
  }
}

}  // namespace
}  // namespace zarn::testing
