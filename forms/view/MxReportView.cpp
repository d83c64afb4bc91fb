#include "forms/view/MxReportView.h"

#include <QMainWindow>
#include <QPrinter>

#include <memory>

#include "app/ui/MainFrame.h"
#include "forms/Report.h"
#include "model/Instance.h"
#include "platform/qt/PrintDialog.h"
#include "platform/qt/PrintPreview.h"
#include "platform/qt/PrinterDC.h"

namespace zarn {

CMxReportView::CMxReportView() = default;

CMxReportView::~CMxReportView() {
  if (ReportWindow() == this) SetReportWindow(nullptr);
  if (preview_) preview_->EndPreview();
}

void CMxReportView::PrintReport(CReport& report, CInstance& object, bool preview) {
  SetReport(&report, &object);
  if (preview) {
    if (auto* frame = qobject_cast<CzARNWin32MainFrame*>(Frame())) frame->SetReportPreview(true);
  }
  ICommandTarget* const chain[] = {this};
  RouteCommand(chain, preview ? ID_FILE_PRINT_PREVIEW : ID_FILE_PRINT);
}

void CMxReportView::SetReport(CReport* report, CInstance* object) {
  report_ = report;
  object_ = object;
  objectOid_ = object != nullptr ? object->GetOid() : 0;
}

CPrintPreview* CMxReportView::GetPreview() const {
  return preview_ && !preview_->IsEnded() ? preview_.data() : nullptr;
}

bool CMxReportView::HandlesCommand(unsigned id) const {
  return id == ID_FILE_PRINT || id == ID_FILE_PRINT_DIRECT || id == ID_FILE_PRINT_PREVIEW;
}

bool CMxReportView::OnUpdateCommand(CCmdUI& ui) {
  if (!HandlesCommand(ui.GetID())) return false;
  // One preview at a time, and no job while one shows.
  ui.Enable(GetPreview() == nullptr);
  return true;
}

void CMxReportView::OnCommand(unsigned id) {
  if (!HandlesCommand(id) || GetPreview() != nullptr) return;
  if (id == ID_FILE_PRINT_PREVIEW) {
    StartPreview();
    return;
  }
  QPrinter* programPrinter = ProgramPrinter();
  QPrinter ownPrinter(QPrinter::HighResolution);
  QPrinter& printer = programPrinter ? *programPrinter : ownPrinter;
  if (OnPreparePrinting(printer, id == ID_FILE_PRINT)) PrintPages(printer, false);
}

QMainWindow* CMxReportView::Frame() const { return qobject_cast<QMainWindow*>(window()); }

void CMxReportView::StartPreview() {
  QMainWindow* frame = Frame();
  if (frame == nullptr) return;
  auto* mainFrame = qobject_cast<CzARNWin32MainFrame*>(frame);
  CPrintPreview::Handlers handlers;
  // The main frame's print-preview flag holds while the preview shows, which pauses its idle
  // work and the message server; afterwards the frame's print commands are the diagrams' again.
  handlers.previewMode = [mainFrame](bool preview) {
    if (mainFrame == nullptr) return;
    mainFrame->OnSetPreviewMode(preview);
    if (!preview) mainFrame->SetReportPreview(false);
  };
  handlers.paint = [this](QPrinter& printer) {
    if (OnPreparePrinting(printer, false)) PrintPages(printer, true);
  };
  handlers.print = [this] { OnCommand(ID_FILE_PRINT); };
  preview_ = new CPrintPreview(*frame, ProgramPrinter(), std::move(handlers));
}

bool CMxReportView::OnPreparePrinting(QPrinter& printer, bool showDialog) {
  if (showDialog) {
    const QPointer<CMxReportView> alive(this);
    bool selectionOnly = false;
    const PrintDialogRequest request{false, this};
    if (!PrintDialog().Run(printer, request, selectionOnly) || !alive) return false;
  }
  // The object may have gone since the report was given (a preview's Print comes later, and
  // its dialog waits for the user), and with its project the meta-model that holds the report.
  if (object_ != nullptr && !CInstance::IsStillLive(object_, objectOid_))
    SetReport(nullptr, nullptr);
  morePages_ = report_ != nullptr && object_ != nullptr ? 1 : 0;
  return true;
}

bool CMxReportView::PrintPages(QPrinter& printer, bool preview) {
  CPrinterDC dc(printer);
  if (!dc.IsOpen()) return false;
  // The job lays the content once, each page from where the one before it ended.
  std::unique_ptr<CReportContent> content;
  if (report_ != nullptr && object_ != nullptr)
    content = std::make_unique<CReportContent>(*report_, object_);
  content_ = content.get();
  CPrintInfo info;
  info.preview = preview;
  info.maxPage = kMaxPages;
  info.printable = dc.GetPrintableRect();
  bool printed = true;
  for (info.currentPage = 1; info.currentPage <= info.maxPage; ++info.currentPage) {
    OnPrepareDC(dc, info);
    if (!info.continuePrinting) break;
    if (info.currentPage > 1 && !dc.NewPage()) {
      printed = false;
      break;
    }
    OnPrint(dc, info);
  }
  content_ = nullptr;
  return printed;
}

void CMxReportView::OnPrepareDC(CDC& dc, CPrintInfo& info) {
  dc.SetMapMode(MM_LOMETRIC);
  dc.SetViewportOrg(0, 0);
  info.continuePrinting = morePages_ != 0;
}

void CMxReportView::OnPrint(CDC& dc, CPrintInfo& info) {
  if (report_ == nullptr || object_ == nullptr || content_ == nullptr) {
    morePages_ = 0;
    return;
  }
  // Print and preview alike end where the content ends: a preview lays out every page first.
  morePages_ =
      PrintReportPage(dc, info.printable, *report_, object_, info.currentPage, *content_) ? 1 : 0;
}

}  // namespace zarn
