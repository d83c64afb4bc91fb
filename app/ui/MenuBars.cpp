/*
 * Constant item tables become the main window's menus, and one of three lists of those menus is
 * put on the frame's menu bar. The CMenuBars constructor makes the menus through Build, which gets
 * actions from the frame's command router and stores their texts with the frame for drawing. After
 * that, a change of the active MDI window leads through BarFor to Show, which exchanges the menus.
 * FrameMenu hands drawing and measuring back to the frame, and CWindowCommands carries out the
 * cascade, tile and message server commands.
 */
#include "app/ui/MenuBars.h"

#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/ui/ChildFrame.h"
#include "app/ui/IconMenu.h"
#include "app/ui/MainFrame.h"
#include "app/zARNWin32App.h"
#include "diagram/DiagramDisplay.h"
#include "model/Instance.h"
#include "model/MetaKind.h"
#include "model/MetaType.h"
#include "platform/qt/CommandRouter.h"
#include "platform/qt/QtText.h"

namespace zarn {
namespace {

// The Project menu's items; the diagram window's menu prints the diagram before Print Setup.
constexpr MenuItem kProjectItems[] = {
    {ID_FILE_NEW, "&New Project\tCtrl+N"},
    {ID_FILE_OPEN, "&Open Project...\tCtrl+O"},
    {ID_CLOSE_PROJECT, "&Close Project"},
    {0, nullptr},
    {ID_SAVE_PROJECT, "&Save Project\tCtrl+S"},
    {ID_SAVE_PROJECT_AS, "Save &As"},
    {0, nullptr},
    {ID_IMPORT_PROJECT, "&Import Project"},
    {ID_EXPORT_PROJECT, "&Export Project"},
    {ID_FILE_SEND_MAIL, "&Mail Project"},
    {0, nullptr},
};

constexpr MenuItem kPrintItems[] = {
    {ID_PRINT_DIAGRAM, "Print Diagram...\tCtrl+P"},
    {ID_PRINT_TO_FIT, "Print to Fit Page"},
    {ID_FILE_PRINT_PREVIEW, "Print Preview"},
    {ID_PRINT_PREVIEW_FIT, "Print Preview when Fit"},
};

constexpr MenuItem kPrintSetupItems[] = {
    {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
};

constexpr MenuItem kEditItems[] = {
    {ID_EDIT_UNDO, "&Undo\tCtrl-Z"},
    {ID_EDIT_REDO, "&Redo\tCtrl-Y"},
    {0, nullptr},
    {ID_EDIT_CUT, "Cut\tCtrl+X"},
    {ID_EDIT_COPY, "Copy\tCtrl+C"},
    {ID_EDIT_PASTE, "Paste\tCtrl+V"},
    {ID_EDIT_SELECT_ALL, "Select All"},
};

constexpr MenuItem kViewItems[] = {
    {ID_VIEW_NAVIGATOR, "&Navigator"},
    {ID_VIEW_MESSAGE_WINDOW, "&Message Window"},
};

// The text window's View menu adds its zoom and browser commands.
constexpr MenuItem kTextViewItems[] = {
    {0, nullptr},
    {ID_VIEW_ZOOM_IN, "Zoom in"},
    {ID_VIEW_ZOOM_OUT, "Zoom out"},
    {0, nullptr},
    {ID_BROWSER_BACK, "Go Back"},
    {ID_BROWSER_FORWARD, "Go Forward"},
    {ID_BROWSER_STOP, "Stop"},
    {ID_BROWSER_REFRESH, "Refresh"},
    {ID_BROWSER_HOME, "Home"},
};

constexpr MenuItem kDiagramItems[] = {
    {ID_VIEW_ZOOM_IN, "Zoom In"},
    {ID_VIEW_ZOOM_OUT, "Zoom Out"},
    {ID_VIEW_ZOOM_50, "&50 %"},
    {ID_VIEW_ZOOM_75, "&75 %"},
    {ID_VIEW_ZOOM_100, "&100 %"},
    {ID_VIEW_ZOOM_150, "150 %"},
    {0, nullptr},
    {ID_GRID_SNAP, "Grid Snap"},
    {ID_GRID_POINTS, "Grid Points"},
    {ID_VIEW_RULERS, "Rulers"},
    {0, nullptr},
    {ID_RESCALE_SELECTION, "Rescale Selection"},
};

constexpr MenuItem kWindowItems[] = {
    {ID_WINDOW_CASCADE, "&Cascade"},
    {ID_WINDOW_TILE_HORZ, "&Tile"},
};

constexpr MenuItem kHelpItems[] = {
    {ID_CONTEXT_HELP, "&Context Sensitive Help\tF1"},
    {ID_GENERAL_HELP, "General &Help"},
    {0, nullptr},
    {ID_HOME_PAGE, "ZARN-Tandrel &Home Page"},
    {ID_NEWS_PAGE, "Product &News"},
    {ID_FAQ_PAGE, "Frequently Asked &Questions"},
    {ID_FREE_STUFF_PAGE, "&Free Stuff"},
    {0, nullptr},
    {ID_APP_ABOUT, "&About ZARN-Tandrel"},
};

// The further keys of the edit commands, beyond those their items name.
QList<QKeySequence> ExtraKeys(unsigned id) {
  // Select All names no key in its text, so Ctrl+A comes from here alone and the stored menu text
  // does not mention it. The others add to the item's own key: Copy answers to Ctrl+C and
  // Ctrl+Insert.
  switch (id) {
    case ID_EDIT_SELECT_ALL: return {QKeySequence("Ctrl+A")};
    case ID_EDIT_COPY: return {QKeySequence("Ctrl+Insert")};
    case ID_EDIT_CUT: return {QKeySequence("Shift+Delete")};
    case ID_EDIT_PASTE: return {QKeySequence("Shift+Insert")};
    default: return {};
  }
}

// Marks the actions FillWindowList makes, so that its next run can delete those and leave Cascade
// and Tile alone.
constexpr const char* kWindowListProperty = "zarnWindowList";

// A menu of the main window. Its items are drawn by the frame: the command items from the
// texts stored when they were made (their data), the window list from its items' labels.
class FrameMenu final : public COwnerDrawnMenu {
 public:
  FrameMenu(const QString& title, CzARNWin32MainFrame& frame)
      : COwnerDrawnMenu(title, &frame), frame_(frame) {}
  void DrawItem(const DrawItemRequest& request, const QAction& item) const override {
    frame_.DrawMenuItem(request, Entry(item), FromQString(item.text()),
                        CCommandRouter::CommandOf(item));
  }
  void MeasureItem(MeasureItemRequest& request, const QAction& item) const override {
    frame_.MeasureMenuItem(request, Entry(item), FromQString(item.text()));
  }

 private:
  // The value AddMenuText returned for the item, or -1 for one without a command, such as an entry
  // of the window list. The test is needed because empty data would convert to 0 and pass for a
  // stored value.
  static int Entry(const QAction& item) {
    return CCommandRouter::CommandOf(item) != 0 ? item.data().toInt() : -1;
  }
  CzARNWin32MainFrame& frame_;
};

}  // namespace

bool CWindowCommands::HandlesCommand(unsigned id) const {
  return id == ID_WINDOW_CASCADE || id == ID_WINDOW_TILE_HORZ || id == ID_COMMS_MESSAGE;
}

void CWindowCommands::OnCommand(unsigned id) {
  if (id == ID_WINDOW_CASCADE) frame_.MdiArea()->cascadeSubWindows();
  if (id == ID_WINDOW_TILE_HORZ) frame_.MdiArea()->tileSubWindows();
  if (id == ID_COMMS_MESSAGE) frame_.OnCommsMessage();
}

CMenuBars::CMenuBars(CzARNWin32MainFrame& frame) : QObject(&frame), frame_(frame) {
  QMenu* project = Build("&Project", {kProjectItems, kPrintSetupItems});
  QMenu* diagramProject = Build("&Project", {kProjectItems, kPrintItems, kPrintSetupItems});
  QMenu* edit = Build("&Edit", {kEditItems});
  QMenu* view = Build("&View", {kViewItems});
  QMenu* textView = Build("&View", {kViewItems, kTextViewItems});
  QMenu* diagram = Build("&Diagram", {kDiagramItems});
  QMenu* window = Build("&Window", {kWindowItems});
  QMenu* help = Build("&Help", {kHelpItems});
  connect(window, &QMenu::aboutToShow, this, [this, window] { FillWindowList(*window); });
  // The lists share menus: Window and Help are in all three and Edit in two, so their actions and
  // connections exist once, however often the bar changes.
  noWindow_ = {project, view, window, help};
  diagram_ = {diagramProject, edit, view, diagram, window, help};
  text_ = {project, edit, textView, window, help};
  connect(frame.MdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
    // No active window while others show: the main window lost the focus only.
    if (active != nullptr || !AnyWindowShown()) Show(BarFor(active));
  });
  // shown_ starts at 0, which is none of the bars, so this first call gets past the equality test
  // in Show and fills the menu bar.
  Show(MENU_NO_WINDOW);
}

QMenu* CMenuBars::Build(const char* title, std::initializer_list<std::span<const MenuItem>> parts) {
  auto* menu = new FrameMenu(title, frame_);
  for (std::span<const MenuItem> items : parts) {
    for (const MenuItem& item : items) {
      if (item.id == 0) {
        menu->addSeparator();
        continue;
      }
      // The tab splits label from key: "&New Project\tCtrl+N" gives the action the text "&New
      // Project" and the key Ctrl+N, while "Select All" has no tab and stays whole.
      const QString text = QString::fromUtf8(item.text);
      const int tab = text.indexOf('\t');
      QAction* action =
          frame_.Commands().MakeAction(item.id, tab < 0 ? text : text.left(tab), menu);
      QList<QKeySequence> keys;
      // Undo and Redo spell their keys with a hyphen, and the replacement turns "Ctrl-Z" into
      // "Ctrl+Z", which QKeySequence can parse. An item therefore cannot name the minus key in its
      // text.
      if (tab >= 0) keys << QKeySequence(text.mid(tab + 1).replace('-', '+'));
      keys << ExtraKeys(item.id);
      action->setShortcuts(keys);
      // Made owner-drawn once, here: its whole text, shortcut included, is stored.
      action->setData(frame_.AddMenuText(item.text, item.id));
      menu->addAction(action);
    }
  }
  frame_.Commands().WatchMenu(*menu);
  return menu;
}

// Runs whenever the Window menu is about to show: it removes the entries of the last run, then
// adds a separator and a numbered entry for each subwindow. menu.actions() returns a copy of the
// list, so deleting an action, which also takes it off the menu, does not upset the loop.
void CMenuBars::FillWindowList(QMenu& menu) {
  for (QAction* action : menu.actions()) {
    if (action->property(kWindowListProperty).toBool()) delete action;
  }
  const QList<QMdiSubWindow*> windows = frame_.MdiArea()->subWindowList();
  if (windows.isEmpty()) return;
  menu.addSeparator()->setProperty(kWindowListProperty, true);
  int number = 0;
  for (QMdiSubWindow* window : windows) {
    // Two windows titled A and B give "&1 A" and "&2 B". The title is filled in last, so a "%1"
    // inside it stays as it is.
    QAction* action = menu.addAction(QString("&%1 %2").arg(++number).arg(window->windowTitle()));
    action->setProperty(kWindowListProperty, true);
    action->setCheckable(true);
    action->setChecked(window == frame_.MdiArea()->activeSubWindow());
    // The window is the connection's context, so the entry of a window destroyed since the last
    // fill does nothing instead of using a dead pointer.
    connect(action, &QAction::triggered, window,
            [this, window] { frame_.MdiArea()->setActiveSubWindow(window); });
  }
}

bool CMenuBars::AnyWindowShown() const {
  for (QMdiSubWindow* window : frame_.MdiArea()->subWindowList())
    if (window->isVisible()) return true;
  return false;
}

// No window gives 128, and a child frame whose instance is of kind TEXTBOX gives 180. Anything
// else gives 129, including a subwindow of another class or a child frame that shows no instance.
int CMenuBars::BarFor(const QMdiSubWindow* window) {
  if (window == nullptr) return MENU_NO_WINDOW;
  const auto* frame = qobject_cast<const CzARNWin32ChildFrame*>(window);
  const CInstance* shown = frame ? frame->GetShownInstance() : nullptr;
  return shown != nullptr && shown->GetMetaType()->GetKind() == TEXTBOX ? MENU_TEXT : MENU_DIAGRAM;
}

std::vector<QMenu*> CMenuBars::MenusOf(int bar) const {
  switch (bar) {
    case MENU_DIAGRAM: return diagram_;
    case MENU_TEXT: return text_;
    default: return noWindow_;
  }
}

// Moving between two windows of the same kind returns early and leaves the bar alone. clear()
// takes the menus off without deleting them, so the lists can put the same menus back later.
void CMenuBars::Show(int bar) {
  if (bar == shown_) return;
  shown_ = bar;
  QMenuBar* menuBar = frame_.menuBar();
  menuBar->clear();
  for (QMenu* menu : MenusOf(bar)) menuBar->addMenu(menu);
}

}  // namespace zarn
