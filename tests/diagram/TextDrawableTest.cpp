// Text drawables on the fixed text metrics (every byte half the character height wide, a line
// the character height high): splitting texts into lines, the layout of the turned box, turning
// by steps and by handle drags, corner hits, scaling, the rows of the type on an instance, and
// the stored forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "DrawableStreams.h"
#include "MetaTypesFixture.h"
#include "diagram/MetaText.h"
#include "diagram/TextDrawable.h"
#include "support/RecordingDC.h"
#include "support/XmlElementBody.h"

namespace zarn::testing {
namespace {

// Checks text drawables from splitting to storage against sizes that can be worked out by hand: at
// the default font size of 35 a byte is 17 wide, as 35 / 2 truncates. A test sets rows on the
// shared type through SetType, creates drawables with Place and reads back lines, rectangle and
// corners. The corners are relative to the rectangle's top-left, so an absolute point is the sum
// of both. Drawings go to a RecordingDC whose figures and texts are compared, and stored forms are
// read into a second drawable.
class TextDrawableTest : public MetaTypesFixture {
 protected:
  TextDrawableTest() : label(Make<CMetaTextDrawable>("TEXT_DRAWABLE", "Label")) {}

  // A fatal assertion leaves only this helper, not the calling test, which then runs on without
  // the property; the streamed name tells which one was refused.
  void SetType(const char* name, CScriptValue value) {
    ASSERT_EQ(model.SetTypeProperty(&label, name, value), ERR_NONE) << name;
  }
  // A text drawable whose text is text, with its top-left at (x, y).
  CTextDrawable& Place(const std::string& text, std::int32_t x = 0, std::int32_t y = 0) {
    auto& drawable = Add<CTextDrawable>(label);
    EXPECT_TRUE(drawable.SetText(text));
    // Moved last, so that (x, y) is the top-left of the box as the text has sized it.
    drawable.MoveTo(x, y);
    return drawable;
  }
  static void Centre(const CTextDrawable& text, std::int64_t& x, std::int64_t& y) {
    const CIntRect r = text.GetRect();
    // Widened before the addition, so the sum of two large coordinates cannot overflow 32 bits.
    x = (static_cast<std::int64_t>(r.left) + r.right) / 2;
    y = (static_cast<std::int64_t>(r.top) + r.bottom) / 2;
  }

  // Shared by the drawables of a test: a row set here also governs those made earlier, as when the
  // feedback test switches Rotation off under a text already turned.
  CMetaTextDrawable& label;
};

// A CR ends a line and takes a following LF with it, and lines beyond the type's count are
// dropped: with a count of 3 the d of the longest case is lost. The empty text gives no line at
// all, rather than one empty line.
TEST_F(TextDrawableTest, TextsSplitAtCarriageReturnsUpToTheLineCount) {
  const struct {
    const char* text;
    int lineCount;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb", 1, {"a"}},
      {"a\r\nb", 3, {"a", "b"}},
      {"a\rb", 3, {"a", "b"}},  // a lone CR keeps the character after it
      {"a\r", 3, {"a"}},        // a CR that ends the text ends it
      {"a\r\rb", 3, {"a", "", "b"}},
      {"a\nb", 3, {"a\nb"}},  // a line feed alone splits nothing
      {"a\r\nb\r\nc\r\nd", 3, {"a", "b", "c"}},
      {"", 3, {}},
  };
  for (const auto& c : cases) {
    SetType("LineCount", Integer(c.lineCount));
    CTextDrawable& text = Place(c.text);
    EXPECT_EQ(text.GetLines(), c.lines) << c.text;
  }
}

TEST_F(TextDrawableTest, GetTextJoinsTheLinesWithCrLf) {
  SetType("LineCount", Integer(3));
  CTextDrawable& text = Place("one\rtwo\r\nthree");
  std::string joined;
  ASSERT_TRUE(text.GetText(joined));
  // The text is rebuilt from the lines, not kept as given: the lone CR after "one" comes back as
  // CR LF.
  EXPECT_EQ(joined, "one\r\ntwo\r\nthree");
  EXPECT_EQ(text.GetText(), joined);
}

TEST_F(TextDrawableTest, TheBoxFitsTheWidestLineAndEveryLineHeight) {
  SetType("LineCount", Integer(2));
  CTextDrawable& text = Place("ab\r\nabcd", 100, 200);
  EXPECT_EQ(text.GetLineHeight(), 35);
  // 4 * 17 wide and 2 * 35 high, from the top-left.
  EXPECT_EQ(text.GetRect(), (CIntRect{100, 200, 168, 270}));
  // The corners run clockwise on the screen and are relative to the box, so the first is (0, 0)
  // although the box lies at (100, 200).
  const std::array<CPoint, 4> corners = {CPoint{0, 0}, CPoint{68, 0}, CPoint{68, 70},
                                         CPoint{0, 70}};
  EXPECT_EQ(text.GetCorners(), corners);
}

TEST_F(TextDrawableTest, WithoutLinesTheBlankTextGivesTheSize) {
  SetType("BlankText", Text("(none)"));
  CTextDrawable& text = Place("", 10, 10);
  EXPECT_TRUE(text.GetLines().empty());
  // Six bytes of 17 by one line of 35, its halves truncated.
  EXPECT_EQ(text.GetRect(), (CIntRect{10, 10, 112, 44}));
  // The line height stays 35 while the box is only 34 high, twice the truncated half of 35.
  EXPECT_EQ(text.GetLineHeight(), 35);
}

TEST_F(TextDrawableTest, TheTypesTextIsTheFirstLineAsItStands) {
  SetType("Text", Text("Hello\r\nWorld"));
  auto& text = Add<CTextDrawable>(label);
  // The type's text is not split: CR and LF stay inside the one line, where SetText would have
  // ended it at the CR.
  EXPECT_EQ(text.GetLines(), std::vector<std::string>{"Hello\r\nWorld"});
}

// The clamp to 180 applies to the turn, not to the sum, so 350 + 100 may reach 450. The snap
// applies to the sum: 5 + 10 with steps of 90 is 15, which drops to 0. A step is nine times the
// snap, so with a snap of 1 a turn of 100 becomes 11 * 9 = 99.
TEST_F(TextDrawableTest, RotateByClampsSnapsAndAccumulates) {
  SetType("Rotation", Integer(1));
  const struct {
    std::int32_t from, delta, snap, angle;
  } cases[] = {
      {0, 100, 1, 99},      // steps of 9 degrees
      {0, 400, 1, 180},     // clamped to 180 before snapping
      {0, -400, 0, -180},
      {0, -100, 1, -99},    // the remainder truncates toward zero
      {5, 10, 10, 0},       // steps of 90: 15 snaps back to 0
      {0, 100, 11, 90},     // a snap above 10 is taken as 10
      {0, 100, -3, 100},    // one below 0 as no snap
      {350, 100, 0, 450},   // not normalised
  };
  for (const auto& c : cases) {
    CTextDrawable& text = Place("abcd");
    text.SetAngle(c.from);
    text.RotateBy(c.delta, c.snap);
    EXPECT_EQ(text.GetAngle(), c.angle) << c.from << " + " << c.delta << " / " << c.snap;
    // The font holds the angle in tenths of a degree and has to follow each turn: 99 gives 990.
    EXPECT_EQ(text.GetFont().lfEscapement, c.angle * 10);
  }
}

TEST_F(TextDrawableTest, ATypeWithoutRotationIsNotTurned) {
  CTextDrawable& text = Place("abcd");
  const CIntRect before = text.GetRect();
  // With Rotation left at the type's default the request is dropped whole. SetAngle is not bound
  // by this; other tests turn such a type with it.
  text.RotateBy(45, 0);
  EXPECT_EQ(text.GetAngle(), 0);
  EXPECT_EQ(text.GetRect(), before);
}

TEST_F(TextDrawableTest, AHandleDragTurnsTheTextAboutItsCentre) {
  SetType("Rotation", Integer(1));
  CTextDrawable& text = Place("abcdefgh", 1000, 1000);
  std::int64_t x0, y0;
  Centre(text, x0, y0);
  // Down by 200 at the top-right corner: half of it, snapped to the grid's 9 degrees.
  const CGridSteps grid;
  text.ResizeByHandle(kHandleTopRight, 0, 200, &grid);
  EXPECT_EQ(text.GetAngle(), 99);
  std::int64_t x1, y1;
  Centre(text, x1, y1);
  EXPECT_LE(std::llabs(x1 - x0), 1);
  EXPECT_LE(std::llabs(y1 - y0), 1);
}

TEST_F(TextDrawableTest, SetAngle90SwapsWidthAndHeightAboutTheCentre) {
  CTextDrawable& text = Place("abcdefgh", 1000, 1000);
  const CIntRect before = text.GetRect();
  std::int64_t x0, y0;
  Centre(text, x0, y0);
  text.SetAngle(90);
  const CIntRect after = text.GetRect();
  // The box is 8 * 17 = 136 wide and 34 high, so the turned one is about 34 by 136. The slack of
  // two allows for rounding to whole units.
  EXPECT_NEAR(after.right - after.left, before.bottom - before.top, 2);
  EXPECT_NEAR(after.bottom - after.top, before.right - before.left, 2);
  std::int64_t x1, y1;
  Centre(text, x1, y1);
  EXPECT_LE(std::llabs(x1 - x0), 1);
  EXPECT_LE(std::llabs(y1 - y0), 1);
  // A positive angle turns clockwise (y down): the top-left corner goes to the top right.
  const CPoint p0 = text.GetCorners()[0];
  // Corner 0 belongs to the text, not to the screen: it stays the corner where the text starts,
  // wherever the turn takes it.
  EXPECT_GT(p0.x, (after.right - after.left) / 2);
  EXPECT_LE(p0.y, 1);
}

// The tolerance is 10 units on each axis: (90, 190) still hits the corner at (100, 200), while
// (89, 200), 11 away, misses. The code names the quadrant in which the corner lies on the screen,
// which differs from its index once the box is turned.
TEST_F(TextDrawableTest, HitCornerAnswersTheQuadrantOfTheCornerHit) {
  CTextDrawable& text = Place("abcd", 100, 200);  // 68 by 34 after truncating halves
  const struct {
    std::int32_t x, y;
    int code;
  } cases[] = {
      {100, 200, kHandleTopLeft},     {168, 200, kHandleTopRight},
      {168, 234, kHandleBottomRight}, {100, 234, kHandleBottomLeft},
      {90, 190, kHandleTopLeft},      {178, 244, kHandleBottomRight},  // 10 away
      {89, 200, 0},                   {134, 200, 0},  // a middle handle is no corner
      {134, 217, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text.HitCorner(c.x, c.y), c.code) << c.x << ", " << c.y;
    // On the diagram the parent-relative point is the absolute one.
    EXPECT_EQ(text.HitHandle(c.x, c.y), c.code) << c.x << ", " << c.y;
  }
  // Turned by 90 degrees, the first corner lies in the top-right quadrant.
  text.SetAngle(90);
  const CIntRect r = text.GetRect();
  const CPoint p0 = text.GetCorners()[0];
  EXPECT_EQ(text.HitCorner(r.left + p0.x, r.top + p0.y), kHandleTopRight);
}

TEST_F(TextDrawableTest, HitHandleTakesTheAbsolutePointInsideADrawableParent) {
  auto& frame = Add<CTextDrawable>(label);
  frame.SetRect({500, 600, 900, 900});
  auto* text = dynamic_cast<CTextDrawable*>(label.CreateInstance(&frame, diagram.get()));
  ASSERT_NE(text, nullptr);
  frame.AddTail(text);
  ASSERT_TRUE(text->SetText("abcd"));
  text->MoveTo(10, 20);
  // The parent's origin (500, 600) and the child's (10, 20) add up to (510, 620), so the child's
  // bottom-right corner is at (578, 654) on the diagram. The second point is that corner relative
  // to the parent, and must miss.
  EXPECT_EQ(text->HitHandle(510 + 68, 620 + 34), kHandleBottomRight);
  EXPECT_EQ(text->HitHandle(10 + 68, 20 + 34), 0);
}

TEST_F(TextDrawableTest, ScalingScalesTheFontAndLaysTheTextOutAgain) {
  CTextDrawable& text = Place("abcd", 100, 200);
  text.Scale(0.5f, 0, 0);
  // 35 * 0.5 = 17.5 is cut to 17. A byte is then 17 / 2 = 8 wide, so four take 32, and the height
  // is 2 * 8 = 16.
  EXPECT_EQ(text.GetFontSize(), 17);
  // The top-left scaled about the origin, the size that of four bytes of 8 by 17.
  EXPECT_EQ(text.GetRect(), (CIntRect{50, 100, 82, 116}));
  text.Scale(0.0f, 0, 0);
  // A factor of zero must not leave a font without height: the size stays as it was.
  EXPECT_EQ(text.GetFontSize(), 17);
}

TEST_F(TextDrawableTest, FontSettersStoreAndLayOutAgain) {
  CTextDrawable& text = Place("abcd");
  text.SetFontPointSize(10);
  // A point is 1/72 inch and 254 units make an inch: 10 * 254 / 72 = 35.3, kept as 35. Back again
  // that is 35 * 72 / 254 = 9.92, so a point size does not survive the round trip exactly.
  EXPECT_EQ(text.GetFontSize(), 35);
  EXPECT_NEAR(text.GetFontPointSize(), 9.92, 0.01);
  text.SetFontSize(70);
  EXPECT_EQ(text.GetRect(), (CIntRect{0, 0, 140, 70}));
  text.SetStyle(kTextBold | kTextItalic);
  EXPECT_EQ(text.GetFont().lfWeight, FW_BOLD);
  EXPECT_EQ(text.GetFont().lfItalic, 1);
  // The face name of a LOGFONT holds 32 characters with its terminator, so the font gets the first
  // 31, while the drawable keeps all 40.
  ASSERT_TRUE(text.SetFontName(std::string(40, 'F')));
  EXPECT_EQ(text.GetFontName().size(), 40u);
  EXPECT_EQ(text.GetFont().lfFaceName, std::string(31, 'F'));
}

TEST_F(TextDrawableTest, TheTypesRowsReachTheInstance) {
  SetType("LineCount", Integer(2));
  CTextDrawable& text = Place("");
  // A row's value is split like one given to SetText, so the line count of two drops the c here as
  // well.
  ASSERT_EQ(text.SetPropertyValue("Text", Text("a\r\nb\r\nc")), ERR_NONE);
  EXPECT_EQ(text.GetLines(), (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(text.SetPropertyValue("FontPointSize", Integer(10)), ERR_NONE);
  EXPECT_EQ(text.GetFontSize(), 35);
  ASSERT_EQ(text.SetPropertyValue("Angle", Integer(30)), ERR_NONE);
  EXPECT_EQ(text.GetAngle(), 30);
  CScriptValue value;
  ASSERT_EQ(text.GetPropertyValue("FontPointSize", value), ERR_NONE);
  // The row is an integer, so 9.92 reads back as 9 although 10 was set.
  EXPECT_EQ(value.GetInteger(), 9);
  ASSERT_EQ(text.GetPropertyValue("Text", value), ERR_NONE);
  EXPECT_STREQ(value.GetString(), "a\r\nb");
}

// The vertices of the closed polyline of the first figure, in logical units.
std::vector<CPoint> PolylineOf(const RecordingDC& dc) {
  std::vector<CPoint> logical;
  if (dc.figures.empty()) return logical;
  for (const CPoint& point : dc.figures[0].points) logical.push_back(dc.DPtoLP(point));
  return logical;
}

TEST_F(TextDrawableTest, TheOutlineIsTheTurnedBoxDashedAtTheGivenRectangle) {
  CTextDrawable& text = Place("abcd", 100, 200);  // corners (0, 0), (68, 0), (68, 34), (0, 34)
  RecordingDC dc(254);  // one pixel per logical unit
  dc.SetMapMode(MM_LOMETRIC);
  text.DrawOutline(dc, 1.0f, {300, 400, 368, 434});
  ASSERT_EQ(dc.figures.size(), 1u);
  const RecordedFigure& figure = dc.figures[0];
  EXPECT_EQ(figure.kind, DeviceFigure::Kind::kPolyline);
  EXPECT_EQ(figure.pen.GetStyle(), PS_DASH);
  EXPECT_EQ(figure.pen.GetWidth(), 0);
  EXPECT_EQ(figure.brush.GetKind(), CBrush::Kind::kHollow);
  EXPECT_EQ(figure.bkMode, TRANSPARENT);
  // MM_LOMETRIC counts y upward, so 400 on the diagram appears as -400. The position is that of
  // the rectangle passed in, not the text's own (100, 200), and the first corner is repeated to
  // close the line.
  EXPECT_EQ(PolylineOf(dc), (std::vector<CPoint>{
                                {300, -400}, {368, -400}, {368, -434}, {300, -434}, {300, -400}}));
  EXPECT_EQ(dc.GetCurrentPen(), GetStockPen(NULL_PEN));
  EXPECT_EQ(dc.GetBkMode(), OPAQUE);
}

TEST_F(TextDrawableTest, TheSelectionIsTheTurnedFrameWithFourSquaresWhenFull) {
  CTextDrawable& text = Place("abcd", 100, 200);
  text.SetAngle(30);
  RecordingDC dc(254);
  dc.SetMapMode(MM_LOMETRIC);
  text.DrawSelection(dc, 1.0f, false);
  EXPECT_TRUE(dc.figures.empty());
  text.DrawSelection(dc, 1.0f, true);
  int lines = 0;
  std::vector<CPoint> squares;
  for (const RecordedFigure& figure : dc.figures) {
    if (figure.kind == DeviceFigure::Kind::kLine) ++lines;
    if (figure.kind == DeviceFigure::Kind::kRectangle) {
      const CPoint a = dc.DPtoLP(figure.points[0]);
      const CPoint b = dc.DPtoLP(figure.points[1]);
      squares.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
    }
  }
  EXPECT_EQ(lines, 4);
  const CIntRect r = text.GetRect();
  std::vector<CPoint> corners;
  for (const CPoint& corner : text.GetCorners())
    corners.push_back({r.left + corner.x, -(r.top + corner.y)});
  // Compared as lists, so the squares must also come in the order of the corners.
  EXPECT_EQ(squares, corners);
}

TEST_F(TextDrawableTest, RotationFeedbackShowsTheBoxTheTurnWouldGive) {
  SetType("Rotation", Integer(1));
  CTextDrawable& text = Place("abcdefgh", 1000, 1000);
  RecordingDC feedback(254);
  feedback.SetMapMode(MM_LOMETRIC);
  // Drawn before the turn: if the feedback turned the text itself, the RotateBy below would come
  // on top of it and the two boxes would differ.
  text.DrawRotationFeedback(feedback, 1.0f, 100, 1);
  const std::vector<CPoint> shown = PolylineOf(feedback);
  text.RotateBy(100, 1);
  RecordingDC outline(254);
  outline.SetMapMode(MM_LOMETRIC);
  text.DrawOutline(outline, 1.0f, text.GetRect());
  const std::vector<CPoint> turned = PolylineOf(outline);
  ASSERT_EQ(shown.size(), 5u);
  ASSERT_EQ(turned.size(), 5u);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_NEAR(shown[i].x, turned[i].x, 2) << i;
    EXPECT_NEAR(shown[i].y, turned[i].y, 2) << i;
  }

  // Without rotation the feedback keeps the box as it is.
  SetType("Rotation", Integer(0));
  RecordingDC still(254);
  still.SetMapMode(MM_LOMETRIC);
  text.DrawRotationFeedback(still, 1.0f, 100, 1);
  // The text keeps its 99 degrees when the type stops allowing turns; only the further 100 are
  // ignored.
  EXPECT_EQ(PolylineOf(still), turned);
}

TEST_F(TextDrawableTest, LinesAreDrawnOneUnderTheOtherFromTheFirstCorner) {
  SetType("LineCount", Integer(2));
  CTextDrawable& text = Place("ab\r\nabcd", 100, 200);
  text.SetFg(0x00FF00);
  text.SetBg(0x0000FF);
  RecordingDC dc(254);
  dc.SetMapMode(MM_LOMETRIC);
  // The offset is added to the text's position: 100 + 10 and 200 + 20 give (110, 220). Origins are
  // recorded in pixels, so y grows downward here although the map mode counts upward.
  text.Draw(dc, 1.0f, 10, 20);
  ASSERT_EQ(dc.texts.size(), 2u);
  EXPECT_EQ(dc.texts[0].text, "ab");
  EXPECT_EQ(dc.texts[0].origin, (CPoint{110, 220}));
  EXPECT_EQ(dc.texts[1].origin, (CPoint{110, 255}));  // one line height down
  EXPECT_EQ(dc.texts[0].font.height, 35);
  EXPECT_EQ(dc.texts[0].font.escapement, 0);
  // The text is drawn in the colour given to SetBg, not in the one given to SetFg.
  EXPECT_EQ(dc.texts[0].colour, 0x0000FFu);
  EXPECT_FALSE(dc.texts[0].opaque);
  EXPECT_EQ(dc.GetTextColor(), 0u);
  EXPECT_EQ(dc.GetCurrentFont(), GetStockFont(SYSTEM_FONT));
}

TEST_F(TextDrawableTest, TurnedLinesStackAlongTheTurnedBox) {
  SetType("LineCount", Integer(2));
  CTextDrawable& text = Place("ab\r\nabcd", 100, 200);
  // The turn is about the centre, so the box no longer starts at (100, 200), and the origins below
  // are worked out from its current rectangle.
  text.SetAngle(90);
  text.SetStyle(kTextOpaque);
  RecordingDC dc(254);
  dc.SetMapMode(MM_LOMETRIC);
  text.Draw(dc, 1.0f, 0, 0);
  ASSERT_EQ(dc.texts.size(), 2u);
  const CIntRect r = text.GetRect();
  const CPoint p0 = text.GetCorners()[0];
  // Clockwise on the screen: the device turns the other way, so its escapement is negative.
  EXPECT_EQ(dc.texts[0].font.escapement, -900);
  EXPECT_TRUE(dc.texts[0].opaque);
  EXPECT_EQ(dc.texts[0].origin, (CPoint{r.left + p0.x, r.top + p0.y}));
  // The next line lies a line height further along the turned downward direction: leftward
  // (by 34, as the sine of the truncated 90 degrees falls short of 1).
  EXPECT_EQ(dc.texts[1].origin, (CPoint{r.left + p0.x - 34, r.top + p0.y}));
}

TEST_F(TextDrawableTest, WithoutLinesTheBlankTextIsDrawnUnlessHidden) {
  SetType("BlankText", Text("(none)"));
  CTextDrawable& text = Place("", 10, 10);
  RecordingDC dc(254);
  dc.SetMapMode(MM_LOMETRIC);
  text.Draw(dc, 1.0f, 0, 0);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_EQ(dc.texts[0].text, "(none)");
  EXPECT_EQ(dc.texts[0].origin, (CPoint{10, 10}));
  // Cleared so that the final checks see only what the four calls on the hidden text add, which
  // must be nothing.
  dc.texts.clear();
  text.SetFlag(kDrawableVisible, false);
  text.Draw(dc, 1.0f, 0, 0);
  text.DrawOutline(dc, 1.0f, text.GetRect());
  text.DrawSelection(dc, 1.0f, true);
  text.DrawRotationFeedback(dc, 1.0f, 10, 0);
  EXPECT_TRUE(dc.texts.empty());
  EXPECT_TRUE(dc.figures.empty());
}

TEST_F(TextDrawableTest, TheBinaryFormKeepsLinesFontAndAngle) {
  SetType("LineCount", Integer(3));
  CTextDrawable& original = Place("one\r\n\r\nthree", 40, 50);
  original.SetFontName("Courier New");
  original.SetFontSize(50);
  original.SetStyle(kTextUnderline);
  original.SetAngle(30);
  // Starts at the origin without text, turn or underline, so the values checked below have to come
  // from the record.
  CTextDrawable& copy = Place("");
  ASSERT_EQ(LoadBinary(copy, StoredBinary(original)), ERR_NONE);
  EXPECT_EQ(copy.GetLines(), original.GetLines());
  EXPECT_EQ(copy.GetFontName(), "Courier New");
  EXPECT_EQ(copy.GetFontSize(), 50);
  EXPECT_EQ(copy.GetStyle(), kTextUnderline);
  EXPECT_EQ(copy.GetAngle(), 30);
  EXPECT_EQ(copy.GetFont().lfEscapement, 300);
  EXPECT_EQ(copy.GetFont().lfUnderline, 1);
  EXPECT_EQ(copy.GetRect(), original.GetRect());
  EXPECT_EQ(copy.GetCorners(), original.GetCorners());
}

TEST_F(TextDrawableTest, TheXmlFormWritesATdItemPerLine) {
  SetType("LineCount", Integer(3));
  CTextDrawable& original = Place(" lead\r\n\r\na<b&c", 40, 50);
  original.SetFontName("A&B");
  original.SetAngle(-15);
  const std::string body = XmlBody(original);
  // Cutting at x1 leaves just the text's own attributes, which come before the rectangle's.
  EXPECT_EQ(body.substr(0, body.find(" x1=")),
            " font=\"A&amp;B\" font_size=\"35\" style=\"0\" angle=\"-15\"");
  EXPECT_NE(body.find("\n  <td_item>a&lt;b&amp;c</td_item>\n"), std::string::npos) << body;
  EXPECT_NE(body.find("<td_item></td_item>"), std::string::npos) << body;

  // Starts with a text of its own, which reading has to replace: an x left among the lines would
  // show in the comparison. The leading blank of the original's first line must survive too.
  CTextDrawable& copy = Place("x");
  ASSERT_EQ(ReadXmlBody(copy, body), ERR_NONE);
  EXPECT_EQ(copy.GetLines(), original.GetLines());
  EXPECT_EQ(copy.GetFontName(), "A&B");
  EXPECT_EQ(copy.GetAngle(), -15);
  EXPECT_EQ(copy.GetRect(), original.GetRect());
}

TEST_F(TextDrawableTest, ATdItemWithoutItsClosingTagIsRefused) {
  CTextDrawable& original = Place("abc");
  std::string body = XmlBody(original);
  body.erase(body.find("</td_item>"), 10);
  CTextDrawable& copy = Place("");
  EXPECT_EQ(ReadXmlBody(copy, body), ERR_INVALID_XML);
}

}  // namespace
}  // namespace zarn::testing
