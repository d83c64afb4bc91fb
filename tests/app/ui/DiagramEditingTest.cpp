// Editing a project's diagram with the mouse and keys in its real window: objects and links
// placed through the document's interactive creation, the link rules' boxes, bend points up to
// the link type's maximum, and deleting the selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/DocumentFixture.h"
#include "app/ui/DocumentWindows.h"
#include "app/ui/MainFrame.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/Drawable.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/Link.h"
#include "diagram/MetaLink.h"
#include "diagram/view/MxDiagramView.h"
#include "platform/qt/ScrollView.h"
#include "script/ScriptValue.h"

namespace zarn::testing {
namespace {

CInstance* MakePlainDrawable(CMetaType& type, CInstance* parent, CInstance*, IInstanceOwner* owner) {
  return new CDrawable(&type, parent, owner);
}

class DiagramEditingTest : public DocumentFixture {
 protected:
  DiagramEditingTest() {
    RegisterDrawableTypeFactories(registry);
    RegisterDiagramInstances();
    SetInstanceFactory(NODE, &MakePlainDrawable);
    root = NewProject();
    Type("DIAGRAM", "Sheet");
    box = Type("NODE", "Box");
    flow = dynamic_cast<CMetaLink*>(Type("LINK", "Flow"));
    sheet = Add("Sheet", root, "Plan");
    main.resize(900, 700);
    main.show();
    IDocumentView* shown = nullptr;
    EXPECT_EQ(document->ShowView(sheet, shown, 1, false), ERR_NONE);
    QApplication::processEvents();
    view = dynamic_cast<CMxDiagramView*>(shown);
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
  void Settle() {
    QApplication::processEvents();
    if (view) view->UpdateWindow();
  }
  void Move(std::int32_t x, std::int32_t y) {
    const QPoint to = At(x, y);
    QMouseEvent event(QEvent::MouseMove, QPointF(to), view->viewport()->mapToGlobal(QPointF(to)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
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

  CMainFrame main;
  CDocumentWindows windows{main};
  CInstance* root = nullptr;
  CInstance* sheet = nullptr;
  CMetaType* box = nullptr;
  CMetaLink* flow = nullptr;
  // Null once the window has closed.
  QPointer<CMxDiagramView> view;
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

}  // namespace
}  // namespace zarn::testing
