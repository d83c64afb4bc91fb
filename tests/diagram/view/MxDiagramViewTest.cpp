// The diagram view on a real window: a sub-window of the main window's MDI area showing a
// diagram of boxes (drawn as ellipses) at its zoom, with commands through the main window's
// router, scrolling that keeps the rulers in place and leaves the same picture as a fresh
// repaint, showing an instance within the scroll range, tooltips and the hints that close it.
#include "diagram/view/MxDiagramView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QMdiArea>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolTip>
#include <QWheelEvent>

#include "app/ui/ChildFrame.h"
#include "app/ui/MainFrame.h"
#include "app/zARNWin32Doc.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/Drawable.h"
#include "diagram/DrawableFixture.h"
#include "diagram/view/DiagramViewFixture.h"
#include "platform/qt/CommandRouter.h"

namespace zarn {
namespace {

// The literals include the alpha byte 0xFF, so a comparison covers all 32 bits of a pixel.
constexpr QRgb kBackground = testing::kViewBackground, kWhite = 0xFFFFFFFF,
              kRulerGrey = 0xFFC0C0C0;

// GoogleTest builds a new fixture for each test, so zoom, scroll position and selection from one
// test do not reach the next.
class MxDiagramViewTest : public testing::DiagramViewFixture {
 protected:
  // The box is added behind the view's back, so the view has to be invalidated and settled here
  // before a test may read pixels of it.
  MxDiagramViewTest() {
    box = AddBox(nullptr, {100, 100, 400, 300});
    boxType->toolTip = "A box";
    view->Invalidate(true);
    Settle();
  }

  // The copy holds the picture that scrolling left apart from the one FreshRepaint paints next. A
  // strip that scrolling moved wrongly or failed to paint shows up as a difference between the
  // two.
  void ExpectSameAsFreshRepaint(const char* after) {
    Settle();
    const QImage scrolled = view->BackBuffer().copy();
    const QImage fresh = FreshRepaint();
    EXPECT_TRUE(scrolled == fresh) << "after " << after;
  }
  // A delta of 120 is one notch of the wheel, negative toward the user. The event goes straight to
  // the viewport, and Settle then lets the repaint finish before the caller reads positions or
  // pixels.
  void Wheel(int delta, Qt::KeyboardModifiers keys) {
    QWheelEvent event(QPointF(200, 200), view->viewport()->mapToGlobal(QPointF(200, 200)),
                      QPoint(), QPoint(0, delta), Qt::NoButton, keys, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &event);
    Settle();
  }
  // Asks the command's update for its check mark without executing the command.
  bool Checked(unsigned id) { return main.Commands().Update(id).IsChecked(); }

  CDrawable* box = nullptr;
};

TEST_F(MxDiagramViewTest, ShowsTheDiagramAtZoomOneAndAtSeventyFourPercent) {
  EXPECT_EQ(main.MdiArea()->currentSubWindow(), frame);
  EXPECT_TRUE(Checked(ID_VIEW_ZOOM_100));
  // At 96 pixels an inch the box covers pixels 38 to 151 across and 38 to 113 down.
  EXPECT_EQ(Pixel(94, 75), kWhite);
  // Inside the ellipse at zoom 1, whose box ends at row 113. At 0.74 the box ends at row 84 (300 *
  // 0.74 * 96 / 254), so the same pixel must then show the background.
  EXPECT_EQ(Pixel(100, 100), kWhite);
  EXPECT_EQ(Pixel(20, 20), kBackground);
  // 7559 pixels are 20000 units at 96 pixels an inch (20000 * 96 / 254); at zoom 0.74 they become
  // 5594.
  EXPECT_EQ(view->GetTotalDeviceSize(), (CSize{7559, 7559}));

  ASSERT_TRUE(main.Commands().Execute(ID_VIEW_ZOOM_75));
  Settle();
  // The zoom behind the 75 command is 0.74. The f suffix matters, because the double 0.74 is not
  // equal to the float.
  EXPECT_EQ(view->GetZoom(), 0.74f);
  EXPECT_TRUE(Checked(ID_VIEW_ZOOM_75));
  EXPECT_FALSE(Checked(ID_VIEW_ZOOM_100));
  EXPECT_EQ(view->GetTotalDeviceSize(), (CSize{5594, 5594}));
  // The ellipse's centre moved with the zoom: 94.5 * 0.74 is about 70 and 75.6 * 0.74 about 56.
  EXPECT_EQ(Pixel(70, 56), kWhite);
  EXPECT_EQ(Pixel(100, 100), kBackground) << "the box shrank";

  // Zoom In from 1.5 is refused by its update; Zoom Out goes back.
  ASSERT_TRUE(main.Commands().Execute(ID_VIEW_ZOOM_150));
  EXPECT_FALSE(main.Commands().Execute(ID_VIEW_ZOOM_IN));
  EXPECT_EQ(view->GetZoom(), 1.5f);
  ASSERT_TRUE(main.Commands().Execute(ID_VIEW_ZOOM_OUT));
  EXPECT_EQ(view->GetZoom(), 1.0f);

  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(main.Commands().Execute(ID_VIEW_ZOOM_75));
  // 14 * 254 / 96 gives the 37 logical units, and 37 / 0.74 gives 50 model units. Model y grows
  // downward, so it comes out positive although logical y is negative there.
  view->DeviceToModel({14, 14}, x, y);  // 37 logical units
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 50);
}

TEST_F(MxDiagramViewTest, GridAndRulerCommandsToggleAndCheckTheirItems) {
  EXPECT_TRUE(Checked(ID_GRID_SNAP));
  // Snapping stays off for the rest of the test, so the points seen below show that drawing the
  // grid does not depend on snapping to it.
  ASSERT_TRUE(main.Commands().Execute(ID_GRID_SNAP));
  EXPECT_EQ(view->GetGrid(), nullptr);
  EXPECT_FALSE(Checked(ID_GRID_SNAP));
  EXPECT_FALSE(Checked(ID_VIEW_RULERS));
  ASSERT_TRUE(main.Commands().Execute(ID_VIEW_RULERS));
  ASSERT_TRUE(main.Commands().Execute(ID_GRID_POINTS));
  EXPECT_TRUE(Checked(ID_VIEW_RULERS));
  EXPECT_TRUE(Checked(ID_GRID_POINTS));
  Settle();
  EXPECT_EQ(Pixel(3, 150), kRulerGrey);
  EXPECT_EQ(Pixel(300, 15), kRulerGrey);  // below the labels, between two ticks
  // A grid point every 50 units: at logical (300, -300), pixel (113, 113).
  EXPECT_EQ(Pixel(113, 113), 0xFF000000);
}

TEST_F(MxDiagramViewTest, ScrollingKeepsTheRulersAndLeavesWhatAFreshRepaintGives) {
  // The extra boxes lie partly beyond the first screenful, so the strips that scrolling uncovers
  // have something to draw.
  AddBox(nullptr, {600, 500, 1500, 1400});
  AddBox(nullptr, {2000, 300, 2600, 2600});
  // The rulers must stay put while the diagram moves under them, which is where shifting old
  // pixels could go wrong.
  main.Commands().Execute(ID_VIEW_RULERS);
  main.Commands().Execute(ID_GRID_POINTS);
  Settle();
  const int line = view->GetLineDeviceSize().cy;
  ASSERT_EQ(line, 19);  // 50 units

  view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view->GetScrollPos(SB_VERT), line);
  EXPECT_EQ(view->GetState(), STATE_IDLE) << "the repaint after the scroll is done";
  ExpectSameAsFreshRepaint("a line down");
  EXPECT_EQ(Pixel(5, 150), kRulerGrey);

  view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(view->GetScrollPos(SB_HORZ), view->GetPageDeviceSize().cx);
  ExpectSameAsFreshRepaint("a page right");

  // Only one line of 19 pixels lies above, so this page step is cut short and the picture moves by
  // less than a page.
  view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(view->GetScrollPos(SB_VERT), 0) << "clamped at the top";
  ExpectSameAsFreshRepaint("a page up");

  // A plain notch scrolls 4 lines and one with Ctrl 8. With lines of 19 pixels the position goes
  // from 0 to 76, then 228, and back to 152.
  Wheel(-120, Qt::NoModifier);
  EXPECT_EQ(view->GetScrollPos(SB_VERT), 4 * line) << "a notch toward the user";
  Wheel(-120, Qt::ControlModifier);
  EXPECT_EQ(view->GetScrollPos(SB_VERT), 12 * line);
  Wheel(120, Qt::NoModifier);
  EXPECT_EQ(view->GetScrollPos(SB_VERT), 8 * line);
  const int across = view->GetScrollPos(SB_HORZ);
  // Shift turns the wheel sideways. The view is already a page to the right, so the expected
  // position is counted from there.
  Wheel(-120, Qt::ShiftModifier);
  EXPECT_EQ(view->GetScrollPos(SB_HORZ), across + 4 * view->GetLineDeviceSize().cx);
  ExpectSameAsFreshRepaint("the wheel");
  EXPECT_EQ(Pixel(3, 300), kRulerGrey) << "left of the labels";
}

TEST_F(MxDiagramViewTest, ShowingAnInstanceCentresItWithinTheScrollRangeAndSelectsIt) {
  // The box ends 100 units short of the 20000 unit canvas, too near the corner to be centred
  // without scrolling past the end.
  CDrawable* far = AddBox(nullptr, {19500, 19600, 19900, 19900});
  testing::StandInDrawableType& flowType = AddType("Flow", LINK);
  auto* toFar = Add<testing::StandInLink>(flowType, nullptr, {400, 300, 19500, 19600});
  toFar->source = box;
  toFar->destination = far;
  // This link touches the first box but not the far one, so the selection counts differ: 2 for the
  // far box with its one link, 3 for the first box with both.
  auto* elsewhere = Add<testing::StandInLink>(flowType, nullptr, {100, 100, 400, 300});
  elsewhere->source = box;
  elsewhere->destination = diagram.get();
  view->ShowInstance(far);
  const QScrollBar& h = *view->horizontalScrollBar();
  const QScrollBar& v = *view->verticalScrollBar();
  EXPECT_EQ(h.value(), h.maximum()) << "no further than the canvas";
  EXPECT_EQ(v.value(), v.maximum());
  ASSERT_EQ(view->GetSelection().GetSize(), 2) << "with the link attached to it";
  EXPECT_TRUE(view->GetSelection().Find(far) >= 0);
  EXPECT_TRUE(view->GetSelection().Find(toFar) >= 0);
  ExpectSameAsFreshRepaint("showing the far box");

  view->ShowInstance(box);
  EXPECT_EQ(view->GetSelection().GetSize(), 3) << "both links start at the box";
  EXPECT_EQ(h.value(), 0);
  EXPECT_EQ(v.value(), 0);
  ExpectSameAsFreshRepaint("showing the first box");

  // Clearing the flag on the type affects both boxes. The earlier selection of the first box must
  // survive, though the view still scrolls to the far one.
  boxType->selectable = false;
  view->ShowInstance(far);
  EXPECT_TRUE(view->GetSelection().Find(box) >= 0) << "not Selectable: the selection stays";
  view->ShowInstance(diagram.get());  // no drawable
  // The scroll bars stand where the far box put them, so showing the diagram itself moved nothing.
  EXPECT_EQ(h.value(), h.maximum());
}

TEST_F(MxDiagramViewTest, TooltipsNameTheTopmostDrawableOrRepeatThePrompt) {
  // Both conditions are needed: a tip from an earlier call may still be visible when the view
  // ignores the new event.
  auto tipAt = [&](QPoint at) {
    QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    return event.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_TRUE(tipAt({94, 75}).contains("A box"));
  // The drawable's own text wins over its type's. The prompt is used only once both are empty, and
  // only over a drawable.
  box->SetToolTip("This box");
  EXPECT_TRUE(tipAt({94, 75}).contains("This box"));
  box->SetToolTip("");
  boxType->toolTip.clear();
  view->SetStatusPrompt("Pick a place");
  EXPECT_EQ(main.statusBar()->currentMessage(), "Pick a place");
  EXPECT_TRUE(tipAt({94, 75}).contains("Pick a place"));
  EXPECT_TRUE(tipAt({300, 300}).isEmpty()) << "nothing there";
  view->ShowDefaultPrompt();
  EXPECT_EQ(main.statusBar()->currentMessage(), "Right click for options");
  // The tooltip belongs to the whole application, so it is hidden before another test can find it.
  QToolTip::hideText();
}

TEST_F(MxDiagramViewTest, ADeletedDiagramClosesTheWindowAtTheNextIdleHint) {
  // The pointer turns null when the frame is destroyed, which makes the deletion observable
  // without touching the frame.
  QPointer<CzARNWin32ChildFrame> watched = frame;
  view->OnUpdate(nullptr, HINT_CHANGED, diagram.get());
  EXPECT_EQ(frame->GetCaption(), "Plan");
  view->GetSelection().Add(box);
  // The view lets go of the diagram and its selection at once, but the frame stays until the idle
  // hint; another hint in between does not close it.
  view->OnUpdate(nullptr, HINT_DELETED | HINT_VIEWS_ONLY, diagram.get());
  EXPECT_TRUE(view->IsDiagramGone());
  EXPECT_EQ(view->GetDiagram(), nullptr);
  EXPECT_EQ(frame->GetShownInstance(), nullptr);
  EXPECT_TRUE(view->GetSelection().IsEmpty()) << "nothing of the lost diagram is held";
  view->OnUpdate(nullptr, HINT_CHANGED, nullptr);
  EXPECT_FALSE(frame->IsBeingDestroyed());
  view->OnUpdate(nullptr, HINT_IDLE, nullptr);
  EXPECT_TRUE(frame->IsBeingDestroyed());
  // Deferred deletion normally waits for the event loop, which the test does not run, so the
  // posted event is delivered by hand. The frame must not be used afterwards.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
}

TEST_F(MxDiagramViewTest, AReloadThatLostTheDiagramClosesTheWindow) {
  QPointer<CzARNWin32ChildFrame> watched = frame;
  view->OnUpdate(nullptr, HINT_DELETED, box);  // not the diagram: nothing
  EXPECT_EQ(view->GetDiagram(), diagram.get());
  // Unlike a deletion, a reload closes the window within the same call, with no idle hint needed.
  view->OnUpdate(nullptr, HINT_RELOADED, nullptr);
  EXPECT_EQ(view->GetDiagram(), nullptr);
  EXPECT_EQ(frame->GetShownInstance(), nullptr);
  EXPECT_TRUE(frame->IsBeingDestroyed());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
}

}  // namespace
}  // namespace zarn
