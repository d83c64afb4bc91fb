// The main window's three menu bars: 128 while no document window is active, 129 over a diagram
// window and 180 over a text window. Their items send commands through the main frame's router,
// which updates them before a menu opens; the Window menu lists the open windows. The items are
// drawn by the main frame, with the icon its menu-icon toolbar has for their command.
#pragma once

#include <QObject>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/Command.h"

class QMdiSubWindow;
class QMenu;

namespace zarn {

class CzARNWin32MainFrame;

// One item of a menu: id 0 is a separator. After a tab the text names the item's keys, as
// "Ctrl+N", "Ctrl-Z" or "F1".
struct MenuItem {
  unsigned id;
  const char* text;
};

// The text window's browser commands (its tool bar 146 carries them too).
enum : unsigned {
  ID_BROWSER_BACK = 32875,
  ID_BROWSER_FORWARD = 32876,
  ID_BROWSER_STOP = 32877,
  ID_BROWSER_HOME = 32878,
  ID_BROWSER_REFRESH = 32879,
};

enum menu_bar_t : int { MENU_NO_WINDOW = 128, MENU_DIAGRAM = 129, MENU_TEXT = 180 };

// The main frame's own commands: the Window menu's and the message server's.
class CWindowCommands final : public ICommandTarget {
 public:
  explicit CWindowCommands(CzARNWin32MainFrame& frame) : frame_(frame) {}
  bool HandlesCommand(unsigned id) const override;
  void OnCommand(unsigned id) override;

 private:
  CzARNWin32MainFrame& frame_;
};

class CMenuBars final : public QObject {
  Q_OBJECT

 public:
  explicit CMenuBars(CzARNWin32MainFrame& frame);

  // The bar shown, which follows the active document window.
  int Shown() const { return shown_; }
  void Show(int bar);
  // The bar that suits window (null: none active).
  static int BarFor(const QMdiSubWindow* window);
  // The titles of bar's menus, in order.
  std::vector<QMenu*> MenusOf(int bar) const;

 private:
  // A menu of the items of parts, one after another.
  QMenu* Build(const char* title, std::initializer_list<std::span<const MenuItem>> parts);
  void FillWindowList(QMenu& menu);
  bool AnyWindowShown() const;

  CzARNWin32MainFrame& frame_;
  std::vector<QMenu*> noWindow_;
  std::vector<QMenu*> diagram_;
  std::vector<QMenu*> text_;
  int shown_ = 0;
};

}  // namespace zarn
