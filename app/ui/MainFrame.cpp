#include "app/ui/MainFrame.h"

#include <QMdiArea>

#include "app/ui/MessageWindow.h"
#include "platform/UserInterface.h"

namespace zarn {

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), mdi_area_(new QMdiArea(this)), message_window_(new CMessageWindow(this)) {
  setWindowTitle(kApplicationTitle);
  setCentralWidget(mdi_area_);
  addDockWidget(Qt::BottomDockWidgetArea, message_window_);
  resizeDocks({message_window_}, {100}, Qt::Vertical);
  resize(1024, 768);
}

}  // namespace zarn
