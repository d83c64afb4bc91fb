#include "app/ui/Startup.h"

#include <clocale>

#include "app/DocumentSeams.h"
#include "app/MessageLines.h"
#include "app/ui/MessageWindow.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/ImageDefinitions.h"
#include "diagram/ShapeDefinitions.h"
#include "platform/Clipboard.h"
#include "platform/MemoryDC.h"
#include "platform/OutputSinks.h"
#include "platform/ScreenScale.h"
#include "platform/TextMeasurer.h"
#include "platform/qt/QtScreenScale.h"
#include "platform/qt/RasterDC.h"

namespace zarn {

CProgramShell::CProgramShell() {
  // Number texts in stored forms and in the language never follow the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  RegisterImageDefinitions();
  RegisterShapeDefinitions();
  RegisterDrawableInstanceFactories();
  SetScreenScaleSource(&PrimaryScreenScale);
  // Text in the model is laid out as the display shows it.
  SetTextMeasurer(&text_measurer_);
  SetMemoryDCFactory(&CreateRasterMemoryDC);
  SetClipboard(&clipboard_);
  main_frame_ = std::make_unique<CMainFrame>();
  document_windows_ = std::make_unique<CDocumentWindows>(*main_frame_);
  user_interface_.SetMainWindow(main_frame_.get());
  SetUserInterface(&user_interface_);
  // Traces, the lines of scripts and extractions, and the document's forgetting and clearing
  // go to the main window's Message Window.
  CMessageLines& lines = main_frame_->MessageWindow()->Lines();
  SetMessageSink(&lines);
  SetMessageWindowLines(&lines);
  SetDocumentMessageWindow(&lines);
  main_frame_->show();
}

CProgramShell::~CProgramShell() {
  SetDocumentMessageWindow(nullptr);
  SetMessageWindowLines(nullptr);
  SetMessageSink(nullptr);
  SetUserInterface(nullptr);
  SetClipboard(nullptr);
  SetTextMeasurer(nullptr);
  SetScreenScaleSource(nullptr);
  SetMemoryDCFactory(nullptr);
  document_windows_.reset();
  main_frame_.reset();
}

}  // namespace zarn
