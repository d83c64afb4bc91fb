// CCommandRouter: the commands of the main window's menus and tool bars. A command goes to the
// current MDI window's view, then its frame, then the targets after them (the document, the main
// frame, the application); menus run the update pass over their commands before they open, and
// a command that the pass disables is refused however it was sent.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

#include "platform/Command.h"

class QAction;
class QMdiArea;
class QMenu;

namespace zarn {

class CCommandRouter final : public QObject {
  Q_OBJECT

 public:
  explicit CCommandRouter(QMdiArea& area, QObject* parent = nullptr);

  // The targets after the current window's view and frame, in routing order (not owned).
  void SetTrailingTargets(std::vector<ICommandTarget*> targets) { trailing_ = std::move(targets); }
  // The current view (when it takes commands), its frame, then the trailing targets.
  std::vector<ICommandTarget*> Chain() const;

  CCmdUI Update(unsigned id) const;
  // Whether the command ran.
  bool Execute(unsigned id);

  // An action sending id through this router when triggered.
  QAction* MakeAction(unsigned id, const QString& text, QObject* parent);
  // The command id of an action made here; 0 for any other.
  static unsigned CommandOf(const QAction& action);
  // Enables and checks the command actions of menu (and of its sub-menus as they open) each
  // time it is about to open.
  void WatchMenu(QMenu& menu);
  void UpdateActions(const QList<QAction*>& actions) const;

 private:
  QMdiArea& area_;
  std::vector<ICommandTarget*> trailing_;
};

}  // namespace zarn
