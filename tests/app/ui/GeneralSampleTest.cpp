// The sample meta-model "General" used as a new user uses it, in the running program offscreen:
// a project made in the New Project dialog, its diagram opened from the Navigator, two objects
// placed with the palette's buttons and the mouse and a flow drawn between them, a flow the
// rules forbid refused in its rule box, and the project saved, closed and opened again with the
// same XML export.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "app/ui/ChildFrame.h"
#include "app/ui/MainFrame.h"
#include "app/ui/NavigatorBar.h"
#include "app/ui/NewProjectDialog.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "diagram/Drawable.h"
#include "diagram/Geometry.h"
#include "diagram/Link.h"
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
  void Move(std::int32_t x, std::int32_t y) {
    const QPoint to = At(x, y);
    QMouseEvent event(QEvent::MouseMove, QPointF(to), view->viewport()->mapToGlobal(QPointF(to)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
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

  TempFolder folder;
  std::unique_ptr<CProgramShell> program;
  CInstance* diagram = nullptr;
  CzARNWin32ChildFrame* frame = nullptr;
  QPointer<CMxDiagramView> view;
};

TEST_F(GeneralSampleTest, ANewUserDrawsAProcessSavesItAndOpensItAgain) {
  ASSERT_TRUE(program->Start({{}, 0}));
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

  // The Navigator lists the project with its diagram; a double click opens the diagram.
  auto* navigator = qobject_cast<CNavigatorBar*>(program->MainFrame().NavigatorBar()->widget());
  ASSERT_NE(navigator, nullptr);
  QTreeView& tree = *navigator->TreeView();
  const QModelIndex top = tree.model()->index(0, 0);
  QModelIndex item;
  for (int row = 0; row < tree.model()->rowCount(top); ++row) {
    if (tree.model()->index(row, 0, top).data().toString() == "Main diagram")
      item = tree.model()->index(row, 0, top);
  }
  ASSERT_TRUE(item.isValid());
  tree.scrollTo(item);
  QApplication::processEvents();
  // A double click as the mouse makes it: a click, then the second press and its release.
  const QPoint at = tree.visualRect(item).center();
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  Settle();
  for (QMdiSubWindow* window : program->MainFrame().MdiArea()->subWindowList()) {
    auto* shown = qobject_cast<CzARNWin32ChildFrame*>(window);
    if (shown != nullptr && shown->GetShownInstance() == diagram) frame = shown;
  }
  ASSERT_NE(frame, nullptr) << "the diagram's window opened";
  view = qobject_cast<CMxDiagramView*>(frame->GetView());
  ASSERT_FALSE(view.isNull());

  UsePalette("Start or end", [&] { Click(800, 600); });
  UsePalette("Block: a step", [&] { Click(2400, 600); });
  CInstance* start = Child(diagram, "Terminal");
  CInstance* step = Child(diagram, "Block");
  ASSERT_NE(start, nullptr);
  ASSERT_NE(step, nullptr);
  std::int32_t sx = 0, sy = 0, bx = 0, by = 0;
  Centre(start, sx, sy);
  Centre(step, bx, by);
  EXPECT_EQ(sx, 800) << "placed where the user clicked";

  UsePalette("Flow", [&] {
    Click(sx, sy);
    Click(bx, by);
  });
  CLink* flow = CLink::From(Child(diagram, "Flow"));
  ASSERT_NE(flow, nullptr);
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
  EXPECT_TRUE(refusal.startsWith("'Flow' must link from 'Start or end' to:"))
      << refusal.toStdString();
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

}  // namespace
}  // namespace zarn
