// Document windows in the MDI area and the commands of the main window: a command goes to the
// current window's view, then its frame, then the trailing targets; menus update their items
// before they open; a disabled command is refused; frames are destroyed once control is back
// in the event loop; views show prompts in the status bar.
#include "platform/qt/CommandRouter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <string>
#include <vector>

#include "platform/qt/MdiChildFrame.h"
#include "platform/qt/StatusText.h"

namespace zarn {
namespace {

// The expected log entries spell these ids in decimal, as in "app 57664", so a changed value must
// be changed there too.
constexpr unsigned kZoom = 32833, kGrid = 32784, kAbout = 57664;

// A view that handles kZoom and kGrid; kGrid is checked while its flag is on, and kZoom
// enabled while allowed.
class CommandView final : public QWidget, public ICommandTarget {
 public:
  // The log is kept by reference and must outlive the view.
  CommandView(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  bool allowZoom = true;
  bool grid = false;

  bool HandlesCommand(unsigned id) const override { return id == kZoom || id == kGrid; }
  void OnCommand(unsigned id) override { log_.push_back(name_ + " " + std::to_string(id)); }
  // False means that the id is not this view's. The answer counts when a command is sent as well
  // as when a menu opens: with allowZoom off, a triggered kZoom does not get to OnCommand.
  bool OnUpdateCommand(CCmdUI& ui) override {
    if (ui.GetID() == kZoom) {
      ui.Enable(allowZoom);
    } else if (ui.GetID() == kGrid) {
      ui.SetCheck(grid);
    } else {
      return false;
    }
    return true;
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

constexpr unsigned kMail = 57612;

// Handles kAbout, and kMail unless mail is removed.
class Application final : public ICommandTarget {
 public:
  explicit Application(std::vector<std::string>& log) : log_(log) {}
  bool HandlesCommand(unsigned id) const override { return id == kAbout || id == kMail; }
  void OnCommand(unsigned id) override { log_.push_back("app " + std::to_string(id)); }
  bool OnUpdateCommand(CCmdUI& ui) override {
    // kAbout is handled but gets no update here, and it still runs: a handled command that no
    // update disables counts as enabled.
    if (ui.GetID() != kMail) return false;
    if (noMail) ui.Remove();
    return true;
  }
  bool noMail = false;

 private:
  std::vector<std::string>& log_;
};

class CommandRouterTest : public ::testing::Test {
 protected:
  CommandRouterTest() : area(new QMdiArea), router(*area), app(log) {
    main.setCentralWidget(area);
    main.resize(640, 480);
    main.show();
    router.SetTrailingTargets({&app});
  }

  CMDIChildFrame* OpenWindow(const std::string& name, CommandView*& view) {
    auto* frame = new CMDIChildFrame(*area);
    view = new CommandView(name, log);
    frame->SetView(view);
    frame->SetCaption(name);
    // Makes the new window the current one, so the window opened last takes the commands until
    // another is activated.
    frame->ActivateFrame();
    return frame;
  }

  // The order of these members matters. log and area exist before app and router are constructed
  // from them; destruction runs backwards, so app and router go before main deletes the area with
  // its windows, and log goes last.
  std::vector<std::string> log;
  QMainWindow main;
  QMdiArea* area;
  CCommandRouter router;
  Application app;
};

TEST_F(CommandRouterTest, CommandsGoToTheCurrentWindowsViewThenOnwards) {
  EXPECT_FALSE(router.Execute(kZoom)) << "no window, no view";
  EXPECT_TRUE(router.Execute(kAbout));
  CommandView *first, *second;
  CMDIChildFrame* one = OpenWindow("Diagram 1", first);
  OpenWindow("Diagram \x80", second);
  EXPECT_EQ(area->subWindowList().size(), 2);
  // Byte 0x80 is the euro sign in Windows-1252, so the title shows U+20AC, while the view's own
  // name in the log keeps the raw byte.
  EXPECT_EQ(area->currentSubWindow()->windowTitle(), QString("Diagram ") + QChar(0x20AC));
  EXPECT_TRUE(router.Execute(kZoom));
  // Going back to the first window moves the target: the log has the second window's zoom before
  // the first's.
  one->ActivateFrame();
  EXPECT_TRUE(router.Execute(kZoom));
  EXPECT_TRUE(router.Execute(kAbout));
  EXPECT_EQ(log, (std::vector<std::string>{"app 57664", "Diagram \x80 32833", "Diagram 1 32833",
                                           "app 57664"}));
  EXPECT_EQ(one->GetCaption(), "Diagram 1");
}

TEST_F(CommandRouterTest, MenusUpdateTheirItemsBeforeTheyOpenAndDisabledCommandsAreRefused) {
  CommandView* view;
  OpenWindow("Diagram", view);
  QMenu menu;
  QMenu* sub = menu.addMenu("View");
  QAction* zoom = router.MakeAction(kZoom, "Zoom In", &menu);
  QAction* grid = router.MakeAction(kGrid, "Grid Snap", sub);
  QAction* other = router.MakeAction(32999, "Nobody's", &menu);
  menu.addAction(zoom);
  menu.addAction(other);
  sub->addAction(grid);
  // Only the top menu is passed, yet the submenu's items are updated too when it opens.
  router.WatchMenu(menu);

  view->allowZoom = false;
  view->grid = true;
  // Emitting the signal by hand runs the update without popping up a menu.
  emit menu.aboutToShow();
  EXPECT_FALSE(zoom->isEnabled());
  EXPECT_FALSE(other->isEnabled()) << "a command nothing handles";
  emit sub->aboutToShow();
  EXPECT_TRUE(grid->isChecked());

  // A shortcut or a stale item may still send the command: the update pass refuses it.
  zoom->setEnabled(true);
  // QAction ignores a trigger while it is disabled, so the item was enabled by hand to let the
  // command through; the refusal has to come from asking the view again.
  zoom->trigger();
  EXPECT_TRUE(log.empty());
  view->allowZoom = true;
  // No menu has opened since allowZoom changed: the view's state is read afresh for each command.
  zoom->trigger();
  EXPECT_EQ(log, std::vector<std::string>{"Diagram 32833"});

  view->grid = false;
  emit sub->aboutToShow();
  EXPECT_FALSE(grid->isChecked());
}

TEST_F(CommandRouterTest, AFrameGoesOnceControlIsBackInTheLoopAndStopsTakingCommands) {
  CommandView* view;
  // A QPointer turns null when its object is deleted, so the test can look without touching freed
  // memory.
  QPointer<CMDIChildFrame> frame = OpenWindow("Diagram", view);
  frame->DestroyFrame();
  // A second request before the deletion must change nothing.
  frame->DestroyFrame();
  ASSERT_FALSE(frame.isNull()) << "still there while its caller runs";
  EXPECT_FALSE(frame->isVisible());
  EXPECT_FALSE(router.Execute(kZoom));
  // With nullptr as receiver this delivers the pending deletions of all objects, so the frame goes
  // without a running event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull());
  EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(CommandRouterTest, IconicFramesAreRestoredAndViewsSetTheStatusBar) {
  CommandView* view;
  CMDIChildFrame* frame = OpenWindow("Diagram", view);
  frame->showMinimized();
  EXPECT_TRUE(frame->IsIconic());
  frame->RestoreIfIconic();
  EXPECT_FALSE(frame->IsIconic());

  SetStatusText(*view, "Right click for options");
  EXPECT_EQ(main.statusBar()->currentMessage(), "Right click for options");
  EXPECT_EQ(GetStatusText(*view), "Right click for options");
  // A widget outside a main window has no status bar to write to: the text is dropped and reading
  // gives an empty string.
  QWidget loose;
  SetStatusText(loose, "nowhere");
  EXPECT_EQ(GetStatusText(loose), "");
}

// Lets posted commands and idle passes run.
void Settle() {
  // No event loop runs in these tests, so its passes are made by hand; there are several because
  // handling one event may post another.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST_F(CommandRouterTest, PostedCommandsRunLaterAndRemovedOnesNeither) {
  router.Post(kAbout);
  EXPECT_TRUE(log.empty()) << "not before the event loop takes over";
  Settle();
  EXPECT_EQ(log, std::vector<std::string>{"app 57664"});

  QMenu menu;
  QAction* mail = router.MakeAction(kMail, "&Mail Project", &menu);
  menu.addAction(mail);
  router.WatchMenu(menu);
  app.noMail = true;
  emit menu.aboutToShow();
  EXPECT_FALSE(mail->isVisible());
  router.Post(kMail);
  Settle();
  EXPECT_EQ(log.size(), 1u) << "a removed command does not run";
  // Removal lasts only as long as the target asks for it: the next opening shows the item again.
  app.noMail = false;
  emit menu.aboutToShow();
  EXPECT_TRUE(mail->isVisible());
}

TEST_F(CommandRouterTest, IdlePassesCountFromZeroAfterEachCommandOrInput) {
  Settle();  // the window's own activation is input too
  std::vector<long> counts;
  // Returning true asks for another pass. The handler does so for 0, 1 and 2 and stops at 3, which
  // makes four calls.
  router.SetIdleHandler([&](long count) {
    counts.push_back(count);
    return count < 3;
  });
  Settle();
  EXPECT_EQ(counts, (std::vector<long>{0, 1, 2, 3}));
  Settle();
  EXPECT_EQ(counts.size(), 4u) << "no more passes until something happens";

  counts.clear();
  router.Execute(kAbout);
  Settle();
  EXPECT_EQ(counts, (std::vector<long>{0, 1, 2, 3}));

  counts.clear();
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  // Sent straight to the window, so the key counts as input without needing keyboard focus.
  QApplication::sendEvent(&main, &key);
  Settle();
  EXPECT_EQ(counts, (std::vector<long>{0, 1, 2, 3}));

  // The bars' buttons are updated at the first pass.
  QWidget bar;
  QAction* mail = router.MakeAction(kMail, "Mail", &bar);
  bar.addAction(mail);
  router.WatchBar(bar);
  app.noMail = true;
  // Setting noMail is neither a command nor input, so a new round of passes has to be requested.
  router.RestartIdle();
  Settle();
  EXPECT_FALSE(mail->isEnabled());
  // The handler refers to the local counts, and the router outlives this test body, so it must let
  // go of the handler first.
  router.SetIdleHandler(nullptr);
}

}  // namespace
}  // namespace zarn
