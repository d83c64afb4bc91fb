// The sample meta-model "General" used as a new user uses it, in the running program offscreen:
// a project made in the New Project dialog, its diagram opened from the Navigator, two objects
// placed with the palette's buttons and the mouse and a flow drawn between them, a flow the
// rules forbid refused in its rule box, and the project saved, closed and opened again with the
// same XML export; the outline of every node type while it is placed and moved, the flow's menu
// and label, and the diagram saved as an image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/ChildFrame.h"
#include "app/ui/IconMenu.h"
#include "app/ui/MainFrame.h"
#include "app/ui/NavigatorBar.h"
#include "app/ui/NewProjectDialog.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "diagram/Drawable.h"
#include "diagram/Geometry.h"
#include "diagram/Link.h"
#include "diagram/TextDrawable.h"
#include "diagram/view/MxDiagramView.h"
#include "model/files/XmlProject.h"
#include "platform/qt/CommandRouter.h"
#include "platform/qt/ScrollView.h"

namespace zarn {
namespace {

const std::filesystem::path kSample =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
    "data" / "MetaModels" / "General";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GeneralSampleTest : public ::testing::Test {
 protected:
  GeneralSampleTest() {
    folder.Folder("MetaModels");
    std::filesystem::copy(kSample, folder.path + "/MetaModels/General",
                          std::filesystem::copy_options::recursive);
    // A second meta-model, so that the dialog asks which one.
    for (const char* script : {"Def.tdl", "OnInit.tml", "OnLoad.tml"})
      folder.Write(std::string("MetaModels/Blank/") + script, "BEGIN\nEND;\n");
    folder.Write("help/startup.htm", "<html><body>Welcome</body></html>");
    folder.Write("help/help.htm", "<html><body>Help</body></html>");
    program = std::make_unique<CProgramShell>(folder.path);
  }

  CzARNWin32App& App() { return program->Application(); }
  CInstance* Root() { return App().GetCurrentDocument()->GetProjectRoot(); }
  CInstance* Child(CInstance* parent, const std::string& name) {
    for (POSITION position = parent->GetHeadPosition(); position;) {
      CInstance* child = parent->GetNextChild(position);
      if (child->GetName() == name) return child;
    }
    return nullptr;
  }
  std::string Export(const std::string& name) {
    const std::string path = folder.path + "/" + name;
    EXPECT_EQ(WriteProjectXmlFile(*Root(), path), ERR_NONE);
    return ReadFile(path);
  }

  // The view's client point of the model point (x, y).
  QPoint At(std::int32_t x, std::int32_t y) {
    CClientDC dc(*view);
    const CPoint at = dc.LPtoDP(
        CPoint{ModelToLogicalX(x, view->GetZoom()), ModelToLogicalY(y, view->GetZoom())});
    return {at.x, at.y};
  }
  void Move(std::int32_t x, std::int32_t y, Qt::MouseButtons held = Qt::NoButton) {
    const QPoint to = At(x, y);
    QMouseEvent event(QEvent::MouseMove, QPointF(to), view->viewport()->mapToGlobal(QPointF(to)),
                      Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
    QApplication::processEvents();
  }
  void Click(std::int32_t x, std::int32_t y) {
    Move(x, y);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x, y));
    QApplication::processEvents();
  }
  // Clicks the palette button with that tool tip while input places what it creates.
  void UsePalette(const std::string& tip, const std::function<void()>& input) {
    CPaletteBar* palette = frame->GetPalette();
    ASSERT_NE(palette, nullptr);
    for (QAction* action : palette->actions()) {
      std::string text;
      if (!frame->GetToolTipText(CCommandRouter::CommandOf(*action), text) || text != tip)
        continue;
      QTimer::singleShot(0, [&] {
        QApplication::processEvents();
        input();
      });
      QTest::mouseClick(palette->widgetForAction(action), Qt::LeftButton);
      QApplication::processEvents();
      return;
    }
    FAIL() << "no palette button " << tip;
  }
  void Centre(CInstance* drawable, std::int32_t& x, std::int32_t& y) {
    CDrawable::From(drawable)->GetCentre(x, y);
  }
  // A left press at the point, moves there in three steps and the release.
  void Drag(std::int32_t x, std::int32_t y, std::int32_t toX, std::int32_t toY,
            const std::function<void()>& beforeRelease = {}) {
    Move(x, y);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(x, y));
    QApplication::processEvents();
    for (int step = 1; step <= 3; ++step) {
      Move(x + (toX - x) * step / 3, y + (toY - y) * step / 3, Qt::LeftButton);
      Paint();
    }
    if (beforeRelease) beforeRelease();
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(toX, toY));
    Paint();
  }
  // Runs the paint passes that are due.
  void Paint() {
    QApplication::processEvents();
    view->UpdateWindow();
  }
  QImage Fresh() {
    view->Invalidate(true);
    Paint();
    return view->BackBuffer().copy();
  }
  // A right click at the point whose menu's items are recorded and answered with the item
  // labelled choose (none when empty).
  std::vector<std::string> RightClick(std::int32_t x, std::int32_t y,
                                      const std::string& choose = "") {
    std::vector<std::string> shown;
    const CMxDiagramView::ContextMenuTracker previous =
        CMxDiagramView::SetContextMenuTracker([&](CIconMenu& menu, const QPoint&) {
          unsigned chosen = 0;
          for (const QAction* action : menu.Menu().actions()) {
            if (action->isSeparator()) continue;
            shown.push_back(action->text().toStdString());
            if (shown.back() == choose) chosen = menu.CommandOf(action);
          }
          return chosen;
        });
    Move(x, y);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, At(x, y));
    Paint();
    CMxDiagramView::SetContextMenuTracker(previous);
    return shown;
  }

  // A new General project made in the New Project dialog, its first diagram opened from the
  // Navigator with a double click.
  void OpenMainDiagram() {
    ASSERT_TRUE(program->Start({{}, 0}));
    // The window starts within the offscreen screen, smaller than a desktop's; the drags
    // below need a desktop's room.
    program->MainFrame().resize(1024, 768);
    Settle();
    WhenModal<CNewProjectDialog>([](CNewProjectDialog& dialog) {
      dialog.Combo()->setCurrentText("General");
      dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(App().NewProject(nullptr, false));
    ASSERT_EQ(Root()->GetMetaType()->GetMetaModel()->GetName(), "General");
    diagram = Child(Root(), "Main diagram");
    ASSERT_NE(diagram, nullptr) << "the project's creation made its first diagram";
    Settle();

    ASSERT_TRUE(DoubleClickNavigatorItem(program->MainFrame(), "Main diagram"));
    for (QMdiSubWindow* window : program->MainFrame().MdiArea()->subWindowList()) {
      auto* shown = qobject_cast<CzARNWin32ChildFrame*>(window);
      if (shown != nullptr && shown->GetShownInstance() == diagram) frame = shown;
    }
    ASSERT_NE(frame, nullptr) << "the diagram's window opened";
    view = qobject_cast<CMxDiagramView*>(frame->GetView());
    ASSERT_FALSE(view.isNull());
  }
  // A start point and a block placed with the palette and a flow drawn between them.
  void DrawFlow() {
    UsePalette("Start or end", [&] { Click(800, 600); });
    UsePalette("Block: a step", [&] { Click(2400, 600); });
    start = Child(diagram, "Terminal");
    step = Child(diagram, "Block");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(step, nullptr);
    std::int32_t sx = 0, sy = 0, bx = 0, by = 0;
    Centre(start, sx, sy);
    Centre(step, bx, by);
    UsePalette("Flow", [&] {
      Click(sx, sy);
      Click(bx, by);
    });
    flow = CLink::From(Child(diagram, "Flow"));
    ASSERT_NE(flow, nullptr);
  }

  TempFolder folder;
  std::unique_ptr<CProgramShell> program;
  CInstance* diagram = nullptr;
  CzARNWin32ChildFrame* frame = nullptr;
  QPointer<CMxDiagramView> view;
  CInstance* start = nullptr;
  CInstance* step = nullptr;
  CLink* flow = nullptr;
};

// The box of the pixels that differ between two pictures of the view, from column first on.
QRect Changed(const QImage& before, const QImage& after, int first = 0) {
  QRect box;
  for (int y = 0; y < after.height(); ++y) {
    for (int x = first; x < after.width(); ++x) {
      if (before.pixel(x, y) != after.pixel(x, y)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

TEST_F(GeneralSampleTest, ANewUserDrawsAProcessSavesItAndOpensItAgain) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  ASSERT_NO_FATAL_FAILURE(DrawFlow());
  std::int32_t sx = 0, sy = 0;
  Centre(start, sx, sy);
  EXPECT_EQ(sx, 800) << "placed where the user clicked";
  EXPECT_EQ(flow->GetLinkSource(), start);
  EXPECT_EQ(flow->GetLinkDestination(), step);

  // A flow from the start point to nowhere is refused by the rules; Cancel ends it.
  QString refusal;
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    refusal = box.text();
    box.button(QMessageBox::Cancel)->click();
  });
  const int children = diagram->GetCount();
  UsePalette("Flow", [&] {
    Click(sx - 100, sy);
    Click(1600, 1400);
  });
  EXPECT_EQ(refusal.toStdString(), "'Flow' must link from 'Start or end' to:  \n\nBlock\nDecision")
      << "the box names what a start point may be joined to";
  EXPECT_EQ(diagram->GetCount(), children) << "nothing was made";
  EXPECT_EQ(view->GetState(), STATE_IDLE);

  const std::string saved = folder.path + "/process.zarn";
  ChooseFile(saved);
  App().OnSaveProject();
  ASSERT_TRUE(std::filesystem::exists(saved));
  const std::string before = Export("before.xml");

  App().OnCloseProject();
  EXPECT_TRUE(App().IsStartupShown());
  ChooseFile(saved);
  App().OnOpenProject();
  ASSERT_EQ(Root()->GetMetaType()->GetMetaModel()->GetName(), "General");
  EXPECT_EQ(Export("after.xml"), before);
}

// The outline that follows the mouse is drawn inverted, so a figure drawn twice (once filled,
// once outlined) would cancel itself out: each node type's outline shows its whole figure while
// it is placed and while it is moved.
TEST_F(GeneralSampleTest, EveryNodeTypesOutlineShowsWhilePlacedAndWhileMoved) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  const struct {
    const char* tip;
    const char* type;
  } nodes[] = {{"Block: a step", "Block"},
               {"Decision", "Decision"},
               {"Start or end", "Terminal"},
               {"Comment", "Comment"}};
  for (const auto& node : nodes) {
    QImage before = Fresh();
    QRect placing;
    UsePalette(node.tip, [&] {
      Move(400, 500);
      Paint();
      placing = Changed(before, view->BackBuffer());
      QTest::keyClick(view, Qt::Key_Escape);
    });
    ASSERT_EQ(Child(diagram, node.type), nullptr) << node.type << ": Escape placed nothing";
    UsePalette(node.tip, [&] { Click(400, 500); });
    CInstance* placed = Child(diagram, node.type);
    ASSERT_NE(placed, nullptr) << node.type;
    const CIntRect rect = CDrawable::From(placed)->GetRect();
    const int width = At(rect.right, 0).x() - At(rect.left, 0).x();
    const int height = At(0, rect.bottom).y() - At(0, rect.top).y();
    EXPECT_NEAR(placing.width(), width, 2) << node.type << " placed";
    EXPECT_NEAR(placing.height(), height, 2) << node.type << " placed";

    // Moved well clear of where it was, whose marks and erased picture are left out.
    Click(400, 500);
    before = Fresh();
    QRect moving;
    Drag(400, 500, 1000, 500, [&] {
      moving = Changed(before, view->BackBuffer(), At(rect.right + 50, 0).x());
    });
    EXPECT_NEAR(moving.width(), width, 2) << node.type << " moved";
    EXPECT_NEAR(moving.height(), height, 2) << node.type << " moved";
  }
}

// An empty label in the middle of a flow, drawn as nothing, would take the right click and the
// rubber band there: the label is made only when the flow is first given a text.
TEST_F(GeneralSampleTest, AFlowsMiddleAnswersForTheFlowUntilItIsLabelled) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  ASSERT_NO_FATAL_FAILURE(DrawFlow());
  const std::vector<CPoint>& points = flow->GetPoints();
  ASSERT_GE(points.size(), 2u);
  const std::int32_t mx = (points.front().x + points.back().x) / 2;
  const std::int32_t my = (points.front().y + points.back().y) / 2;

  Drag(mx - 150, my - 150, mx + 150, my + 150);
  EXPECT_TRUE(view->GetSelection().IsEmpty()) << "a band around the middle encloses nothing";

  const std::vector<std::string> items = RightClick(mx, my, "Label \"yes\"");
  EXPECT_NE(std::find(items.begin(), items.end(), "Label \"no\""), items.end())
      << "the flow's own menu";
  auto* label = dynamic_cast<CTextDrawable*>(Child(flow, "Label"));
  ASSERT_NE(label, nullptr) << "the first text makes the label";
  EXPECT_EQ(label->GetText(), "yes");
}

// A comment's frame lies on its rectangle's right and bottom edges, which its figure includes:
// the bitmap of the diagram keeps them when the comment is the right-most and lowest object.
TEST_F(GeneralSampleTest, SaveImageAsKeepsTheRightmostObjectsOutline) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  UsePalette("Block: a step", [&] { Click(600, 500); });
  UsePalette("Comment", [&] { Click(1500, 800); });
  CInstance* comment = Child(diagram, "Comment");
  ASSERT_NE(comment, nullptr);
  const std::string path = folder.path + "/process.bmp";
  ChooseFile(path);
  RightClick(1000, 1200, "Save &Image As...");
  const QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());

  // The frame is dotted, in the sample's ink (0xBBGGRR there): a pixel in three at least.
  const QRgb ink = qRgb(0x33, 0x44, 0x66);
  auto inked = [&](int x, int y) { return (image.pixel(x, y) | 0xFF000000u) == ink ? 1 : 0; };
  int right = 0, bottom = 0;
  for (int y = 0; y < image.height(); ++y) right += inked(image.width() - 1, y);
  for (int x = 0; x < image.width(); ++x) bottom += inked(x, image.height() - 1);
  const CIntRect rect = CDrawable::From(comment)->GetRect();
  EXPECT_GE(right, (At(0, rect.bottom).y() - At(0, rect.top).y()) / 3) << "its right edge";
  EXPECT_GE(bottom, (At(rect.right, 0).x() - At(rect.left, 0).x()) / 3) << "its bottom edge";
}

}  // namespace
}  // namespace zarn
