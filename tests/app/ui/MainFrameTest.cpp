#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QAbstractButton>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <clocale>
#include <cstring>

#include "app/DocumentSeams.h"
#include "platform/qt/CommandRouter.h"
#include "platform/qt/MdiChildFrame.h"
#include "platform/qt/StatusText.h"
#include "app/MessageLines.h"
#include "app/ui/MessageWindow.h"
#include "app/ui/Startup.h"
#include "platform/OutputSinks.h"

namespace zarn {
namespace {

TEST(ProgramShell, ShowsTheEmptyMdiMainWindowAndQuitsCleanly) {
  CProgramShell shell;
  ASSERT_TRUE(shell.Start({{}, 0}));
  CzARNWin32MainFrame& frame = shell.MainFrame();
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(frame.windowTitle(), "ZARN-Tandrel");
  ASSERT_NE(frame.MdiArea(), nullptr);
  EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  EXPECT_EQ(qApp->exec(), 0);
}

TEST(ProgramShell, ChildFramesLiveInTheMdiAreaAndTheirViewsReachTheStatusBarAndCommands) {
  CProgramShell shell;
  ASSERT_TRUE(shell.Start({{}, 0}));
  CzARNWin32MainFrame& frame = shell.MainFrame();
  EXPECT_TRUE(frame.statusBar()->isVisible());
  auto* child = new CMDIChildFrame(*frame.MdiArea());
  auto* view = new QWidget;
  child->SetView(view);
  child->SetCaption("Diagram");
  child->ActivateFrame();
  EXPECT_EQ(frame.MdiArea()->subWindowList().size(), 1);
  SetStatusText(*view, "Right click for options");
  EXPECT_EQ(frame.statusBar()->currentMessage(), "Right click for options");
  const std::vector<ICommandTarget*> chain = frame.Commands().Chain();
  ASSERT_EQ(chain.size(), 3u) << "the frame, the main frame's window commands, the application";
  EXPECT_EQ(chain.front(), child) << "a view that takes no commands is left out";
  EXPECT_EQ(chain.back(), &shell.Application());
}

TEST(ProgramShell, MessageBoxesAreOwnedByTheMainWindow) {
  CProgramShell shell;
  ASSERT_TRUE(shell.Start({{}, 0}));
  QString seen_caption, seen_text;
  QWidget* seen_parent = nullptr;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen_caption = box->windowTitle();
    seen_text = box->text();
    seen_parent = box->parentWidget();
    box->button(QMessageBox::No)->click();
  });
  int pressed = AppMessageBox("Delete \x80?", MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(pressed, IDNO);
  EXPECT_EQ(seen_caption, "ZARN-Tandrel");
  EXPECT_EQ(seen_text, QString("Delete ") + QChar(0x20AC) + "?");
  EXPECT_EQ(seen_parent, &shell.MainFrame());
}

TEST(ProgramShell, TracesLinesAndTheDocumentReachTheMessageWindowWhileItLives) {
  {
    CProgramShell shell;
    ASSERT_TRUE(shell.Start({{}, 0}));
    CMessageLines& lines = shell.MainFrame().MessageWindow()->Lines();
    EXPECT_EQ(&DocumentMessageWindow(), static_cast<IDocumentMessageWindow*>(&lines));
    MessageSink().AppendToLastLine("executing procedure - p(");
    MessageSink().AppendToLastLine(");");
    MessageSink().NewLine();
    ASSERT_EQ(MessageWindowLines(), &lines);
    MessageWindowLines()->AddMessage("extracted", nullptr, "show();");
    ASSERT_EQ(lines.GetCount(), 3);
    EXPECT_EQ(lines.GetLine(0)->text, "executing procedure - p();");
    EXPECT_EQ(lines.GetLine(2)->action, "show();");
  }
  EXPECT_EQ(MessageWindowLines(), nullptr);
  EXPECT_EQ(SetDocumentMessageWindow(nullptr), nullptr);
  MessageSink().AppendToLastLine("dropped once the window is gone");
}

}  // namespace
}  // namespace zarn
