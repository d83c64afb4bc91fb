// CzARNWin32ChildFrame: the frame around one window on a DIAGRAM or TEXTBOX document instance,
// with the instance it shows, which its palette commands and its views read.
#pragma once

#include "platform/qt/MdiChildFrame.h"

namespace zarn {

class CInstance;

class CzARNWin32ChildFrame : public CMDIChildFrame {
  Q_OBJECT

 public:
  explicit CzARNWin32ChildFrame(QMdiArea& area) : CMDIChildFrame(area) {}

  // The instance's name as caption; with maximise the frame shows maximised.
  void ApplyInstanceStyle(const CInstance& instance, bool maximise);

  // Set when a view loads or reloads its instance, cleared when it loses it.
  void SetShownInstance(CInstance* instance) { shownInstance_ = instance; }
  void ClearShownInstance() { shownInstance_ = nullptr; }
  CInstance* GetShownInstance() const { return shownInstance_; }

 private:
  CInstance* shownInstance_ = nullptr;
};

}  // namespace zarn
