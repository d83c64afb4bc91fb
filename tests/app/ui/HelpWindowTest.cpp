// The running program's text windows offscreen, over help pages of its own folder: the
// start-up page maximised with its title, its links clicked (a help page, Back, New Project),
// the context help key, and a TEXTBOX opened from the Navigator with a double click.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeView>

#include "app/ui/ChildFrame.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MenuBars.h"
#include "app/ui/NavigatorBar.h"
#include "app/ui/NewProjectDialog.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/ui/TextWindows.h"
#include "app/zARNWin32Doc.h"
#include "diagram/DiagramDisplay.h"
#include "forms/view/HtmlClicks.h"
#include "forms/view/MxHtmlTextView.h"
#include "model/Instance.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaType.h"

namespace zarn {
namespace {

using testing::ClickLink;

// Each test writes a small program folder to disk, starts the whole program on it and drives it
// with simulated clicks and keys, then checks the URL, title or text that the browser ends up
// with. The constructor must fill the folder before CProgramShell starts, because the program gets
// nothing but the folder's path. The steps inside a test build on each other: each leaves the page
// or window that the next one clicks in.
class HelpWindowTest : public ::testing::Test {
 protected:
  HelpWindowTest() {
    // Declares a kind named Notes, based on TEXTBOX, whose Title and Body are what the second test
    // expects to read from the opened page.
    folder.WriteProgram("Test",
                        "VAR\n  OID notes;\nBEGIN\n  notes := create_type(\"Notes\", \"TEXTBOX\");\n"
                        "  property(notes, \"Title\", \"Notes\");\n"
                        "  property(notes, \"Body\", \"<h2>Notes</h2><p>About the project.</p>\");\n"
                        "END;\n");
    // A second, empty meta-model gives the New Project dialog a real choice, so the test has to
    // pick Test by name.
    folder.WriteProgram("Other", "BEGIN\nEND;\n");
    folder.Write("help/startup.htm",
                 "<html><head><title>Welcome to ZARN-Tandrel</title></head><body>"
                 "<h1>Welcome</h1><p><a href='http://zarn_new/'>New Project</a></p>"
                 "<p><a href='http://zarn_app/help.htm'>Read the help</a></p>"
                 "<p><a href='http://zarn_fin/'>Quit</a></p></body></html>");
    folder.Write("help/help.htm", "<html><head><title>Help</title></head><body>"
                                  "<p>How to use the program.</p></body></html>");
    // This page has to lie under the meta-model's own folder: the F1 check expects exactly this
    // path once a Test project is open.
    folder.Write("MetaModels/Test/help/tool.htm",
                 "<html><body><p>The Test tool.</p></body></html>");
  }
  static CzARNWin32ChildFrame* TextFrame(CzARNWin32MainFrame& main) {
    return TextWindowFrame(main);
  }
  static CMxHtmlTextView& ViewOf(CzARNWin32ChildFrame& frame) { return TextViewOf(frame); }
  std::string Page(const char* relative) const { return "file://" + folder.path + relative; }

  // As a fixture member the folder outlives the program, which is a local of the test body and is
  // destroyed first.
  TempFolder folder;
};

TEST_F(HelpWindowTest, TheStartupPageShowsMaximisedAndItsLinksWork) {
  CProgramShell program(folder.path);
  ASSERT_TRUE(program.Start({{}, 0}));
  CzARNWin32MainFrame& main = program.MainFrame();
  Settle();
  CzARNWin32ChildFrame* frame = TextFrame(main);
  ASSERT_NE(frame, nullptr) << "General Help showed the start-up page";
  CMxHtmlTextView& view = ViewOf(*frame);
  EXPECT_TRUE(frame->isMaximized());
  EXPECT_EQ(view.GetLocationUrl(), Page("/help/startup.htm"));
  EXPECT_EQ(view.Browser()->documentTitle(), "Welcome to ZARN-Tandrel");
  EXPECT_EQ(frame->GetShownInstance(), program.Application().GetCurrentDocument()->FindHelpInstance());
  QStringList titles;
  for (QAction* title : main.menuBar()->actions()) titles << title->text();
  EXPECT_EQ(titles, (QStringList{"&Project", "&Edit", "&View", "&Window", "&Help"}))
      << "the text window's menu bar";
  main.grab().save("/tmp/zarn-help-startup.png");

  // A help page, then back with the browser toolbar's button.
  ASSERT_TRUE(ClickLink(view, "Read the help"));
  EXPECT_EQ(view.GetLocationUrl(), Page("/help/help.htm"));
  QToolBar* browser = frame->GetStandardToolBar();
  ASSERT_NE(browser, nullptr);
  // value(0) gives null for an empty toolbar instead of reading out of range, so the next
  // assertion can report it.
  QAction* back = browser->actions().value(0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(CCommandRouter::CommandOf(*back), unsigned{ID_BROWSER_BACK});
  QTest::mouseClick(browser->widgetForAction(back), Qt::LeftButton);
  Settle();
  EXPECT_EQ(view.GetLocationUrl(), Page("/help/startup.htm"));

  // The keys reach a link too: Tab to the second one, then Enter.
  view.Browser()->setFocus();
  // The links stand in the order New Project, Read the help, Quit. The first Tab reaches New
  // Project and the second the help link; a third would reach Quit.
  QTest::keyClick(view.Browser(), Qt::Key_Tab);
  QTest::keyClick(view.Browser(), Qt::Key_Tab);
  QTest::keyClick(view.Browser(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(view.GetLocationUrl(), Page("/help/help.htm"));
  // The start-up page has to be back before the later steps, since it alone holds the New Project
  // link.
  QTest::mouseClick(browser->widgetForAction(back), Qt::LeftButton);
  Settle();
  EXPECT_EQ(view.GetLocationUrl(), Page("/help/startup.htm"));

  // Zoom in from the View menu.
  if (QAction* zoomIn = OpenMenuAt(main, "&View", ID_VIEW_ZOOM_IN)) {
    auto* menu = qobject_cast<QMenu*>(zoomIn->parent());
    ASSERT_NE(menu, nullptr);
    // actionGeometry is in the menu's own coordinates, which is also what mouseClick expects for
    // its position.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(zoomIn).center());
  }
  // Stands outside the if, so the level is checked even when the menu item was not found.
  EXPECT_EQ(view.GetZoomLevel(), 3);

  // New Project: its dialog lists both meta-models; the project opens its tool page.
  bool asked = false;
  // The handler is set up before the click, because a modal dialog runs its own event loop and the
  // lines after the click would wait until it closed.
  WhenModal<CNewProjectDialog>([&asked](CNewProjectDialog& dialog) {
    asked = true;
    dialog.Combo()->setCurrentText("Test");
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  ASSERT_TRUE(ClickLink(view, "New Project"));
  Settle();
  // Shows that the project came by way of the dialog and not straight from the link.
  EXPECT_TRUE(asked);
  CzARNWin32App& app = program.Application();
  ASSERT_FALSE(app.IsStartupShown());
  EXPECT_EQ(app.GetCurrentDocument()->GetProjectRoot()->GetMetaType()->GetMetaModel()->GetName(),
            "Test");

  // The context help key shows the meta-model's tool page.
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  QTest::keyClick(&main, Qt::Key_F1);
  Settle();
  // The text window is looked up afresh, as opening the project may have replaced the start-up
  // page's frame.
  CzARNWin32ChildFrame* help = TextFrame(main);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(ViewOf(*help).GetLocationUrl(), Page("/MetaModels/Test/help/tool.htm"));
}

TEST_F(HelpWindowTest, ATextBoxOpensFromTheNavigatorWithADoubleClick) {
  CProgramShell program(folder.path);
  ASSERT_TRUE(program.Start({{}, 0}));
  CzARNWin32MainFrame& main = program.MainFrame();
  main.resize(1024, 768);
  CzARNWin32App& app = program.Application();
  ASSERT_TRUE(app.NewProject("Test", false));
  Settle();
  // Closes what the new project opened, so that the frame found later is the one the double click
  // brought up. subWindowList returns a list of its own, which closing windows does not change
  // during the loop.
  for (QMdiSubWindow* window : main.MdiArea()->subWindowList()) window->close();
  Settle();
  CzARNWin32Doc& document = *app.GetCurrentDocument();
  CInstance* notes = nullptr;
  ASSERT_EQ(document.CreateInstance("Notes", document.GetProjectRoot(), notes, true, false),
            ERR_NONE);
  // The name differs from the Title "Notes" on purpose: below, the caption must follow the
  // instance's name and the page title the Title property.
  notes->SetName("Project notes");
  // Brings the Navigator up to date with the new instance and its name before the double click
  // looks for that text.
  DocumentNavigator().RefreshAll();
  Settle();

  ASSERT_TRUE(DoubleClickNavigatorItem(main, "Project notes"));

  CzARNWin32ChildFrame* frame = TextFrame(main);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetShownInstance(), notes);
  EXPECT_EQ(frame->GetCaption(), "Project notes");
  CMxHtmlTextView& view = ViewOf(*frame);
  EXPECT_EQ(view.Browser()->documentTitle(), "Notes");
  // The heading and the paragraph are separate text blocks, which plain text joins with a newline.
  EXPECT_EQ(view.Browser()->toPlainText(), "Notes\nAbout the project.");
  main.grab().save("/tmp/zarn-help-notes.png");

  // The note's own script link asks first; Enter answers No, the default.
  auto* fields = dynamic_cast<ITextBoxFields*>(notes);
  // The href is in single quotes so that the script can carry its double quotes unescaped.
  fields->SetBody("<p><a href='http://zarn_tml/this.Title := \"Ran\";'>Mark it</a></p>");
  // Tells the open window that the instance changed, so the page holds the new link before it is
  // clicked.
  document.BroadcastHint(nullptr, HINT_CHANGED, notes);
  QString question;
  WhenModal<QMessageBox>([&question](QMessageBox& box) {
    // The text is copied before Return closes the box, for the checks that follow.
    question = box.text();
    QTest::keyClick(&box, Qt::Key_Return);
  });
  ASSERT_TRUE(ClickLink(view, "Mark it"));
  Settle();
  EXPECT_TRUE(question.contains("\"Project notes\"")) << question.toStdString();
  EXPECT_TRUE(question.contains("this.Title := \"Ran\";")) << question.toStdString();
  // The title is unchanged, so answering No kept the script from running.
  EXPECT_EQ(fields->GetTitle(), "Notes");
  WhenModal<QMessageBox>([](QMessageBox& box) {
    QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
  });
  ASSERT_TRUE(ClickLink(view, "Mark it"));
  Settle();
  EXPECT_EQ(fields->GetTitle(), "Ran");
  // The test sends no hint this time, so the new page title shows that running the script
  // refreshed the window by itself.
  EXPECT_EQ(view.Browser()->documentTitle(), "Ran") << "the page was built again";
}

}  // namespace
}  // namespace zarn
