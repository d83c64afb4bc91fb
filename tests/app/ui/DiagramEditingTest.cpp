// Editing a project's diagram with the mouse and keys in its real window: objects and links
// placed through the document's interactive creation, the link rules' boxes, bend points up to
// the link type's maximum, deleting the selection, and the context menu with its commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/DocumentFixture.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/DocumentWindows.h"
#include "app/ui/IconMenu.h"
#include "app/ui/MainFrame.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/Drawable.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/ImageList.h"
#include "diagram/Link.h"
#include "diagram/MetaLink.h"
#include "diagram/view/MxDiagramView.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaDocumentTypes.h"
#include "model/MenuDef.h"
#include "platform/Clipboard.h"
#include "platform/SaveFileDialog.h"
#include "platform/qt/CommandRouter.h"
#include "platform/qt/ScrollView.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptValue.h"

namespace zarn::testing {
namespace {

// Two builtins that this test's scripts may take over (the project builtins are not
// registered here) let a menu option's script call back into the test with its number.
std::function<void(int)> gProbe;

template <int Option>
void CallProbe(CScriptInterpreter& interpreter, CArgList&, CScriptValue& result) {
  if (!interpreter.IsCheckMode() && gProbe) gProbe(Option);
  result.SetInteger(1);
}

const BuiltinRegistration kProbes[] = {{"save_project", CallProbe<1>},
                                       {"close_project", CallProbe<2>}};

// One item of a tracked context menu as the window shows it.
struct ShownItem {
  std::string text;
  bool enabled;
  unsigned id;
  bool operator==(const ShownItem&) const = default;
};

void PrintTo(const ShownItem& item, std::ostream* out) {
  *out << '"' << item.text << "\" " << (item.enabled ? "on " : "grayed ") << item.id;
}

CInstance* MakePlainDrawable(CMetaType& type, CInstance* parent, CInstance*, IInstanceOwner* owner) {
  return new CDrawable(&type, parent, owner);
}

class DiagramEditingTest : public DocumentFixture {
 protected:
  DiagramEditingTest() {
    // Before the meta-model's program is made, which knows the builtins from then on.
    EXPECT_TRUE(interpreter.RegisterBuiltins(kProbes));
    RegisterDrawableTypeFactories(registry);
    RegisterDiagramInstances();
    SetInstanceFactory(NODE, &MakePlainDrawable);
    root = NewProject();
    if (auto* sheetType = dynamic_cast<CMetaDocument*>(Type("DIAGRAM", "Sheet")))
      sheetType->SetRootMenu(&sheetMenu);  // its diagrams take it when they are made
    box = Type("NODE", "Box");
    flow = dynamic_cast<CMetaLink*>(Type("LINK", "Flow"));
    sheet = Add("Sheet", root, "Plan");
    main.resize(900, 700);
    main.show();
    OpenView();
  }
  void OpenView() {
    IDocumentView* shown = nullptr;
    EXPECT_EQ(document->ShowView(sheet, shown, 1, false), ERR_NONE);
    QApplication::processEvents();
    view = dynamic_cast<CMxDiagramView*>(shown);
  }
  // As a script closes a window: the frame goes once control is back in an event loop.
  void CloseWindow() {
    if (CzARNWin32ChildFrame* frame = view ? view->GetParentFrame() : nullptr)
      frame->DestroyFrame();
  }

  ~DiagramEditingTest() override {
    CMxDiagramView::SetContextMenuTracker(previousTracker);
    gProbe = nullptr;
  }

  // A right press at the point whose menu is recorded and answered with the item labelled
  // choose (none when empty).
  std::vector<ShownItem> RightClick(std::int32_t x, std::int32_t y, const std::string& choose = "") {
    std::vector<ShownItem> shown;
    previousTracker = CMxDiagramView::SetContextMenuTracker([&](CIconMenu& menu, const QPoint&) {
      unsigned chosen = 0;
      for (const QAction* action : menu.Menu().actions()) {
        if (action->isSeparator()) continue;
        const std::string text = action->text().toStdString();
        shown.push_back({text, action->isEnabled(), menu.CommandOf(action)});
        if (text == choose) chosen = menu.CommandOf(action);
      }
      return chosen;
    });
    Click(x, y, Qt::RightButton);
    return shown;
  }
  CLink* AddFlow(CDrawable* from, CDrawable* to, std::vector<CPoint> points) {
    auto* link = dynamic_cast<CLink*>(Add("Flow", sheet, "Flow"));
    if (link) link->SetPoints(points, from, to);
    return link;
  }
  // A menu of two options whose scripts report their number to the probe.
  static void FillOptions(CMenuDef& menu) {
    menu.SafeAddOption(new CMenuOption("First", "save_project();", true, "", 0, nullptr));
    menu.SafeAddOption(new CMenuOption("Second", "close_project();", true, "", 0, nullptr));
  }
  void SetReadOnly(bool readOnly) {
    dynamic_cast<CDocumentInstance*>(sheet->GetTopDocument())->SetReadOnly(readOnly);
  }

  CDrawable* AddBox(CIntRect rect) {
    CDrawable* made = CDrawable::From(Add("Box", sheet, "Box"));
    made->SetRect(rect);
    return made;
  }
  QPoint At(std::int32_t x, std::int32_t y) {
    CClientDC dc(*view);
    const CPoint at = dc.LPtoDP(CPoint{ModelToLogicalX(x, view->GetZoom()),
                                        ModelToLogicalY(y, view->GetZoom())});
    return {at.x, at.y};
  }
  // The model point that a pointer at the client pixel of (x, y) stands for.
  CPoint Pointer(std::int32_t x, std::int32_t y) {
    CPoint model;
    const QPoint at = At(x, y);
    view->DeviceToModel({at.x(), at.y()}, model.x, model.y);
    return model;
  }
  void Settle() {
    QApplication::processEvents();
    if (view) view->UpdateWindow();
  }
  void Move(std::int32_t x, std::int32_t y, Qt::KeyboardModifiers keys = Qt::NoModifier,
            Qt::MouseButtons held = Qt::NoButton) {
    const QPoint to = At(x, y);
    QMouseEvent event(QEvent::MouseMove, QPointF(to), view->viewport()->mapToGlobal(QPointF(to)),
                      Qt::NoButton, held, keys);
    QApplication::sendEvent(view->viewport(), &event);
    Settle();
  }
  // A left press, moves in three steps and the release, with the passes in between.
  void Drag(std::int32_t x, std::int32_t y, std::int32_t toX, std::int32_t toY) {
    Move(x, y);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x, y));
    Settle();
    for (int step = 1; step <= 3; ++step)
      Move(x + (toX - x) * step / 3, y + (toY - y) * step / 3, Qt::NoModifier, Qt::LeftButton);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(toX, toY));
    Settle();
    Settle();
  }
  void Click(std::int32_t x, std::int32_t y, Qt::MouseButton button = Qt::LeftButton) {
    Move(x, y);
    QTest::mouseClick(view->viewport(), button, Qt::NoModifier, At(x, y));
    Settle();
  }
  void Key(Qt::Key key) {
    QTest::keyClick(view, key);
    Settle();
  }
  // A right click whose window may be gone before the release; armed runs just before the
  // press, after the pointer got there.
  void RightPress(std::int32_t x, std::int32_t y, const std::function<void()>& armed = {}) {
    Move(x, y);
    const QPoint at = At(x, y);
    if (armed) armed();
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    if (view) QTest::mouseRelease(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    Settle();
  }
  // Runs the document's interactive creation of typeName while input does what it must.
  CInstance* Place(const char* typeName, const std::function<void()>& input,
                   CInstance* source = nullptr) {
    QTimer::singleShot(0, [&] {
      Settle();
      input();
    });
    CInstance* made = nullptr;
    EXPECT_EQ(document->CreateViaDiagram(typeName, sheet, source, 0, made), ERR_NONE);
    Settle();
    return made;
  }

  CzARNWin32MainFrame main;
  CDocumentWindows windows{main};
  CInstance* root = nullptr;
  CInstance* sheet = nullptr;
  CMetaType* box = nullptr;
  CMetaLink* flow = nullptr;
  // Null once the window has closed.
  QPointer<CMxDiagramView> view;
  CMxDiagramView::ContextMenuTracker previousTracker;
  CMenuDef sheetMenu{"SheetMenu"};
  CMenuDef boxMenu{"BoxMenu"};
  CMenuDef flowMenu{"FlowMenu"};
};

TEST_F(DiagramEditingTest, NodesAndALinkArePlacedByTheMouse) {
  ASSERT_FALSE(view.isNull());
  ASSERT_NE(flow, nullptr);
  ASSERT_TRUE(flow->AddRule(box, box, "feeds"));
  box->SetDeletable(true);
  CInstance* first = Place("Box", [&] { Click(1000, 1000); });
  CInstance* second = Place("Box", [&] { Click(3000, 1000); });
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const CIntRect placed = CDrawable::From(first)->GetRect();
  EXPECT_EQ((placed.left + placed.right) / 2, 1000) << "centred on the cursor";
  EXPECT_EQ(view->GetState(), STATE_IDLE);

  std::int32_t fx = 0, fy = 0, sx = 0, sy = 0;
  CDrawable::From(first)->GetCentre(fx, fy);
  CDrawable::From(second)->GetCentre(sx, sy);
  CInstance* made = Place("Flow", [&] {
    Click(fx, fy);
    Move(2000, 2000);
    Click(2000, 2000, Qt::RightButton);  // a bend point
    Click(sx, sy);
  });
  auto* link = dynamic_cast<CLink*>(made);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetLinkSource(), first);
  EXPECT_EQ(link->GetLinkDestination(), second);
  EXPECT_EQ(link->GetPointCount(), 3);
  EXPECT_EQ(view->GetStatusPrompt(), CMxDiagramView::kDefaultPrompt);
}

// A press that comes before the pass of the move that led to it picks the source while the
// outline on the screen was drawn without it; the outline's erase must still match it, so that
// nothing of the feedback stays on the screen once the placement ends.
TEST_F(DiagramEditingTest, AQuickClickOnALinksSourceLeavesNoTraceOfTheOutline) {
  ASSERT_FALSE(view.isNull());
  ASSERT_TRUE(flow->AddRule(box, box, "feeds"));
  AddBox({800, 800, 1200, 1100});
  QImage left;
  QImage fresh;
  CInstance* made = Place("Flow", [&] {
    const QPoint source = At(1000, 950);
    QMouseEvent move(QEvent::MouseMove, QPointF(source),
                     view->viewport()->mapToGlobal(QPointF(source)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, source);
    Settle();
    Move(2500, 2200);
    Move(2600, 2300);
    ASSERT_EQ(view->GetState(), STATE_PLACING);
    Key(Qt::Key_Escape);
    left = view->BackBuffer().copy();
    view->Invalidate(true);
    view->UpdateWindow();
    fresh = view->BackBuffer().copy();
  });
  EXPECT_EQ(made, nullptr);
  ASSERT_FALSE(left.isNull());
  left.save("/tmp/zarn-link-placement-left.png");
  EXPECT_TRUE(left == fresh) << "the screen after the placement is the diagram alone";
}

// With Shift or Ctrl held, the segment from the last placed point keeps to the axis the
// pointer is nearer; without them it goes where the pointer is.
TEST_F(DiagramEditingTest, ShiftOrCtrlKeepsANewLinkSegmentOrthogonal) {
  ASSERT_FALSE(view.isNull());
  ASSERT_TRUE(flow->AddRule(box, box, "feeds"));
  AddBox({800, 800, 1200, 1100});
  AddBox({3800, 3800, 4200, 4100});
  enum Kept { kX, kY, kNeither };
  struct Case {
    Qt::KeyboardModifiers keys;
    std::int32_t x, y;
    Kept kept;  // the coordinate of the first point that the bend point takes
  };
  // Off the grid, so that a snapped point would show.
  const Case cases[] = {{Qt::ShiftModifier, 1130, 2460, kX},
                        {Qt::ShiftModifier, 2510, 1080, kY},
                        {Qt::ControlModifier, 1130, 2460, kX},
                        {Qt::ControlModifier, 2510, 1080, kY},
                        {Qt::NoModifier, 1130, 2460, kNeither}};
  const CPoint first = Pointer(1000, 950);
  for (const Case& c : cases) {
    auto* link = dynamic_cast<CLink*>(Place("Flow", [&] {
      Click(1000, 950);
      Move(c.x, c.y, c.keys);
      Key(Qt::Key_Space);
      Click(4000, 3950);
    }));
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link->GetPointCount(), 3);
    CPoint bend = Pointer(c.x, c.y);
    if (c.kept == kX) bend.x = first.x;
    if (c.kept == kY) bend.y = first.y;
    if (c.kept == kNeither) SnapToGrid(bend.x, bend.y, view->GetGrid());
    EXPECT_EQ(link->GetPoints()[1], bend) << c.keys << " at " << c.x << "," << c.y;
  }
}

// A node dragged, then another resized by its corner, each taking its end of the link along;
// saved and reopened, the project holds the same figures.
TEST_F(DiagramEditingTest, EditedNodesTakeTheirLinkAlongAndSurviveSavingAndReopening) {
  ASSERT_FALSE(view.isNull());
  ASSERT_TRUE(flow->AddRule(box, box, "feeds"));
  CDrawable* a = AddBox({800, 800, 1200, 1100});
  CDrawable* b = AddBox({2800, 800, 3200, 1100});
  auto* link = dynamic_cast<CLink*>(Place("Flow", [&] {
    Click(1000, 950);
    Click(3000, 950);
  }));
  ASSERT_NE(link, nullptr);
  const std::vector<CPoint> drawn = link->GetPoints();

  const CIntRect aBefore = a->GetRect();
  Drag(1000, 950, 1300, 1550);
  const CIntRect moved = a->GetRect();
  EXPECT_GT(moved.left, aBefore.left);
  EXPECT_GT(moved.top, aBefore.top);
  ASSERT_EQ(link->GetPointCount(), 2);
  EXPECT_EQ(link->GetPoints()[0].x - drawn[0].x, moved.left - aBefore.left)
      << "the link's end went along";
  EXPECT_EQ(link->GetPoints()[0].y - drawn[0].y, moved.top - aBefore.top);
  EXPECT_EQ(link->GetPoints()[1], drawn[1]) << "its other end stayed";

  Click(3000, 950);  // selects b
  const CIntRect bBefore = b->GetRect();
  Drag(3200, 1100, 3400, 1400);
  const CIntRect grown = b->GetRect();
  EXPECT_EQ(grown.left, bBefore.left);
  EXPECT_EQ(grown.top, bBefore.top);
  EXPECT_GT(grown.right, bBefore.right);
  EXPECT_GT(grown.bottom, bBefore.bottom);
  const CPoint end = link->GetPoints()[1];
  EXPECT_TRUE((end.x == grown.left || end.x == grown.right || end.y == grown.top ||
               end.y == grown.bottom) &&
              end.x >= grown.left && end.x <= grown.right && end.y >= grown.top &&
              end.y <= grown.bottom)
      << "on the grown outline: " << end.x << "," << end.y;

  const std::string path = folder + "/edited.zarn";
  ASSERT_EQ(document->GetStore().SaveToFile(*RootRecord(), path), ERR_NONE);
  CzARNWin32Doc reopened(application);
  bool notFound = false;
  ASSERT_EQ(reopened.LoadProject(0, path.c_str(), Plan(), "Project", 0, true, notFound),
            ERR_NONE);
  auto again = [&](CInstance* instance) {
    return CDrawable::From(reopened.FindInstanceByOid(instance->GetOid()));
  };
  ASSERT_NE(again(a), nullptr);
  ASSERT_NE(again(b), nullptr);
  EXPECT_EQ(again(a)->GetRect(), a->GetRect());
  EXPECT_EQ(again(b)->GetRect(), grown);
  auto* linkAgain = dynamic_cast<CLink*>(again(link));
  ASSERT_NE(linkAgain, nullptr);
  EXPECT_EQ(linkAgain->GetPoints(), link->GetPoints());
  EXPECT_EQ(linkAgain->GetLinkSource(), again(a));
  EXPECT_EQ(linkAgain->GetLinkDestination(), again(b));
}

TEST_F(DiagramEditingTest, TheRuleBoxesRetryOrCancelAndRecursionIsRefused) {
  ASSERT_FALSE(view.isNull());
  ASSERT_TRUE(flow->AddRule(box, box, "feeds"));
  CScriptValue no;
  no.SetInteger(0);
  ASSERT_EQ(flow->SetTypeProperty("Recursive", no), ERR_NONE);
  CDrawable* only = AddBox({800, 800, 1200, 1100});
  ui.Answer(IDRETRY);  // the start rules on the empty diagram
  ui.Answer(IDCANCEL);  // the recursive link
  CInstance* made = Place("Flow", [&] {
    Click(3000, 3000);
    EXPECT_EQ(view->GetState(), STATE_PLACING) << "Retry keeps placing";
    Click(1000, 950);
    Click(1120, 1050);  // apart, so no double click
  });
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(document->GetPlacementState(), PLACEMENT_CANCELLED);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(view->GetState(), STATE_IDLE);
  EXPECT_FALSE(only->IsDeleted());
}

// So may the loop of a link rule's box: the placement ends with the window, placing nothing.
TEST_F(DiagramEditingTest, AWindowClosedWhileALinkRuleBoxWaitsEndsThePlacement) {
  ASSERT_FALSE(view.isNull());
  ASSERT_TRUE(flow->AddRule(box, box, "feeds"));
  ui.Answer(IDRETRY);
  ui.whileShown = [this] {
    CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  CInstance* made = Place("Flow", [&] {
    Move(3000, 3000);
    // No release: the window is gone by then.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(3000, 3000));
  });
  ui.whileShown = nullptr;
  EXPECT_EQ(ui.boxes.size(), 1u);
  EXPECT_TRUE(view.isNull());
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(document->GetPlacementState(), PLACEMENT_CANCELLED);
}

TEST_F(DiagramEditingTest, BendPointsStopOneShortOfTheMaximum) {
  ASSERT_FALSE(view.isNull());
  ASSERT_TRUE(flow->AddRule(box, box, "feeds"));
  AddBox({800, 800, 1200, 1100});
  AddBox({4800, 800, 5200, 1100});
  CInstance* made = Place("Flow", [&] {
    Click(1000, 950);
    for (int i = 0; i < 40; ++i) {
      Move(1500 + i * 50, 2000 + (i % 2) * 100);
      Key(Qt::Key_Space);
    }
    Click(5000, 950);
  });
  auto* link = dynamic_cast<CLink*>(made);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetPointCount(), flow->GetMaxPoints());
}

TEST_F(DiagramEditingTest, DeleteRemovesTheWholeDeletableSelection) {
  ASSERT_FALSE(view.isNull());
  box->SetDeletable(true);
  CDrawable* a = AddBox({800, 800, 1200, 1100});
  CDrawable* b = AddBox({2800, 800, 3200, 1100});
  view->GetSelection().Add(a);
  view->GetSelection().Add(b);
  ui.Answer(IDNO);
  Key(Qt::Key_Delete);
  EXPECT_FALSE(a->IsDeleted()) << "No keeps them";
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].caption, "Confirm");
  ui.Answer(IDYES);
  Key(Qt::Key_Delete);
  EXPECT_TRUE(ChildNames(sheet).empty());
  EXPECT_TRUE(view->GetSelection().IsEmpty());
}

// The confirmation's loop may close the window (a script the server sent, a timer's): the
// delete then ends with the window and deletes nothing.
TEST_F(DiagramEditingTest, AWindowClosedWhileTheDeleteQuestionWaitsIsLeftAlone) {
  ASSERT_FALSE(view.isNull());
  box->SetDeletable(true);
  CDrawable* a = AddBox({800, 800, 1200, 1100});
  view->GetSelection().Add(a);
  ui.Answer(IDYES);
  ui.whileShown = [this] {
    CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  QTest::keyPress(view, Qt::Key_Delete);  // no release: the window is gone by then
  ui.whileShown = nullptr;
  EXPECT_TRUE(view.isNull());
  EXPECT_EQ(ui.boxes.size(), 1u);
  EXPECT_FALSE(a->IsDeleted());
}

// So may the Rescale dialog's: the dialog goes with the window and nothing is scaled.
TEST_F(DiagramEditingTest, AWindowClosedWhileTheRescaleDialogWaitsIsLeftAlone) {
  ASSERT_FALSE(view.isNull());
  CDrawable* a = AddBox({800, 800, 1200, 1100});
  view->GetSelection().Add(a);
  const CIntRect before = a->GetRect();
  bool shown = false;
  QTimer::singleShot(0, [&] {
    shown = QApplication::activeModalWidget() != nullptr;
    CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  view->RescaleSelection();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(view.isNull());
  EXPECT_EQ(a->GetRect(), before);
}

TEST_F(DiagramEditingTest, AWindowClosedWhileThePrintDialogWaitsPrintsNothing) {
  ASSERT_FALSE(view.isNull());
  AddBox({800, 800, 1200, 1100});
  const std::string output = std::filesystem::temp_directory_path() / "zarn-closed-print.pdf";
  std::filesystem::remove(output);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(output));
  bool shown = false;
  QTimer::singleShot(0, [&] {
    shown = QApplication::activeModalWidget() != nullptr;
    CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  EXPECT_FALSE(view->PrintDiagram(printer, true));
  EXPECT_TRUE(shown);
  EXPECT_TRUE(view.isNull());
  EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(DiagramEditingTest, TheDiagramDeletedDuringAPlacementEndsItWithNoInstance) {
  ASSERT_FALSE(view.isNull());
  CInstance* made = Place("Box", [&] {
    Move(1000, 1000);
    EXPECT_EQ(document->DeleteInstance(sheet, true), ERR_NONE);
    QApplication::processEvents();
    if (view) Click(1200, 1200);
  });
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(document->GetPlacementState(), PLACEMENT_CANCELLED);
  EXPECT_FALSE(view && view->HasCapture());
}


// The items, their graying and their ids for the diagram, a node and a link, with the menu
// definitions' options after them; the last fixed item of each answered with its command.
TEST_F(DiagramEditingTest, ContextMenusGrayAndNumberTheirItemsByTarget) {
  ASSERT_FALSE(view.isNull());
  ASSERT_TRUE(flow->AddRule(box, box, "feeds"));
  box->SetDeletable(true);
  flow->SetDeletable(false);
  CDrawable* a = AddBox({800, 800, 1200, 1100});
  CDrawable* b = AddBox({2800, 800, 3200, 1100});
  CLink* link = AddFlow(a, b, {{1200, 950}, {2800, 950}});
  ASSERT_NE(link, nullptr);
  FillOptions(boxMenu);
  FillOptions(flowMenu);
  a->SetDiagramMenu(&boxMenu);
  link->SetDiagramMenu(&flowMenu);
  constexpr unsigned F = ID_CONTEXT_FIRST;
  const std::vector<ShownItem> onDiagram = {
      {"Select All", true, F}, {"Save &Image As...", true, F + 1}};
  const std::vector<ShownItem> depth = {{"Move Forward", true, F},
                                        {"Move Back", true, F + 1},
                                        {"Bring to Front", true, F + 2},
                                        {"Send to Back", true, F + 3},
                                        {"Delete", false, F + 4}};
  std::vector<ShownItem> onNode = depth;
  onNode.insert(onNode.end(), {{"First", true, F + 5}, {"Second", true, F + 6}});
  std::vector<ShownItem> onLink = depth;
  onLink.insert(onLink.end(), {{"Add Link Point", true, F + 5},
                               {"Remove Link Point", false, F + 6},
                               {"First", true, F + 7},
                               {"Second", true, F + 8}});
  onNode[4].enabled = true;  // boxes may be deleted, flows not

  std::vector<int> ran;
  gProbe = [&](int option) { ran.push_back(option); };
  EXPECT_EQ(RightClick(5000, 3000), onDiagram);
  EXPECT_EQ(RightClick(1000, 950, "Second"), onNode);
  EXPECT_EQ(view->GetSelection().GetSize(), 2) << "the node and its link";
  EXPECT_EQ(RightClick(2000, 950, "Second"), onLink);
  EXPECT_EQ(ran, (std::vector<int>{2, 2}));
  EXPECT_EQ(view->GetMenuTarget(), nullptr);

  // The link's bend point commands at the press point.
  RightClick(2000, 950, "Add Link Point");
  ASSERT_EQ(link->GetPointCount(), 3);
  onLink[6].enabled = true;
  EXPECT_EQ(RightClick(2000, 950, "Remove Link Point"), onLink);
  EXPECT_EQ(link->GetPointCount(), 2);

  // At the type's maximum Add Link Point is grayed; read-only grays every change.
  std::vector<CPoint> full;
  for (int i = 0; i < flow->GetMaxPoints(); ++i) full.push_back({1200 + i * 50, 950});
  link->SetPoints(full, a, b);
  onLink[5].enabled = false;
  EXPECT_EQ(RightClick(2000, 950), onLink);
  SetReadOnly(true);
  for (int i = 0; i < 5; ++i) onNode[i].enabled = false;
  EXPECT_EQ(RightClick(1000, 950, "Delete"), onNode);
  EXPECT_FALSE(a->IsDeleted());
  SetReadOnly(false);
}

// After the diagram's own items come its RootMenu's options, run for the diagram with this
// view as the command context.
TEST_F(DiagramEditingTest, TheDiagramsMenuEndsWithItsRootMenuOptions) {
  ASSERT_FALSE(view.isNull());
  FillOptions(sheetMenu);
  std::vector<std::pair<int, CInstance*>> ran;
  gProbe = [&](int option) {
    EXPECT_EQ(document->GetCommandView(), view.data());
    ran.emplace_back(option, document->GetCommandInstance());
  };
  constexpr unsigned F = ID_CONTEXT_FIRST;
  EXPECT_EQ(RightClick(5000, 3000, "Second"),
            (std::vector<ShownItem>{{"Select All", true, F},
                                    {"Save &Image As...", true, F + 1},
                                    {"First", true, F + 2},
                                    {"Second", true, F + 3}}));
  RightClick(5000, 3000, "First");
  EXPECT_EQ(ran, (std::vector<std::pair<int, CInstance*>>{{2, sheet}, {1, sheet}}));
  EXPECT_EQ(view->GetMenuTarget(), nullptr);
}

TEST_F(DiagramEditingTest, DepthCommandsReorderTheTarget) {
  ASSERT_FALSE(view.isNull());
  CDrawable* lower = AddBox({800, 800, 1200, 1100});
  CDrawable* upper = AddBox({900, 900, 1300, 1200});
  auto topmost = [&] {
    CInstance* hit = nullptr;
    EXPECT_EQ(document->GetInstanceAt(sheet, nullptr, 1000, 1000, hit), ERR_NONE);
    return hit;
  };
  ASSERT_EQ(topmost(), upper);
  view->GetSelection().Add(lower);
  RightClick(1000, 1000, "Bring to Front");
  EXPECT_EQ(topmost(), lower);
  RightClick(1000, 1000, "Send to Back");
  EXPECT_EQ(topmost(), upper);
}

TEST_F(DiagramEditingTest, DeleteInOneObjectsMenuDeletesTheWholeSelection) {
  ASSERT_FALSE(view.isNull());
  box->SetDeletable(true);
  CDrawable* a = AddBox({800, 800, 1200, 1100});
  AddBox({2800, 800, 3200, 1100});
  view->GetSelection().Add(a);
  view->OnCommand(ID_EDIT_SELECT_ALL);
  ASSERT_EQ(view->GetSelection().GetSize(), 2);
  ui.Answer(IDYES);
  RightClick(1000, 950, "Delete");
  EXPECT_TRUE(ChildNames(sheet).empty());
  EXPECT_TRUE(view->GetSelection().IsEmpty());
}

// An option run from inside another option's script finds this view and diagram as the
// document's command context, the outer script still has it after the inner run, and the
// context from before the outer run is back at the end.
TEST_F(DiagramEditingTest, ANestedOptionRunKeepsItsOwnCommandContext) {
  ASSERT_FALSE(view.isNull());
  CDrawable* a = AddBox({800, 800, 1200, 1100});
  FillOptions(boxMenu);
  a->SetDiagramMenu(&boxMenu);
  view->GetSelection().Add(a);
  std::vector<Told> told;
  FakeForm outerView("outer", told);
  document->GetScriptFormViews().push_back(&outerView);
  document->SetCommandView(&outerView);
  document->SetCommandInstance(root);
  std::vector<std::pair<IDocumentView*, CInstance*>> seen;
  gProbe = [&](int option) {
    seen.emplace_back(document->GetCommandView(), document->GetCommandInstance());
    if (option != 1) return;
    RightClick(1000, 950, "Second");
    seen.emplace_back(document->GetCommandView(), document->GetCommandInstance());
  };
  RightClick(1000, 950, "First");
  IDocumentView* self = view.data();
  EXPECT_EQ(seen, (std::vector<std::pair<IDocumentView*, CInstance*>>{
                      {self, sheet}, {self, sheet}, {self, sheet}}));
  EXPECT_EQ(document->GetCommandView(), &outerView);
  EXPECT_EQ(document->GetCommandInstance(), root);
  document->SetCommandView(nullptr);
  document->SetCommandInstance(nullptr);
  document->GetScriptFormViews().clear();
}


// The caller's command instance, deleted by an inner option run while the outer option's
// script still runs, is put back as none rather than as the deleted instance; the purge that
// follows the inner command frees nothing under the waiting outer script, the next one does.
TEST_F(DiagramEditingTest, ACallersCommandInstanceDeletedByAnInnerRunIsPutBackAsNone) {
  ASSERT_FALSE(view.isNull());
  CDrawable* a = AddBox({800, 800, 1200, 1100});
  FillOptions(boxMenu);
  a->SetDiagramMenu(&boxMenu);
  view->GetSelection().Add(a);
  CInstance* crate = AddThing(root, "crate");
  std::vector<Told> told;
  FakeForm outerView("outer", told);
  document->GetScriptFormViews().push_back(&outerView);
  document->SetCommandView(&outerView);
  document->SetCommandInstance(crate);
  gProbe = [&](int option) {
    if (option == 1) {
      RightClick(1000, 950, "Second");
      EXPECT_TRUE(CInstance::IsValidPointer(crate)) << "kept while the outer script waits";
      return;
    }
    EXPECT_EQ(document->DeleteInstance(crate, true), ERR_NONE);
  };
  RightClick(1000, 950, "First");
  EXPECT_EQ(document->GetCommandView(), &outerView);
  EXPECT_EQ(document->GetCommandInstance(), nullptr);
  EXPECT_FALSE(CInstance::IsValidPointer(crate)) << "purged once the outer script returned";
  document->SetCommandView(nullptr);
  document->GetScriptFormViews().clear();
}

// The window closed while its context menu runs: from inside the menu's own loop, by a
// pre-condition's script (no menu is shown then), or by an option's script that goes on into
// a loop of its own. The view is freed on the way; nothing of it is used afterwards.
TEST_F(DiagramEditingTest, AWindowClosedWhileItsMenuRunsIsLeftAlone) {
  enum Closer { kMenuLoop, kPrecondition, kOption };
  sheetMenu.SafeAddOption(
      new CMenuOption("Guarded", "save_project();", true, "save_project();", 0, nullptr));
  sheetMenu.SafeAddOption(new CMenuOption("Closing", "close_project();", true, "", 0, nullptr));
  for (const Closer closer : {kMenuLoop, kPrecondition, kOption}) {
    if (view.isNull()) OpenView();
    ASSERT_FALSE(view.isNull()) << closer;
    bool tracked = false;
    bool goneInLoop = false;
    gProbe = [&](int option) {
      if ((option == 1) != (closer == kPrecondition)) return;
      CloseWindow();
      if (closer != kOption) return;
      QEventLoop loop;  // as a modal form would run
      QTimer::singleShot(0, &loop, &QEventLoop::quit);
      loop.exec();
      goneInLoop = view.isNull();
    };
    if (closer == kMenuLoop) {
      previousTracker = CMxDiagramView::SetContextMenuTracker({});
      RightPress(5000, 3000, [&] {
        QTimer::singleShot(0, [&] {
          auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
          tracked = popup != nullptr;
          CloseWindow();
          // What the menu's loop does next: the frame closed inside it goes there.
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          goneInLoop = view.isNull();
          if (!popup) return;
          for (QAction* action : popup->actions()) {
            if (action->text().startsWith("Select All")) popup->setActiveAction(action);
          }
          QTest::keyClick(popup, Qt::Key_Return);
        });
      });
    } else {
      previousTracker = CMxDiagramView::SetContextMenuTracker([&](CIconMenu& menu, const QPoint&) {
        tracked = true;
        for (const QAction* action : menu.Menu().actions()) {
          if (action->text() == "Closing") return menu.CommandOf(action);
        }
        return 0u;
      });
      RightPress(5000, 3000);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull()) << closer << ": the window went";
    EXPECT_EQ(tracked, closer != kPrecondition) << closer;
    if (closer != kPrecondition) {
      EXPECT_TRUE(goneInLoop) << closer << ": freed in the loop";
    }
  }
}

// A save dialog that runs something while it waits, then answers with a path.
class WaitingSaveDialog final : public ISaveFileDialog {
 public:
  explicit WaitingSaveDialog(std::function<void()> whileShown)
      : whileShown_(std::move(whileShown)), previous_(SetSaveFileDialog(this)) {}
  ~WaitingSaveDialog() override { SetSaveFileDialog(previous_); }
  bool Run(const SaveFileRequest&, std::string& chosenPath) override {
    whileShown_();
    chosenPath = path;
    return true;
  }
  std::string path = std::filesystem::temp_directory_path() / "zarn-closed-image.emf";

 private:
  std::function<void()> whileShown_;
  ISaveFileDialog* previous_;
};

// The window closed by a script of the view's own that goes on into a loop of its own, as
// create_via_diagram or a modal form would: the view is freed in that loop, and nothing of it
// is used afterwards.
class ViewClosedByItsScriptTest : public DiagramEditingTest {
 protected:
  // Opens a diagram of its own with one box, sets the script property of type to the closing
  // script, runs input and answers whether the view was freed inside the script's loop.
  bool FreedInTheScriptsLoop(CMetaType& type, const char* property,
                             const std::function<void()>& input) {
    sheet = Add("Sheet", root, std::string("Closed by ") + property);
    placed = AddBox({800, 800, 1200, 1100});
    OpenView();
    EXPECT_FALSE(view.isNull());
    if (view.isNull()) return false;
    bool goneInLoop = false;
    gProbe = [&](int) {
      CloseWindow();
      QEventLoop loop;
      QTimer::singleShot(0, &loop, &QEventLoop::quit);
      loop.exec();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      goneInLoop = view.isNull();
    };
    EXPECT_EQ(type.SetTypeProperty(property, Text("save_project();")), ERR_NONE);
    input();
    EXPECT_EQ(type.SetTypeProperty(property, Text("")), ERR_NONE);
    gProbe = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull()) << property << ": the window went";
    return goneInLoop;
  }
  static CScriptValue Text(const char* text) {
    CScriptValue value;
    value.SetString(text);
    return value;
  }
  // A left press or double click sent to the viewport, with no release to follow: the window
  // is gone by then.
  void Send(QEvent::Type type, std::int32_t x, std::int32_t y) {
    const QPoint at = At(x, y);
    QMouseEvent event(type, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
  }

  CMetaType& sheetType = *sheet->GetMetaType();
  CDrawable* placed = nullptr;
};

TEST_F(ViewClosedByItsScriptTest, ClickScriptsOfANodeAndOfTheDiagram) {
  EXPECT_TRUE(FreedInTheScriptsLoop(*box, "OnClick",
                                    [&] { Send(QEvent::MouseButtonPress, 1000, 950); }));
  EXPECT_TRUE(FreedInTheScriptsLoop(sheetType, "OnClick",
                                    [&] { Send(QEvent::MouseButtonPress, 5000, 3000); }));
}

TEST_F(ViewClosedByItsScriptTest, DoubleClickScriptsOfANodeAndOfTheDiagram) {
  EXPECT_TRUE(FreedInTheScriptsLoop(*box, "OnDblClick",
                                    [&] { Send(QEvent::MouseButtonDblClick, 1000, 950); }));
  EXPECT_TRUE(FreedInTheScriptsLoop(sheetType, "OnDblClick",
                                    [&] { Send(QEvent::MouseButtonDblClick, 5000, 3000); }));
}

// The paint pass that applies a drag holds the window until it is over, so the view goes only
// afterwards.
TEST_F(ViewClosedByItsScriptTest, MoveScriptsOfADragApplied) {
  EXPECT_FALSE(FreedInTheScriptsLoop(*box, "OnMove", [&] { Drag(1000, 950, 1600, 950); }));
}

TEST_F(ViewClosedByItsScriptTest, PasteScriptsOfAPasteThroughTheEditMenu) {
  CProcessClipboard clipboard;
  IClipboard* previous = SetClipboard(&clipboard);
  EXPECT_TRUE(FreedInTheScriptsLoop(*box, "OnPaste", [&] {
    view->GetSelection().Add(placed);
    ASSERT_TRUE(main.Commands().Execute(ID_EDIT_COPY));
    main.Commands().Execute(ID_EDIT_PASTE);
  }));
  SetClipboard(previous);
}

TEST_F(ViewClosedByItsScriptTest, TheSaveImageDialogWaitingSavesNothing) {
  ASSERT_FALSE(view.isNull());
  WaitingSaveDialog dialog([&] {
    CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  std::filesystem::remove(dialog.path);
  view->SaveImageAs();
  EXPECT_TRUE(view.isNull());
  EXPECT_FALSE(std::filesystem::exists(dialog.path));
}

// The context menu draws from the images of the target's meta-model, else from the main
// window's menu icons.
TEST_F(DiagramEditingTest, TheContextMenuFallsBackToTheMainWindowsMenuIcons) {
  ASSERT_FALSE(view.isNull());
  ASSERT_NE(main.GetMenuIconImages(), nullptr);
  const CImageList* used = nullptr;
  previousTracker = CMxDiagramView::SetContextMenuTracker([&](CIconMenu& menu, const QPoint&) {
    used = menu.GetImageList();
    return 0u;
  });
  Click(5000, 3000, Qt::RightButton);
  EXPECT_EQ(used, main.GetMenuIconImages()) << "the meta-model has none";
  auto own = std::make_unique<CImageList>(16, 16, 24, 1);
  const CImageList* ownImages = own.get();
  plan->SetImageList(std::move(own));
  Click(5000, 3000, Qt::RightButton);
  EXPECT_EQ(used, ownImages);
}

// The help page of a selected node's type before a selected link's, then the diagram's.
TEST_F(DiagramEditingTest, ContextHelpPrefersNodesThenLinksThenTheDiagram) {
  ASSERT_FALSE(view.isNull());
  CDrawable* a = AddBox({800, 800, 1200, 1100});
  CDrawable* b = AddBox({2800, 800, 3200, 1100});
  CLink* link = AddFlow(a, b, {{1200, 950}, {2800, 950}});
  ASSERT_NE(link, nullptr);
  box->SetHelpUrl("http://help.test/box");
  flow->SetHelpUrl("http://help.test/flow");
  sheet->GetMetaType()->SetHelpUrl("http://help.test/sheet");
  struct HelpCase {
    std::vector<CDrawable*> selected;
    const char* page;
  };
  const HelpCase cases[] = {{{link, a}, "http://help.test/box"},
                            {{link}, "http://help.test/flow"},
                            {{}, "http://help.test/sheet"}};
  for (const HelpCase& c : cases) {
    view->GetSelection().RemoveAll();
    for (CDrawable* drawable : c.selected) view->GetSelection().Add(drawable);
    view->OnCommand(ID_CONTEXT_HELP);
    auto* help = dynamic_cast<ITextBoxFields*>(document->FindHelpInstance());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetUrl(), c.page);
  }
}

}  // namespace
}  // namespace zarn::testing
