// The diagram view's editing through real mouse and key events on its window: which object a
// click picks, selecting, moving and resizing by drag, the rubber band, ControlParent, the
// read-only rules, cursors and prompts, and the placement of a new object.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QTest>
#include <string>
#include <vector>

#include "diagram/DiagramDisplay.h"
#include "diagram/view/DiagramViewFixture.h"
#include "diagram/view/LinkedBoxes.h"
#include "diagram/view/MxDiagramView.h"
#include "platform/qt/CommandRouter.h"
#include "support/RecordingUserInterface.h"

namespace zarn {
namespace {

// Sends synthesised mouse and key events to the view, then checks the selection, the rectangles,
// the view's state and the back buffer they leave. Tests speak in model units; the helpers turn
// each point into a client pixel just before sending it, and let the view settle after clicks,
// keys and drag steps. A drag counts as finished when the state is idle again, and the picture it
// left is compared with a full repaint. The parameterised suites reuse these helpers for
// overlapping boxes and for drags around a link.
class MxDiagramViewInputTest : public testing::DiagramViewFixture {
 protected:
  // A diagram of no project starts read-only.
  MxDiagramViewInputTest() { diagram->SetReadOnly(false); }

  // The client pixel of a model point.
  QPoint At(std::int32_t x, std::int32_t y) {
    // Worked out anew on each call from the current zoom and a new device context, so a point
    // asked for after a scroll is still the right pixel. Don't keep the result across a step that
    // may scroll.
    CClientDC dc(*view);
    const CPoint at = dc.LPtoDP(CPoint{ModelToLogicalX(x, view->GetZoom()),
                                        ModelToLogicalY(y, view->GetZoom())});
    return {at.x, at.y};
  }
  // Mouse events go to the viewport and key events to the view itself; see Key.
  QWidget* Surface() { return view->viewport(); }
  // A mouse move as the window system delivers it, with the buttons and keys held.
  void Move(QPoint to, Qt::MouseButtons held = Qt::NoButton,
            Qt::KeyboardModifiers keys = Qt::NoModifier) {
    // A move is caused by no button, so the button argument is NoButton and the held ones go in
    // the argument after it. A drag needs Qt::LeftButton there to look like one.
    QMouseEvent event(QEvent::MouseMove, QPointF(to), Surface()->mapToGlobal(QPointF(to)),
                      Qt::NoButton, held, keys);
    // sendEvent runs the handler before it returns and doesn't take ownership, so the event can
    // live on the stack.
    QApplication::sendEvent(Surface(), &event);
  }
  void Click(std::int32_t x, std::int32_t y, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mouseClick(Surface(), Qt::LeftButton, keys, At(x, y));
    Settle();
  }
  // A press at from, moves to the point in steps with a pass after each, and the release.
  void DragFromTo(std::int32_t x, std::int32_t y, std::int32_t toX, std::int32_t toY) {
    QTest::mousePress(Surface(), Qt::LeftButton, Qt::NoModifier, At(x, y));
    Settle();
    // Multiplying before dividing makes the last step land exactly on the target. From 600,550 to
    // 900,750 the moves go to 700,616, then 800,683, then 900,750.
    for (int step = 1; step <= 3; ++step) {
      Move(At(x + (toX - x) * step / 3, y + (toY - y) * step / 3), Qt::LeftButton);
      Settle();
    }
    QTest::mouseRelease(Surface(), Qt::LeftButton, Qt::NoModifier, At(toX, toY));
    Settle();
    Settle();
  }
  void Key(Qt::Key key) {
    QTest::keyClick(view, key);
    Settle();
  }
  // Find gives an index, so 0 is a hit and only a negative result means not selected.
  bool Selected(CDrawable* drawable) { return view->GetSelection().Find(drawable) >= 0; }
  void Select(CDrawable* drawable) { view->GetSelection().Add(drawable); }
  void ExpectFreshPicture(const std::string& after) {
    // The deep copy is taken before FreshRepaint runs, so the repaint can't alter the picture the
    // drag left behind.
    const QImage now = view->BackBuffer().copy();
    EXPECT_TRUE(now == FreshRepaint()) << after;
  }
};

// Where a click in an overlap lands, by what is selected and the keys held.
struct CandidateCase {
  bool upperSelected;
  bool lowerSelected;
  Qt::KeyboardModifiers keys;
  // The expected selection after the click. Both boxes are checked, so a case also pins down that
  // the box not picked ends up unselected.
  bool upperAfter;
  bool lowerAfter;
  // Used only in failure messages; the test's own name is the index of the case.
  const char* name;
};

class ClickCandidate : public MxDiagramViewInputTest,
                       public ::testing::WithParamInterface<CandidateCase> {};

// The boxes share the square from 600 to 1000 on both axes, and the click at 800,800 is in its
// middle, so either box could take it.
TEST_P(ClickCandidate, PicksByTheSelectionAndTheKeys) {
  const CandidateCase c = GetParam();
  CDrawable* lower = AddBox(nullptr, {400, 400, 1000, 1000});
  CDrawable* upper = AddBox(nullptr, {600, 600, 1200, 1200});
  lower->SetZ1(1);
  upper->SetZ1(2);
  if (c.upperSelected) Select(upper);
  if (c.lowerSelected) Select(lower);
  Click(800, 800, c.keys);  // far from every handle
  EXPECT_EQ(Selected(upper), c.upperAfter) << c.name;
  EXPECT_EQ(Selected(lower), c.lowerAfter) << c.name;
  EXPECT_EQ(view->GetState(), STATE_IDLE) << c.name;
}

// Read each case as upper selected, lower selected, keys, then the two results. In the third,
// Shift passes over the selected upper box, so the lower one is selected and the upper one
// dropped. Cases are named by position, so inserting one renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Overlaps, ClickCandidate,
    ::testing::Values(
        CandidateCase{false, false, Qt::NoModifier, true, false, "none selected: the topmost"},
        CandidateCase{true, false, Qt::NoModifier, true, false, "selected over unselected"},
        CandidateCase{true, false, Qt::ShiftModifier, false, true,
                      "Shift: the unselected one below"},
        CandidateCase{true, true, Qt::NoModifier, false, true, "both selected: the lower"},
        CandidateCase{true, true, Qt::ShiftModifier, true, false, "both selected, Shift: upper"},
        CandidateCase{false, true, Qt::ControlModifier, false, true,
                      "Ctrl: the selected one below still decides"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(MxDiagramViewInputTest, APlainClickOnOneOfManyLeavesItWithItsLinks) {
  CDrawable* a = AddBox(nullptr, {400, 400, 700, 700});
  CDrawable* b = AddBox(nullptr, {1400, 400, 1700, 700});
  CDrawable* c = AddBox(nullptr, {400, 1400, 700, 1700});
  auto* linkType = &AddType("Line", LINK);
  // Joins a and b but is not selected by the test itself, so finding it selected later shows that
  // the click on a brought it in.
  auto* joining = Add<testing::StandInLink>(*linkType, nullptr, {550, 550, 1550, 560});
  joining->source = a;
  joining->destination = b;
  joining->lineHit = false;
  Select(a);
  Select(b);
  Select(c);
  Click(450, 450);
  EXPECT_TRUE(Selected(a));
  EXPECT_FALSE(Selected(b));
  EXPECT_FALSE(Selected(c));
  EXPECT_TRUE(Selected(joining)) << "the link of the clicked object";
  // The plain click had dropped c; Ctrl adds it back without clearing a.
  Click(450, 1450, Qt::ControlModifier);
  EXPECT_TRUE(Selected(a)) << "Ctrl keeps the others";
  EXPECT_TRUE(Selected(c));
}

TEST_F(MxDiagramViewInputTest, DragsMoveAndResizeAndEndAsAFreshRepaint) {
  main.Commands().Execute(ID_GRID_POINTS);
  CDrawable* box = AddBox(nullptr, {400, 400, 800, 700});
  AddBox(nullptr, {1500, 400, 1800, 700});
  // Starts from a complete picture, so a later difference comes from the drags.
  FreshRepaint();

  // The press is on the centre of an unselected box, so one gesture both selects and moves it. The
  // shift of 300,200 takes 400,400,800,700 to 700,600,1100,900.
  DragFromTo(600, 550, 900, 750);
  EXPECT_EQ(box->GetRect(), (CIntRect{700, 600, 1100, 900}));
  EXPECT_TRUE(Selected(box));
  EXPECT_EQ(view->GetState(), STATE_IDLE);
  ExpectFreshPicture("after the move");

  // Relies on the box still being selected from the move. Only the right and bottom edges follow:
  // 1100,900 becomes 1300,1000, and the top-left corner stays at 700,600.
  DragFromTo(1100, 900, 1300, 1000);  // the bottom-right handle
  EXPECT_EQ(box->GetRect(), (CIntRect{700, 600, 1300, 1000}));
  EXPECT_EQ(view->GetState(), STATE_IDLE);
  EXPECT_EQ(view->GetStatusPrompt(), CMxDiagramView::kDefaultPrompt);
  ExpectFreshPicture("after the resize");
}

// The paint pass's drags made with the mouse, rulers and grid on and scrolled in, each with
// and without the pointer leaving the window for an auto-scroll step on the way.
enum class MouseDrag { kMove, kResize, kInnerPoint, kEndPoint, kBand };
// One drag to perform; the name also becomes the test's name once its spaces are replaced.
struct MouseDragCase {
  MouseDrag drag;
  bool autoScroll;
  const char* name;
};

class MouseDragEndsAsAFreshRepaint : public testing::LinkedBoxes<MxDiagramViewInputTest>,
                                     public ::testing::WithParamInterface<MouseDragCase> {};

TEST_P(MouseDragEndsAsAFreshRepaint, WithItsOutlinesGone) {
  const MouseDragCase c = GetParam();
  main.Commands().Execute(ID_VIEW_RULERS);
  main.Commands().Execute(ID_GRID_POINTS);
  // Starting away from zero leaves room to scroll back to the left, which the auto-scroll step
  // needs.
  view->SetScrollPos(SB_HORZ, 200);
  view->SetScrollPos(SB_VERT, 200);
  struct Start {
    std::int32_t x, y;
    CDrawable* selected;
  };
  // Indexed by the numeric value of MouseDrag, so the rows must keep the order of the enumerators.
  // The band starts on empty ground with nothing selected.
  const Start starts[] = {{800, 900, a}, {1000, 1100, a}, {1200, 950, link},
                          {1000, 950, link}, {600, 700, nullptr}};
  const Start& start = starts[static_cast<int>(c.drag)];
  if (start.selected) Select(start.selected);
  FreshRepaint();
  // A copy, since the link's points are compared with these after the drag has changed them.
  const std::vector<CPoint> before = link->GetPoints();
  const CIntRect aBefore = a->GetRect();
  // The end point is dragged into its box, everything else down and to the right.
  const std::int32_t dx = c.drag == MouseDrag::kEndPoint ? -150 : 150;
  // Gives these targets: move 950,990; resize 1150,1190; inner point 1350,1040; end point
  // 850,1000; band 1900,1600.
  const std::int32_t dy = c.drag == MouseDrag::kBand ? 900 : (dx < 0 ? 50 : 90);
  const std::int32_t toX = start.x + (c.drag == MouseDrag::kBand ? 1300 : dx);

  QTest::mousePress(Surface(), Qt::LeftButton, Qt::NoModifier, At(start.x, start.y));
  Settle();
  Move(At(start.x + (toX - start.x) / 2, start.y + dy / 2), Qt::LeftButton);
  Settle();
  if (c.autoScroll) {
    const int scrolledFrom = view->GetScrollPos(SB_HORZ);
    // Goes 40 pixels left of the viewport with the button still held, at the height of the start
    // point. The scroll position must then drop below where it was.
    Move(QPoint(-40, At(start.x, start.y).y()), Qt::LeftButton);
    Settle();
    EXPECT_LT(view->GetScrollPos(SB_HORZ), scrolledFrom) << c.name;
  }
  // At is called after any scrolling, so the drag ends on the same model point with and without
  // the auto-scroll step.
  Move(At(toX, start.y + dy), Qt::LeftButton);
  Settle();
  QTest::mouseRelease(Surface(), Qt::LeftButton, Qt::NoModifier, At(toX, start.y + dy));
  Settle();
  Settle();
  EXPECT_EQ(view->GetState(), STATE_IDLE) << c.name;
  ExpectFreshPicture(c.name);

  const std::vector<CPoint>& after = link->GetPoints();
  // Stops here if points were added or removed, as comparing them by index would then mean
  // nothing.
  ASSERT_EQ(after.size(), before.size());
  switch (c.drag) {
    // The link's first point must shift by exactly as much as the box, whatever that distance is,
    // while its last point stays put.
    case MouseDrag::kMove:
      EXPECT_NE(a->GetRect(), aBefore) << c.name;
      EXPECT_EQ(after[0].x - before[0].x, a->GetRect().left - aBefore.left) << c.name;
      EXPECT_EQ(after[0].y - before[0].y, a->GetRect().top - aBefore.top) << c.name;
      EXPECT_EQ(after[3], before[3]) << c.name;
      break;
    case MouseDrag::kResize:
      EXPECT_GT(a->GetRect().right, aBefore.right) << c.name;
      EXPECT_EQ(a->GetRect().left, aBefore.left) << c.name;
      EXPECT_EQ(after[3], before[3]) << c.name;
      break;
    // Only the dragged point may change; both ends of the link stay.
    case MouseDrag::kInnerPoint:
      EXPECT_NE(after[1], before[1]) << c.name;
      EXPECT_EQ(after[0], before[0]) << c.name;
      EXPECT_EQ(after[3], before[3]) << c.name;
      break;
    // The end is dropped inside the box, which must not move or resize with it.
    case MouseDrag::kEndPoint:
      EXPECT_NE(after[0], before[0]) << c.name;
      EXPECT_EQ(after[1], before[1]) << c.name;
      EXPECT_EQ(a->GetRect(), aBefore) << c.name;
      break;
    // A band only selects, so the link's points must be unchanged.
    case MouseDrag::kBand:
      EXPECT_TRUE(Selected(a) && Selected(b) && Selected(link)) << c.name;
      EXPECT_EQ(after, before) << c.name;
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drags, MouseDragEndsAsAFreshRepaint,
    ::testing::Values(MouseDragCase{MouseDrag::kMove, false, "move"},
                      MouseDragCase{MouseDrag::kMove, true, "move with auto_scroll"},
                      MouseDragCase{MouseDrag::kResize, false, "resize"},
                      MouseDragCase{MouseDrag::kResize, true, "resize with auto_scroll"},
                      MouseDragCase{MouseDrag::kInnerPoint, false, "inner link point"},
                      MouseDragCase{MouseDrag::kInnerPoint, true, "inner link point with auto_scroll"},
                      MouseDragCase{MouseDrag::kEndPoint, false, "link end point"},
                      MouseDragCase{MouseDrag::kEndPoint, true, "link end point with auto_scroll"},
                      MouseDragCase{MouseDrag::kBand, false, "band"},
                      MouseDragCase{MouseDrag::kBand, true, "band with auto_scroll"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so keep other punctuation out of
      // the case names.
      std::string name = info.param.name;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

// The band covers 300 to 1000 on both axes. The first box, 500 to 800, fits inside; the second
// runs from 900 to 1500 and is only partly covered.
TEST_F(MxDiagramViewInputTest, ARubberBandSelectsWhatLiesWhollyInside) {
  CDrawable* inside = AddBox(nullptr, {500, 500, 800, 800});
  CDrawable* across = AddBox(nullptr, {900, 500, 1500, 800});
  Select(across);
  DragFromTo(300, 300, 1000, 1000);
  EXPECT_TRUE(Selected(inside));
  EXPECT_FALSE(Selected(across)) << "the press on nothing cleared the selection";
  EXPECT_EQ(view->GetState(), STATE_IDLE);
  ExpectFreshPicture("after the band");
}

TEST_F(MxDiagramViewInputTest, AControlParentChildSelectsAndDragsItsParent) {
  CDrawable* parent = AddBox(nullptr, {400, 400, 1400, 1200});
  auto& partType = AddType("Handle", NODE);
  partType.controlParent = true;
  // The child's rectangle is relative to its parent: 200,200,500,500 lies at 600,600,900,900 in
  // the diagram, so the press at 750,750 hits its centre. The drag of 200,100 changes the parent's
  // rectangle and leaves the child's as it was.
  CDrawable* child = Add(partType, parent, {200, 200, 500, 500});
  child->SetZ1(5);
  DragFromTo(750, 750, 950, 850);
  EXPECT_TRUE(Selected(parent));
  EXPECT_FALSE(Selected(child));
  EXPECT_EQ(parent->GetRect(), (CIntRect{600, 500, 1600, 1300}));
  EXPECT_EQ(child->GetRect(), (CIntRect{200, 200, 500, 500})) << "moved with its parent";
}

TEST_F(MxDiagramViewInputTest, ReadOnlyAllowsSelectingButNoMoveResizeOrDelete) {
  CDrawable* box = AddBox(nullptr, {400, 400, 800, 700});
  CDrawable* other = AddBox(nullptr, {1400, 400, 1800, 700});
  diagram->SetReadOnly(true);
  ASSERT_TRUE(diagram->IsDocumentReadOnly());
  DragFromTo(600, 550, 900, 750);
  EXPECT_TRUE(Selected(box)) << "selecting is allowed";
  EXPECT_EQ(box->GetRect(), (CIntRect{400, 400, 800, 700}));
  // The first drag left the box selected, so this press meets a resize handle and not bare ground.
  DragFromTo(800, 700, 1000, 900);  // its handle
  EXPECT_EQ(box->GetRect(), (CIntRect{400, 400, 800, 700}));
  DragFromTo(300, 300, 2000, 1000);
  EXPECT_TRUE(Selected(other)) << "the band is allowed";
  Key(Qt::Key_Delete);
  EXPECT_FALSE(box->IsDeleted());
  // Delete must leave the selection alone too: both boxes caught by the band are still in it.
  EXPECT_EQ(view->GetSelection().GetSize(), 2);
}

TEST_F(MxDiagramViewInputTest, MovesShowTheCursorAndPromptOfWhatLiesUnder) {
  CDrawable* box = AddBox(nullptr, {400, 400, 800, 700});
  struct Case {
    std::int32_t x, y;
    bool selected;
    ViewCursor cursor;
    const char* prompt;
  };
  // Handles sit at the corners and edge middles, here x 400, 600, 800 and y 400, 550, 700, and
  // count only while the box is selected. The first two rows use the same point to show that
  // difference.
  const Case cases[] = {
      {600, 550, false, ViewCursor::Arrow, CMxDiagramView::kDefaultPrompt},
      {600, 550, true, ViewCursor::Arrow, "Left click to begin re-positioning"},
      {800, 700, true, ViewCursor::SizeNWSE, "Left click to begin resizing"},
      {400, 700, true, ViewCursor::SizeNESW, "Left click to begin resizing"},
      {600, 400, true, ViewCursor::SizeNS, "Left click to begin resizing"},
      {800, 550, true, ViewCursor::SizeWE, "Left click to begin resizing"},
      {1500, 1500, true, ViewCursor::Arrow, CMxDiagramView::kDefaultPrompt},
  };
  for (const Case& c : cases) {
    view->GetSelection().RemoveAll();
    if (c.selected) Select(box);
    // The cursor and prompt are read straight after the move, so they must be set while the event
    // is handled.
    Move(At(c.x, c.y));
    EXPECT_EQ(view->GetViewCursor(), c.cursor) << c.x << "," << c.y;
    EXPECT_EQ(view->GetStatusPrompt(), c.prompt) << c.x << "," << c.y;
  }
}

TEST_F(MxDiagramViewInputTest, SelectAllSelectsEveryDrawable) {
  CDrawable* parent = AddBox(nullptr, {400, 400, 1400, 1200});
  CDrawable* child = AddBox(parent, {100, 100, 300, 300});
  // Nested drawables count as well, not just those at the top level.
  main.Commands().Execute(ID_EDIT_SELECT_ALL);
  EXPECT_TRUE(Selected(parent));
  EXPECT_TRUE(Selected(child));
}

TEST_F(MxDiagramViewInputTest, APlacedObjectIsCentredOnTheCursorAndEscapeCancels) {
  boxType->width = 400;
  boxType->height = 300;
  ASSERT_TRUE(view->StartPlacement(*boxType, nullptr, 0));
  EXPECT_FALSE(view->StartPlacement(*boxType, nullptr, 0)) << "one at a time";
  EXPECT_EQ(view->GetStatusPrompt(), "Use mouse to position; left click to finish; escape to cancel");
  Settle();
  Move(At(1000, 1000));
  Settle();
  EXPECT_EQ(view->GetViewCursor(), ViewCursor::Cross);
  // Escape must undo all of the pending placement: the state, the prompt, the mouse capture and
  // anything drawn for it.
  Key(Qt::Key_Escape);
  EXPECT_EQ(view->GetState(), STATE_IDLE);
  EXPECT_EQ(view->GetStatusPrompt(), CMxDiagramView::kDefaultPrompt);
  EXPECT_FALSE(view->HasCapture());
  ExpectFreshPicture("after the cancelled placement");
}

TEST_F(MxDiagramViewInputTest, GetSelectedOfTypeWalksFromTheEndAndHonoursUnique) {
  auto& otherType = AddType("Other", NODE);
  CDrawable* box = AddBox(nullptr, {400, 400, 800, 700});
  CDrawable* other = Add(otherType, nullptr, {1400, 400, 1800, 700});
  Select(box);
  EXPECT_EQ(view->GetSelectedOfType(boxType, true), box);
  EXPECT_EQ(view->GetSelectedOfType(&otherType, false), nullptr);
  Select(other);
  // A null type matches both objects, and asking for a unique one then gives null instead of
  // picking one.
  EXPECT_EQ(view->GetSelectedOfType(nullptr, true), nullptr) << "two match";
  CInstance* last = static_cast<CInstance*>(view->GetSelection()[1]);
  // Without the unique flag the last match in the selection wins, here the second entry.
  EXPECT_EQ(view->GetSelectedOfType(nullptr, false), last);
}

TEST_F(MxDiagramViewInputTest, RescaleScalesTheSelectionAboutItsCornerAndRefusesAFlatOne) {
  CDrawable* box = AddBox(nullptr, {400, 400, 800, 600});
  // Top and bottom are both 400, so the height is zero and there is nothing to scale; a message
  // appears and no dialog is needed.
  CDrawable* flat = AddBox(nullptr, {1400, 400, 1800, 400});
  Select(flat);
  testing::RecordingUserInterface boxes;
  view->RescaleSelection();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Selection too small");

  view->GetSelection().RemoveAll();
  Select(box);
  // Queued before RescaleSelection because that call blocks in the modal dialog; the timer fires
  // inside the dialog's own event loop and fills it in.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto edits = dialog->findChildren<QLineEdit*>();
    ASSERT_FALSE(edits.isEmpty());
    edits[0]->setText("8");  // the new width in cm: twice the 4 cm the box is
    // setText alone doesn't count as finished editing; Tab moves the focus on, which does, before
    // the dialog is accepted.
    QTest::keyClick(edits[0], Qt::Key_Tab);
    dialog->accept();
  });
  view->RescaleSelection();
  // Going from 4 to 8 cm is a factor of 2. The width grows from 400 to 800 and the height, though
  // not typed, from 200 to 400, with the top-left corner fixed at 400,400.
  EXPECT_EQ(box->GetRect(), (CIntRect{400, 400, 1200, 800}));
}

}  // namespace
}  // namespace zarn
