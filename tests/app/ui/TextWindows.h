// The text windows of the running program: the frame of the one that is open, and its view.
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/ui/ChildFrame.h"
#include "app/ui/MainFrame.h"
#include "forms/view/MxHtmlTextView.h"

namespace zarn {

// The frame of the open text window that is not closing; null when there is none.
inline CzARNWin32ChildFrame* TextWindowFrame(CzARNWin32MainFrame& main) {
  for (QMdiSubWindow* window : main.MdiArea()->subWindowList()) {
    auto* frame = qobject_cast<CzARNWin32ChildFrame*>(window);
    if (frame && !frame->IsBeingDestroyed() && qobject_cast<CMxHtmlTextView*>(frame->GetView()))
      return frame;
  }
  return nullptr;
}

inline CMxHtmlTextView& TextViewOf(CzARNWin32ChildFrame& frame) {
  return *qobject_cast<CMxHtmlTextView*>(frame.GetView());
}

}  // namespace zarn
