// The program's main window: an MDI area for the document windows, the Message Window docked
// along its bottom, the status bar, and the router of the commands of its menus and bars.
#pragma once

#include <QMainWindow>

class QMdiArea;

namespace zarn {

class CCommandRouter;
class CMessageWindow;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(QWidget* parent = nullptr);

  QMdiArea* MdiArea() const { return mdi_area_; }
  CMessageWindow* MessageWindow() const { return message_window_; }
  CCommandRouter& Commands() const { return *commands_; }

 private:
  QMdiArea* mdi_area_;
  CMessageWindow* message_window_;
  CCommandRouter* commands_;
};

}  // namespace zarn
