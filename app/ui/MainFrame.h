// The program's main window: an MDI area for the document windows, the Message Window docked
// along its bottom, the status bar, and the router of the commands of its menus and bars.
#pragma once

#include <QMainWindow>
#include <functional>

class QMdiArea;

namespace zarn {

class CCommandRouter;
class CMessageWindow;

class CzARNWin32MainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CzARNWin32MainFrame(QWidget* parent = nullptr);

  QMdiArea* MdiArea() const { return mdi_area_; }
  CMessageWindow* MessageWindow() const { return message_window_; }
  CCommandRouter& Commands() const { return *commands_; }
  // Asked when the window is to close: false keeps it open (a refused save question).
  void SetCloseHandler(std::function<bool()> handler) { closeHandler_ = std::move(handler); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QMdiArea* mdi_area_;
  CMessageWindow* message_window_;
  CCommandRouter* commands_;
  std::function<bool()> closeHandler_;
};

}  // namespace zarn
