// Choosing from a Navigator item's context menu as a user does.
#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTreeView>
#include <string>
#include <vector>

#include "app/NavigatorTree.h"
#include "app/ui/IconMenu.h"
#include "app/ui/NavigatorBar.h"

namespace zarn {

// Right-clicks the item at index and chooses the menu's item texted choice; the texts shown.
inline std::vector<std::string> ChooseFromContextMenu(QTreeView& view, const QModelIndex& index,
                                                      const std::string& choice) {
  std::vector<std::string> texts;
  CNavigatorBar::SetContextMenuTracker([&](CIconMenu& menu, const QPoint&) -> unsigned {
    unsigned id = 0, next = CNavigatorTree::kFirstCommand;
    for (QAction* action : menu.Menu().actions()) {
      if (action->isSeparator()) continue;
      texts.push_back(action->text().toStdString());
      if (texts.back() == choice) id = next;
      ++next;
    }
    return id;
  });
  const QPoint at = view.visualRect(index).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(view.viewport(), &event);
  CNavigatorBar::SetContextMenuTracker(nullptr);
  return texts;
}

}  // namespace zarn
