// CPrintPreview: a print preview in a main window, shown over its document area as the class
// library shows one: the window's menu bar, tool bars and docking bars hidden meanwhile, a bar
// of its own, and every page that the printing view paints, laid out at once.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QMainWindow;
class QMdiSubWindow;
class QPrinter;
class QPrintPreviewWidget;

namespace zarn {

class CPrintPreview final : public QWidget {
  Q_OBJECT

 public:
  struct Handlers {
    // Paints every page of the preview on the printer it is given.
    std::function<void(QPrinter&)> paint;
    // The bar's Print..., run once the preview has ended.
    std::function<void()> print;
    // Told true before the preview shows and false once it has ended.
    std::function<void(bool)> previewMode;
  };

  // Shows the preview of printer's pages over frame's central widget; printer (null: one of
  // the preview's own) and frame outlive the preview.
  CPrintPreview(QMainWindow& frame, QPrinter* printer, Handlers handlers);
  ~CPrintPreview() override;

  // Ends the preview and puts the frame's bars back and the document window that was active
  // before it, with the focus; the preview goes once control is back in the event loop, as
  // the call may come from its own bar. Nothing after the first call. Escape ends it too.
  void EndPreview();
  bool IsEnded() const { return ended_; }
  int PageCount() const;
  int CurrentPage() const;
  void ShowPage(int page);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HideFrameBars();
  void FitOverDocumentArea();

  QMainWindow& frame_;
  Handlers handlers_;
  std::unique_ptr<QPrinter> ownPrinter_;
  QPrintPreviewWidget* pages_;
  QPointer<QWidget> documentArea_;
  // The frame's bars that were shown before the preview, shown again after it.
  std::vector<QPointer<QWidget>> hiddenBars_;
  // The document window active before the preview, active again after it, and the focus then.
  QPointer<QMdiSubWindow> activeWindow_;
  QPointer<QWidget> focus_;
  bool ended_ = false;
};

}  // namespace zarn
