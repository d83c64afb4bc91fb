// Links on the recording backend: the pens switched at the line-style zones, pen widths, the
// decorators' brush, the selection marks, and the feedback of dragged points and of moved and
// resized shapes, which leaves every rectangle as it was.
#include <gtest/gtest.h>

#include <vector>

#include "LinkFixture.h"
#include "base/SortedPtrSet.h"
#include "diagram/Link.h"
#include "diagram/PaintContext.h"
#include "support/RecordingDC.h"

namespace zarn {
namespace {

using testing::RecordedFigure;
using testing::RecordingDC;

// Draws links into a RecordingDC and compares the recorded figures, pens and brushes with literal
// values. Lines and FiguresOf pick out the figures a test is about, and Outline, in the feedback
// fixture, turns a recorded polyline back into the link's coordinates, since the device has y
// negated. The path is drawn from the destination to the source, so expected lines and outlines
// start at the link's last point. The feedback tests also check what drawing must leave alone:
// points, rectangles or fields of the paint context.
struct Line {
  CPoint from, to;
  int style;
  int width;
  // Lets EXPECT_EQ compare whole vectors of lines, pen style and width included.
  friend bool operator==(const Line&, const Line&) = default;
};

// The lines drawn, those of no length left out.
std::vector<Line> Lines(const RecordingDC& dc) {
  std::vector<Line> lines;
  for (const RecordedFigure& figure : dc.figures) {
    if (figure.kind != DeviceFigure::Kind::kLine || figure.points[0] == figure.points[1])
      continue;
    lines.push_back(
        {figure.points[0], figure.points[1], figure.pen.GetStyle(), figure.pen.GetWidth()});
  }
  return lines;
}

// The pointers refer into dc.figures, so they hold only while the dc lives and nothing more is
// drawn on it.
std::vector<const RecordedFigure*> FiguresOf(const RecordingDC& dc, DeviceFigure::Kind kind) {
  std::vector<const RecordedFigure*> found;
  for (const RecordedFigure& figure : dc.figures)
    if (figure.kind == kind) found.push_back(&figure);
  return found;
}

class LinkDrawingTest : public testing::LinkFixture {};

TEST_F(LinkDrawingTest, ThePenSwitchesWhereTheZonesEndAndOnlyWhereTheStylesDiffer) {
  // kShort is combined with an end's style and cuts its zone from half the path to a quarter. On
  // the path of 100 the source zone then ends at 25 instead of 50, and the middle style shows from
  // 50 to 25. Where the destination has the middle's style, one line runs from 100 to 25 with no
  // break at 50.
  constexpr int kSolid = 1, kDot = 2, kDash = 4, kShort = 0x10;
  struct Case {
    const char* what;
    int source, destination;
    std::vector<Line> lines;
  } cases[] = {
      {"a short source zone", kDot | kShort, kDash,
       {{{100, 0}, {50, 0}, PS_DASH, 0},
        {{50, 0}, {25, 0}, PS_SOLID, 0},
        {{25, 0}, {0, 0}, PS_DOT, 0}}},
      // Both end zones reach the middle: the middle style is not seen.
      {"both to the middle", kDot, kDash,
       {{{100, 0}, {50, 0}, PS_DASH, 0}, {{50, 0}, {0, 0}, PS_DOT, 0}}},
      {"the destination as the middle", kDot | kShort, kSolid,
       {{{100, 0}, {25, 0}, PS_SOLID, 0}, {{25, 0}, {0, 0}, PS_DOT, 0}}},
  };
  for (const Case& c : cases) {
    CLink* link = AddLink({{0, 0}, {100, 0}});
    link->SetStyles(kSolid, c.source, c.destination);
    RecordingDC dc;
    link->Draw(dc, 1.0f);
    EXPECT_EQ(Lines(dc), c.lines) << c.what;
  }
}

TEST_F(LinkDrawingTest, ASolidLineIsAsWideAsTheLinkAndEveryOtherOnePixel) {
  // The path is 200 long, so its middle falls on the corner (0, 100) and each half is one whole
  // segment.
  CLink* link = AddLink({{0, 0}, {0, 100}, {100, 100}});
  link->SetStyles(1, 1, 2);
  link->SetLineWidth(7);
  // The Bg colour is the one the pens use, and Fg fills the decorators, as the checks below show.
  link->SetBg(0x123456);
  link->SetFg(0x00FF00);
  link->AddDecorator(1, DECOR_DOT, 10, 10, 0);
  link->AddDecorator(1, DECOR_ARROW_S, 10, 10, 0);
  RecordingDC dc;
  link->Draw(dc, 1.0f);
  std::vector<Line> lines = Lines(dc);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (Line{{100, -100}, {0, -100}, PS_DOT, 0}));  // the destination half
  EXPECT_EQ(lines[1], (Line{{0, -100}, {0, 0}, PS_SOLID, 7}));
  for (const RecordedFigure& figure : dc.figures) {
    EXPECT_EQ(figure.pen.GetColour(), 0x123456u);
    // With a transparent background the gaps of a dotted or dashed pen leave what lies beneath
    // them visible.
    EXPECT_EQ(figure.bkMode, TRANSPARENT);
  }
  // A GDI line leaves out its last pixel. The path ends at the source, (0, 0), and that is where
  // the single pixel is set in the pen's colour.
  ASSERT_EQ(dc.pixels.size(), 1u);
  EXPECT_EQ(dc.pixels[0].at, (CPoint{0, 0}));
  EXPECT_EQ(dc.pixels[0].colour, 0x123456u);
  // The filled arrow after the hollow dot has the fill brush again.
  const auto polygons = FiguresOf(dc, DeviceFigure::Kind::kPolygon);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0]->brush.GetKind(), CBrush::Kind::kSolid);
  EXPECT_EQ(polygons[0]->brush.GetColour(), 0x00FF00u);
  EXPECT_EQ(polygons[0]->pen.GetWidth(), 7);

  // A width no pen can have draws with the black stock pen.
  link->SetLineWidth(-3);
  // Only a solid line takes the link's width, and the destination half is drawn first. It was
  // dotted until now, so without this change figures[0] would not depend on the -3.
  link->SetStyles(1, 1, 1);
  RecordingDC stock;
  link->Draw(stock, 1.0f);
  ASSERT_FALSE(stock.figures.empty());
  EXPECT_TRUE(stock.figures[0].stockPen);
}

TEST_F(LinkDrawingTest, SelectionMarksAreEndSquaresAndCirclesAtTheInnerPoints) {
  CLink* straight = AddLink({{100, 200}, {300, 400}});
  RecordingDC marks;
  straight->DrawSelectionMarks(marks, 1.0f, true);
  const auto squares = FiguresOf(marks, DeviceFigure::Kind::kRectangle);
  ASSERT_EQ(squares.size(), 2u);
  // The square reaches 10 to each side of the end: (100, 200) is (100, -200) on the device, giving
  // 90 to 110 and -210 to -190.
  EXPECT_EQ(squares[0]->points, (std::vector<CPoint>{{90, -210}, {110, -190}}));
  EXPECT_EQ(squares[0]->brush.GetColour(), 0x0000BFu);
  EXPECT_TRUE(FiguresOf(marks, DeviceFigure::Kind::kEllipse).empty());

  CLink* bent = AddLink({{100, 200}, {300, 400}, {500, 200}});
  for (bool full : {true, false}) {
    RecordingDC dc;
    bent->DrawSelectionMarks(dc, 1.0f, full);
    const auto circles = FiguresOf(dc, DeviceFigure::Kind::kEllipse);
    ASSERT_EQ(circles.size(), 1u);
    // The circle's box is 20 across like the squares, but its centre is (301, -401), one unit off
    // the inner point at (300, -400) on both axes.
    EXPECT_EQ(circles[0]->points, (std::vector<CPoint>{{291, -391}, {311, -411}}));
    EXPECT_EQ(circles[0]->brush.GetKind(),
              full ? CBrush::Kind::kSolid : CBrush::Kind::kHollow);
    // A hollow brush has no fill colour to compare, so the colour is checked for the full marks
    // only.
    if (full) {
      EXPECT_EQ(circles[0]->brush.GetColour(), 0x00BF00u);
    }
  }
}

class LinkFeedbackTest : public testing::LinkFixture {
 protected:
  LinkFeedbackTest() {
    ratioType = &AddType("Ratio", NODE);
    // All four sides follow the parent by ratio, so resizing sourceBox changes child and, through
    // it, grandchild. Their uneven sizes make rounding likely to show if the rectangles were
    // scaled back instead of restored.
    ratioType->attach = kAttachTopRatio | kAttachBottomRatio | kAttachLeftRatio | kAttachRightRatio;
    sourceBox = AddBox(nullptr, {1000, 1000, 1600, 1400});
    child = Add(*ratioType, sourceBox, {37, 41, 211, 173});
    grandchild = Add(*ratioType, child, {3, 5, 17, 29});
    destinationBox = AddBox(nullptr, {3000, 1000, 3400, 1400});
    // The ends lie on the facing edges of the two boxes, x = 1600 and x = 3000, with one free
    // point between them.
    link = AddLink({{1600, 1200}, {2300, 1200}, {3000, 1200}}, sourceBox, destinationBox);
    label = AddBox(link, {0, 0, 50, 20});
  }
  // The absolute points of the one polyline a feedback drew, from the last point.
  static std::vector<CPoint> Outline(const RecordingDC& dc) {
    std::vector<CPoint> points;
    for (const RecordedFigure& figure : dc.figures) {
      // The label's rectangle comes after the lines, so the outline stops at the first figure of
      // another kind.
      if (figure.kind != DeviceFigure::Kind::kLine) break;
      // Each line adds just its end point, so the start of the first line has to be added
      // separately.
      if (points.empty()) points.push_back({figure.points[0].x, -figure.points[0].y});
      points.push_back({figure.points[1].x, -figure.points[1].y});
    }
    return points;
  }

  testing::StandInDrawableType* ratioType = nullptr;
  CDrawable* sourceBox = nullptr;
  CDrawable* child = nullptr;
  CDrawable* grandchild = nullptr;
  CDrawable* destinationBox = nullptr;
  CLink* link = nullptr;
  CDrawable* label = nullptr;
};

TEST_F(LinkFeedbackTest, DragFeedbackOffsetsTheDraggedPointsByTheEndRulesAndTheLabels) {
  const CIntRect area{0, 0, 20000, 20000};
  RecordingDC dc;
  CPaintContext context(dc, &area, 1.0f, nullptr, nullptr);
  context.dx = -500;
  context.dy = 10;
  // With these arguments the source end alone is dragged: (1600, 1200) plus (-500, 10) is (1100,
  // 1210). The context has no grid, so nothing is snapped.
  link->DrawDragFeedback(context, 1, 0, 0);
  // Without the clamp byte the end goes where the offset puts it.
  EXPECT_EQ(Outline(dc), (std::vector<CPoint>{{3000, 1200}, {2300, 1200}, {1100, 1210}}));
  ASSERT_FALSE(dc.figures.empty());
  EXPECT_EQ(dc.figures[0].pen.GetStyle(), PS_DASH);
  EXPECT_EQ(dc.figures.back().kind, DeviceFigure::Kind::kRectangle);  // the label, halfway

  RecordingDC clamped;
  CPaintContext onShape(clamped, &area, 1.0f, nullptr, nullptr);
  onShape.dx = -500;
  onShape.clamp = 1;
  link->DrawDragFeedback(onShape, 1, 0, 0);
  // The offset would put the end at x = 1100, inside the source box, which spans 1000 to 1600. The
  // clamp returns it to the box's right edge.
  EXPECT_EQ(Outline(clamped).back(), (CPoint{1600, 1200}));
  // Feedback only draws; the link's own points stay as they were.
  EXPECT_EQ(link->GetPoints()[0], (CPoint{1600, 1200}));
}

TEST_F(LinkFeedbackTest, MovedShapeFeedbackOffsetsTheEndsAsTheShapesWillMove) {
  const CIntRect area{0, 0, 20000, 20000};
  const CGridSteps grid;
  struct Case {
    const char* what;
    std::vector<CDrawable*> selected;
    // The inner point moves only when both shapes do: it goes to (2400, 1250) in the first case
    // and stays at (2300, 1200) when the destination moves alone.
    std::vector<CPoint> outline;
  } cases[] = {
      // Both snap to the grid as the shapes will: (100, 50).
      {"both", {sourceBox, destinationBox}, {{3100, 1250}, {2400, 1250}, {1700, 1250}}},
      {"the destination", {destinationBox}, {{3100, 1250}, {2300, 1200}, {1600, 1200}}},
      {"neither", {}, {{3000, 1200}, {2300, 1200}, {1600, 1200}}},
  };
  for (const Case& c : cases) {
    CSortedPtrSet selection(4);
    for (CDrawable* selected : c.selected) selection.Add(selected);
    RecordingDC dc;
    CPaintContext context(dc, &area, 1.0f, &selection, &grid);
    context.dx = 110;
    context.dy = 40;
    context.clamp = 1;
    link->DrawFeedbackForMovedShapes(context);
    EXPECT_EQ(Outline(dc), c.outline) << c.what;
    // The caller's context must come back as it was, with dx still 110 and not the snapped 100, so
    // that it can be used for the next link.
    EXPECT_EQ(context.grid, &grid) << c.what;
    EXPECT_EQ(context.clamp, 1) << c.what;
    EXPECT_EQ(context.dx, 110) << c.what;
  }
}

TEST_F(LinkFeedbackTest, ResizeFeedbackPutsEveryRectangleBackBitForBit) {
  std::vector<std::pair<CDrawable*, CIntRect>> before;
  // The cast gives the braced list a single element type, without which its type could not be
  // deduced.
  for (CDrawable* drawable :
       {sourceBox, child, grandchild, destinationBox, static_cast<CDrawable*>(link), label})
    before.emplace_back(drawable, drawable->GetRect());
  const CIntRect area{0, 0, 20000, 20000};
  const CGridSteps grid;
  CSortedPtrSet selection(4);
  selection.Add(sourceBox);
  selection.Add(destinationBox);
  RecordingDC dc;
  CPaintContext context(dc, &area, 1.0f, &selection, &grid);
  context.dx = 33;
  context.dy = 17;
  link->DrawFeedbackForResizedShape(context, kHandleBottomRight);
  // The source end on the resized shape's right edge, snapped to 1625 by the saved grid.
  ASSERT_FALSE(Outline(dc).empty());
  // The right edge goes from 1600 to 1633 with dx = 33 and snaps to 1625; the end keeps its y of
  // 1200.
  EXPECT_EQ(Outline(dc).back(), (CPoint{1625, 1200}));
  // Covers the descendants, the link and its label too, not only the two selected boxes.
  for (const auto& [drawable, rect] : before) EXPECT_EQ(drawable->GetRect(), rect);
  EXPECT_EQ(context.dx, 33);
  EXPECT_EQ(context.grid, &grid);
  EXPECT_EQ(context.clamp, 0);

  // Without a resizeable end, the plain outline.
  sourceBox->SetFlag(kDrawableResizeable, false);
  destinationBox->SetFlag(kDrawableResizeable, false);
  // Outline reads from the first figure on, so the second drawing needs a recording of its own.
  RecordingDC plain;
  CPaintContext unchanged(plain, &area, 1.0f, &selection, &grid);
  unchanged.dx = 33;
  unchanged.clamp = 1;
  link->DrawFeedbackForResizedShape(unchanged, kHandleBottomRight);
  // Both shapes are still selected and dx is 33, yet the points are the link's own: neither the
  // offset nor the clamp moves an end here.
  EXPECT_EQ(Outline(plain), (std::vector<CPoint>{{3000, 1200}, {2300, 1200}, {1600, 1200}}));
}

}  // namespace
}  // namespace zarn
