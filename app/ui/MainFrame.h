// The program's main window: an MDI area for the document windows.
#pragma once

#include <QMainWindow>

class QMdiArea;

namespace zarn {

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(QWidget* parent = nullptr);

  QMdiArea* MdiArea() const { return mdi_area_; }

 private:
  QMdiArea* mdi_area_;
};

}  // namespace zarn
