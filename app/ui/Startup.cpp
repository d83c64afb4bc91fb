#include "app/ui/Startup.h"

#include <clocale>

#include "app/ui/MainFrame.h"
#include "forms/StandardDialogs.h"
#include "model/InstanceSeams.h"
#include "platform/Clipboard.h"
#include "platform/MemoryDC.h"
#include "platform/OpenFileDialog.h"
#include "platform/SaveFileDialog.h"
#include "platform/ScreenScale.h"
#include "platform/TextMeasurer.h"
#include "platform/UserInterface.h"
#include "platform/qt/QtScreenScale.h"
#include "platform/qt/RasterDC.h"
#include "services/DbServices.h"
#include "services/NetworkServices.h"

namespace zarn {

CProgramShell::CProgramShell(std::string programFolder) {
  // Number texts in stored forms and in the language never follow the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  SetScreenScaleSource(&PrimaryScreenScale);
  // Text in the model is laid out as the display shows it.
  SetTextMeasurer(&text_measurer_);
  SetMemoryDCFactory(&CreateRasterMemoryDC);
  SetClipboard(&clipboard_);
  SetUserInterface(&user_interface_);
  SetOpenFileDialog(&open_dialog_);
  SetSaveFileDialog(&save_dialog_);
  SetStandardDialogs(&standard_dialogs_);
  SetWaitCursor(&wait_cursor_);
  SetRepositoryDialogs(&repository_dialogs_);
  SetDataSourcePrompt(&data_source_prompt_);
  // The application layer cannot reach the services above it: they are registered here,
  // before the application makes a document that holds a message server.
  AddServiceRegistration(&RegisterDbServices);
  RegisterNetworkServices(windows_);
  application_ = std::make_unique<CzARNWin32App>(windows_, std::move(programFolder));
  windows_.SetApplication(application_.get());
  // Boxes and file dialogs belong to the main window from its making on, start-up's included.
  windows_.SetFrameCreatedHandler([this](CzARNWin32MainFrame& frame) {
    user_interface_.SetMainWindow(&frame);
    open_dialog_.SetOwner(&frame);
    save_dialog_.SetOwner(&frame);
    repository_dialogs_.SetParent(&frame);
    standard_dialogs_.SetOwner(&frame);
    standard_dialogs_.SetFallbackImages([this]() -> const CImageList* {
      const CzARNWin32MainFrame* main = windows_.MainFrame();
      return main != nullptr ? main->GetMenuIconImages() : nullptr;
    });
  });
}

CProgramShell::~CProgramShell() {
  windows_.SetApplication(nullptr);
  application_.reset();
  UnregisterNetworkServices();
  SetRepositoryDialogs(nullptr);
  SetWaitCursor(nullptr);
  SetDataSourcePrompt(nullptr);
  SetStandardDialogs(nullptr);
  SetSaveFileDialog(nullptr);
  SetOpenFileDialog(nullptr);
  SetUserInterface(nullptr);
  SetClipboard(nullptr);
  SetTextMeasurer(nullptr);
  SetMemoryDCFactory(nullptr);
  SetScreenScaleSource(nullptr);
}

bool CProgramShell::Start(const StartupOptions& options) {
  return application_->InitInstance(options);
}

}  // namespace zarn
