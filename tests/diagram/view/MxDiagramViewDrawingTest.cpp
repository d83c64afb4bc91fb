// The diagram view's paint pass on a real window, the states driven as the input handlers
// drive them and the passes run in order: every drag ends in the picture a fresh repaint
// gives, with and without an auto-scroll step; what a release applies; what is left out of the
// picture while it is dragged; and the auto-scroll of a placement.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "diagram/DiagramDisplay.h"
#include "diagram/Link.h"
#include "diagram/MetaLink.h"
#include "diagram/view/DiagramViewFixture.h"
#include "diagram/view/LinkedBoxes.h"
#include "diagram/view/MxDiagramView.h"
#include "model/MetaKind.h"
#include "platform/qt/CommandRouter.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptValue.h"
#include "support/RecordingSinks.h"
#include "support/ScriptHook.h"

namespace zarn {

// Sets the view's interaction fields as the mouse handlers do.
class MxDiagramViewProbe {
 public:
  explicit MxDiagramViewProbe(CMxDiagramView& view) : v_(view) {}

  // A left press at the model point that starts state (a move, a resize by handle or a band).
  void Press(std::int32_t state, std::int32_t x, std::int32_t y, int handle = 0) {
    v_.state_ = state;
    v_.pressX_ = x;
    v_.pressY_ = y;
    v_.handle_ = handle;
    v_.draggedLink_ = nullptr;
    v_.deltaX_ = v_.deltaY_ = v_.lastDeltaX_ = v_.lastDeltaY_ = 0;
    v_.firstOutlineDrawn_ = 0;
    v_.Invalidate(false);
  }
  // A left press on point (numbered from 1) of a selected link, at the point.
  void PressLinkPoint(CLink& link, int point) {
    std::int32_t x = 0, y = 0;
    link.GetPoint(point - 1, x, y);
    Press(STATE_PRESSED, x, y, point);
    v_.draggedLink_ = &link;
  }
  // A mouse move to the press point plus (dx, dy).
  void Drag(std::int32_t dx, std::int32_t dy) {
    v_.deltaX_ = dx;
    v_.deltaY_ = dy;
    if ((v_.state_ == STATE_PRESSED || v_.state_ == STATE_RESIZE_PRESSED) && v_.firstOutlineDrawn_)
      ++v_.state_;
    if (v_.state_ == STATE_BAND_PRESSED) v_.state_ = STATE_BAND_DRAGGING;
    v_.Invalidate(false);
  }
  void Release() {
    switch (v_.state_) {
      case STATE_PRESSED: Released(STATE_MOVE_RELEASED, true); break;
      case STATE_MOVING:
      case STATE_MOVING_AFTER_SCROLL: Released(STATE_MOVE_RELEASED, false); break;
      case STATE_RESIZE_PRESSED: Released(STATE_RESIZE_RELEASED, true); break;
      case STATE_RESIZING:
      case STATE_RESIZING_AFTER_SCROLL: Released(STATE_RESIZE_RELEASED, false); break;
      case STATE_BAND_DRAGGING: v_.state_ = STATE_BAND_RELEASED; break;
      default: v_.ShowDefaultPrompt(); break;
    }
    v_.Invalidate(false);
  }
  // points: those of a link placed so far, (x, y) pairs.
  void StartPlacement(CMetaType* type, std::vector<std::int32_t> points = {}) {
    v_.state_ = STATE_PLACING;
    v_.placedType_ = type;
    v_.placementPoints_ = std::move(points);
    v_.deltaX_ = v_.deltaY_ = v_.lastDeltaX_ = v_.lastDeltaY_ = 0;
    v_.placementOutlineDrawn_ = 0;
    v_.placementFullRepaint_ = 1;
    v_.placementScrollArmed_ = 0;
    v_.Invalidate(false);
  }
  // The state an auto-scroll step of a placement leaves until the next pass.
  void ScrolledWhilePlacing() {
    v_.state_ = STATE_PLACING_AFTER_SCROLL;
    v_.Invalidate(false);
  }
  void PlaceAt(std::int32_t x, std::int32_t y) {
    v_.deltaX_ = x;
    v_.deltaY_ = y;
    v_.Invalidate(false);
  }
  // Takes the placement outline away, as finishing the placement does.
  void EndPlacement() {
    CClientDC dc(v_);
    v_.DrawPlacementFeedback(dc, false);
    v_.state_ = STATE_IDLE;
  }
  void HoldListClick(CInstance* list, std::int32_t x, std::int32_t y) {
    v_.state_ = STATE_LIST_CLICK_REPEAT;
    v_.target_ = list;
    v_.pressX_ = x;
    v_.pressY_ = y;
    v_.clickCountdown_ = 0;
    v_.Invalidate(false);
  }
  void DropTarget() { v_.target_ = nullptr; }

 private:
  void Released(std::int32_t state, bool nothingMoved) {
    v_.state_ = state;
    v_.nothingMoved_ = nothingMoved ? 1 : 0;
  }
  CMxDiagramView& v_;
};

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
// The background under a black outline drawn with the inverting operation.
constexpr QRgb kInvertedBackground = 0xFF1F001F;

class MxDiagramViewDrawingTest : public testing::DiagramViewFixture {
 protected:
  MxDiagramViewDrawingTest() : probe(*view) {}

  // The pointer over the view at a client point, inside the window or not.
  void PointerAt(int x, int y) {
    QMouseEvent event(QEvent::MouseMove, QPointF(x, y), view->viewport()->mapToGlobal(QPointF(x, y)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
  }
  void Pass() { view->UpdateWindow(); }
  void Select(CDrawable* drawable) { view->GetSelection().Add(drawable); }
  void ExpectFreshPicture(const std::string& after) {
    const QImage now = view->BackBuffer().copy();
    EXPECT_TRUE(now == FreshRepaint()) << after;
  }
  // Ends a placement, or releases the button and runs the passes that follow; the view is
  // idle with the picture a fresh repaint gives.
  void FinishDrag(bool placement, const char* name) {
    if (placement) {
      probe.EndPlacement();
    } else {
      probe.Release();
      Pass();
      Pass();
    }
    EXPECT_EQ(view->GetState(), STATE_IDLE) << name;
    ExpectFreshPicture(name);
  }
  // Scrolled so that the canvas lies to the left and above as well.
  void ScrollInto() {
    view->SetScrollPos(SB_HORZ, 200);
    view->SetScrollPos(SB_VERT, 200);
    FreshRepaint();
  }

  MxDiagramViewProbe probe;
};

// A case's name as a test name: its words joined by underscores.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

enum class Drag { kMove, kResize, kBand, kPlacement };
struct DragCase {
  Drag drag;
  bool autoScroll;
  const char* name;
};

class DragEndsAsAFreshRepaint : public MxDiagramViewDrawingTest,
                                public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragEndsAsAFreshRepaint, WithItsOutlinesGone) {
  const DragCase drag = GetParam();
  main.Commands().Execute(ID_VIEW_RULERS);
  main.Commands().Execute(ID_GRID_POINTS);
  CDrawable* moved = AddBox(nullptr, {900, 900, 1300, 1200});
  CDrawable* other = AddBox(nullptr, {1200, 1000, 1700, 1500});
  AddBox(nullptr, {700, 1400, 1000, 1600});
  ScrollInto();
  Select(moved);
  Select(other);
  FreshRepaint();
  const QPoint inside = DevicePixel(1000, 1000);
  PointerAt(inside.x(), inside.y());
  const CIntRect before = moved->GetRect();

  switch (drag.drag) {
    case Drag::kMove:
    case Drag::kResize:
      probe.Press(drag.drag == Drag::kMove ? STATE_PRESSED : STATE_RESIZE_PRESSED, 1300, 1200,
                  kHandleBottomRight);
      Pass();
      probe.Drag(120, 80);
      Pass();
      break;
    case Drag::kBand:
      probe.Press(STATE_BAND_PRESSED, 600, 700);
      Pass();
      probe.Drag(1300, 1000);
      Pass();
      break;
    case Drag::kPlacement:
      probe.StartPlacement(boxType);
      Pass();
      probe.PlaceAt(800, 800);
      Pass();
      break;
  }
  if (drag.autoScroll) {
    const int scrolledFrom = view->GetScrollPos(SB_HORZ);
    PointerAt(-40, inside.y());
    if (drag.drag == Drag::kPlacement) {
      probe.PlaceAt(800, 800);
    } else {
      probe.Drag(drag.drag == Drag::kBand ? 1300 : 120, 80);
    }
    Pass();  // the step and the repaints it starts
    EXPECT_LT(view->GetScrollPos(SB_HORZ), scrolledFrom);
    PointerAt(inside.x(), inside.y());
    if (drag.drag == Drag::kPlacement) {
      probe.PlaceAt(850, 800);
    } else {
      probe.Drag(drag.drag == Drag::kBand ? 1200 : 60, 40);
    }
    Pass();
  }
  FinishDrag(drag.drag == Drag::kPlacement, drag.name);
  if (drag.drag == Drag::kMove || drag.drag == Drag::kResize) {
    EXPECT_NE(moved->GetRect(), before) << drag.name << ": applied";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drags, DragEndsAsAFreshRepaint,
    ::testing::Values(DragCase{Drag::kMove, false, "move"},
                      DragCase{Drag::kMove, true, "move with auto-scroll"},
                      DragCase{Drag::kResize, false, "resize"},
                      DragCase{Drag::kResize, true, "resize with auto-scroll"},
                      DragCase{Drag::kBand, false, "band"},
                      DragCase{Drag::kBand, true, "band with auto-scroll"},
                      DragCase{Drag::kPlacement, false, "placement"},
                      DragCase{Drag::kPlacement, true, "placement with auto-scroll"}),
    CaseName<DragCase>);

enum class LinkDrag { kInnerPoint, kEndPoint, kMoveEnd, kResizeEnd, kPlacement };
struct LinkDragCase {
  LinkDrag drag;
  bool autoScroll;
  const char* name;
};

class LinkDragEndsAsAFreshRepaint : public testing::LinkedBoxes<MxDiagramViewDrawingTest>,
                                    public ::testing::WithParamInterface<LinkDragCase> {};

TEST_P(LinkDragEndsAsAFreshRepaint, WithItsOutlinesGone) {
  const LinkDragCase drag = GetParam();
  main.Commands().Execute(ID_VIEW_RULERS);
  ScrollInto();
  const QPoint inside = DevicePixel(1000, 1000);
  PointerAt(inside.x(), inside.y());
  const std::vector<CPoint> before = link->GetPoints();
  const CIntRect aBefore = a->GetRect();
  switch (drag.drag) {
    case LinkDrag::kInnerPoint:
    case LinkDrag::kEndPoint:
      Select(link);
      probe.PressLinkPoint(*link, drag.drag == LinkDrag::kInnerPoint ? 2 : 1);
      break;
    case LinkDrag::kMoveEnd:
      Select(a);
      Select(link);
      probe.Press(STATE_PRESSED, 850, 950);
      break;
    case LinkDrag::kResizeEnd:
      Select(a);
      Select(link);
      probe.Press(STATE_RESIZE_PRESSED, 1000, 1100, kHandleBottomRight);
      break;
    case LinkDrag::kPlacement:
      probe.StartPlacement(&ArrowType(), {700, 1400, 1000, 1400});
      break;
  }
  FreshRepaint();
  auto dragTo = [&](std::int32_t dx, std::int32_t dy) {
    if (drag.drag == LinkDrag::kPlacement) {
      probe.PlaceAt(1100 + dx, 1300 + dy);
    } else {
      probe.Drag(dx, dy);
    }
    Pass();
  };
  dragTo(120, 80);
  dragTo(150, 90);
  if (drag.autoScroll) {
    const int scrolledFrom = view->GetScrollPos(SB_HORZ);
    PointerAt(-40, inside.y());
    dragTo(150, 90);  // the step and the repaints it starts
    EXPECT_LT(view->GetScrollPos(SB_HORZ), scrolledFrom);
    PointerAt(inside.x(), inside.y());
    dragTo(120, 80);
  }
  FinishDrag(drag.drag == LinkDrag::kPlacement, drag.name);

  const std::vector<CPoint>& after = link->GetPoints();
  ASSERT_EQ(after.size(), before.size());
  switch (drag.drag) {
    case LinkDrag::kInnerPoint:
      EXPECT_NE(after[1], before[1]) << drag.name;
      EXPECT_EQ(after[0], before[0]) << drag.name;
      EXPECT_EQ(after[3], before[3]) << drag.name;
      break;
    case LinkDrag::kEndPoint:
      // Dragged into the box's inside, the end stays on its outline.
      EXPECT_NE(after[0], before[0]) << drag.name;
      EXPECT_TRUE(after[0].x >= a->GetRect().left && after[0].x <= a->GetRect().right &&
                  after[0].y >= a->GetRect().top && after[0].y <= a->GetRect().bottom)
          << drag.name;
      EXPECT_EQ(after[1], before[1]) << drag.name;
      break;
    case LinkDrag::kMoveEnd:
      EXPECT_NE(a->GetRect(), aBefore) << drag.name;
      EXPECT_EQ(after[0].x - before[0].x, a->GetRect().left - aBefore.left) << drag.name;
      EXPECT_EQ(after[0].y - before[0].y, a->GetRect().top - aBefore.top) << drag.name;
      EXPECT_EQ(after[3], before[3]) << drag.name;
      break;
    case LinkDrag::kResizeEnd:
      EXPECT_GT(a->GetRect().right, aBefore.right) << drag.name;
      EXPECT_GT(after[0].x, before[0].x) << drag.name << ": back on the wider box";
      EXPECT_EQ(after[3], before[3]) << drag.name;
      break;
    case LinkDrag::kPlacement:
      EXPECT_EQ(after, before) << drag.name;
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    LinkDrags, LinkDragEndsAsAFreshRepaint,
    ::testing::Values(LinkDragCase{LinkDrag::kInnerPoint, false, "inner point"},
                      LinkDragCase{LinkDrag::kInnerPoint, true, "inner point with auto-scroll"},
                      LinkDragCase{LinkDrag::kEndPoint, false, "end point"},
                      LinkDragCase{LinkDrag::kEndPoint, true, "end point with auto-scroll"},
                      LinkDragCase{LinkDrag::kMoveEnd, false, "shape moved"},
                      LinkDragCase{LinkDrag::kMoveEnd, true, "shape moved with auto-scroll"},
                      LinkDragCase{LinkDrag::kResizeEnd, false, "shape resized"},
                      LinkDragCase{LinkDrag::kResizeEnd, true, "shape resized with auto-scroll"},
                      LinkDragCase{LinkDrag::kPlacement, false, "link placement"},
                      LinkDragCase{LinkDrag::kPlacement, true,
                                   "link placement with auto-scroll"}),
    CaseName<LinkDragCase>);

// The scripts of moves and resizes, through a real interpreter; the stand-in of
// delete_instance deletes, as the document does (marked, detached, kept until a purge), the
// other drawable of the pair it is given.
class MxDiagramViewApplyTest : public MxDiagramViewDrawingTest {
 protected:
  MxDiagramViewApplyTest() : previous_(SetEventInterpreter(&interpreter_)) {
    interpreter_.DefinePredefinedSymbols(GetScriptProgram());
    GetScriptProgram().SetModel(&model_);  // the event scripts run in TML mode
    static constexpr BuiltinRegistration kDelete[] = {{"delete_instance", &DeleteOther}};
    EXPECT_TRUE(interpreter_.RegisterBuiltins(kDelete));
    pair = this;
  }
  ~MxDiagramViewApplyTest() override {
    pair = nullptr;
    GetScriptProgram().SetModel(nullptr);
    SetEventInterpreter(previous_);
  }

  std::string Printed() {
    std::string text = std::move(output.text);
    output.text.clear();
    std::erase(text, '\0');
    return text;
  }

  static void DeleteOther(CScriptInterpreter&, CArgList& arguments, CScriptValue& result) {
    result.SetInteger(0);
    if (!pair || arguments.empty()) return;
    CDrawable* other = arguments[0]->GetOid() == pair->first ? pair->second : pair->first;
    if (other->IsDeleted()) return;
    other->NotifyDeleted();
    other->GetParent()->RemoveAt(other->GetParent()->Find(other));
    pair->parked.emplace_back(other);
  }

  inline static MxDiagramViewApplyTest* pair = nullptr;
  CDrawable* first = nullptr;
  CDrawable* second = nullptr;
  std::vector<std::unique_ptr<CInstance>> parked;
  testing::RecordingStandardOutput output;

 private:
  // No property or notification of the stand-ins is asked for.
  testing::SilentScriptModel model_;
  CScriptInterpreter interpreter_;
  CScriptInterpreter* previous_;
};

TEST_F(MxDiagramViewApplyTest, AReleaseAppliesOnlyWhatTheDragChanged) {
  boxType->onMove = "print(\"moved\");";
  boxType->onResize = "print(\"resized\");";
  CDrawable* box = AddBox(nullptr, {400, 400, 800, 700});
  Select(box);
  const CIntRect rect = box->GetRect();

  // Pressed and released without a move: nothing applied, the box back with its marks.
  probe.Press(STATE_PRESSED, 500, 500);
  Pass();
  EXPECT_NE(Pixel(DevicePixel(600, 550).x(), DevicePixel(600, 550).y()), kWhite)
      << "taken out of the picture while pressed";
  probe.Release();
  Pass();
  EXPECT_EQ(box->GetRect(), rect);
  EXPECT_EQ(Printed(), "");
  ExpectFreshPicture("a press released");

  // Released before the first pass: no outline was drawn, none is left behind.
  probe.Press(STATE_PRESSED, 500, 500);
  probe.Release();
  Pass();
  ExpectFreshPicture("a quick click");

  // Moved and brought back to (0, 0): a move applies nothing, a resize still runs.
  const struct {
    std::int32_t state;
    const char* printed;
  } kBack[] = {{STATE_PRESSED, ""}, {STATE_RESIZE_PRESSED, "resized "}};
  for (const auto& back : kBack) {
    probe.Press(back.state, 800, 700, kHandleBottomRight);
    Pass();
    probe.Drag(100, 100);
    Pass();
    probe.Drag(0, 0);
    Pass();
    probe.Release();
    Pass();
    EXPECT_EQ(box->GetRect(), rect);
    EXPECT_EQ(Printed(), back.printed);
    ExpectFreshPicture(back.printed);
  }

  probe.Press(STATE_PRESSED, 500, 500);
  Pass();
  probe.Drag(110, 0);
  Pass();
  probe.Release();
  Pass();
  EXPECT_EQ(box->GetRect(), (CIntRect{500, 400, 900, 700})) << "snapped to the grid";
  EXPECT_EQ(Printed(), "moved ");
}

TEST_F(MxDiagramViewApplyTest, AReleasedLinkPointDragMovesThatPointAloneAndRunsTheLinksOnMove) {
  testing::StandInDrawableType& lineType = AddType("Line", LINK);
  lineType.onMove = "print(\"link moved\");";
  boxType->onMove = "print(\"box moved\");";
  CDrawable* a = AddBox(nullptr, {400, 400, 700, 700});
  CDrawable* b = AddBox(nullptr, {1200, 400, 1500, 700});
  auto* link = new CLink(&lineType, diagram.get(), &owner);
  diagram->AddTail(link);
  ASSERT_TRUE(link->SetPoints({{700, 550}, {950, 550}, {1200, 550}}, a, b));
  Select(a);
  Select(link);
  const CIntRect rect = a->GetRect();

  probe.PressLinkPoint(*link, 2);
  Pass();
  probe.Drag(110, 140);
  Pass();
  probe.Release();
  Pass();
  EXPECT_EQ(link->GetPoints(), (std::vector<CPoint>{{700, 550}, {1050, 700}, {1200, 550}}))
      << "on the grid";
  EXPECT_EQ(a->GetRect(), rect) << "the selected box stays";
  EXPECT_EQ(Printed(), "link moved ");
  ExpectFreshPicture("a link point dragged");

  // Brought back to where it was pressed: nothing is applied.
  probe.PressLinkPoint(*link, 2);
  Pass();
  probe.Drag(100, 0);
  Pass();
  probe.Drag(0, 0);
  Pass();
  probe.Release();
  Pass();
  EXPECT_EQ(link->GetPoints()[1], (CPoint{1050, 700}));
  EXPECT_EQ(Printed(), "");
}

TEST_F(MxDiagramViewApplyTest, AMoveScriptDeletingAnotherSelectedNodeEndsTheMoveSafely) {
  boxType->onMove = "delete_instance(this);";
  first = AddBox(nullptr, {400, 400, 800, 700});
  second = AddBox(nullptr, {1000, 400, 1400, 700});
  Select(first);
  Select(second);
  view->ApplyMove(100, 0);
  ASSERT_EQ(parked.size(), 1u);
  const CInstance* gone = parked[0].get();
  const CDrawable* kept = gone == first ? second : first;
  EXPECT_EQ(kept->GetRect().left, (kept == first ? 500 : 1100));
  EXPECT_EQ(CDrawable::From(gone)->GetRect().left, (gone == first ? 400 : 1000))
      << "not moved once deleted";
  ASSERT_EQ(view->GetSelection().GetSize(), 1);
  EXPECT_EQ(view->GetSelection()[0], kept);
}

TEST_F(MxDiagramViewDrawingTest, DraggedObjectsStayOutOfTheScrolledInPartAndFixedOnesStayPut) {
  CDrawable* dragged = AddBox(nullptr, {400, 800, 1200, 1100});
  AddBox(nullptr, {400, 1150, 1200, 1400});
  CDrawable* fixed = AddBox(nullptr, {1500, 800, 1800, 1100});
  fixed->SetFlag(kDrawableMoveable, false);
  ScrollInto();
  Select(dragged);
  Select(fixed);
  const QPoint inside = DevicePixel(1000, 1000);
  PointerAt(inside.x(), inside.y());
  probe.Press(STATE_PRESSED, 1000, 1000);
  Pass();
  probe.Drag(200, 100);
  Pass();
  const QPoint fixedCorner = DevicePixel(1500, 800);
  const QPoint movedCorner = DevicePixel(600, 900);
  const QPoint oldEdge = DevicePixel(800, 800);
  EXPECT_EQ(Pixel(fixedCorner.x(), fixedCorner.y()), kInvertedBackground) << "fixed outline";
  EXPECT_EQ(Pixel(movedCorner.x(), movedCorner.y()), kInvertedBackground) << "moved outline";
  EXPECT_EQ(Pixel(oldEdge.x(), oldEdge.y()), testing::kViewBackground) << "no outline left";

  PointerAt(-40, inside.y());
  probe.Drag(200, 100);
  Pass();
  ASSERT_LT(view->GetScrollPos(SB_HORZ), 200);
  EXPECT_EQ(view->GetState(), STATE_MOVING);
  // The strip scrolled in at the left: the dragged box is not painted there, the other is.
  const int draggedRow = DevicePixel(400, 950).y();
  const int stayingRow = DevicePixel(400, 1275).y();
  EXPECT_EQ(Pixel(2, draggedRow), testing::kViewBackground);
  EXPECT_EQ(Pixel(2, stayingRow), kWhite);
}

TEST_F(MxDiagramViewDrawingTest, APlacementScrollsOnlyOnceTheCursorWasInside) {
  ScrollInto();
  PointerAt(-40, 100);
  probe.StartPlacement(boxType);
  Pass();
  EXPECT_EQ(view->GetScrollPos(SB_HORZ), 200) << "not armed yet";
  view->CheckAutoScroll();
  EXPECT_FALSE(view->HasInvalidArea());

  PointerAt(100, 100);
  view->CheckAutoScroll();  // armed
  PointerAt(-40, 100);
  view->CheckAutoScroll();
  EXPECT_TRUE(view->HasInvalidArea()) << "the next pass scrolls";
  Pass();
  EXPECT_LT(view->GetScrollPos(SB_HORZ), 200);
  EXPECT_EQ(view->GetState(), STATE_PLACING);
}

// Escape and Delete arriving between an auto-scroll step and the pass after it leave the
// placement running; once the pass has run they cancel it.
TEST_F(MxDiagramViewDrawingTest, KeysRightAfterAnAutoScrollStepWaitForThePass) {
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Delete}) {
    probe.StartPlacement(boxType);
    Pass();
    probe.ScrolledWhilePlacing();
    QTest::keyClick(view, key);
    EXPECT_EQ(view->GetState(), STATE_PLACING_AFTER_SCROLL) << key;
    Pass();
    ASSERT_EQ(view->GetState(), STATE_PLACING) << key;
    QTest::keyClick(view, key);
    EXPECT_EQ(view->GetState(), STATE_IDLE) << key;
    EXPECT_EQ(view->GetStatusPrompt(), CMxDiagramView::kDefaultPrompt) << key;
  }
}

TEST_F(MxDiagramViewDrawingTest, AHeldListClickWithoutItsTargetEndsTheRepeat) {
  testing::StandInDrawableType& listType = AddType("List", LISTBOX);
  auto* list = Add<testing::StandInList>(listType, nullptr, {200, 200, 800, 800});
  probe.HoldListClick(list, 300, 300);
  for (int i = 0; i < 51; ++i) Pass();
  EXPECT_EQ(list->clicks.size(), 1u) << "repeated once after 50 passes";
  EXPECT_EQ(view->GetState(), STATE_LIST_CLICK_REPEAT);
  probe.DropTarget();  // a right press
  Pass();
  EXPECT_EQ(view->GetState(), STATE_IDLE);
  EXPECT_FALSE(view->HasInvalidArea());

  // A script deleted the list and the purge freed it: the view must not read it.
  auto* freed = Add<testing::StandInList>(listType, nullptr, {200, 200, 800, 800});
  probe.HoldListClick(freed, 300, 300);
  diagram->RemoveAt(diagram->Find(freed));
  delete freed;
  Pass();
  EXPECT_EQ(view->GetState(), STATE_IDLE);
  EXPECT_FALSE(view->HasInvalidArea());
}

}  // namespace
}  // namespace zarn
