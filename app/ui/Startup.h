// Start-up of the window layer: the locale rule, the platform services, the application object
// and its windows.
#pragma once

#include <memory>
#include <string>

#include "app/ui/ApplicationWindows.h"
#include "app/zARNWin32App.h"
#include "forms/view/StandardDialogWindows.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtFileDialogs.h"
#include "platform/qt/QtTextMeasurer.h"
#include "platform/qt/QtUserInterface.h"
#include "platform/qt/QtWaitCursor.h"
#include "services/ui/RepositoryDialogWindows.h"
#include "services/ui/DataSourceDialog.h"

class QApplication;

namespace zarn {

// What the running program keeps for its lifetime.
class CProgramShell {
 public:
  // Call after the QApplication exists: Qt sets the process locale while it starts.
  // programFolder as for CzARNWin32App: empty takes the running program's folder.
  explicit CProgramShell(std::string programFolder = {});
  ~CProgramShell();
  CProgramShell(const CProgramShell&) = delete;
  CProgramShell& operator=(const CProgramShell&) = delete;

  // The application's start-up; false ends the program.
  bool Start(const StartupOptions& options);

  // Valid once Start has made the main frame.
  CzARNWin32MainFrame& MainFrame() { return *windows_.MainFrame(); }
  CzARNWin32App& Application() { return *application_; }

 private:
  QtUserInterface user_interface_;
  CQtTextMeasurer text_measurer_;
  CQtClipboard clipboard_;
  QtOpenFileDialog open_dialog_;
  QtSaveFileDialog save_dialog_;
  CQtStandardDialogs standard_dialogs_;
  QtWaitCursor wait_cursor_;
  CQtRepositoryDialogs repository_dialogs_;
  CDataSourceDialogPrompt data_source_prompt_;
  CApplicationWindows windows_;
  std::unique_ptr<CzARNWin32App> application_;
};

}  // namespace zarn
