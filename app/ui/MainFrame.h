// The program's main window: an MDI area for the document windows and the Message Window
// docked along its bottom.
#pragma once

#include <QMainWindow>

class QMdiArea;

namespace zarn {

class CMessageWindow;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(QWidget* parent = nullptr);

  QMdiArea* MdiArea() const { return mdi_area_; }
  CMessageWindow* MessageWindow() const { return message_window_; }

 private:
  QMdiArea* mdi_area_;
  CMessageWindow* message_window_;
};

}  // namespace zarn
