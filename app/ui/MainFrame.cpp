#include "app/ui/MainFrame.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QStatusBar>

#include "app/ui/MessageWindow.h"
#include "platform/UserInterface.h"
#include "platform/qt/CommandRouter.h"

namespace zarn {

CzARNWin32MainFrame::CzARNWin32MainFrame(QWidget* parent)
    : QMainWindow(parent),
      mdi_area_(new QMdiArea(this)),
      message_window_(new CMessageWindow(this)),
      commands_(new CCommandRouter(*mdi_area_, this)) {
  setWindowTitle(kApplicationTitle);
  setCentralWidget(mdi_area_);
  addDockWidget(Qt::BottomDockWidgetArea, message_window_);
  resizeDocks({message_window_}, {100}, Qt::Vertical);
  statusBar();  // made on first use; made now, so that it shows from the start
  resize(1024, 768);
}

void CzARNWin32MainFrame::closeEvent(QCloseEvent* event) {
  if (closeHandler_ && !closeHandler_()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

}  // namespace zarn
