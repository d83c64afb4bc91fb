// The sample meta-model "General" used as a new user uses it, in the running program offscreen:
// a project made in the New Project dialog, its diagram opened, two objects placed with the
// mouse by the palette's options and a flow drawn between them, a flow the rules forbid refused
// in its rule box, and the project saved, closed and opened again with the same XML export.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "app/ui/NewProjectDialog.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "diagram/Drawable.h"
#include "diagram/Geometry.h"
#include "diagram/Link.h"
#include "diagram/view/MxDiagramView.h"
#include "model/MenuDef.h"
#include "model/MetaDocumentTypes.h"
#include "model/files/XmlProject.h"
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
  // Runs the palette option with that tool tip, as its button does, while input places what it
  // creates.
  void UsePalette(const std::string& tip, const std::function<void()>& input) {
    QTimer::singleShot(0, [&] {
      QApplication::processEvents();
      input();
    });
    CMenuDef* palette = dynamic_cast<CMetaDocument*>(diagram->GetMetaType())->GetRootToolBar();
    ASSERT_NE(palette, nullptr);
    for (int index = 0; CMenuOption* option = palette->GetOption(index); ++index) {
      if (option->GetText() != tip) continue;
      ASSERT_TRUE(palette->RunOption(diagram, index));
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

  IDocumentView* shown = nullptr;
  ASSERT_EQ(App().GetCurrentDocument()->ShowView(diagram, shown, 1, false), ERR_NONE);
  view = dynamic_cast<CMxDiagramView*>(shown);
  ASSERT_FALSE(view.isNull());
  Settle();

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
    Click(sx, sy + 3000);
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
