#include "app/ui/MainFrame.h"

#include <QMdiArea>

#include "platform/UserInterface.h"

namespace zarn {

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), mdi_area_(new QMdiArea(this)) {
  setWindowTitle(kApplicationTitle);
  setCentralWidget(mdi_area_);
  resize(1024, 768);
}

}  // namespace zarn
