/*
 * Lays a preview widget over a main window's central widget and undoes that when it ends. The
 * constructor records the active document window and the focus, switches preview mode on, hides
 * the visible bars and then shows the pages, which the paint handler draws. EndPreview restores
 * these, drops the handlers and schedules deletion; ended_ makes it run once. An event filter
 * keeps the preview as large as the area it covers.
 */
#include "platform/qt/PrintPreview.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace zarn {

CPrintPreview::CPrintPreview(QMainWindow& frame, QPrinter* printer, Handlers handlers)
    : QWidget(&frame),
      frame_(frame),
      handlers_(std::move(handlers)),
      ownPrinter_(printer ? nullptr : std::make_unique<QPrinter>(QPrinter::HighResolution)),
      pages_(new QPrintPreviewWidget(printer ? printer : ownPrinter_.get(), this)),
      documentArea_(frame.centralWidget()) {
  if (auto* area = qobject_cast<QMdiArea*>(documentArea_.data()))
    activeWindow_ = area->activeSubWindow();
  // Recorded before the bars are hidden and the pages take the focus, as either can change it.
  focus_ = QApplication::focusWidget();
  setObjectName("printPreview");
  setAutoFillBackground(true);
  auto* bar = new QToolBar(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(pages_, 1);
  connect(bar->addAction("&Print..."), &QAction::triggered, this, [this] {
    // Copied first because EndPreview empties handlers_, and run last so that printing starts with
    // the frame already restored.
    std::function<void()> print = handlers_.print;
    EndPreview();
    if (print) print();
  });
  connect(bar->addAction("&Next Page"), &QAction::triggered, this,
          [this] { ShowPage(CurrentPage() + 1); });
  connect(bar->addAction("Pre&v Page"), &QAction::triggered, this,
          [this] { ShowPage(CurrentPage() - 1); });
  connect(bar->addAction("Zoom &In"), &QAction::triggered, pages_, [this] { pages_->zoomIn(); });
  connect(bar->addAction("Zoom &Out"), &QAction::triggered, pages_,
          [this] { pages_->zoomOut(); });
  QAction* close = bar->addAction("&Close");
  connect(close, &QAction::triggered, this, [this] { EndPreview(); });
  // Escape anywhere in the preview, as a dialog's Escape is its Close.
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(close);
  connect(pages_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* on) {
    if (handlers_.paint) handlers_.paint(*on);
  });
  if (handlers_.previewMode) handlers_.previewMode(true);
  HideFrameBars();
  if (documentArea_) documentArea_->installEventFilter(this);
  FitOverDocumentArea();
  show();
  raise();
  // Pages that show have painted on showing; in a frame not shown they are painted here.
  if (!pages_->isVisible()) pages_->updatePreview();
  pages_->setFocus();
}

// Members are destroyed before the QWidget base deletes its children, so pages_ left to the base
// would outlive ownPrinter_.
CPrintPreview::~CPrintPreview() {
  // Gone with its frame before it ended: the frame is going too, with nothing to restore.
  ended_ = true;
  // Before the printer of its own that it shows.
  delete pages_;
}

void CPrintPreview::HideFrameBars() {
  std::vector<QWidget*> bars;
  if (QMenuBar* menu = frame_.menuBar()) bars.push_back(menu);
  for (QToolBar* toolBar : frame_.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
    bars.push_back(toolBar);
  for (QDockWidget* dock : frame_.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
    bars.push_back(dock);
  for (QWidget* bar : bars) {
    // Bars that were already hidden are not recorded, so EndPreview does not bring up a tool bar
    // that was off before.
    if (!bar->isVisible()) continue;
    hiddenBars_.emplace_back(bar);
    bar->hide();
  }
}

void CPrintPreview::FitOverDocumentArea() {
  // Both widgets are children of the frame, so the geometry can be taken over without mapping
  // coordinates.
  if (documentArea_) setGeometry(documentArea_->geometry());
}

bool CPrintPreview::eventFilter(QObject* watched, QEvent* event) {
  const bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move;
  if (watched == documentArea_ && moved) FitOverDocumentArea();
  // The event is only observed; passing it on lets the document area handle its own move or
  // resize.
  return QWidget::eventFilter(watched, event);
}

void CPrintPreview::EndPreview() {
  if (ended_) return;
  ended_ = true;
  if (documentArea_) documentArea_->removeEventFilter(this);
  hide();
  for (const QPointer<QWidget>& bar : hiddenBars_) {
    if (bar) bar->show();
  }
  hiddenBars_.clear();
  // Hidden, the preview gave the focus to whichever window came next.
  auto* area = qobject_cast<QMdiArea*>(documentArea_.data());
  // The window is activated before the focus is set, because activating a sub-window can itself
  // move the focus.
  if (area != nullptr && activeWindow_ != nullptr) area->setActiveSubWindow(activeWindow_);
  if (focus_ != nullptr && focus_->isVisible()) focus_->setFocus(Qt::OtherFocusReason);
  if (handlers_.previewMode) handlers_.previewMode(false);
  // What painted the pages may go before the preview does.
  handlers_ = {};
  deleteLater();
}

int CPrintPreview::PageCount() const { return pages_->pageCount(); }

int CPrintPreview::CurrentPage() const { return pages_->currentPage(); }

void CPrintPreview::ShowPage(int page) {
  // Pages count from 1 and a number out of range is ignored, so with three pages Next on page 3
  // asks for 4 and Prev on page 1 asks for 0, and neither does anything.
  if (page >= 1 && page <= PageCount()) pages_->setCurrentPage(page);
}

}  // namespace zarn
