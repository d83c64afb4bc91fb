/*
 * These tests start the whole program shell and check its main window from outside: child frames,
 * command routing, message boxes, trace lines, docking bars, menus, Navigator images and closing.
 * Each test builds its own shell on the stack and borrows the main frame from it, so nothing taken
 * from the frame may be used after the shell goes. Work that is posted runs only when an event
 * loop turns, so a test either queues a zero timer before a blocking call or calls Settle() before
 * looking at the result.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <clocale>
#include <cstring>
#include <vector>

#include "app/DocumentSeams.h"
#include "platform/qt/CommandRouter.h"
#include "platform/qt/MdiChildFrame.h"
#include "platform/qt/StatusText.h"
#include "app/MessageLines.h"
#include "app/ui/MessageWindow.h"
#include "app/ui/IconMenuDrawing.h"
#include "app/ui/MenuBars.h"
#include "app/ui/Startup.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/ImageList.h"
#include "platform/OutputSinks.h"
#include "support/qt/Settle.h"

namespace zarn {
namespace {

using testing::Settle;

// A view that keeps the commands that reach it.
class RecordingView final : public QWidget, public ICommandTarget {
 public:
  // Claims every id, so no command routed to this view is passed over and all of them end up in
  // the list.
  bool HandlesCommand(unsigned /*id*/) const override { return true; }
  // Keeps order and repeats, so comparing the whole list also catches a command that is delivered
  // twice.
  void OnCommand(unsigned id) override { received.push_back(id); }
  std::vector<unsigned> received;
};

TEST(ProgramShell, ShowsTheEmptyMdiMainWindowAndQuitsCleanly) {
  CProgramShell shell;
  ASSERT_TRUE(shell.Start({{}, 0}));
  CzARNWin32MainFrame& frame = shell.MainFrame();
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(frame.windowTitle(), "ZARN-Tandrel");
  ASSERT_NE(frame.MdiArea(), nullptr);
  EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
  // A null locale only queries the setting. Qt can adopt the user's locale on start-up, and C
  // number functions would then read and write a decimal comma where "1.5" is expected.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  // Queued before exec() because a quit() made while no loop is running has no effect; this one
  // fires on the loop's first pass and gives exit code 0.
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  EXPECT_EQ(qApp->exec(), 0);
}

TEST(ProgramShell, ChildFramesLiveInTheMdiAreaAndTheirViewsReachTheStatusBarAndCommands) {
  CProgramShell shell;
  ASSERT_TRUE(shell.Start({{}, 0}));
  CzARNWin32MainFrame& frame = shell.MainFrame();
  EXPECT_TRUE(frame.statusBar()->isVisible());
  auto* child = new CMDIChildFrame(*frame.MdiArea());
  // A plain QWidget is no ICommandTarget, which is why the chain below starts at the child frame.
  auto* view = new QWidget;
  child->SetView(view);
  child->SetCaption("Diagram");
  child->ActivateFrame();
  EXPECT_EQ(frame.MdiArea()->subWindowList().size(), 1);
  SetStatusText(*view, "Right click for options");
  EXPECT_EQ(frame.statusBar()->currentMessage(), "Right click for options");
  const std::vector<ICommandTarget*> chain = frame.Commands().Chain();
  // Must hold before front() and back(), which are undefined on an empty vector.
  ASSERT_EQ(chain.size(), 3u) << "the frame, the main frame's window commands, the application";
  EXPECT_EQ(chain.front(), child) << "a view that takes no commands is left out";
  EXPECT_EQ(chain.back(), &shell.Application());
}

TEST(ProgramShell, MessageBoxesAreOwnedByTheMainWindow) {
  CProgramShell shell;
  ASSERT_TRUE(shell.Start({{}, 0}));
  QString seen_caption, seen_text;
  QWidget* seen_parent = nullptr;
  // AppMessageBox blocks until it is answered, so the inspection is queued first and runs inside
  // the box's own event loop. The captured locals outlive that call.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen_caption = box->windowTitle();
    seen_text = box->text();
    // The box is gone once the call returns, so its caption, text and parent are copied out before
    // the click.
    seen_parent = box->parentWidget();
    box->button(QMessageBox::No)->click();
  });
  // Byte 0x80 is the euro sign in Windows-1252 and must arrive as U+20AC. The question mark is no
  // hex digit, so it ends the escape.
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
  // Passes by returning normally: the sink must still accept text with no message window behind
  // it.
  MessageSink().AppendToLastLine("dropped once the window is gone");
}

TEST(ProgramShell, TheMainWindowCarriesItsBarsAndShowsItsDockingBarsTogether) {
  CProgramShell shell;
  ASSERT_TRUE(shell.Start({{}, 0}));
  CzARNWin32MainFrame& frame = shell.MainFrame();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(frame.Indicator(i)->objectName(), CzARNWin32MainFrame::kIndicators[i]);

  std::vector<unsigned> buttons;
  QStringList tips;
  for (QAction* action : frame.MainToolBar()->actions()) {
    // Separators are actions too, but carry no command, tip or icon to check.
    if (action->isSeparator()) continue;
    buttons.push_back(CCommandRouter::CommandOf(*action));
    tips << action->toolTip();
    EXPECT_FALSE(action->icon().isNull());
  }
  EXPECT_EQ(buttons, (std::vector<unsigned>{ID_FILE_NEW, ID_FILE_OPEN, ID_SAVE_PROJECT,
                                            ID_PRINT_DIAGRAM, ID_EDIT_UNDO, ID_EDIT_REDO,
                                            ID_GENERAL_HELP}));
  EXPECT_EQ(tips.front(), "New Project");
  EXPECT_EQ(frame.toolBarArea(frame.MainToolBar()), Qt::TopToolBarArea);

  QDockWidget* navigator = frame.NavigatorBar();
  EXPECT_EQ(navigator->windowTitle(), "Navigator");
  EXPECT_EQ(frame.dockWidgetArea(navigator), Qt::LeftDockWidgetArea);
  EXPECT_EQ(navigator->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  EXPECT_EQ(frame.dockWidgetArea(frame.MessageWindow()), Qt::BottomDockWidgetArea);

  frame.ShowBars(true);
  // Lets the layout finish, since the rectangles below are read from real geometry.
  Settle();
  EXPECT_TRUE(navigator->isVisible());
  EXPECT_TRUE(frame.MessageWindow()->isVisible());
  CRect client;
  frame.GetClientAreaRect(client);
  // Mapped to screen coordinates to compare with the client area. QRect::right() is left + width -
  // 1, so a bar at x 0 that is 200 wide gives 199, and a client area starting at 199 or beyond
  // passes.
  const QRect navigatorOnScreen(navigator->mapToGlobal(QPoint(0, 0)), navigator->size());
  const QRect messagesOnScreen(frame.MessageWindow()->mapToGlobal(QPoint(0, 0)),
                               frame.MessageWindow()->size());
  EXPECT_GT(client.Width(), 0);
  EXPECT_GE(client.left, navigatorOnScreen.right()) << "the area right of the Navigator";
  EXPECT_LE(client.bottom, messagesOnScreen.top()) << "and above the Message Window";

  frame.ShowBars(false);
  EXPECT_FALSE(navigator->isVisible());
  EXPECT_FALSE(frame.MessageWindow()->isVisible());
}

// The icon cell of a menu item drawn by the main frame: whether any pixel differs from the
// item's background.
bool DrawsAnIcon(const CzARNWin32MainFrame& frame, unsigned id) {
  QImage image(200, 22, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setBackground(Qt::white);
  painter.setFont(SystemMenuFont());
  DrawItemRequest request;
  request.painter = &painter;
  request.right = 200;
  request.bottom = 22;
  // Background, palette and image are all white, so the item's own fill can't be mistaken for an
  // icon.
  request.palette.setColor(QPalette::Window, Qt::white);
  frame.DrawMenuItem(request, -1, "Item", id);
  // Painting must be finished before the pixels are read.
  painter.end();
  // Looks only at columns 0 to 19. The label has to start to the right of them, or an item without
  // an icon would count as having one.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < 20; ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
  return false;
}

TEST(ProgramShell, MenuItemsAreMadeOnceAndTakeTheirIconsByCommandId) {
  CProgramShell shell;
  ASSERT_TRUE(shell.Start({{}, 0}));
  CzARNWin32MainFrame& frame = shell.MainFrame();
  EXPECT_EQ(frame.MenuIconIndex(ID_FILE_NEW), 0);
  EXPECT_EQ(frame.MenuIconIndex(ID_CLOSE_PROJECT), -1);
  EXPECT_TRUE(DrawsAnIcon(frame, ID_FILE_NEW));
  EXPECT_FALSE(DrawsAnIcon(frame, ID_CLOSE_PROJECT)) << "no button in the menu-icon toolbar";

  auto openEveryMenu = [&] {
    // Emitting the signal runs whatever fills or updates a menu without popping it up. Every title
    // in the bar needs a menu, as the pointer is used unchecked.
    for (QAction* title : frame.menuBar()->actions()) emit title->menu()->aboutToShow();
  };
  openEveryMenu();
  QMenu* project = frame.menuBar()->actions().front()->menu();
  const QAction* save = nullptr;
  for (QAction* action : project->actions())
    if (CCommandRouter::CommandOf(*action) == ID_SAVE_PROJECT) save = action;
  ASSERT_NE(save, nullptr);
  // The action's data holds an index into the frame's text store, not the text itself.
  const std::string* text = frame.GetMenuTexts().GetStringAt(save->data().toInt());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(*text, "&Save Project\tCtrl+S") << "the text with its shortcut";

  // Counted after the first opening, so the store is already filled; a new active child and three
  // more rounds must not make it grow.
  const int texts = frame.GetMenuTexts().GetSize();
  auto* window = new CMDIChildFrame(*frame.MdiArea());
  window->SetView(new QWidget);
  window->ActivateFrame();
  for (int i = 0; i < 3; ++i) openEveryMenu();
  EXPECT_EQ(frame.GetMenuTexts().GetSize(), texts) << "opening menus stores no texts again";
}

TEST(ProgramShell, TheNavigatorTakesTheMetaModelsImagesOrTheMenuIcons) {
  CProgramShell shell;
  ASSERT_TRUE(shell.Start({{}, 0}));
  CzARNWin32MainFrame& frame = shell.MainFrame();
  EXPECT_EQ(shell.Application().GetMetaModelRegistry().GetNavigatorImageHost(),
            static_cast<INavigatorImageHost*>(&frame));
  const CImageList* defaults = frame.GetMenuIconImages();
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->GetImageWidth(), 16);
  EXPECT_GT(defaults->GetImageCount(), 0);

  std::vector<const CImageList*> given;
  frame.SetNavigatorImageSink([&](const CImageList* images) { given.push_back(images); });
  CImageList metaModelImages(16, 16, 24, 1);
  frame.SetNavigatorImageList(&metaModelImages);
  frame.SetNavigatorImageList(nullptr);
  // Setting the sink calls it at once with the current images, the defaults; the meta model's list
  // comes next, and null brings the defaults back.
  EXPECT_EQ(given, (std::vector<const CImageList*>{defaults, &metaModelImages, defaults}));
  // The sink captures a local vector that is destroyed before the shell, so it is detached while
  // both still exist.
  frame.SetNavigatorImageSink(nullptr);
}

TEST(ProgramShell, ClosingDuringAPrintPreviewOnlyEndsThePreview) {
  CProgramShell shell;
  ASSERT_TRUE(shell.Start({{}, 0}));
  CzARNWin32MainFrame& frame = shell.MainFrame();
  Settle();  // the start-up page's posted General Help
  auto* window = new CMDIChildFrame(*frame.MdiArea());
  auto* view = new RecordingView;
  window->SetView(view);
  window->ActivateFrame();
  frame.OnSetPreviewMode(true);
  EXPECT_TRUE(frame.IsPrintPreview());
  // close() returns false when the window refuses to close.
  EXPECT_FALSE(frame.close());
  EXPECT_TRUE(view->received.empty()) << "posted, not run inside the close";
  Settle();
  EXPECT_EQ(view->received, std::vector<unsigned>{ID_PREVIEW_CLOSE});
  EXPECT_TRUE(frame.isVisible());
  EXPECT_NE(shell.Application().GetCurrentDocument(), nullptr);

  // The recording view only notes the command and ends nothing, so preview mode is switched off by
  // hand before the session query.
  frame.OnSetPreviewMode(false);
  EXPECT_TRUE(frame.OnQueryEndSession()) << "the start-up project closes without a question";
}

}  // namespace
}  // namespace zarn
