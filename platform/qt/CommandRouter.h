// CCommandRouter: the commands of the main window's menus and tool bars. A command goes to the
// current MDI window's view, then its frame, then the targets after them (the document, the main
// frame, the application); menus run the update pass over their commands before they open, the
// watched bars at the first idle pass, a menu item's key at the moment it is pressed, and a
// command that the pass disables (or removes) is refused however it was sent. Commands can be
// posted to run once control is back in the event loop, and the router counts the idle passes
// after each burst of input or commands.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

#include "platform/Command.h"

class QAction;
class QKeyEvent;
class QMdiArea;
class QMenu;

namespace zarn {

class CMDIChildFrame;

class CCommandRouter final : public QObject {
  Q_OBJECT

 public:
  explicit CCommandRouter(QMdiArea& area, QObject* parent = nullptr);
  ~CCommandRouter() override;

  // The targets after the current window's view and frame, in routing order (not owned).
  void SetTrailingTargets(std::vector<ICommandTarget*> targets) { trailing_ = std::move(targets); }
  // The current view (when it takes commands), its frame, then the trailing targets.
  std::vector<ICommandTarget*> Chain() const;
  // The same from frame's view and frame (the current window's for null).
  std::vector<ICommandTarget*> Chain(CMDIChildFrame* frame) const;

  CCmdUI Update(unsigned id) const;
  // Whether the command ran.
  bool Execute(unsigned id);
  // The command runs through Execute once the event loop takes over again; any thread may post.
  void Post(unsigned id);

  // An action sending id through this router when triggered. An action of frame's own bars
  // makes frame the current window first, so that the command reaches its view and frame.
  QAction* MakeAction(unsigned id, const QString& text, QObject* parent,
                      CMDIChildFrame* frame = nullptr);
  // The command id of an action made here; 0 for any other.
  static unsigned CommandOf(const QAction& action);
  // Enables and checks the command actions of menu (and of its sub-menus as they open) each
  // time it is about to open, and an action whenever a key of its own is pressed.
  void WatchMenu(QMenu& menu);
  void UpdateActions(const QList<QAction*>& actions) const;
  void UpdateActions(const QList<QAction*>& actions, CMDIChildFrame* frame) const;
  // The command actions of bar are updated at the first idle pass after input or commands, as
  // commands of frame's (a bar of a document window) or of the current window (null).
  void WatchBar(QWidget& bar, CMDIChildFrame* frame = nullptr);

  // --- Idle passes

  // After input or a command, once no events wait, idle passes run with the counts 0, 1, 2, ...
  // as long as handler wants more; at 0 the watched bars are updated first. The counts start
  // again at 0 after the next input or command. A null handler stops the passes.
  void SetIdleHandler(std::function<bool(long)> handler);
  // Input or a command arrived: the next pass counts from 0.
  void RestartIdle();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void IdlePass();
  // Updates the watched menus' actions that have key among their shortcuts.
  void UpdateKeyActions(const QKeyEvent& key);

  QMdiArea& area_;
  std::vector<ICommandTarget*> trailing_;
  std::vector<QPointer<QMenu>> menus_;
  struct WatchedBar {
    QPointer<QWidget> bar;
    QPointer<CMDIChildFrame> frame;
    bool ofFrame;
  };
  std::vector<WatchedBar> bars_;
  std::function<bool(long)> idleHandler_;
  QTimer idleTimer_;
  long idleCount_ = 0;
};

}  // namespace zarn
