#include "app/ui/ChildFrame.h"

#include "model/Instance.h"

namespace zarn {

void CzARNWin32ChildFrame::ApplyInstanceStyle(const CInstance& instance, bool maximise) {
  SetCaption(instance.GetName());
  if (maximise) setWindowState(windowState() | Qt::WindowMaximized);
}

}  // namespace zarn
