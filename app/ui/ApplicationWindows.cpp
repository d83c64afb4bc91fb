#include "app/ui/ApplicationWindows.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include "app/DocumentSeams.h"
#include "app/MessageLines.h"
#include "app/ui/DocumentWindows.h"
#include "app/ui/MenuBars.h"
#include "app/ui/MessageWindow.h"
#include "app/ui/NavigatorBar.h"
#include "app/ui/NewProjectDialog.h"
#include "app/ui/SplashDialog.h"
#include "app/zARNWin32Doc.h"
#include "forms/view/FormFrames.h"
#include "forms/view/MxReportView.h"
#include "platform/OutputSinks.h"
#include "platform/qt/CommandRouter.h"
#include "platform/qt/MdiChildFrame.h"
#include "platform/qt/PrintDialog.h"
#include "platform/qt/QtText.h"

namespace zarn {

CApplicationWindows::CApplicationWindows()
    : previousPrinter_(SetProgramPrinter([this] { return Printer(); })) {}

CApplicationWindows::~CApplicationWindows() {
  DisconnectMessageWindow();
  splash_.reset();
  if (mainFrame_ != nullptr) mainFrame_->Commands().SetIdleHandler(nullptr);
  // The bars go first: the frame's windows still report their deactivation while it goes.
  delete menuBars_;
  documentWindows_.reset();
  if (FormFrameFactory() == formFrames_.get()) SetFormFrameFactory(nullptr);
  formFrames_.reset();
  // The frames go with the main frame, and their views let go of the retired documents.
  mainFrame_.reset();
  retired_.clear();
  windowCommands_.reset();
  SetProgramPrinter(std::move(previousPrinter_));
  printer_.reset();
}

void CApplicationWindows::SetApplication(CzARNWin32App* application) {
  application_ = application;
  if (mainFrame_ != nullptr) {
    // After the window's view and frame: the document (which handles no command), the main
    // frame, the application.
    mainFrame_->Commands().SetTrailingTargets({windowCommands_.get(), application_});
    mainFrame_->SetApplication(application_);
  }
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
  mainFrame_ = std::make_unique<CzARNWin32MainFrame>();
  // The bars' images are the frame's own; without them the frame is not made.
  if (mainFrame_->GetMenuIconImages() == nullptr ||
      mainFrame_->GetMenuIconToolBarImages() == nullptr) {
    mainFrame_.reset();
    return false;
  }
  documentWindows_ = std::make_unique<CDocumentWindows>(*mainFrame_);
  formFrames_ = std::make_unique<CFormFrameFactory>(*mainFrame_);
  SetFormFrameFactory(formFrames_.get());
  // The hidden view that the document's reports are printed and previewed through.
  auto* reportView = new CMxReportView;
  mainFrame_->SetReportView(reportView);
  SetReportWindow(reportView);
  ConnectMessageWindow();
  ConnectNavigator();
  ConnectCommands();
  if (frameCreated_) frameCreated_(*mainFrame_);
  return true;
}

void CApplicationWindows::ConnectMessageWindow() {
  // Traces, the lines of scripts and extractions, and the document's forgetting and clearing
  // go to the main window's Message Window.
  CMessageLines& lines = mainFrame_->MessageWindow()->Lines();
  SetMessageSink(&lines);
  SetMessageWindowLines(&lines);
}

void CApplicationWindows::ConnectCommands() {
  windowCommands_ = std::make_unique<CWindowCommands>(*mainFrame_);
  menuBars_ = new CMenuBars(*mainFrame_);
  mainFrame_->Commands().SetIdleHandler([this](long count) {
    if (count == 0) UpdateFrameTitle();
    return application_ != nullptr && application_->OnIdle(count);
  });
  SetApplication(application_);
}

void CApplicationWindows::UpdateFrameTitle() {
  QString title = kApplicationTitle;
  const CzARNWin32Doc* document = application_ ? application_->GetCurrentDocument() : nullptr;
  if (document != nullptr && !document->GetTitle().empty())
    title.prepend(ToQString(document->GetTitle()) + " - ");
  if (title == frameTitle_) return;
  frameTitle_ = title;
  mainFrame_->setWindowTitle(title);
}

void CApplicationWindows::ConnectNavigator() {
  // The dock owns the bar; the bar takes itself out of the seams when it goes.
  auto* bar = new CNavigatorBar;
  mainFrame_->NavigatorBar()->setWidget(bar);
  bar->SetMenuImageList(mainFrame_->GetMenuIconImages());
  mainFrame_->SetNavigatorImageSink([bar](const CImageList* images) { bar->SetImageList(images); });
  SetDocumentNavigator(&bar->Tree());
  SetInstanceObserver(&bar->Tree());
}

void CApplicationWindows::DisconnectMessageWindow() {
  if (mainFrame_ == nullptr) return;
  SetMessageWindowLines(nullptr);
  SetMessageSink(nullptr);
}

void CApplicationWindows::ShowMainFrame() {
  mainFrame_->show();
  mainFrame_->update();
}

void CApplicationWindows::ShowBars(bool show) {
  if (mainFrame_ != nullptr) mainFrame_->ShowBars(show);
}

bool CApplicationWindows::IsPrintPreview() const {
  return mainFrame_ != nullptr && mainFrame_->IsPrintPreview();
}

void CApplicationWindows::PostCommand(unsigned id) {
  if (mainFrame_ != nullptr) mainFrame_->Commands().Post(id);
}

void CApplicationWindows::PostCall(std::function<void()> call) {
  // Queued to the application object, which lives on the user-interface thread.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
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
    printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  }
  return printer_.get();
}

void CApplicationWindows::RunPrintSetup() {
  // Without a printer there is nothing to set up; the page stays 0 by 0.
  if (QPrinter* printer = ProgramPrinter()) {
    QPageSetupDialog setup(printer, mainFrame_.get());
    setup.exec();
  }
}

QWidget* CApplicationWindows::Bar(int bar) const {
  if (mainFrame_ == nullptr) return nullptr;
  if (bar == BAR_NAVIGATOR) return mainFrame_->NavigatorBar();
  if (bar == BAR_MESSAGE_WINDOW) return mainFrame_->MessageWindow();
  return nullptr;
}

bool CApplicationWindows::IsBarVisible(int bar) const {
  const QWidget* widget = Bar(bar);
  return widget != nullptr && widget->isVisible();
}

void CApplicationWindows::ShowBar(int bar, bool show) {
  if (QWidget* widget = Bar(bar)) widget->setVisible(show);
}

void CApplicationWindows::CloseDocumentWindows(CzARNWin32Doc& /*document*/) {
  // One document is open at a time: its windows are all the MDI windows. Frames go once
  // control is back in the event loop, as a handler of their own may be running.
  if (mainFrame_ == nullptr) return;
  for (QMdiSubWindow* window : mainFrame_->MdiArea()->subWindowList()) {
    if (auto* frame = qobject_cast<CMDIChildFrame*>(window)) {
      frame->DestroyFrame();
    } else {
      window->close();
    }
  }
}

void CApplicationWindows::DisposeDocument(std::unique_ptr<CzARNWin32Doc> document) {
  retired_.push_back(std::move(document));
  SweepRetiredDocuments();
}

void CApplicationWindows::SweepRetiredDocuments() {
  if (retired_.empty()) return;
  bool waiting = false;
  if (mainFrame_ != nullptr) {
    for (QMdiSubWindow* window : mainFrame_->MdiArea()->subWindowList()) {
      const auto* frame = qobject_cast<CMDIChildFrame*>(window);
      waiting = waiting || (frame != nullptr && frame->IsBeingDestroyed());
    }
  }
  if (!waiting) {
    retired_.clear();
    return;
  }
  // A frame destroyed inside a nested loop goes only once that loop ends.
  QTimer::singleShot(10, mainFrame_.get(), [this] { SweepRetiredDocuments(); });
}

void CApplicationWindows::GetPrintableArea(int& width, int& height) {
  width = 0;
  height = 0;
  const QPrinter* printer = ProgramPrinter();
  if (printer == nullptr) return;
  const QRectF area = printer->pageLayout().paintRect(QPageLayout::Millimeter);
  width = static_cast<int>(area.width() * 10.0);
  height = static_cast<int>(area.height() * 10.0);
}

}  // namespace zarn
