// Start-up of the window layer: the locale rule, the platform services, the main window.
#pragma once

#include <memory>

#include "app/ui/DocumentWindows.h"
#include "app/ui/MainFrame.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtTextMeasurer.h"
#include "platform/qt/QtUserInterface.h"

class QApplication;

namespace zarn {

// What the running program keeps for its lifetime.
class CProgramShell {
 public:
  // Call after the QApplication exists: Qt sets the process locale while it starts.
  CProgramShell();
  ~CProgramShell();

  CMainFrame& MainFrame() { return *main_frame_; }

 private:
  QtUserInterface user_interface_;
  CQtTextMeasurer text_measurer_;
  CQtClipboard clipboard_;
  std::unique_ptr<CMainFrame> main_frame_;
  std::unique_ptr<CDocumentWindows> document_windows_;
};

}  // namespace zarn
