/*
 * Wraps a view in a small main window inside an MDI sub-window and delays its deletion while
 * commands run. DestroyFrame marks and hides the frame; deletion is then scheduled there, or by
 * CommandEnded when running_ drops to zero.
 */
#include "platform/qt/MdiChildFrame.h"

#include <QMainWindow>
#include <QMdiArea>

#include "platform/qt/QtText.h"

namespace zarn {

CMDIChildFrame::CMDIChildFrame(QMdiArea& area)
    : QMdiSubWindow(nullptr), host_(new QMainWindow(nullptr, Qt::Widget)) {
  setWidget(host_);
  area.addSubWindow(this);
  hide();
}

CMDIChildFrame::~CMDIChildFrame() = default;

void CMDIChildFrame::SetView(QWidget* view) { host_->setCentralWidget(view); }

QWidget* CMDIChildFrame::GetView() const { return host_->centralWidget(); }

void CMDIChildFrame::SetCaption(const std::string& caption) {
  setWindowTitle(ToQString(caption));
}

std::string CMDIChildFrame::GetCaption() const { return FromQString(windowTitle()); }

void CMDIChildFrame::ActivateFrame() {
  if (destroying_) return;
  if (!isVisible()) show();
  if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(this);
}

void CMDIChildFrame::RestoreIfIconic() {
  if (IsIconic()) showNormal();
}

void CMDIChildFrame::DestroyFrame() {
  if (destroying_) return;
  destroying_ = true;
  hide();
  if (running_ == 0) deleteLater();
}

void CMDIChildFrame::CommandEnded() {
  // With two nested commands running, the first to end leaves running_ at 1 and the frame alive;
  // the second schedules the deletion.
  if (--running_ == 0 && destroying_) deleteLater();
}

CMDIChildFrame* CMDIChildFrame::ActiveFrameOf(const QMdiArea& area) {
  auto* frame = qobject_cast<CMDIChildFrame*>(area.currentSubWindow());
  // A frame marked for destruction can still be the area's current window, so it is filtered out
  // here.
  return frame && !frame->destroying_ ? frame : nullptr;
}

}  // namespace zarn
