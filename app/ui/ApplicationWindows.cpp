#include "app/ui/ApplicationWindows.h"

#include <QEventLoop>
#include <QMdiArea>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include "app/DocumentSeams.h"
#include "app/MessageLines.h"
#include "app/ui/DocumentWindows.h"
#include "app/ui/MessageWindow.h"
#include "app/ui/NewProjectDialog.h"
#include "app/ui/SplashDialog.h"
#include "platform/OutputSinks.h"

namespace zarn {

CApplicationWindows::CApplicationWindows() = default;

CApplicationWindows::~CApplicationWindows() {
  DisconnectMessageWindow();
  splash_.reset();
  documentWindows_.reset();
  mainFrame_.reset();
  printer_.reset();
}

void CApplicationWindows::ShowSplash() {
  splash_ = std::make_unique<CSplashDialog>();
  splash_->show();
}

void CApplicationWindows::EndSplash(int pauseMilliseconds) {
  if (splash_ == nullptr) return;
  if (pauseMilliseconds > 0) {
    // The pause keeps the splash painted: events run meanwhile.
    QEventLoop pause;
    QTimer::singleShot(pauseMilliseconds, &pause, &QEventLoop::quit);
    pause.exec();
  }
  splash_.reset();
}

bool CApplicationWindows::CreateMainFrame() {
  mainFrame_ = std::make_unique<CMainFrame>();
  documentWindows_ = std::make_unique<CDocumentWindows>(*mainFrame_);
  ConnectMessageWindow();
  if (frameCreated_) frameCreated_(*mainFrame_);
  return true;
}

void CApplicationWindows::ConnectMessageWindow() {
  // Traces, the lines of scripts and extractions, and the document's forgetting and clearing
  // go to the main window's Message Window.
  CMessageLines& lines = mainFrame_->MessageWindow()->Lines();
  SetMessageSink(&lines);
  SetMessageWindowLines(&lines);
  SetDocumentMessageWindow(&lines);
}

void CApplicationWindows::DisconnectMessageWindow() {
  if (mainFrame_ == nullptr) return;
  SetDocumentMessageWindow(nullptr);
  SetMessageWindowLines(nullptr);
  SetMessageSink(nullptr);
}

void CApplicationWindows::ShowMainFrame() {
  mainFrame_->show();
  mainFrame_->update();
}

void CApplicationWindows::ShowBars(bool show) {
  // The Navigator joins the Message Window when its bar is built.
  if (mainFrame_ != nullptr) mainFrame_->MessageWindow()->setVisible(show);
}

void CApplicationWindows::PostCommand(unsigned id) {
  if (mainFrame_ == nullptr) return;
  // The frame is the timer's context: a command still waiting when the frame goes is dropped.
  QTimer::singleShot(0, mainFrame_.get(), [this, id] {
    if (application_ != nullptr) application_->OnCommand(id);
  });
}

bool CApplicationWindows::RunNewProjectDialog(const std::string& metaModelsFolder,
                                              std::string& choice) {
  CNewProjectDialog dialog(metaModelsFolder, mainFrame_.get());
  if (dialog.exec() != QDialog::Accepted) return false;
  choice = dialog.Choice();
  return true;
}

void CApplicationWindows::RunAboutBox() {
  CAboutDialog about(mainFrame_.get());
  about.exec();
}

QPrinter* CApplicationWindows::Printer() {
  if (printer_ == nullptr) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return nullptr;
    printer_ = std::make_unique<QPrinter>(info);
  }
  return printer_.get();
}

void CApplicationWindows::RunPrintSetup() {
  // Without a printer there is nothing to set up; the page stays 0 by 0.
  if (QPrinter* printer = Printer()) {
    QPageSetupDialog setup(printer, mainFrame_.get());
    setup.exec();
  }
}

bool CApplicationWindows::IsBarVisible(int bar) const {
  // The Navigator's bar comes with its tree.
  return bar == BAR_MESSAGE_WINDOW && mainFrame_ != nullptr &&
         mainFrame_->MessageWindow()->isVisible();
}

void CApplicationWindows::ShowBar(int bar, bool show) {
  if (bar == BAR_MESSAGE_WINDOW && mainFrame_ != nullptr)
    mainFrame_->MessageWindow()->setVisible(show);
}

void CApplicationWindows::CloseDocumentWindows(CzARNWin32Doc& /*document*/) {
  // One document is open at a time: its windows are all the MDI windows.
  if (mainFrame_ != nullptr) mainFrame_->MdiArea()->closeAllSubWindows();
}

void CApplicationWindows::GetPrintableArea(int& width, int& height) {
  width = 0;
  height = 0;
  QPrinter* printer = Printer();
  if (printer == nullptr) return;
  const QRectF area = printer->pageLayout().paintRect(QPageLayout::Millimeter);
  width = static_cast<int>(area.width() * 10.0);
  height = static_cast<int>(area.height() * 10.0);
}

}  // namespace zarn
