// Shapes seen through the recording backend: the figures of every kind, the style and colours
// a part is drawn in, part boxes, the table's order, the style names, and the shapes built by
// the meta-model's definition operations once they are registered.
#include "diagram/Shape.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "diagram/NamedImage.h"
#include "diagram/ShapeDefinitions.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/define/MetaModelDefinition.h"
#include "model/define/MetaModelDefinitionShapes.h"
#include "platform/MemFile.h"
#include "script/ScriptInterpreter.h"
#include "support/BmpBytes.h"
#include "support/RecordingDC.h"

namespace zarn {
namespace {

using Kind = DeviceFigure::Kind;
using testing::RecordedFigure;
using testing::RecordingDC;

// The two colours differ in every byte, so a pen made in the fill colour, a brush made in the line
// colour or a pair of swapped bytes fails the comparison.
constexpr COLORREF kFill = 0x123456, kLine = 0x654321;

// One part over the box (100, 200) to (180, 120) under the identity mapping, where one device
// pixel is one unit: w = h = 80.
std::vector<RecordedFigure> DrawPart(CSubShape& part, int style,
                                     CShapeDrawAttrs box = {100, 200, 0, 180, 120}) {
  // The context lives only for this call, so the recorded figures are returned by value. The box
  // is a copy too: its style, colours and context are overwritten below, and a caller's box
  // therefore matters for its coordinates.
  RecordingDC dc;
  box.style = style;
  box.fill = kFill;
  box.line = kLine;
  box.dc = &dc;
  part.Draw(box);
  return dc.figures;
}

// Reduces a recording to its sequence of kinds, so that one comparison checks the number of
// figures and their order together.
std::vector<Kind> KindsOf(const std::vector<RecordedFigure>& figures) {
  std::vector<Kind> kinds;
  for (const RecordedFigure& figure : figures) kinds.push_back(figure.kind);
  return kinds;
}

// One shape kind and what it must record. A kind can need several figures, and filling can change
// them: the half circles go from an arc to a chord, and RBOX2 grows from four figures to seven.
struct FigureCase {
  int kind;
  std::vector<Kind> open;    // drawn without FILL
  std::vector<Kind> filled;  // drawn with FILL
  std::vector<CPoint> first; // the first figure's points, without FILL
};

const Kind R = Kind::kRectangle, P = Kind::kPolygon, L = Kind::kLine, E = Kind::kEllipse,
           A = Kind::kArc, C = Kind::kChord, RR = Kind::kRoundRect, PL = Kind::kPolyline;

// The points follow from w = h = 80. RECT2 slants by a quarter of the width: 100 + 20 = 120 and
// 180 - 20 = 160. CROSS bars are an eighth wide: 100 + 10 = 110. An arc lists its bounding box
// first, then its start and end. SCIRCLE1 shows the upper half of an ellipse twice the part's
// height, so its box runs from 200 down to 200 - 160 = 40 and the arc ends at 120. Kinds 0 and 32
// lie outside the known range, NOTE being 31, and draw nothing.
const FigureCase kFigures[] = {
    {RECT1, {R}, {R}, {{100, 200}, {180, 120}}},
    {RECT2, {P}, {P}, {{120, 200}, {180, 200}, {160, 120}, {100, 120}}},
    {RECT3, {P}, {P}, {{100, 200}, {140, 200}, {180, 120}, {140, 120}}},
    {RECT4, {P}, {P}, {{100, 160}, {180, 200}, {180, 160}, {100, 120}}},
    {RECT5, {P}, {P}, {{100, 200}, {180, 160}, {180, 120}, {100, 160}}},
    {CROSS, {P, P}, {P, P}, {{100, 200}, {110, 200}, {180, 120}, {170, 120}}},
    {HLINE, {L}, {L}, {{100, 200}, {180, 200}}},
    {VLINE, {L}, {L}, {{100, 200}, {100, 120}}},
    {DRLINE, {L}, {L}, {{100, 120}, {180, 200}}},
    {DLLINE, {L}, {L}, {{100, 200}, {180, 120}}},
    // One pixel more to the right and below, so that it touches the box's edges.
    {ELLIPSE, {E}, {E}, {{100, 200}, {181, 119}}},
    {SCIRCLE1, {A}, {C}, {{100, 200}, {180, 40}, {180, 120}, {100, 120}}},
    {SCIRCLE2, {A}, {C}, {{100, 280}, {180, 120}, {100, 199}, {180, 199}}},
    {SCIRCLE3, {A}, {C}, {{100, 200}, {260, 120}, {180, 200}, {180, 120}}},
    {SCIRCLE4, {A}, {C}, {{20, 200}, {180, 120}, {100, 120}, {100, 200}}},
    {RBOX1, {RR}, {RR}, {{100, 200}, {180, 120}}},
    {RBOX2, {L, L, A, A}, {C, C, R, L, L, A, A}, {{110, 200}, {170, 200}}},
    {RBOX3, {RR}, {RR}, {{100, 200}, {180, 120}}},
    {TRI1, {P}, {P}, {{140, 200}, {180, 120}, {100, 120}}},
    {TRI2, {P}, {P}, {{100, 200}, {180, 200}, {140, 120}}},
    {TRI3, {P}, {P}, {{100, 160}, {180, 200}, {180, 120}}},
    {TRI4, {P}, {P}, {{100, 200}, {180, 160}, {100, 120}}},
    {DIAMOND, {P}, {P}, {{140, 200}, {180, 160}, {140, 120}, {100, 160}}},
    {STICK_MAN, {E, L, L, L, L}, {E, L, L, L, L}, {{120, 200}, {160, 179}}},
    // Lines and polylines only: never filled, whatever the style.
    {STORE, {PL, L}, {PL, L}, {{180, 120}, {100, 120}, {100, 200}, {180, 200}}},
    {STAR, {L, L, L, L}, {L, L, L, L}, {{140, 120}, {140, 200}}},
    {R_TRI1, {P}, {P}, {{100, 200}, {100, 120}, {180, 120}}},
    {R_TRI2, {P}, {P}, {{180, 200}, {100, 120}, {180, 120}}},
    {R_TRI3, {P}, {P}, {{100, 200}, {180, 200}, {180, 120}}},
    {R_TRI4, {P}, {P}, {{100, 200}, {180, 200}, {100, 120}}},
    // The fold is 25 units, however large the box.
    {NOTE, {P, L, L}, {P, L, L}, {{100, 200}, {155, 200}, {180, 175}, {180, 120}, {100, 120}}},
    {0, {}, {}, {}},
    {32, {}, {}, {}},
};

class Figures : public ::testing::TestWithParam<FigureCase> {};

// Draws the same part twice, without and with FILL. The filled run is compared by kinds alone; the
// points of the filled RBOX2 are checked in FiguresKeepTheirShapeDetails.
TEST_P(Figures, EachKindDrawsItsFiguresInOrder) {
  const FigureCase& c = GetParam();
  // Four zero ratios make the part cover the whole box, so the expected points can be read
  // directly against (100, 200) to (180, 120).
  CSubShape part(c.kind, 0, 0, 0, 0);
  const std::vector<RecordedFigure> open = DrawPart(part, SHAPE_SOLID);
  EXPECT_EQ(KindsOf(open), c.open);
  EXPECT_EQ(KindsOf(DrawPart(part, SHAPE_SOLID | SHAPE_FILL)), c.filled);
  // Kinds 0 and 32 record no figure, and open[0] would then read past the end of the vector.
  if (!open.empty()) {
    EXPECT_EQ(open[0].points, c.first);
  }
  // Checks each figure and not just the first, because a composite kind such as STICK_MAN must
  // keep the same pen and brush through all five of its figures.
  for (const RecordedFigure& figure : open) {
    EXPECT_EQ(figure.pen.GetStyle(), PS_SOLID);
    EXPECT_EQ(figure.pen.GetColour(), kLine);
    EXPECT_EQ(figure.brush.GetKind(), CBrush::Kind::kHollow);
    EXPECT_EQ(figure.bkMode, TRANSPARENT);
  }
}

INSTANTIATE_TEST_SUITE_P(Shape, Figures, ::testing::ValuesIn(kFigures));

// Covers what the table of kinds leaves out: corner sizes, the points of later figures and whether
// a line continues the one before it. Both rounded rectangles are drawn in the same 80 by 80 box,
// yet RBOX1 has corners of 20, a quarter of the side, and RBOX3 has corners of 50.
TEST(Shape, FiguresKeepTheirShapeDetails) {
  CSubShape rbox(RBOX1, 0, 0, 0, 0);
  EXPECT_EQ(DrawPart(rbox, SHAPE_SOLID)[0].corner, (CSize{20, 20}));
  CSubShape fixed(RBOX3, 0, 0, 0, 0);
  EXPECT_EQ(DrawPart(fixed, SHAPE_SOLID)[0].corner, (CSize{50, 50}));

  // The filled rounded box: its ends and middle without a pen, then the outline with it.
  CSubShape rounded(RBOX2, 0, 0, 0, 0);
  const std::vector<RecordedFigure> filled = DrawPart(rounded, SHAPE_SOLID | SHAPE_FILL);
  // Must be an ASSERT, since the checks below index up to element 6.
  ASSERT_EQ(filled.size(), 7u);
  // The left end is a chord in a box 20 wide, 100 to 120, whose centre is at 110. It is cut at
  // 111, one pixel past the centre, so that it overlaps the middle rectangle starting at 110 and
  // leaves no gap.
  EXPECT_EQ(filled[0].points, (std::vector<CPoint>{{100, 200}, {120, 120}, {111, 200}, {111, 120}}));
  EXPECT_EQ(filled[1].points, (std::vector<CPoint>{{160, 200}, {181, 120}, {170, 120}, {170, 200}}));
  // GDI leaves out a rectangle's right and bottom edges, so the middle runs to (171, 119), one
  // pixel beyond 170 and 120.
  EXPECT_EQ(filled[2].points, (std::vector<CPoint>{{110, 200}, {171, 119}}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(filled[i].pen.GetStyle(), PS_NULL);
  // Figures 3 to 6 are the outline: top line, bottom line, left arc, right arc. The bottom line
  // lies at 121, one above the box's lower edge of 120.
  EXPECT_EQ(filled[4].points, (std::vector<CPoint>{{110, 121}, {170, 121}}));
  // The outline arc ends at 180, the box's own edge, whereas the penless chord for the same end
  // reached 181.
  EXPECT_EQ(filled[6].points, (std::vector<CPoint>{{160, 200}, {180, 120}, {170, 120}, {170, 200}}));
  for (int i = 3; i < 7; ++i) EXPECT_EQ(filled[i].pen.GetStyle(), PS_SOLID);

  // The stick man's legs are one connected path.
  CSubShape man(STICK_MAN, 0, 0, 0, 0);
  // Figures 0 to 2 are the head and two lines; 3 and 4 are the legs. They run from the lower left
  // corner up to (140, 150) and down to the lower right corner, and only the second is recorded as
  // continuing a line.
  const std::vector<RecordedFigure> figures = DrawPart(man, SHAPE_SOLID);
  EXPECT_EQ(figures[3].points, (std::vector<CPoint>{{100, 120}, {140, 150}}));
  EXPECT_FALSE(figures[3].continuesLine);
  EXPECT_EQ(figures[4].points, (std::vector<CPoint>{{140, 150}, {180, 120}}));
  EXPECT_TRUE(figures[4].continuesLine);
}

TEST(Shape, DrawingLeavesTheStockObjectsSelectedAndTheBackgroundModeAsItWas) {
  RecordingDC dc;
  // OPAQUE differs from the TRANSPARENT mode in which the figure is recorded, so a mode that was
  // not put back would show afterwards.
  dc.SetBkMode(OPAQUE);
  CSubShape part(TRI1, 0, 0, 0, 0);
  CShapeDrawAttrs attrs;
  // A dotted line with a fill needs both a pen and a brush that are not stock objects, which the
  // last two checks confirm.
  attrs.style = SHAPE_DOT | SHAPE_FILL;
  attrs.dc = &dc;
  part.Draw(attrs);
  // GDI does not delete a pen or brush while it is selected into a context. Selecting stock
  // objects at the end releases the ones made for the figure.
  EXPECT_EQ(dc.GetCurrentPen(), GetStockPen(NULL_PEN));
  EXPECT_EQ(dc.GetCurrentBrush(), GetStockBrush(HOLLOW_BRUSH));
  EXPECT_EQ(dc.GetBkMode(), OPAQUE);
  ASSERT_EQ(dc.figures.size(), 1u);
  EXPECT_EQ(dc.figures[0].bkMode, TRANSPARENT);
  EXPECT_FALSE(dc.figures[0].stockPen);
  EXPECT_FALSE(dc.figures[0].stockBrush);
}

// One combination of the style passed to Draw with the part's own style and colours, and the pen
// and brush that must result. The hatch is compared for hatched brushes alone, and the brush
// colour for brushes that are not hollow; elsewhere those columns are fillers.
struct StyleCase {
  const char* what;
  int argument;
  // Zero cannot stand for "none", because it is a style in its own right: no line and no fill.
  int ownStyle;  // -1: none
  bool ownColours;
  int pen;
  CBrush::Kind brush;
  int hatch;
  COLORREF penColour;
  COLORREF brushColour;
};

// Different from kFill and kLine, so each row shows whether a colour came from the part or from
// the draw attributes.
constexpr COLORREF kOwnFill = 0x0000FF, kOwnLine = 0x00FF00;

// Bit 0x800 in the argument lets the part's own style replace the passed one; own colours apply
// with or without it. With 0x801 and an own DOT with FILL, the pen is dotted and the brush solid.
// With plain SHAPE_DASH the same part gives a dashed, hollow outline, still in its own line
// colour. If the part has no own style, the rest of the argument counts: 0x811 is 0x800 with SOLID
// (0x1) and FILL (0x10).
const StyleCase kStyles[] = {
    {"plain 0x801", 0x801, -1, false, PS_SOLID, CBrush::Kind::kHollow, 0, kLine, 0},
    {"own dotted fill wins with 0x800", 0x801, SHAPE_DOT | SHAPE_FILL, true, PS_DOT,
     CBrush::Kind::kSolid, 0, kOwnLine, kOwnFill},
    {"a tracking outline keeps DASH, in the part's colours", SHAPE_DASH,
     SHAPE_DOT | SHAPE_FILL, true, PS_DASH, CBrush::Kind::kHollow, 0, kOwnLine, 0},
    {"own colours without an own style", 0x811, -1, true, PS_SOLID, CBrush::Kind::kSolid, 0,
     kOwnLine, kOwnFill},
    {"NONE with FILL has no outline", 0x801, SHAPE_FILL, false, PS_NULL, CBrush::Kind::kSolid,
     0, kLine, kFill},
    {"without 0x800 the own style is ignored", SHAPE_SOLID | SHAPE_FILL | SHAPE_X_HATCH,
     SHAPE_DOT, false, PS_SOLID, CBrush::Kind::kHatched, HS_DIAGCROSS, kLine, kFill},
    {"DOT_DASH", SHAPE_DOT_DASH, -1, false, PS_DASHDOT, CBrush::Kind::kHollow, 0, kLine, 0},
    {"SOLID wins over DOT and DASH", SHAPE_SOLID | SHAPE_DOT_DASH, -1, false, PS_SOLID,
     CBrush::Kind::kHollow, 0, kLine, 0},
    // The renderer takes X_HATCH before D_HATCH; the style names take it last.
    {"X_HATCH before D_HATCH", SHAPE_FILL | SHAPE_X_HATCH | SHAPE_D_HATCH, -1, false, PS_NULL,
     CBrush::Kind::kHatched, HS_DIAGCROSS, kLine, kFill},
    {"U_HATCH", SHAPE_FILL | SHAPE_U_HATCH, -1, false, PS_NULL, CBrush::Kind::kHatched,
     HS_FDIAGONAL, kLine, kFill},
    {"V_HATCH", SHAPE_FILL | SHAPE_V_HATCH, -1, false, PS_NULL, CBrush::Kind::kHatched,
     HS_VERTICAL, kLine, kFill},
};

class Styles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(Styles, APartIsDrawnInItsEffectiveStyleAndColours) {
  const StyleCase& c = GetParam();
  SCOPED_TRACE(c.what);
  CSubShape part(RECT1, 0, 0, 0, 0);
  // SetStyle is skipped for -1, so that the part really has no own style; setting 0 instead would
  // give it the style NONE.
  if (c.ownStyle >= 0) part.SetStyle(c.ownStyle);
  if (c.ownColours) part.SetColours(kOwnFill, kOwnLine, nullptr);
  const std::vector<RecordedFigure> figures = DrawPart(part, c.argument);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].pen.GetStyle(), c.pen);
  // In GDI a pen of width 0 is one pixel wide whatever the mapping mode, so outlines do not
  // thicken with the zoom.
  EXPECT_EQ(figures[0].pen.GetWidth(), 0);
  EXPECT_EQ(figures[0].pen.GetColour(), c.penColour);
  EXPECT_EQ(figures[0].brush.GetKind(), c.brush);
  // A hollow brush paints nothing, so its colour has no meaning to compare.
  if (c.brush != CBrush::Kind::kHollow) {
    EXPECT_EQ(figures[0].brush.GetColour(), c.brushColour);
  }
  if (c.brush == CBrush::Kind::kHatched) {
    EXPECT_EQ(figures[0].brush.GetHatch(), c.hatch);
  }
}

INSTANTIATE_TEST_SUITE_P(Shape, Styles, ::testing::ValuesIn(kStyles));

// A draw box, a kind with its four ratios, and the points expected of the first figure. x and y
// are offsets and width and height are sizes, each as a fraction of the whole box; a size of 0
// means the full size.
struct BoxCase {
  const char* what;
  CShapeDrawAttrs attrs;
  int kind;
  float x, y, width, height;
  std::vector<CPoint> points;
};

// The y axis points up, so a y ratio is subtracted from the top. In the third row x = 0.25 * 200 =
// 50 and y = 100 - 0.25 * 100 = 75, and half sizes of 100 and 50 lead to (150, 25). In the fourth,
// half of 33 is 16.5, cut to 16: the part starts at (16, -26) and ends at (32, -42). For the
// clamped width, INT_MIN + INT_MAX = -1 is the left edge, and adding INT_MAX again gives INT_MAX -
// 1. For NOTE, INT_MIN + 10 - 25 falls below the range and becomes INT_MIN.
const BoxCase kBoxes[] = {
    {"all ratios 0 cover the whole rectangle", {0, 100, 0, 200, 0}, RECT1, 0, 0, 0, 0,
     {{0, 100}, {200, 0}}},
    {"an offset with width 0 reaches half a width beyond", {0, 100, 0, 200, 0}, RECT1, 0.5f, 0,
     0, 0, {{100, 100}, {300, 0}}},
    {"offsets apply to the full size, before the ratios", {0, 100, 0, 200, 0}, RECT1, 0.25f,
     0.25f, 0.5f, 0.5f, {{50, 75}, {150, 25}}},
    {"products are truncated toward zero", {0, -10, 0, 33, -43}, RECT1, 0.5f, 0.5f, 0.5f, 0.5f,
     {{16, -26}, {32, -42}}},
    // w = -101 and h = -101: halves round toward minus infinity (-51, not -50).
    {"halves of negative sizes round down", {100, -111, 0, -1, -10}, DIAMOND, 0, 0, 0, 0,
     {{49, -111}, {-1, -60}, {49, -10}, {100, -60}}},
    {"y-up values below zero", {-101, -10, 0, -1, -111}, TRI4, 0, 0, 0, 0,
     {{-101, -10}, {-1, -60}, {-101, -111}}},
    // The width 2^32 - 1 overflows 32 bits: the half of it is clamped, not wrapped.
    {"a part box beyond 32 bits is clamped", {INT_MIN, 0, 0, INT_MAX, -10}, RECT1, 0.5f, 0, 1, 0,
     {{-1, 0}, {INT_MAX - 1, -10}}},
    {"figure points beyond 32 bits are clamped", {INT_MAX - 10, INT_MIN + 10, 0, INT_MAX, INT_MIN},
     NOTE, 0, 0, 0, 0,
     {{INT_MAX - 10, INT_MIN + 10}, {INT_MAX - 25, INT_MIN + 10}, {INT_MAX, INT_MIN},
      {INT_MAX, INT_MIN}, {INT_MAX - 10, INT_MIN}}},
    {"curve boxes beyond 32 bits are clamped", {INT_MAX - 10, 0, 0, INT_MAX, -10}, SCIRCLE3, 0,
     0, 0, 0, {{INT_MAX - 10, 0}, {INT_MAX, -10}, {INT_MAX, 0}, {INT_MAX, -10}}},
};

class Boxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(Boxes, PartsArePlacedByTheirRatios) {
  const BoxCase& c = GetParam();
  SCOPED_TRACE(c.what);
  CSubShape part(c.kind, c.x, c.y, c.width, c.height);
  const std::vector<RecordedFigure> figures = DrawPart(part, SHAPE_SOLID, c.attrs);
  ASSERT_FALSE(figures.empty());
  EXPECT_EQ(figures[0].points, c.points);
}

INSTANTIATE_TEST_SUITE_P(Shape, Boxes, ::testing::ValuesIn(kBoxes));

// Supplies an image read from an in-memory bitmap. Parts are given its address, and as a fixture
// member it outlives the parts, which are local to each test.
class ImagePart : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::BmpSpec spec;
    CMemFile file;
    file.Attach(testing::MakeBmp(spec));
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an image that
    // failed to load.
    ASSERT_EQ(image.GetDib().ReadBmp(file), ERR_NONE);
  }
  CNamedImage image{"picture.bmp"};
};

TEST_F(ImagePart, IsStretchedIntoItsBoxOrShownAsADashedFrame) {
  CSubShape part(SHAPE_IMAGE, 0, 0, 0.5f, 0.5f);
  part.SetImage(&image);
  RecordingDC dc;
  CShapeDrawAttrs attrs{0, 100, 0, 200, 0};
  attrs.dc = &dc;
  part.Draw(attrs);
  ASSERT_EQ(dc.stretches.size(), 1u);
  EXPECT_EQ(dc.stretches[0].destination.origin, (CPoint{0, 100}));
  // The height is negative because y points up: from 100 the image extends down by half of 100, to
  // 50.
  EXPECT_EQ(dc.stretches[0].destination.extent, (CSize{100, -50}));
  EXPECT_TRUE(dc.figures.empty());

  // A dashed line style selects the frame instead of the image, with or without 0x800, and
  // DOT_DASH also ends up as a PS_DASH pen. The braces make the first element an int like the
  // second, as a braced list in a range-for needs one common type.
  for (int style : {int{SHAPE_DASH}, SHAPE_DOT_DASH | 0x800}) {
    dc.stretches.clear();
    attrs.style = style;
    attrs.line = kLine;
    part.Draw(attrs);
    EXPECT_TRUE(dc.stretches.empty());
    ASSERT_EQ(dc.figures.size(), 1u);
    EXPECT_EQ(dc.figures[0].kind, Kind::kRectangle);
    EXPECT_EQ(dc.figures[0].points, (std::vector<CPoint>{{0, 100}, {100, 50}}));
    EXPECT_EQ(dc.figures[0].pen.GetStyle(), PS_DASH);
    EXPECT_EQ(dc.figures[0].pen.GetColour(), kLine);
    EXPECT_EQ(dc.figures[0].brush.GetKind(), CBrush::Kind::kHollow);
    EXPECT_EQ(dc.figures[0].bkMode, TRANSPARENT);
    // Without this the second pass would find two figures and fail the size check.
    dc.figures.clear();
  }
}

// The third argument of SetColours is the image used as a pattern. It takes the place of the solid
// fill colour, and the recorded pattern width of 2 is that of the bitmap.
TEST_F(ImagePart, APatternFillTilesTheImage) {
  CSubShape part(RECT1, 0, 0, 0, 0);
  part.SetColours(kOwnFill, kOwnLine, &image);
  const std::vector<RecordedFigure> figures = DrawPart(part, SHAPE_SOLID | SHAPE_FILL);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].brush.GetKind(), CBrush::Kind::kPattern);
  EXPECT_EQ(figures[0].brush.GetPatternWidth(), 2);
  // A hatch wins over the pattern.
  EXPECT_EQ(DrawPart(part, SHAPE_FILL | SHAPE_H_HATCH)[0].brush.GetKind(),
            CBrush::Kind::kHatched);
}

TEST(Shape, PartsAreDrawnInTheOrderTheyWereAdded) {
  CShape shape("Two", 0);
  ASSERT_TRUE(shape.AddSubShape(new CSubShape(ELLIPSE, 0, 0, 0, 0)));
  ASSERT_TRUE(shape.AddSubShape(new CSubShape(HLINE, 0, 0, 0, 0)));
  RecordingDC dc;
  CShapeDrawAttrs attrs{0, 10, 0, 10, 0};
  attrs.dc = &dc;
  shape.Draw(attrs);
  // Order matters on screen: where parts overlap, a later one paints over an earlier one.
  EXPECT_EQ(KindsOf(dc.figures), (std::vector<Kind>{Kind::kEllipse, Kind::kLine}));
}

TEST(ShapeTable, NamesAreUniqueCaseSensitiveAndOrderedAsUnsignedBytes) {
  CShapeTable table;
  for (const char* name : {"box", "\xC3\xA9t\xC3\xA9", "Box", "Boxes", "B", "~"}) {
    ASSERT_NE(table.AddShape(name, 1), nullptr) << name;
  }
  // A name already in the table is refused with null. The existing entry stays as it was, which
  // the outline value of 1 below confirms, since this call passed 0.
  EXPECT_EQ(table.AddShape("Box", 0), nullptr);
  EXPECT_EQ(table.GetCount(), 6);
  std::vector<std::string> order;
  // NextInOrder returns the node at the position and moves the position on, to null after the last
  // one, so the loop header has no step of its own.
  for (CTreeNode* position = table.GetMinNode(); position != nullptr;) {
    order.push_back(static_cast<CShape*>(table.NextInOrder(position))->GetName());
  }
  // Bytes compare as unsigned: "B" is 0x42, "b" 0x62, "~" 0x7E and the accented name starts with
  // 0xC3, so it comes last. Compared as signed char, 0xC3 would be negative and come first. A
  // prefix sorts before the longer name.
  EXPECT_EQ(order, (std::vector<std::string>{"B", "Box", "Boxes", "box", "~", "\xC3\xA9t\xC3\xA9"}));
  ASSERT_NE(table.FindShape("Box"), nullptr);
  EXPECT_EQ(table.FindShape("Box")->GetOutline(), 1);
  EXPECT_EQ(table.FindShape("BOX"), nullptr);
  EXPECT_EQ(table.FindShape("Bo"), nullptr);
}

TEST(ShapeStyles, NamesParseAndNameBack) {
  struct Case {
    const char* line;
    const char* fill;
    bool ok;
    int style;
    const char* lineName;
    const char* fillName;
  };
  // The style is a set of bits, and a hatch name also sets FILL (0x10): DASH (0x8) with C_HATCH
  // (0x40) gives 0x58. A null name counts as NONE, but an empty string is refused, as is a name in
  // the wrong case.
  const Case cases[] = {
      {nullptr, nullptr, true, 0, "NONE", "NONE"},
      {"NONE", "NONE", true, 0, "NONE", "NONE"},
      {"SOLID", "FILL", true, 0x11, "SOLID", "FILL"},
      {"DOT", "U_HATCH", true, 0x34, "DOT", "U_HATCH"},
      {"DASH", "C_HATCH", true, 0x58, "DASH", "C_HATCH"},
      {"DOT_DASH", "X_HATCH", true, 0x9C, "DOT_DASH", "X_HATCH"},
      {nullptr, "D_HATCH", true, 0x110, "NONE", "D_HATCH"},
      {"SOLID", "H_HATCH", true, 0x211, "SOLID", "H_HATCH"},
      {"SOLID", "V_HATCH", true, 0x411, "SOLID", "V_HATCH"},
      {"solid", nullptr, false, 0, nullptr, nullptr},
      {"SOLID", "HATCH", false, 0, nullptr, nullptr},
      {"", nullptr, false, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Starts at a value no row expects, so a parse that reports success without storing a style is
    // caught.
    int style = -1;
    ASSERT_EQ(ParseShapeStyle(c.line, c.fill, style), c.ok) << (c.line ? c.line : "null");
    if (!c.ok) continue;
    EXPECT_EQ(style, c.style);
    std::string name;
    GetLineStyleName(style, name);
    EXPECT_EQ(name, c.lineName);
    GetFillStyleName(style, name);
    EXPECT_EQ(name, c.fillName);
  }
  std::string name;
  GetFillStyleName(SHAPE_FILL | SHAPE_X_HATCH | SHAPE_D_HATCH, name);
  EXPECT_EQ(name, "D_HATCH");
  // A hatch bit without FILL does not count as a fill, so its name is NONE.
  GetFillStyleName(SHAPE_X_HATCH, name);
  EXPECT_EQ(name, "NONE");

  int kind = 0;
  EXPECT_TRUE(ParseShapeKind("STICK_MAN", kind));
  EXPECT_EQ(kind, STICK_MAN);
  EXPECT_TRUE(ParseShapeKind("NOTE", kind));
  EXPECT_EQ(kind, 31);
  EXPECT_FALSE(ParseShapeKind("ellipse", kind));
  EXPECT_FALSE(ParseShapeKind("RECT", kind));
}

// Shape definitions are registered globally, so the previous ones are saved first and restored in
// TearDown; otherwise the registration would carry over into later tests. The members are declared
// in the order they depend on each other, as C++ constructs them in that order and destroys them
// in reverse.
class ShapeDefinitionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = ShapeDefinitions();
    RegisterShapeDefinitions();
  }
  void TearDown() override { SetShapeDefinitions(previous_); }

  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  CMetaModel model{"Test", registry, &interpreter};
  CMetaModelDefinition definition{model};

 private:
  IShapeDefinitions* previous_ = nullptr;
};

TEST_F(ShapeDefinitionsTest, DefinedShapesAreKeptByTheMetaModelAndDrawTheirParts) {
  CObject* shape = nullptr;
  ASSERT_EQ(definition.CreateShape("Actor", 0, shape), ERR_NONE);
  CObject* other = nullptr;
  // The second "Actor" is refused and the output stays null, while "actor" below is accepted:
  // names differ by case here as they do in the table.
  EXPECT_EQ(definition.CreateShape("Actor", 1, other), ERR_ILLEGAL_SHAPE_NAME);
  EXPECT_EQ(other, nullptr);
  ASSERT_EQ(definition.CreateShape("actor", 1, other), ERR_NONE);
  EXPECT_EQ(definition.FindShape("Actor"), shape);

  CObject* part = nullptr;
  ASSERT_EQ(definition.CreateSubShape(shape, "STICK_MAN", 0.5f, 0, 0.5f, 0, part), ERR_NONE);
  EXPECT_EQ(definition.CreateSubShape(shape, "STICKMAN", 0, 0, 0, 0, other),
            ERR_UNKNOWN_SHAPE_TYPE);
  EXPECT_EQ(definition.SetSubShapeStyle(part, "DASH", "FILL"), ERR_NONE);
  EXPECT_EQ(definition.SetSubShapeColour(part, 0xFF, 0xFF00, nullptr), ERR_NONE);
  // Passing a shape where a part is expected is answered with an error code, so the kind of object
  // behind the CObject pointer is checked.
  EXPECT_EQ(definition.SetSubShapeStyle(shape, "DASH", "FILL"), ERR_ILLEGAL_SHAPE_ID);

  auto* table = dynamic_cast<CShapeTable*>(model.GetShapeTable());
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->FindShape("Actor"), shape);
  RecordingDC dc;
  // The part has offset 0.5 and width 0.5 in an 80 by 80 box, so it covers x from 40 to 80. The
  // head is inset by a quarter of that width, 40 + 10 = 50 to 70, and goes from 80 down a quarter
  // of the height plus one pixel, to 59. The style keeps its default, under which the part's own
  // DASH and FILL take effect.
  CShapeDrawAttrs attrs{0, 80, 0, 80, 0};
  attrs.dc = &dc;
  table->FindShape("Actor")->Draw(attrs);
  ASSERT_EQ(dc.figures.size(), 5u);
  // The head of a man in the right half of the box, in the part's own style and colours.
  EXPECT_EQ(dc.figures[0].points, (std::vector<CPoint>{{50, 80}, {70, 59}}));
  EXPECT_EQ(dc.figures[0].pen.GetStyle(), PS_DASH);
  EXPECT_EQ(dc.figures[0].pen.GetColour(), 0xFF00u);
  EXPECT_EQ(dc.figures[0].brush.GetColour(), 0xFFu);
}

}  // namespace
}  // namespace zarn
