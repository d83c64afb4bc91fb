// The program's own help pages and the sample meta-models as they ship, in the running program
// offscreen: the start-up page and its links, the help page and back, a new project made from
// the start-up page's link, and the context help key showing the sample's tool page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>
#include <string>

#include "app/ui/ChildFrame.h"
#include "app/ui/MainFrame.h"
#include "app/ui/NewProjectDialog.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/ui/TextWindows.h"
#include "app/zARNWin32Doc.h"
#include "forms/view/HtmlClicks.h"
#include "forms/view/MxHtmlTextView.h"
#include "model/Instance.h"
#include "model/MetaType.h"

namespace zarn {
namespace {

using testing::ClickLink;

// Four steps up from this source file: tests/app/ui, tests/app, tests, then the root that holds
// data. Moving the file to another depth changes the number of steps needed.
const std::filesystem::path kData =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
    "data";

class ShippedHelpTest : public ::testing::Test {
 protected:
  // The program runs on copies, so nothing it writes in its folder reaches the shipped data. The
  // copy must be recursive, as the sample's tool page lies in MetaModels/General/help.
  ShippedHelpTest() {
    std::filesystem::copy(kData / "help", folder.path + "/help",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(kData / "MetaModels", folder.path + "/MetaModels",
                          std::filesystem::copy_options::recursive);
  }
  // The argument must begin with a slash, because it is joined straight to the folder's path.
  std::string Page(const std::string& relative) const {
    return "file://" + folder.path + relative;
  }

  TempFolder folder;
};

TEST_F(ShippedHelpTest, TheStartupPageLeadsToTheHelpAndToANewProject) {
  CProgramShell program(folder.path);
  ASSERT_TRUE(program.Start({{}, 0}));
  CzARNWin32MainFrame& main = program.MainFrame();
  main.resize(1024, 768);
  Settle();
  CzARNWin32ChildFrame* frame = TextWindowFrame(main);
  ASSERT_NE(frame, nullptr);
  // The same view is checked through all three pages, which shows that the links load in place and
  // do not open another window.
  auto& view = TextViewOf(*frame);
  EXPECT_EQ(view.GetLocationUrl(), Page("/help/startup.htm"));
  EXPECT_EQ(view.Browser()->documentTitle(), "ZARN-Tandrel");
  main.grab().save("/tmp/zarn-shipped-startup.png");

  ASSERT_TRUE(ClickLink(view, "Read the help"));
  Settle();
  EXPECT_EQ(view.GetLocationUrl(), Page("/help/help.htm"));
  EXPECT_EQ(view.Browser()->documentTitle(), "ZARN-Tandrel Help");
  main.grab().save("/tmp/zarn-shipped-help.png");
  ASSERT_TRUE(ClickLink(view, "Start page"));
  Settle();
  EXPECT_EQ(view.GetLocationUrl(), Page("/help/startup.htm"));

  bool asked = false;
  // Armed before the click, since the dialog is modal and has to be answered while it is open.
  // `asked` tells a dialog that never came from one that was answered.
  WhenModal<CNewProjectDialog>([&asked](CNewProjectDialog& dialog) {
    asked = true;
    dialog.Combo()->setCurrentText("General");
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  ASSERT_TRUE(ClickLink(view, "Create a new project"));
  Settle();
  EXPECT_TRUE(asked) << "the link opened the New Project dialog";
  CzARNWin32App& app = program.Application();
  // Fatal, because the next check follows the current document's pointers.
  ASSERT_FALSE(app.IsStartupShown());
  EXPECT_EQ(app.GetCurrentDocument()->GetProjectRoot()->GetMetaType()->GetMetaModel()->GetName(),
            "General");

  // Key events depend on the active window, so the test waits for activation before pressing F1.
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  QTest::keyClick(&main, Qt::Key_F1);
  Settle();
  // Looked up afresh: the earlier frame belonged to the start-up page, and the project has
  // replaced that state.
  CzARNWin32ChildFrame* help = TextWindowFrame(main);
  ASSERT_NE(help, nullptr);
  auto& tool = TextViewOf(*help);
  // The page comes from the meta-model's own help folder, not from the program's /help used above.
  EXPECT_EQ(tool.GetLocationUrl(), Page("/MetaModels/General/help/tool.htm"));
  EXPECT_EQ(tool.Browser()->documentTitle(), "General");
  main.grab().save("/tmp/zarn-shipped-tool.png");
}

}  // namespace
}  // namespace zarn
