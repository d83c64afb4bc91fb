// Drawables: selection marks, the tracking rectangle, the outlines of a move and a resize with
// the children, erasing an area and hiding window controls, on the recording device context
// (identity mapping, so the recorded points are the logical ones).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "DrawableFixture.h"
#include "diagram/Drawable.h"
#include "platform/Document.h"
#include "support/RecordingDC.h"

namespace zarn {
namespace {

using testing::DrawableFixture;
using testing::RecordedFigure;
using testing::RecordingDC;
using testing::StandInDrawableType;
using testing::StandInWindow;
using Kind = DeviceFigure::Kind;

// The two points by which the context records a rectangle: left and top first, then right and
// bottom. The order counts, since the tests compare the points exactly.
std::vector<CPoint> Corners(const CIntRect& r) { return {{r.left, r.top}, {r.right, r.bottom}}; }

class DrawableFeedbackTest : public DrawableFixture {
 protected:
  // Figures and fills pile up here during a test, so a test that draws several times clears them
  // or counts the total. Each test gets a fresh context.
  RecordingDC dc;
};

TEST_F(DrawableFeedbackTest, FullMarksAreTheFrameAndEightSquaresOfTwentyUnitsAtEveryZoom) {
  CDrawable* box = AddBox(nullptr, {100, 100, 400, 300});
  for (float zoom : {1.0f, 0.5f}) {
    // Both zooms draw on the same context, and without this the second would find the nine figures
    // of the first in front.
    dc.figures.clear();
    box->DrawSelectionMarks(dc, zoom, true);
    ASSERT_EQ(dc.figures.size(), 9u);
    // Drawables count y downwards and the context upwards, so top and bottom change sign. At zoom
    // 0.5 the frame is {50, -50, 200, -150}, while the squares keep their 20 units.
    const CIntRect frame{static_cast<int>(100 * zoom), static_cast<int>(-100 * zoom),
                         static_cast<int>(400 * zoom), static_cast<int>(-300 * zoom)};
    EXPECT_EQ(dc.figures[0].points, Corners(frame));
    EXPECT_EQ(dc.figures[0].brush.GetKind(), CBrush::Kind::kHollow);
    std::vector<std::pair<int, int>> centres;
    // Figure 0 is the frame, so the squares start at 1.
    for (std::size_t i = 1; i < dc.figures.size(); ++i) {
      const RecordedFigure& square = dc.figures[i];
      ASSERT_EQ(square.kind, Kind::kRectangle);
      EXPECT_EQ(square.points[1].x - square.points[0].x, 20);
      EXPECT_EQ(square.points[1].y - square.points[0].y, 20);
      EXPECT_EQ(square.brush.GetColour(), 0xC0C0C0u);
      centres.push_back({square.points[0].x + 10, square.points[0].y + 10});
    }
    const int midX = (frame.left + frame.right) >> 1;
    const int midY = (frame.top + frame.bottom) >> 1;
    std::vector<std::pair<int, int>> want = {
        {frame.left, frame.top},     {midX, frame.top},        {frame.right, frame.top},
        {frame.right, midY},         {frame.right, frame.bottom}, {midX, frame.bottom},
        {frame.left, frame.bottom},  {frame.left, midY}};
    // Both lists are sorted because the test fixes where the squares are, not the order in which
    // they are drawn.
    std::sort(centres.begin(), centres.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(centres, want) << zoom;
  }
}

TEST_F(DrawableFeedbackTest, BracketsReachTenOnTheLeftAndTopAndEightOnTheRightAndBottom) {
  CDrawable* box = AddBox(nullptr, {100, 100, 400, 300});
  box->DrawSelectionMarks(dc, 1.0f, false);
  // The box is 100 to 400 across and -100 to -300 down in context units. Its left edge moves out
  // to 90 and its top to -90, ten each, its right edge to 408 and its bottom to -308, eight each.
  // The order is top left, top right, bottom left, bottom right.
  const std::vector<std::vector<CPoint>> want = {
      {{110, -90}, {90, -90}, {90, -110}},
      {{390, -90}, {408, -90}, {408, -110}},
      {{90, -290}, {90, -308}, {110, -308}},
      {{390, -308}, {408, -308}, {408, -290}},
  };
  ASSERT_EQ(dc.figures.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(dc.figures[i].kind, Kind::kPolyline);
    EXPECT_EQ(dc.figures[i].points, want[i]) << i;
  }
}

TEST(DrawHandles, FourCornersGiveTheLinesThroughThemAndASquareOnEach) {
  RecordingDC dc;
  const CPoint corners[4] = {{0, 0}, {100, -50}, {50, -150}, {-50, -100}};
  // The rectangle is passed empty, so the expected figures can only come from the four corners.
  DrawHandles(dc, {}, true, corners);
  ASSERT_EQ(dc.figures.size(), 8u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dc.figures[i].kind, Kind::kLine);
    EXPECT_EQ(dc.figures[i].points[0], corners[i]);
    // The remainder takes the fourth line back to the first corner and closes the outline. All
    // four lines come before the squares, which is why those are found from index 4.
    EXPECT_EQ(dc.figures[i].points[1], corners[(i + 1) % 4]);
    EXPECT_EQ(dc.figures[4 + i].points,
              (std::vector<CPoint>{{corners[i].x - 10, corners[i].y - 10},
                                   {corners[i].x + 10, corners[i].y + 10}}));
  }
}

TEST_F(DrawableFeedbackTest, TheTrackingRectIsDashedFromTheParentsCornerAndLeavesTheNullPen) {
  CDrawable* parent = AddBox(nullptr, {1000, 1000, 2000, 2000});
  CDrawable* child = AddBox(parent, {10, 20, 110, 220});
  child->DrawTrackingRect(dc, 0.5f, {10, 20, 110, 220});
  ASSERT_EQ(dc.figures.size(), 1u);
  // The rectangle is relative to the parent at (1000, 1000), so its left edge is (1000 + 10) * 0.5
  // = 505 and its top -(1000 + 20) * 0.5 = -510. The parent's offset is scaled along with the
  // rectangle.
  EXPECT_EQ(dc.figures[0].points, Corners({505, -510, 555, -610}));
  EXPECT_EQ(dc.figures[0].pen.GetStyle(), PS_DASH);
  EXPECT_EQ(dc.figures[0].pen.GetWidth(), 0);
  EXPECT_EQ(dc.figures[0].bkMode, TRANSPARENT);
  EXPECT_EQ(dc.figures[0].brush.GetKind(), CBrush::Kind::kHollow);
  // The background mode is put back, but the pen is not: the null pen stays selected, and a caller
  // that draws lines next must select its own.
  EXPECT_EQ(dc.GetCurrentPen(), GetStockPen(NULL_PEN));
  EXPECT_EQ(dc.GetBkMode(), OPAQUE);
}

TEST_F(DrawableFeedbackTest, AnInvisibleDrawableDrawsNoMarksAndNoTrackingRect) {
  CDrawable* box = AddBox(nullptr, {100, 100, 400, 300});
  box->SetFlag(kDrawableVisible, false);
  box->DrawSelectionMarks(dc, 1.0f, true);
  box->DrawSelectionMarks(dc, 1.0f, false);
  box->DrawTrackingRect(dc, 1.0f, box->GetRect());
  // The move outline is covered as well, so hiding a drawable silences every kind of feedback
  // tried here.
  box->DrawMoveFeedback(dc, 1.0f, 10, 10, nullptr, false);
  EXPECT_TRUE(dc.figures.empty());
}

TEST_F(DrawableFeedbackTest, ErasingFillsTheZoomedAreaGrownByTwelveAndThenEachChilds) {
  CDrawable* box = AddBox(nullptr, {100, 100, 400, 300});
  AddBox(box, {10, 20, 110, 70});
  // This mode mixes the colour of a drawn figure with what is already there. Erasing must
  // therefore arrive as fills, and the test ends by checking that no figure was drawn.
  dc.SetROP2(R2_NOTXORPEN);
  box->EraseArea(dc, 0.5f, 0, 0, 0x123456);
  ASSERT_EQ(dc.fills.size(), 2u);
  // left trunc(100 * 0.5) - 12, top 12 - trunc(100 * 0.5), width trunc(300 * 0.5) + 24,
  // height trunc(-200 * 0.5) - 24.
  EXPECT_EQ(dc.fills[0].from, (CPoint{38, -38}));
  EXPECT_EQ(dc.fills[0].to, (CPoint{212, -162}));
  EXPECT_EQ(dc.fills[0].colour, 0x123456u);
  // The child from (110, 120) absolute, 100 by 50.
  EXPECT_EQ(dc.fills[1].from, (CPoint{43, -48}));
  // The corner at 55 - 12 = 43 plus 50 + 24 gives 117, and 12 - 60 = -48 minus 25 + 24 gives -97.
  // The margin of 12 stays the same at every depth and zoom.
  EXPECT_EQ(dc.fills[1].to, (CPoint{117, -97}));
  EXPECT_TRUE(dc.figures.empty());
}

// A view that does nothing; the test needs only its address, to recognise it in the lists of the
// window drawable.
class TestView final : public IDocumentView {
 public:
  void OnUpdate(IDocumentView*, long, CObject*) override {}
};

TEST_F(DrawableFeedbackTest, WindowDrawablesHideTheirControlsInTheViewOfTheContext) {
  StandInDrawableType& button = AddType("Button", WIN_BUTTON);
  CDrawable* box = AddBox(nullptr, {100, 100, 400, 300});
  // The window lies two levels below the box, so it is reached only if the walk goes through the
  // children of children. The cast in Add relies on the type's kind, which makes CreateInstance
  // build a StandInWindow.
  auto* inner = Add<StandInWindow>(button, AddBox(box, {10, 10, 200, 150}), {5, 5, 50, 30});
  TestView view;
  box->EraseArea(dc, 1.0f, 0, 0, 0xFFFFFF);
  EXPECT_TRUE(inner->hidden.empty()) << "a context of no view has nothing to hide";
  dc.SetOwnerView(&view);
  box->EraseArea(dc, 1.0f, 0, 0, 0xFFFFFF);
  box->HideControls(&view);
  // One entry comes from erasing with a view set, the other from the direct call. The two erasures
  // fill three areas each, so the six fills also show that HideControls paints nothing.
  EXPECT_EQ(inner->hidden, (std::vector<IDocumentView*>{&view, &view}));
  EXPECT_EQ(dc.fills.size(), 6u);
}

TEST_F(DrawableFeedbackTest, MoveFeedbackStopsWhereTheMoveStopsAndTheChildrenFollow) {
  StandInDrawableType& restricted = AddType("Restricted", NODE);
  restricted.restrict = true;
  const CGridSteps grid;
  // The cases hold no expected positions, since the outline is compared with where MoveBy really
  // puts the drawable. The child ends at 307 in a parent 1000 wide and starts 100 below its top,
  // so 900 to the right and 500 up both overshoot.
  struct Case {
    const char* what;
    std::int32_t dx, dy;
    const CGridSteps* grid;
    bool clamp;
  } const cases[] = {
      {"restricted at the parent's right edge", 900, 0, nullptr, true},
      {"restricted at the parent's top edge", 0, -500, nullptr, true},
      {"snapped", 13, 37, &grid, false},
      {"unchanged without grid or clamp", 900, -500, nullptr, false},
  };
  for (const Case& c : cases) {
    // MoveBy changes the rectangles, so each case builds its own drawables.
    CDrawable* parent = AddBox(nullptr, {1000, 1000, 2000, 2000});
    CDrawable* child = Add(restricted, parent, {100, 100, 307, 300});
    CDrawable* grandchild = AddBox(child, {10, 10, 50, 50});
    dc.figures.clear();
    // The outline has to be drawn before the move, as it starts from the rectangle the child has
    // now. Both calls get the same offsets, grid and clamp.
    child->DrawMoveFeedback(dc, 1.0f, c.dx, c.dy, c.grid, c.clamp);
    child->MoveBy(c.dx, c.dy, c.grid, c.clamp, false);
    auto logical = [](const CIntRect& r) {
      return Corners({r.left, -r.top, r.right, -r.bottom});
    };
    ASSERT_EQ(dc.figures.size(), 2u) << c.what;
    EXPECT_EQ(dc.figures[0].points, logical(child->GetAbsoluteRect())) << c.what;
    EXPECT_EQ(dc.figures[1].points, logical(grandchild->GetAbsoluteRect())) << c.what;
  }
}

TEST_F(DrawableFeedbackTest, ResizeFeedbackOutlinesTheChildrenWhereTheirAttachmentPutsThem) {
  StandInDrawableType& corner = AddType("Corner", NODE);
  // With this setting the child keeps its size and its distance from the bottom right corner, as
  // the figures at the end of the test show.
  corner.attach = 0x2222;
  CDrawable* parent = AddBox(nullptr, {1000, 1000, 2000, 2000});
  CDrawable* box = AddBox(parent, {100, 100, 400, 300});
  CDrawable* child = Add(corner, box, {200, 150, 280, 190});
  CDrawable* grandchild = Add(corner, child, {40, 20, 70, 35});
  box->DrawResizeFeedback(dc, 1.0f, kHandleBottomRight, 150, 75, nullptr);
  box->ResizeByHandle(kHandleBottomRight, 150, 75, nullptr);
  ASSERT_EQ(dc.figures.size(), 3u);
  // The figures are expected parent first, each child after the drawable that holds it.
  const CDrawable* drawn[] = {box, child, grandchild};
  for (int i = 0; i < 3; ++i) {
    const CIntRect r = drawn[i]->GetAbsoluteRect();
    EXPECT_EQ(dc.figures[i].points, Corners({r.left, -r.top, r.right, -r.bottom})) << i;
  }
  // The box grows by 150 and 75, and the child goes from (1300, 1250) to (1450, 1325), still 80 by
  // 40. Fixed numbers are needed here because the loop above would also pass if outline and resize
  // were wrong in the same way.
  EXPECT_EQ(child->GetAbsoluteRect(), (CIntRect{1450, 1325, 1530, 1365}));
}

}  // namespace
}  // namespace zarn
