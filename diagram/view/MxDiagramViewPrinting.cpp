// Printing the diagram: shrunk onto one page, or page by page over the canvas at its true
// size, the pages on which nothing lies left out; through the print dialog onto the program's
// printer, or into a preview over the main window's document area.
#include <QPointer>
#include <QPrinter>

#include <algorithm>
#include <cstdint>

#include "app/ui/MainFrame.h"
#include "app/zARNWin32App.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/PaintContext.h"
#include "diagram/PrintPages.h"
#include "diagram/view/MxDiagramView.h"
#include "platform/Command.h"
#include "platform/qt/PrintDialog.h"
#include "platform/qt/PrintPreview.h"
#include "platform/qt/PrinterDC.h"

namespace zarn {
namespace {

// Moves dc's viewport origin so that the model point (x, y) drawn at zoom lands on the device
// origin.
void PlaceAtDeviceOrigin(CDC& dc, std::int32_t x, std::int32_t y, float zoom) {
  dc.SetViewportOrg(0, 0);
  const CPoint device = dc.LPtoDP(CPoint{ZoomUnits(x, zoom), ZoomUnits(-std::int64_t{y}, zoom)});
  dc.SetViewportOrg(-device.x, -device.y);
}

PageGrid GridOf(const CRect& printable) { return {printable.Width(), printable.Height()}; }

}  // namespace

bool CMxDiagramView::IsPrintCommand(unsigned id) {
  return id == ID_FILE_PRINT || id == ID_FILE_PRINT_DIRECT || id == ID_PRINT_DIAGRAM ||
         id == ID_PRINT_TO_FIT || id == ID_FILE_PRINT_PREVIEW || id == ID_PRINT_PREVIEW_FIT ||
         id == ID_PREVIEW_CLOSE;
}

bool CMxDiagramView::UpdatePrintCommand(CCmdUI& ui) const {
  if (!IsPrintCommand(ui.GetID())) return false;
  // One preview at a time, and no job while one shows.
  ui.Enable(ui.GetID() == ID_PREVIEW_CLOSE ? IsPreviewing()
                                           : diagram_ != nullptr && !IsPreviewing());
  return true;
}

void CMxDiagramView::OnPrintCommand(unsigned id) {
  if (id == ID_PREVIEW_CLOSE) {
    if (IsPreviewing()) preview_->EndPreview();
    return;
  }
  // A report's preview prints through the report view, which gets the command once control is
  // back in the event loop.
  auto* frame = qobject_cast<CzARNWin32MainFrame*>(window());
  if (id == ID_FILE_PRINT && frame != nullptr && frame->IsReportPreview() &&
      frame->GetReportView() != nullptr) {
    const QPointer<QWidget> reportView = frame->GetReportView();
    QMetaObject::invokeMethod(
        reportView,
        [reportView] {
          auto* target = dynamic_cast<ICommandTarget*>(reportView.data());
          ICommandTarget* const chain[] = {target};
          if (target != nullptr) RouteCommand(chain, ID_FILE_PRINT);
        },
        Qt::QueuedConnection);
    return;
  }
  if (!diagram_ || IsPreviewing()) return;
  if (id == ID_FILE_PRINT_PREVIEW || id == ID_PRINT_PREVIEW_FIT) {
    fitToPage_ = id == ID_PRINT_PREVIEW_FIT ? 1 : 0;
    StartPreview();
    return;
  }
  // Print keeps the fit byte the last command left; the others set it.
  if (id == ID_PRINT_TO_FIT)
    fitToPage_ = 1;
  else if (id != ID_FILE_PRINT)
    fitToPage_ = 0;
  QPrinter* programPrinter = ProgramPrinter();
  QPrinter ownPrinter(QPrinter::HighResolution);
  PrintDiagram(programPrinter ? *programPrinter : ownPrinter, id != ID_FILE_PRINT_DIRECT);
}

bool CMxDiagramView::IsPreviewing() const { return preview_ && !preview_->IsEnded(); }

void CMxDiagramView::StartPreview() {
  auto* frame = qobject_cast<CzARNWin32MainFrame*>(window());
  if (frame == nullptr) return;
  frame->SetReportPreview(false);
  CPrintPreview::Handlers handlers;
  // The main frame's print-preview flag holds while the preview shows.
  handlers.previewMode = [frame](bool preview) { frame->OnSetPreviewMode(preview); };
  handlers.paint = [this](QPrinter& printer) { PaintPreview(printer); };
  // The preview bar's Print prints what was previewed, after the dialog.
  handlers.print = [this] { OnPrintCommand(ID_FILE_PRINT); };
  preview_ = new CPrintPreview(*frame, ProgramPrinter(), std::move(handlers));
}

void CMxDiagramView::PaintPreview(QPrinter& printer) {
  CPrintInfo info;
  info.preview = true;
  if (OnPreparePrinting(info, printer, false)) PrintPages(printer, info);
}

bool CMxDiagramView::PrintDiagram(QPrinter& printer, bool showDialog) {
  CPrintInfo info;
  if (!OnPreparePrinting(info, printer, showDialog)) return false;
  return PrintPages(printer, info);
}

bool CMxDiagramView::PrintPages(QPrinter& printer, CPrintInfo& info) {
  CPrinterDC dc(printer);
  if (!dc.IsOpen()) return false;
  info.printable = dc.GetPrintableRect();
  // A preview shows every page it is given and never stops the job: it gets the pages with
  // something on them, counted first.
  if (info.preview && !fitToPage_) {
    info.maxPage = diagram_ ? CountPrintedPages(*diagram_, GridOf(info.printable), nullptr) : 1;
  }
  for (info.currentPage = 1; info.currentPage <= info.maxPage; ++info.currentPage) {
    OnPrepareDC(dc, &info);
    if (!info.continuePrinting) break;
    if (info.currentPage > 1 && !dc.NewPage()) return false;
    OnPrint(dc, info);
  }
  return true;
}

bool CMxDiagramView::OnPreparePrinting(CPrintInfo& info, QPrinter& printer, bool showDialog) {
  morePages_ = 1;
  if (fitToPage_) info.maxPage = 1;
  if (showDialog) {
    // The dialog's loop may close this window.
    const QPointer<CMxDiagramView> alive(this);
    const PrintDialogRequest request{!selection_.IsEmpty(), this};
    if (!PrintDialog().Run(printer, request, info.selectionOnly) || !alive) return false;
  }
  // The dialog may have changed the program's printer: its page marks the page breaks.
  if (CzARNWin32App* application = CzARNWin32App::Current()) application->UpdatePageSize();
  return true;
}

void CMxDiagramView::OnPrepareDC(CDC& dc, CPrintInfo* info) {
  OnPrepareDC(dc);
  if (info == nullptr) return;
  // The scroll position is the window's; a page is placed by OnPrint.
  dc.SetViewportOrg(0, 0);
  info->continuePrinting = morePages_ != 0;
}

CPoint CMxDiagramView::GetPageOrigin(std::int32_t page, const CRect& printable) {
  return GridOf(printable).PageOrigin(page);
}

std::int32_t CMxDiagramView::FindNextNonEmptyPage(std::int32_t first, const CRect& printable,
                                                 const CSortedPtrSet* printSet) {
  if (!diagram_) return 0;
  return zarn::FindNextNonEmptyPage(*diagram_, GridOf(printable), first, printSet);
}

void CMxDiagramView::OnPrint(CDC& dc, CPrintInfo& info) {
  if (!diagram_) return;
  CSortedPtrSet everything(1);
  const bool selectionOnly = !info.preview && info.selectionOnly;
  CSortedPtrSet* printSet = selectionOnly ? &selection_ : &everything;
  const auto draw = [&](const CIntRect& area, float zoom) {
    CPaintContext context(dc, &area, zoom, printSet, nullptr);
    if (selectionOnly)
      diagram_->RedrawSelection(context, false);
    else
      diagram_->RedrawArea(context, true);
  };
  if (fitToPage_) {
    CIntRect extent;
    if (selectionOnly)
      diagram_->GetSelectionExtent(selection_, extent);
    else
      diagram_->GetExtent(extent);
    const std::int64_t width = std::int64_t{extent.right} - extent.left;
    const std::int64_t height = std::int64_t{extent.bottom} - extent.top;
    if (width != 0 && height != 0) {
      const float scale =
          std::min(static_cast<float>(info.printable.Width() - 10) / static_cast<float>(width),
                   static_cast<float>(info.printable.Height() - 10) / static_cast<float>(height));
      PlaceAtDeviceOrigin(dc, extent.left, extent.top, scale);
      draw(extent, scale);
    }
    if (!info.preview) morePages_ = 0;
    return;
  }
  const PageGrid grid = GridOf(info.printable);
  const std::int32_t page = NthNonEmptyPage(*diagram_, grid, info.currentPage, printSet);
  if (page != 0) {
    const CPoint origin = grid.PageOrigin(page);
    PlaceAtDeviceOrigin(dc, origin.x, origin.y, 1.0f);
    draw(grid.PageArea(page), 1.0f);
  }
  // Past the last page with something on it the job ends, not in endless blank pages.
  if (!info.preview &&
      (page == 0 || zarn::FindNextNonEmptyPage(*diagram_, grid, page + 1, printSet) == 0)) {
    morePages_ = 0;
  }
}

}  // namespace zarn
