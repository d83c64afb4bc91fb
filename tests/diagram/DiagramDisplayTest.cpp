// What the diagram view shows apart from its window: the zoom steps and their items' states,
// scroll sizes, the wheel's scroll, rulers, grid points and page breaks.
#include "diagram/DiagramDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Input.h"
#include "support/RecordingDC.h"

namespace zarn {
namespace {

using testing::RecordingDC;

// One command given at one zoom: whether it counts as acting, and the zoom that holds afterwards.
struct ZoomStep {
  unsigned id;
  float from;
  bool acts;
  float to;
};

// The steps are 0.5, 0.74, 1.0 and 1.5. At a zoom between them, such as 1.2 or 0.65, stepping in
// or out still counts as acting but leaves the zoom as it was, whereas the four fixed commands set
// their zoom from anywhere. The floats are compared exactly, so the 75 % command has to give the
// same 0.74 that the steps use.
TEST(DiagramDisplay, ZoomCommandsStepThroughTheFourZoomsAndStopAtTheEnds) {
  const ZoomStep steps[] = {
      {ID_VIEW_ZOOM_IN, 0.5f, true, 0.74f},   {ID_VIEW_ZOOM_IN, 0.74f, true, 1.0f},
      {ID_VIEW_ZOOM_IN, 1.0f, true, 1.5f},    {ID_VIEW_ZOOM_IN, 1.5f, false, 1.5f},
      {ID_VIEW_ZOOM_IN, 1.2f, true, 1.2f},    {ID_VIEW_ZOOM_OUT, 1.5f, true, 1.0f},
      {ID_VIEW_ZOOM_OUT, 1.0f, true, 0.74f},  {ID_VIEW_ZOOM_OUT, 0.74f, true, 0.5f},
      {ID_VIEW_ZOOM_OUT, 0.5f, false, 0.5f},  {ID_VIEW_ZOOM_OUT, 0.65f, true, 0.65f},
      {ID_VIEW_ZOOM_50, 1.5f, true, 0.5f},    {ID_VIEW_ZOOM_75, 0.5f, true, 0.74f},
      {ID_VIEW_ZOOM_100, 0.74f, true, 1.0f},  {ID_VIEW_ZOOM_150, 0.74f, true, 1.5f},
  };
  for (const ZoomStep& step : steps) {
    EXPECT_EQ(ZoomCommandActs(step.id, step.from), step.acts) << step.id << " at " << step.from;
    EXPECT_EQ(ZoomAfterCommand(step.id, step.from), step.to) << step.id << " at " << step.from;
  }
  EXPECT_FALSE(ZoomCommandActs(ID_GRID_SNAP, 1.0f));
}

TEST(DiagramDisplay, ZoomItemsAreEnabledAndCheckedByTheZoom) {
  // Enabled Zoom In, enabled Zoom Out, then the checks of 50, 75, 100 and 150 %.
  struct Row {
    float zoom;
    bool in, out, c50, c75, c100, c150;
  };
  // The last row lies between two steps: no zoom item is checked, Zoom In is disabled and Zoom Out
  // is enabled.
  const Row rows[] = {
      {0.5f, true, false, true, false, false, false},
      {0.74f, true, true, false, true, false, false},
      {1.0f, true, true, false, false, true, false},
      {1.5f, false, true, false, false, false, true},
      {1.4f, false, true, false, false, false, false},
  };
  for (const Row& row : rows) {
    // Each state comes from a fresh CCmdUI, so an earlier update cannot show through in a later
    // check.
    auto state = [&](unsigned id) {
      CCmdUI ui(id);
      UpdateZoomCommand(ui, row.zoom);
      return ui;
    };
    EXPECT_EQ(state(ID_VIEW_ZOOM_IN).IsEnabled(), row.in) << row.zoom;
    EXPECT_EQ(state(ID_VIEW_ZOOM_OUT).IsEnabled(), row.out) << row.zoom;
    EXPECT_EQ(state(ID_VIEW_ZOOM_50).IsChecked(), row.c50) << row.zoom;
    EXPECT_EQ(state(ID_VIEW_ZOOM_75).IsChecked(), row.c75) << row.zoom;
    EXPECT_EQ(state(ID_VIEW_ZOOM_100).IsChecked(), row.c100) << row.zoom;
    EXPECT_EQ(state(ID_VIEW_ZOOM_150).IsChecked(), row.c150) << row.zoom;
  }
}

TEST(DiagramDisplay, ScrollSizesAreTheCanvasAtTheZoomInTwentiethsAndFourHundredths) {
  // The canvas is 20000 units at zoom 1, so 14800 at 0.74. A page is a twentieth of that, 740, and
  // a line a four-hundredth, 37.
  const DiagramScrollSizes at74 = ScrollSizesAt(0.74f);
  EXPECT_EQ(at74.total, (CSize{14800, 14800}));
  EXPECT_EQ(at74.page, (CSize{740, 740}));
  EXPECT_EQ(at74.line, (CSize{37, 37}));
  EXPECT_EQ(ScrollSizesAt(1.5f).line, (CSize{75, 75}));
}

TEST(DiagramDisplay, WheelNotchesScrollFourLinesOrEightWithControlAndSidewaysWithShift) {
  struct Turn {
    unsigned flags;
    int delta;
    bool horizontal;
    int amount;
  };
  const CSize line{14, 10};
  // A notch is a delta of 120, and turning forward gives a negative amount. One notch down the
  // view is 4 * 10 = 40; two notches with Shift and Control use the line width, 2 * 8 * 14 = 224.
  // A delta of 100 is less than a notch and scrolls nothing.
  const Turn turns[] = {
      {0, 120, false, -40},           {MK_CONTROL, 120, false, -80},
      {0, -120, false, 40},           {0, -360, false, 120},
      {MK_SHIFT, -120, true, 56},     {MK_SHIFT | MK_CONTROL, 240, true, -224},
      {0, 100, false, 0},
  };
  for (const Turn& turn : turns) {
    const WheelScroll scroll = WheelScrollOf(turn.flags, turn.delta, line);
    EXPECT_EQ(scroll.horizontal, turn.horizontal) << turn.flags << " " << turn.delta;
    EXPECT_EQ(scroll.amount, turn.amount) << turn.flags << " " << turn.delta;
  }
  // The arguments are position, amount, total size and view size. The position must stay between 0
  // and total less view: from 10 only -10 is left, and from 5000 only 5594 - 500 - 5000 = 94.
  EXPECT_EQ(ClampScrollAmount(10, -40, 5594, 500), -10);
  EXPECT_EQ(ClampScrollAmount(5000, 200, 5594, 500), 94);
  EXPECT_EQ(ClampScrollAmount(0, 50, 300, 500), 0) << "a view larger than the canvas";
}

struct Line {
  CPoint from, to;
  friend bool operator==(const Line&, const Line&) = default;
};

// Keeps the drawing order and leaves out other figures, such as the rulers' rectangles. The
// comparisons therefore also fix the order in which the lines are drawn.
std::vector<Line> LinesOf(const RecordingDC& dc) {
  std::vector<Line> lines;
  for (const auto& figure : dc.figures) {
    if (figure.kind == DeviceFigure::Kind::kLine) lines.push_back({figure.points[0], figure.points[1]});
  }
  return lines;
}

struct Label {
  std::string text;
  CPoint at;
  friend bool operator==(const Label&, const Label&) = default;
};

std::vector<Label> LabelsOf(const RecordingDC& dc) {
  std::vector<Label> labels;
  for (const auto& text : dc.texts) labels.push_back({text.text, text.origin});
  return labels;
}

TEST(DiagramDisplay, RulersTickEveryCentimetreWithTheEvenOnesShortFromAnOddScrollPosition) {
  RecordingDC dc;  // logical units are pixels here, so the calls read as given
  // Scrolled to 1.5 cm across and 0.2 cm down, 4.1 cm wide and 3.8 cm high.
  dc.SetBkMode(OPAQUE);
  // The rectangle is left, top, right and bottom with y pointing up, so going down the view makes
  // y smaller. Both rulers are 52 units wide, and their ticks start 4 units from the inner edge:
  // -20 - 52 + 4 = -68 along the top and 150 + 52 - 4 = 198 down the left.
  DrawRulers(dc, {150, -20, 560, -400}, 1.0f);
  ASSERT_GE(dc.figures.size(), 2u);
  EXPECT_EQ(dc.figures[0].kind, DeviceFigure::Kind::kRectangle);
  EXPECT_EQ(dc.figures[0].points, (std::vector<CPoint>{{150, -20}, {560, -72}}));
  EXPECT_EQ(dc.figures[1].points, (std::vector<CPoint>{{150, -20}, {202, -400}}));
  EXPECT_EQ(dc.figures[0].brush.GetColour(), GetStockBrush(LTGRAY_BRUSH)->GetColour());
  // Long ticks measure 26 units and short ones 13. A tick exactly on the edge of the view, like
  // the one at -400, is still drawn.
  const std::vector<Line> expected = {
      // Along the top: 2 and 4 cm labelled (short), 3 and 5 cm long.
      {{200, -68}, {200, -55}}, {{300, -68}, {300, -42}},
      {{400, -68}, {400, -55}}, {{500, -68}, {500, -42}},
      // Down the left: 1 and 3 cm long, 2 and 4 cm short.
      {{198, -100}, {172, -100}}, {{198, -200}, {185, -200}},
      {{198, -300}, {172, -300}}, {{198, -400}, {185, -400}},
  };
  EXPECT_EQ(LinesOf(dc), expected);
  // The even centimetres' numbers, left of their ticks along the top, above them down the left.
  const std::vector<Label> labels = {
      {"2", {194, -22}}, {"4", {394, -22}}, {"2", {168, -184}}, {"4", {168, -384}}};
  EXPECT_EQ(LabelsOf(dc), labels);
  for (const auto& text : dc.texts) {
    EXPECT_EQ(text.colour, 0x000000u);
    EXPECT_FALSE(text.opaque);
  }
  // OPAQUE was set before the call and the numbers are drawn transparent, so this fails if the
  // mode is not restored.
  EXPECT_EQ(dc.GetBkMode(), OPAQUE) << "the mode is put back";
  EXPECT_EQ(dc.GetCurrentPen(), GetStockPen(BLACK_PEN));

  // At 0.74 a centimetre is 74 units: 148 is the 2 cm tick.
  RecordingDC zoomed;
  // Tick lengths and ruler width do not shrink with the zoom, only the spacing does. The next tick
  // down the left would be at -74, below the view's end at -60.
  DrawRulers(zoomed, {100, 0, 230, -60}, 0.74f);
  const std::vector<Line> ticks = {{{148, -48}, {148, -35}}, {{222, -48}, {222, -22}},
                                   // the top of the canvas: an even centimetre, unlabelled
                                   {{148, 0}, {135, 0}}};
  EXPECT_EQ(LinesOf(zoomed), ticks);
  EXPECT_EQ(LabelsOf(zoomed), (std::vector<Label>{{"2", {142, -2}}})) << "0 is not written";

  // Three digits from 100 cm on sit further left.
  RecordingDC far;
  DrawRulers(far, {9950, -20, 10010, -60}, 1.0f);
  // The number starts 20 units left of its tick at 10000 and not 6, which makes room for the third
  // digit.
  EXPECT_EQ(LabelsOf(far), (std::vector<Label>{{"100", {9980, -22}}}));
}

TEST(DiagramDisplay, GridPointsFallOnMultiplesOfTwiceTheStepAtTheZoom) {
  RecordingDC dc;
  DrawGridPoints(dc, {0, 0, 120, -60}, CGridSteps{25, 30}, 1.0f);
  std::vector<CPoint> points;
  for (const auto& pixel : dc.pixels) points.push_back(pixel.at);
  // Steps of 50 across and 60 down (y up: 0, -60).
  const std::vector<CPoint> expected = {{0, -60}, {50, -60}, {100, -60}, {0, 0}, {50, 0}, {100, 0}};
  EXPECT_EQ(points, expected);
  RecordingDC zoomed;
  DrawGridPoints(zoomed, {0, 0, 80, -10}, CGridSteps{25, 25}, 0.74f);
  // Adding 0.1 before truncating keeps a product that falls just short of a whole number from
  // losing a unit. The points are at 0, 37 and 74, in a single row, because the next row at -37 is
  // below the view.
  ASSERT_EQ(zoomed.pixels.size(), 3u) << "steps of trunc(50 * 0.74 + 0.1) = 37";
  EXPECT_EQ(zoomed.pixels[2].at, (CPoint{74, 0}));
}

TEST(DiagramDisplay, PageBreaksAreDottedGreyLinesOnTheBackgroundAndPutTheContextBack) {
  RecordingDC dc;
  // Mode and colour are set to values that the drawing does not use, so the checks at the end can
  // tell whether they were put back.
  dc.SetBkMode(TRANSPARENT);
  dc.SetBkColor(0x123456);
  DrawPageBreaks(dc, {0, 0, 2500, -3000}, CSize{1900, 2770}, 1.0f, 0xFFFFF0);
  // Lines fall on multiples of the page size, starting at 0, with the vertical ones first. The
  // next would be at 3800 across and -5540 down, both outside the view.
  const std::vector<Line> expected = {{{0, 0}, {0, -3000}},  {{1900, 0}, {1900, -3000}},
                                      {{0, 0}, {2500, 0}},   {{0, -2770}, {2500, -2770}}};
  EXPECT_EQ(LinesOf(dc), expected);
  ASSERT_FALSE(dc.figures.empty());
  EXPECT_EQ(dc.figures[0].pen.GetStyle(), PS_DOT);
  EXPECT_EQ(dc.figures[0].pen.GetColour(), 0xC0C0C0u);
  // With an opaque background mode the gaps of a dotted pen are filled with the background colour,
  // so the diagram's own colour has to be set for them.
  EXPECT_EQ(dc.figures[0].bkMode, OPAQUE);
  EXPECT_EQ(dc.figures[0].bkColour, 0xFFFFF0u);
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
  EXPECT_EQ(dc.GetBkColor(), 0x123456u);
  EXPECT_EQ(dc.GetCurrentPen(), GetStockPen(BLACK_PEN));
  EXPECT_EQ(PrintablePageSize(), CSize{}) << "no printer known: no page breaks";
}

}  // namespace
}  // namespace zarn
