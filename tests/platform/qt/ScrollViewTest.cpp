// The scroll view's window surface: passes that paint the invalid area into the back buffer
// after queued input, the erase hook, "update now" inside a pass, validation, scrolling that
// moves the buffer's pixels of a sub-rectangle and leaves child windows alone, the bars' codes
// in logical sizes, wheel notches and tooltips.
#include "platform/qt/ScrollView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <functional>
#include <string>
#include <vector>

namespace zarn {
namespace {

constexpr COLORREF kPaper = 0xFFFFFF, kInk = 0x0000FF;

// A view that logs its passes and, unless told otherwise, fills its clip box with ink and draws
// a pixel of the pass number's colour at every (x, y) with x = y.
class LoggingView final : public CScrollView {
 public:
  LoggingView() { resize(200, 150); }

  std::vector<std::string> log;
  std::vector<CRect> clipBoxes;
  std::function<void(CDC&)> draw;
  std::vector<std::pair<unsigned, int>> wheels;
  CRect tool{10, 10, 50, 30};
  int textRequests = 0;
  int depth = 0;

  using CScrollView::OnScrollBy;

 protected:
  void OnDraw(CDC& dc) override {
    ++depth;
    log.push_back(depth > 1 ? "nested draw" : "draw");
    clipBoxes.push_back(dc.GetDeviceClipBox());
    if (draw) draw(dc);
    --depth;
  }
  bool OnEraseBkgnd(CDC& dc) override {
    log.push_back("erase");
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    dc.FillSolidRect(0, 0, 1000, 1000, kPaper);  // everywhere: the surface keeps the rest
    return true;
  }
  bool OnMouseWheel(unsigned flags, int delta, CPoint) override {
    wheels.push_back({flags, delta});
    return true;
  }
  bool OnToolHitTest(CPoint point, CRect& rect) override {
    if (point.x < tool.left || point.x >= tool.right) return false;
    rect = tool;
    return true;
  }
  std::string GetToolTipText() override {
    ++textRequests;
    return "<b>not bold</b>";
  }
};

class ScrollViewTest : public ::testing::Test {
 protected:
  ScrollViewTest() {
    view.show();
    QApplication::processEvents();
    view.log.clear();
    view.clipBoxes.clear();
  }

  QRgb Pixel(int x, int y) const { return view.BackBuffer().pixel(x, y); }
  static void FillInk(CDC& dc) {
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    dc.FillSolidRect(0, 0, 1000, 1000, kInk);  // everywhere, so that the clipping shows
  }

  LoggingView view;
};

constexpr QRgb kPaperRgb = 0xFFFFFFFF, kInkRgb = 0xFFFF0000;

TEST_F(ScrollViewTest, APassPaintsOnlyTheInvalidAreaErasingItWhenAsked) {
  view.draw = FillInk;
  const CRect area{20, 30, 60, 50};
  view.InvalidateRect(&area, false);
  EXPECT_TRUE(view.log.empty()) << "nothing is painted before control returns to the loop";
  QApplication::processEvents();
  ASSERT_EQ(view.log, (std::vector<std::string>{"draw"}));
  EXPECT_EQ(view.clipBoxes.back(), area);
  EXPECT_EQ(Pixel(20, 30), kInkRgb);
  EXPECT_EQ(Pixel(59, 49), kInkRgb);
  EXPECT_NE(Pixel(60, 49), kInkRgb);
  EXPECT_NE(Pixel(19, 30), kInkRgb);

  // With erasing the hook runs first; several areas make one pass over their box, and only
  // the areas themselves change.
  view.draw = nullptr;
  const CRect a{0, 0, 10, 10}, b{100, 100, 110, 110};
  view.InvalidateRect(&a, true);
  view.InvalidateRect(&b, false);
  QApplication::processEvents();
  EXPECT_EQ(view.log, (std::vector<std::string>{"draw", "erase", "draw"}));
  EXPECT_EQ(view.clipBoxes.back(), (CRect{0, 0, 110, 110}));
  EXPECT_EQ(Pixel(105, 105), kPaperRgb);
  EXPECT_EQ(Pixel(30, 40), kInkRgb) << "inside the box but outside the areas";
}

TEST_F(ScrollViewTest, ShowingTheWindowOnlyCopiesTheBuffer) {
  view.draw = FillInk;
  view.Invalidate(false);
  view.UpdateWindow();
  view.log.clear();
  const QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(view.log.empty());
  EXPECT_EQ(shown.pixel(5, 5), kInkRgb);
}

TEST_F(ScrollViewTest, QueuedInputIsHandledBeforeThePass) {
  struct Input : QObject {
    std::vector<std::string>* log;
    bool event(QEvent* e) override {
      if (e->type() != QEvent::User) return QObject::event(e);
      log->push_back("input");
      return true;
    }
  } input;
  input.log = &view.log;
  view.Invalidate(false);
  QCoreApplication::postEvent(&input, new QEvent(QEvent::User));
  QApplication::processEvents();
  EXPECT_EQ(view.log, (std::vector<std::string>{"input", "draw"}));
}

TEST_F(ScrollViewTest, UpdateNowInsideAPassRunsTheNextPassOnceItHasReturned) {
  int passes = 0;
  view.draw = [&](CDC&) {
    if (++passes < 3) {
      view.Invalidate(false);
      view.UpdateWindow();
    }
  };
  view.Invalidate(false);
  view.UpdateWindow();
  EXPECT_EQ(view.log, (std::vector<std::string>{"draw", "draw", "draw"}));
  EXPECT_FALSE(view.HasInvalidArea());
}

TEST_F(ScrollViewTest, ValidatingTakesAreasOutOfTheNextPass) {
  const CRect a{0, 0, 50, 50}, b{0, 0, 20, 50};
  view.InvalidateRect(&a, true);
  view.ValidateRect(&b);
  EXPECT_EQ(view.GetUpdateRect(), (CRect{20, 0, 50, 50}));
  view.ValidateRect(nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(view.log.empty());
}

TEST_F(ScrollViewTest, ScrollingMovesThePixelsOfTheRectangleAndLeavesChildWindows) {
  QLabel child("control", view.viewport());
  child.move(100, 100);
  child.show();
  view.draw = [](CDC& dc) {
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    dc.FillSolidRect(40, 40, 10, 10, kInk);
    dc.FillSolidRect(2, 2, 5, 5, kInk);  // inside the band that stays
  };
  view.Invalidate(true);
  view.UpdateWindow();
  view.log.clear();
  view.draw = nullptr;

  const CRect clip{10, 10, 200, 150};
  view.ScrollWindow(-20, 15, &clip);
  EXPECT_EQ(Pixel(20, 55), kInkRgb);
  EXPECT_EQ(Pixel(29, 64), kInkRgb);
  EXPECT_EQ(Pixel(45, 45), kPaperRgb) << "the old place shows what moved in";
  EXPECT_EQ(Pixel(4, 4), kInkRgb) << "outside the rectangle nothing moves";
  EXPECT_EQ(child.pos(), QPoint(100, 100));
  // The uncovered strips (at the right and at the top of the rectangle) wait for a pass
  // with erasing.
  EXPECT_EQ(view.GetUpdateRect(), (CRect{10, 10, 200, 150}));
  QApplication::processEvents();
  EXPECT_EQ(view.log.front(), "erase");
}

TEST_F(ScrollViewTest, AScrollInsideAPassKeepsThePassClippedToItsArea) {
  // The pass paints only its area, scrolls, then paints again: what it painted before the
  // scroll moves with the picture, what it paints after stays inside its area.
  view.draw = [&](CDC& dc) {
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    dc.FillSolidRect(0, 0, 1000, 1000, kInk);
    view.ScrollWindow(30, 0);
    dc.FillSolidRect(0, 0, 1000, 1000, 0x00FF00);
  };
  const CRect area{0, 0, 20, 20};
  view.InvalidateRect(&area, false);
  view.UpdateWindow();
  EXPECT_EQ(Pixel(5, 5), 0xFF00FF00);
  EXPECT_EQ(Pixel(35, 5), kInkRgb) << "the first drawing moved right by 30";
  EXPECT_NE(Pixel(25, 5), 0xFF00FF00);
  EXPECT_NE(Pixel(5, 40), kInkRgb);
}

TEST_F(ScrollViewTest, BarsScrollByTheLogicalSizesInPixels) {
  // 14800, 740 and 37 units of 0.1 mm at 96 pixels per inch.
  view.SetScrollSizes(MM_LOMETRIC, {14800, 14800}, {740, 740}, {37, 37});
  EXPECT_EQ(view.GetTotalDeviceSize(), (CSize{5594, 5594}));
  EXPECT_EQ(view.GetPageDeviceSize(), (CSize{280, 280}));
  EXPECT_EQ(view.GetLineDeviceSize(), (CSize{14, 14}));
  const CRect client = view.GetClientRect();
  EXPECT_EQ(view.verticalScrollBar()->maximum(), 5594 - client.Height());

  view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view.GetDeviceScrollPosition(), (CPoint{0, 14}));
  view.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(view.GetDeviceScrollPosition(), (CPoint{280, 14}));
  view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(view.GetDeviceScrollPosition(), (CPoint{280, 0})) << "clamped at 0";
  view.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(view.GetScrollPos(SB_HORZ), 5594 - client.Width());

  // A prepared context has its origin at minus the position.
  CClientDC dc(view);
  EXPECT_EQ(dc.GetViewportOrg(), (CPoint{-(5594 - client.Width()), 0}));
  EXPECT_EQ(dc.GetMapMode(), MM_LOMETRIC);
}

TEST_F(ScrollViewTest, WheelTurnsArriveInWholeNotchesWithTheirKeys) {
  auto turn = [&](int delta, Qt::KeyboardModifiers keys) {
    QWheelEvent event(QPointF(5, 5), view.viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, keys, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
  };
  turn(60, Qt::NoModifier);
  EXPECT_TRUE(view.wheels.empty());
  turn(60, Qt::ControlModifier);
  turn(-240, Qt::ShiftModifier);
  turn(-130, Qt::ShiftModifier | Qt::ControlModifier);
  const std::vector<std::pair<unsigned, int>> expected = {
      {MK_CONTROL, 120}, {MK_SHIFT, -240}, {MK_SHIFT | MK_CONTROL, -130}};
  EXPECT_EQ(view.wheels, expected);
  turn(-110, Qt::NoModifier);  // the 10 left over from the last turn complete a notch
  EXPECT_EQ(view.wheels.back(), (std::pair<unsigned, int>{0, -120}));
}

TEST_F(ScrollViewTest, TooltipsCoverTheToolsRectangleAndShowTheirTextPlain) {
  auto ask = [&](QPoint at) {
    QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
  };
  ask(QPoint(100, 20));
  EXPECT_EQ(view.textRequests, 0) << "no tool, no text asked for";
  ask(QPoint(20, 20));
  EXPECT_EQ(view.textRequests, 1);
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_TRUE(QToolTip::text().contains("&lt;b&gt;not bold&lt;/b&gt;")) << QToolTip::text().toStdString();
  QToolTip::hideText();
}

}  // namespace
}  // namespace zarn
