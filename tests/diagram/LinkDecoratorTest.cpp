// Link decorators: the creating constructor's corrections, the style names, the figures of
// every style on the recording backend, the arrow tip on the link's end, the crow's foot at
// stuck and unstuck ends, scaling, stored values that no constructor corrected, and the binary
// and XML forms.
#include "diagram/LinkDecorator.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/DataStream.h"
#include "base/XmlStream.h"
#include "base/zARNPLError.h"
#include "platform/MemFile.h"
#include "support/RecordingDC.h"

namespace zarn {
namespace {

using Kind = DeviceFigure::Kind;
using testing::RecordedFigure;
using testing::RecordingDC;

// Places link decorators at known anchors and bearings, draws them on a recording device context
// and compares the figures point by point. Drawing needs a style that has figures and an earlier
// call to Place; reading a stored record clears the placement again. The constructor corrects bad
// sizes and styles, but the binary and XML readers keep what was stored, so drawing has to cope
// with values outside the usual ranges. The helpers at the top run one decorator through the
// device, the binary stream or the XML stream.
constexpr double kHalfPi = 1.570796327;
constexpr double kPi = 3.141592654;
constexpr double kThreeHalfPi = 4.71238898;
constexpr COLORREF kBg = 0x112233, kFg = 0x445566;

// Draws the decorator as a link does, with a solid pen of width 3 in bg and a brush of fg, on
// a backend whose device units are the logical ones. The caller's brush must be selected again
// when the decorator is done.
std::vector<RecordedFigure> DrawnFigures(const CLinkDecorator& decorator, float zoom = 1.0f) {
  RecordingDC dc;
  CPen pen(PS_SOLID, 3, kBg);
  CBrush brush;
  brush.CreateSolidBrush(kFg);
  dc.SelectObject(&pen);
  dc.SelectObject(&brush);
  decorator.Draw(dc, zoom);
  // The comparison is by address, so the very same brush and pen objects must be selected
  // afterwards, not just equal ones.
  EXPECT_EQ(dc.GetCurrentBrush(), &brush);
  EXPECT_EQ(dc.GetCurrentPen(), &pen);
  return dc.figures;
}

// The bytes of a binary record written by write.
template <typename Write>
std::vector<unsigned char> BinaryBytes(Write write) {
  CMemFile file;
  CDataStream out;
  EXPECT_EQ(out.OpenFile(&file, CArchive::store, false, 4096), ERR_NONE);
  write(out);
  // The stream is closed before the bytes are detached, so the record is complete.
  out.Close();
  return file.Detach();
}

void ReadBinary(CLinkDecorator& into, const std::vector<unsigned char>& bytes) {
  CMemFile file;
  file.Attach(bytes);
  CDataStream in;
  // A fatal failure here leaves just this helper; the calling test goes on with the decorator
  // unread.
  ASSERT_EQ(in.OpenFile(&file, CArchive::load, false, 4096), ERR_NONE);
  into.SerializeBinary(in);
}

std::string XmlAttributes(CLinkDecorator& decorator) {
  CMemFile file;
  CXmlStream xml;
  EXPECT_EQ(xml.Open(&file, CArchive::store), ERR_NONE);
  // SerializeXml writes the attributes without a tag, so the text starts with a space and ReadXml
  // has to supply the element around it.
  decorator.SerializeXml(xml);
  xml.Close();
  return std::string(reinterpret_cast<const char*>(file.Data()),
                     static_cast<std::size_t>(file.GetLength()));
}

// Reads `<s_decor` attributes `/>` as the link does after the tag; the error raised, or 0.
error_t ReadXml(CLinkDecorator& into, const std::string& attributes) {
  const std::string text = "<s_decor" + attributes + "/>\n";
  CMemFile file;
  file.Attach(std::vector<unsigned char>(text.begin(), text.end()));
  CXmlStream xml;
  EXPECT_EQ(xml.Open(&file, CArchive::load), ERR_NONE);
  std::string tag;
  // The tag must be consumed first, because SerializeXml expects the stream to stand at the
  // attributes.
  xml.ReadTag(tag);
  try {
    into.SerializeXml(xml);
  } catch (const CzARNPLError& error) {
    return error.code;
  }
  return ERR_NONE;
}

struct Sizes {
  int style;
  std::int32_t length, width, gap;
  bool centre;
};

// The checks are non-fatal, so one run reports all five fields that may differ.
void ExpectSizes(const CLinkDecorator& decorator, const Sizes& expected) {
  EXPECT_EQ(decorator.GetStyle(), expected.style);
  EXPECT_EQ(decorator.GetLength(), expected.length);
  EXPECT_EQ(decorator.GetWidth(), expected.width);
  EXPECT_EQ(decorator.GetGap(), expected.gap);
  EXPECT_EQ(decorator.IsCentre(), expected.centre);
}

TEST(LinkDecoratorTest, TheCreatingConstructorCorrectsOutOfRangeValues) {
  // Styles outside 0 to 15 become DECOR_ANY, lengths below 1 become 20, widths below 1 become 10
  // and negative gaps become 0. The last row holds the smallest sizes that are kept as given.
  const struct {
    Sizes given, kept;
  } cases[] = {
      {{16, 0, -5, -3, false}, {DECOR_ANY, 20, 10, 0, false}},
      {{-1, -7, 0, 5, true}, {DECOR_ANY, 20, 10, 5, true}},
      {{DECOR_I, 1, 1, 0, false}, {DECOR_I, 1, 1, 0, false}},
  };
  for (const auto& c : cases) {
    CLinkDecorator decorator(c.given.style, c.given.length, c.given.width, c.given.gap,
                             c.given.centre);
    ExpectSizes(decorator, c.kept);
    EXPECT_TRUE(decorator.IsOnOutline());
    EXPECT_FALSE(decorator.IsPlaced());
  }
  // Even when placed, a decorator whose style was corrected to DECOR_ANY has no figures to draw.
  CLinkDecorator corrected(16, 0, -5, 0, false);
  corrected.Place(100, 100, 0.0);
  EXPECT_TRUE(DrawnFigures(corrected).empty());
}

TEST(LinkDecoratorTest, StyleNamesAreTheExactScriptWords) {
  // A name's position in this array is its style's number, so the order must follow the
  // enumeration.
  const char* const names[] = {
      "ANY",             "ARROW",            "ARROW_S", "D_ARROW",
      "D_ARROW_S",       "CROW",             "DOT",     "DOT_S",
      "ARROW_LEFT_HALF", "ARROW_RIGHT_HALF", "DIAMOND", "DIAMOND_S",
      "LINE",            "D_LINE",           "CROSS",   "I",
  };
  for (int value = 0; value < kDecoratorStyleCount; ++value) {
    int style = -1;
    EXPECT_TRUE(ParseDecoratorStyle(names[value], style)) << names[value];
    EXPECT_EQ(style, value) << names[value];
  }
  for (const char* word : {"arrow", "ARROW ", "", "DOTS", "i"}) {
    // The starting value of 99 shows that a rejected word leaves the output untouched. The words
    // differ from real names by case, a trailing space or an extra letter.
    int style = 99;
    EXPECT_FALSE(ParseDecoratorStyle(word, style)) << word;
    EXPECT_EQ(style, 99) << word;
  }
}

TEST(LinkDecoratorTest, ASearchKeyOfAnyMatchesEveryStyleOfTheSameCentring) {
  const CLinkDecorator crow(DECOR_CROW, 20, 10, 0, false);
  EXPECT_TRUE(crow.Matches(DECOR_ANY, false));
  EXPECT_TRUE(crow.Matches(DECOR_CROW, false));
  // The wildcard covers the style alone; a centred key never matches this end decorator.
  EXPECT_FALSE(crow.Matches(DECOR_ANY, true));
  EXPECT_FALSE(crow.Matches(DECOR_DOT, false));
}

// Every style at anchor (100, 200), bearing 0 and zoom 1, where the local point (u, v) is
// drawn at (100 + u, -(200 + v)). L is odd so that L >> 1 differs from both sizes.
constexpr int kL = 21, kW = 6, kHalfL = 10;
CPoint P(int u, int v) { return {100 + u, -(200 + v)}; }

struct Expected {
  Kind kind;
  std::vector<CPoint> points;
  bool hollow = false;
};

TEST(LinkDecoratorTest, EachStyleDrawsItsFiguresInTheTurnedFrame) {
  const Kind Ln = Kind::kLine, Pg = Kind::kPolygon, El = Kind::kEllipse;
  // The tip is at (0, kL) in the local frame, which is (100, -221) on the device; the two tails
  // lie at -kL on either side.
  const std::vector<Expected> arrowHead = {{Ln, {P(-kW, -kL), P(0, kL)}},
                                           {Ln, {P(kW, -kL), P(0, kL)}}};
  const Expected circle{El, {P(-kW, -kW), P(kW, kW)}};
  const Expected hollowCircle{El, {P(-kW, -kW), P(kW, kW)}, true};
  const Expected bar{Ln, {P(-kW, 0), P(kW, 0)}};
  // Entries are indexed by style number, so a new style must be added at its own place here.
  const std::vector<Expected> expected[kDecoratorStyleCount] = {
      /* ANY */ {},
      /* ARROW */ arrowHead,
      /* ARROW_S */ {{Pg, {P(-kW, -kL), P(0, kL), P(kW, -kL)}}},
      /* D_ARROW */
      {{Ln, {P(-kW, -kL), P(0, 0)}},
       {Ln, {P(0, 0), P(kW, -kL)}},
       {Ln, {P(-kW, 0), P(0, kL)}},
       {Ln, {P(0, kL), P(kW, 0)}}},
      /* D_ARROW_S */
      {{Pg, {P(-kW, -kL), P(0, 0), P(kW, -kL)}}, {Pg, {P(-kW, 0), P(0, kL), P(kW, 0)}}},
      /* CROW, its end not stuck */
      {{Ln, {P(-kW, kL), P(0, -kL)}}, {Ln, {P(kW, kL), P(0, -kL)}}},
      /* DOT */ {hollowCircle},
      /* DOT_S */ {circle},
      /* ARROW_LEFT_HALF */ {arrowHead[1]},
      /* ARROW_RIGHT_HALF */ {arrowHead[0]},
      /* DIAMOND */
      {{Ln, {P(-kW, 0), P(0, -kL)}},
       {Ln, {P(0, -kL), P(kW, 0)}},
       {Ln, {P(kW, 0), P(0, kL)}},
       {Ln, {P(0, kL), P(-kW, 0)}}},
      /* DIAMOND_S */ {{Pg, {P(-kW, 0), P(0, -kL), P(kW, 0), P(0, kL)}}},
      /* LINE */ {bar},
      /* D_LINE */ {{Ln, {P(-kW, -kL), P(kW, -kL)}}, {Ln, {P(-kW, kL), P(kW, kL)}}},
      /* CROSS */ {hollowCircle, bar},
      /* I */
      {bar, {Ln, {P(-kW, -kHalfL), P(-kW, kHalfL)}}, {Ln, {P(kW, -kHalfL), P(kW, kHalfL)}}},
  };
  for (int style = 0; style < kDecoratorStyleCount; ++style) {
    SCOPED_TRACE(style);
    CLinkDecorator decorator(style, kL, kW, 0, false);
    // A new decorator starts as on the outline, which would make the crow's foot use its outline
    // points instead of the local ones expected here.
    decorator.SetOnOutline(false);
    decorator.Place(100, 200, 0.0);
    const std::vector<RecordedFigure> figures = DrawnFigures(decorator);
    // The sizes must agree before the loop, which indexes the expected figures by the drawn ones.
    ASSERT_EQ(figures.size(), expected[style].size());
    for (std::size_t i = 0; i < figures.size(); ++i) {
      const Expected& want = expected[style][i];
      EXPECT_EQ(figures[i].kind, want.kind) << i;
      EXPECT_EQ(figures[i].points, want.points) << i;
      EXPECT_EQ(figures[i].pen.GetWidth(), 3) << i;
      EXPECT_EQ(figures[i].pen.GetColour(), kBg) << i;
      // The outlined dot and the cross need a hollow brush, while other figures keep the caller's
      // solid one; the pen stays the caller's throughout.
      EXPECT_EQ(figures[i].brush.GetKind(),
                want.hollow ? CBrush::Kind::kHollow : CBrush::Kind::kSolid)
          << i;
    }
  }
}

TEST(LinkDecoratorTest, NothingIsDrawnUntilPlaced) {
  CLinkDecorator arrow(DECOR_ARROW, 20, 10, 0, false);
  EXPECT_TRUE(DrawnFigures(arrow).empty());
  arrow.Place(0, 0, 0.0);
  EXPECT_EQ(DrawnFigures(arrow).size(), 2u);
  // Losing the placement stops the drawing again, so the link must place the decorator anew.
  arrow.MarkNotPlaced();
  EXPECT_TRUE(DrawnFigures(arrow).empty());
}

TEST(LinkDecoratorTest, ADotStaysUprightWhateverTheBearing) {
  CLinkDecorator dot(DECOR_DOT_S, 20, 10, 0, false);
  dot.Place(100, 200, 1.0);
  const std::vector<RecordedFigure> figures = DrawnFigures(dot);
  ASSERT_EQ(figures.size(), 1u);
  // The box is the anchor plus and minus the width of 10 in both directions, whatever the length
  // or the bearing of 1 radian.
  EXPECT_EQ(figures[0].points, (std::vector<CPoint>{{90, -190}, {110, -210}}));
}

// A source end decorator as the layout places the first one with gap 0: its anchor L along the
// path from the end at (500, 500), with the bearing of the path leaving the end.
TEST(LinkDecoratorTest, AnArrowPlacedItsLengthFromTheEndTouchesTheEnd) {
  // The anchor lies 20 units from the end in the direction of the bearing, and the local point (0,
  // 20) points back along the path, so the tip lands on (500, 500). At zoom 0.74 that point
  // becomes 500 * 0.74 = 370.
  const struct {
    double bearing;
    std::int32_t anchorX, anchorY;
    float zoom;
    CPoint tip;
  } cases[] = {
      {0.0, 500, 480, 1.0f, {500, -500}},         // the path leaves upward
      {kHalfPi, 520, 500, 1.0f, {500, -500}},     // to the right
      {kPi, 500, 520, 1.0f, {500, -500}},         // downward
      {kThreeHalfPi, 480, 500, 1.0f, {500, -500}},  // to the left
      {kHalfPi, 520, 500, 0.74f, {370, -370}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bearing);
    CLinkDecorator arrow(DECOR_ARROW, 20, 10, 0, false);
    // Place returns the room the decorator takes along the path, here twice its length of 20.
    EXPECT_EQ(arrow.Place(c.anchorX, c.anchorY, c.bearing), 40);
    const std::vector<RecordedFigure> figures = DrawnFigures(arrow, c.zoom);
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0].points[1], c.tip);
    EXPECT_EQ(figures[1].points[1], c.tip);
    // The tails must stay apart, or the two strokes would coincide and the arrowhead would vanish.
    EXPECT_NE(figures[0].points[0], figures[1].points[0]);
  }
}

TEST(LinkDecoratorTest, ACrowsFootReachesItsOutlinePointsOnlyAtAStuckEnd) {
  const CPoint heel = P(0, -kL);
  // The outline points count when the decorator is at an end and that end is stuck. In the other
  // two rows the toes given to SetToes are ignored in favour of the local points at (-6, 21) and
  // (6, 21).
  const struct {
    const char* what;
    bool centre, onOutline;
    CPoint toe1, toe2;
  } cases[] = {
      {"stuck end", false, true, {90, -250}, {130, -260}},
      {"unstuck end", false, false, P(-kW, kL), P(kW, kL)},
      {"centred", true, true, P(-kW, kL), P(kW, kL)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CLinkDecorator crow(DECOR_CROW, kL, kW, 0, c.centre);
    crow.SetOnOutline(c.onOutline);
    crow.SetToes(90, 250, 130, 260);
    // The toes are absolute model points, so neither the anchor nor the bearing moves them; (90,
    // 250) is drawn at (90, -250).
    crow.Place(100, 200, 0.0);
    const std::vector<RecordedFigure> figures = DrawnFigures(crow);
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0].points, (std::vector<CPoint>{c.toe1, heel}));
    EXPECT_EQ(figures[1].points, (std::vector<CPoint>{c.toe2, heel}));
  }
}

TEST(LinkDecoratorTest, ScalingTruncatesWidthThenLength) {
  // Fractions are cut off: 21 * 0.5 = 10.5 gives 10, and 20 * 0.74 = 14.8 gives 14. Doubling
  // INT_MAX stays at INT_MAX.
  const struct {
    std::int32_t length, width;
    float zoom;
    std::int32_t scaledLength, scaledWidth;
  } cases[] = {
      {21, 15, 0.5f, 10, 7},
      {20, 10, 0.74f, 14, 7},
      {INT_MAX, INT_MAX, 2.0f, INT_MAX, INT_MAX},
  };
  for (const auto& c : cases) {
    CLinkDecorator decorator(DECOR_LINE, c.length, c.width, 0, false);
    decorator.Scale(c.zoom);
    EXPECT_EQ(decorator.GetLength(), c.scaledLength) << c.length << " at " << c.zoom;
    EXPECT_EQ(decorator.GetWidth(), c.scaledWidth) << c.width << " at " << c.zoom;
  }
}

// The readers keep what a file says, however far from what the constructor allows.
std::vector<unsigned char> StoredRecord(std::int32_t style, std::int32_t length,
                                        std::int32_t width, std::int32_t gap,
                                        std::uint8_t centre) {
  // The fields are written straight to the stream, since a decorator built with the creating
  // constructor would correct them first. The order is the record's layout: four integers, then
  // the centre byte.
  return BinaryBytes([&](CDataStream& out) {
    out.WriteInt(style).WriteInt(length).WriteInt(width).WriteInt(gap).WriteByte(centre);
  });
}

TEST(LinkDecoratorTest, TheBinaryRecordKeepsUncorrectedValuesAndLeavesItUnplaced) {
  const std::vector<unsigned char> stored = StoredRecord(16, 0, -5, -3, 2);
  CLinkDecorator decorator(DECOR_ARROW, 20, 10, 0, false);
  // Placing it first proves that the read is what clears the placement.
  decorator.Place(0, 0, 0.0);
  ReadBinary(decorator, stored);
  ExpectSizes(decorator, {16, 0, -5, -3, true});
  EXPECT_FALSE(decorator.IsPlaced());
  EXPECT_EQ(decorator.GetMargin(), 0);
  // The centre byte of 2 counts as true yet is written back as 2, so a binary record survives a
  // round trip byte for byte.
  EXPECT_EQ(BinaryBytes([&](CDataStream& out) { decorator.SerializeBinary(out); }), stored);

  CLinkDecorator original(DECOR_D_ARROW_S, 30, 12, 4, true);
  CLinkDecorator copy;
  ReadBinary(copy, BinaryBytes([&](CDataStream& out) { original.SerializeBinary(out); }));
  ExpectSizes(copy, {DECOR_D_ARROW_S, 30, 12, 4, true});
  // The margin here equals the width, while the negative width above gives a margin of 0.
  EXPECT_EQ(copy.GetMargin(), 12);
}

TEST(LinkDecoratorTest, StoredStylesAndSizesOutOfRangeDrawSafely) {
  // 16 is the first number past the last style; the others probe both signs and the extremes. An
  // unknown style draws nothing, even when placed.
  for (std::int32_t style : {16, -1, INT_MAX, INT_MIN}) {
    CLinkDecorator decorator;
    ReadBinary(decorator, StoredRecord(style, 20, 10, 0, 0));
    decorator.Place(100, 100, 0.0);
    EXPECT_TRUE(DrawnFigures(decorator).empty()) << style;
  }
  // The extreme sizes saturate on their way to the device.
  CLinkDecorator arrow;
  ReadBinary(arrow, StoredRecord(DECOR_ARROW, INT_MIN, INT_MIN, 0, 0));
  // Twice INT_MIN does not fit in 32 bits, so the returned room saturates instead of wrapping to
  // 0.
  EXPECT_EQ(arrow.Place(0, 0, 0.0), INT_MIN);
  const std::vector<RecordedFigure> figures = DrawnFigures(arrow);
  ASSERT_EQ(figures.size(), 2u);
  // Negating INT_MIN gives 2^31, one more than fits, so the tail stops at INT_MAX before its y is
  // flipped to -INT_MAX. The tip's y of INT_MIN flips to INT_MAX in the same way.
  EXPECT_EQ(figures[0].points, (std::vector<CPoint>{{INT_MAX, -INT_MAX}, {0, INT_MAX}}));

  // Half a negative stored length is taken by arithmetic shift, rounding down.
  CLinkDecorator bars;
  ReadBinary(bars, StoredRecord(DECOR_I, -21, kW, 0, 0));
  bars.Place(100, 200, 0.0);
  const std::vector<RecordedFigure> drawn = DrawnFigures(bars);
  ASSERT_EQ(drawn.size(), 3u);
  // -21 >> 1 is -11, where a division would give -10, so the stroke runs from v = 11 to v = -11.
  EXPECT_EQ(drawn[1].points, (std::vector<CPoint>{P(-kW, 11), P(-kW, -11)}));

  CLinkDecorator cross;
  ReadBinary(cross, StoredRecord(DECOR_CROSS, INT_MAX, INT_MIN, 0, 0));
  cross.Place(INT_MAX, INT_MIN, kHalfPi);
  // The check is on the number of figures alone: the circle and the bar are still drawn with
  // extreme sizes, anchor and zoom.
  EXPECT_EQ(DrawnFigures(cross, 2.0f).size(), 2u);
}

TEST(LinkDecoratorTest, TheXmlAttributesReadBackInTheirOrderWithoutCorrection) {
  CLinkDecorator original(DECOR_CROSS, 30, 12, 4, true);
  const std::string attributes = XmlAttributes(original);
  EXPECT_EQ(attributes, " style=\"14\" length=\"30\" width=\"12\" gap=\"4\" is_centre=\"1\"");
  CLinkDecorator copy;
  ASSERT_EQ(ReadXml(copy, attributes), ERR_NONE);
  ExpectSizes(copy, {DECOR_CROSS, 30, 12, 4, true});

  // Every field is outside what the constructor would keep or write, so the unmodified row shows
  // that reading corrects nothing.
  const std::string stored = " style=\"16\" length=\"0\" width=\"-5\" gap=\"-3\" is_centre=\"7\"";
  const struct {
    const char* what;
    std::string from, to;
    error_t error;
  } cases[] = {
      {"as stored", "", "", ERR_NONE},
      {"width before length", " length=\"0\" width=\"-5\"", " width=\"-5\" length=\"0\"",
       ERR_INVALID_XML},
      {"is_centre missing", " is_centre=\"7\"", "", ERR_INVALID_XML},
      {"a word for a number", "gap=\"-3\"", "gap=\"wide\"", ERR_INVALID_XML},
  };
  for (const auto& c : cases) {
    std::string text = stored;
    if (!c.from.empty()) text.replace(text.find(c.from), c.from.size(), c.to);
    // A fresh decorator for each row keeps values from a refused read out of the next one.
    CLinkDecorator read;
    EXPECT_EQ(ReadXml(read, text), c.error) << c.what;
    if (c.error == ERR_NONE) {
      ExpectSizes(read, {16, 0, -5, -3, true});
      // Unlike the binary record, XML does not keep the raw centre value: the 7 is read as true
      // and written back as 1.
      EXPECT_EQ(XmlAttributes(read),
                " style=\"16\" length=\"0\" width=\"-5\" gap=\"-3\" is_centre=\"1\"");
    }
  }
}

}  // namespace
}  // namespace zarn
