// The diagram view's selection rules that the display and the drawing pass share, and the
// operations on the whole selection: clearing, pruning, selecting all, deleting, and asking
// for the selected instance of a type.
#include <QPointer>
#include <algorithm>
#include <new>

#include "app/DocumentSeams.h"
#include "app/zARNWin32Doc.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/Drawable.h"
#include "diagram/view/MxDiagramView.h"
#include "diagram/view/RescaleDialog.h"
#include "model/MetaKind.h"
#include "model/MetaType.h"
#include "platform/UserInterface.h"

namespace zarn {

void CMxDiagramView::SelectLinksOfSelection() {
  if (!diagram_) return;
  auto selectedEnd = [this](CInstance* end) {
    const CDrawable* drawable = end ? CDrawable::From(end) : nullptr;
    return drawable && drawable->IsSelfOrAncestorIn(selection_);
  };
  try {
    for (POSITION pos = diagram_->GetHeadPosition(); pos;) {
      CDrawable* link = CDrawable::From(diagram_->GetNextChild(pos));
      if (!link || link->GetKind() != LINK) continue;
      if (selectedEnd(link->GetLinkSource()) || selectedEnd(link->GetLinkDestination())) {
        selection_.Add(link);
      }
    }
  } catch (const std::bad_alloc&) {
    // The extension stops where memory ran out.
  }
}

void CMxDiagramView::PruneSelection() {
  if (applying_) return;
  for (int i = selection_.GetSize() - 1; i >= 0; --i) {
    auto* drawable = static_cast<CInstance*>(selection_.GetAt(i));
    if (!IsLiveInDiagram(drawable)) selection_.RemoveAt(i);
  }
  std::erase_if(redrawList_, [this](CDrawable* drawable) { return !IsLiveInDiagram(drawable); });
}

bool CMxDiagramView::IsLiveInDiagram(const CInstance* instance) const {
  return diagram_ && CInstance::IsValidPointer(instance) && !instance->IsDeleted() &&
         CDiagram::Enclosing(const_cast<CInstance*>(instance)) == diagram_;
}

bool CMxDiagramView::IsReadOnly() const { return diagram_ && diagram_->IsDocumentReadOnly(); }

void CMxDiagramView::ClearSelection() {
  while (!selection_.IsEmpty()) {
    const int last = selection_.GetSize() - 1;
    auto* drawable = dynamic_cast<CDrawable*>(selection_.GetAt(last));
    selection_.RemoveAt(last);
    if (drawable) redrawList_.push_back(drawable);
  }
}

void CMxDiagramView::OnEditSelectAll() {
  if (!diagram_) return;
  if (!diagram_->SelectAll(selection_)) {
    ShowScriptError(ERR_MEMORY, "When Selecting All Objects", 0, MB_ICONEXCLAMATION);
  } else if (!selection_.IsEmpty()) {
    Invalidate(true);
  }
}

bool CMxDiagramView::IsInstanceDeletable(const CInstance* instance) {
  return !instance->IsReferenced() && instance->GetMetaType()->IsDeletable();
}

void CMxDiagramView::DeleteSelection(bool ask) {
  if (!diagram_ || !document_ || diagram_->IsDocumentReadOnly()) return;
  bool any = false;
  for (int i = 0; i < selection_.GetSize() && !any; ++i) {
    any = IsInstanceDeletable(static_cast<CInstance*>(selection_.GetAt(i)));
  }
  if (!any) return;
  // The question's loop, and the delete scripts, may close this window.
  const QPointer<CMxDiagramView> alive(this);
  if (ask && UserInterface().MessageBox("Are you sure you want to delete the selected objects ?",
                                        "Confirm", MB_YESNO | MB_ICONQUESTION,
                                        BoxOwner::MainWindow) != IDYES) {
    return;
  }
  if (!alive) return;
  while (!selection_.IsEmpty()) {
    const int last = selection_.GetSize() - 1;
    auto* instance = static_cast<CInstance*>(selection_.GetAt(last));
    selection_.RemoveAt(last);
    // A link removed with its end earlier in the walk is parked, not gone, until the purge.
    if (!CInstance::IsValidPointer(instance) || instance->IsDeleted()) continue;
    if (!IsInstanceDeletable(instance)) continue;
    document_->NotifyInstanceDeleted(instance);
    document_->RemoveInstance(instance);
    // A delete script may have taken the diagram away.
    if (!alive || !diagram_) return;
  }
  document_->NotifyInstanceChanged(diagram_, true, nullptr);
  DocumentNavigator().RefreshAll();
}

void CMxDiagramView::RescaleSelection() {
  // An accelerator reaches here past the menu's graying.
  if (!diagram_ || IsReadOnly()) return;
  CIntRect extent;
  diagram_->GetSelectionExtent(selection_, extent);
  const std::int64_t width = std::int64_t{extent.right} - extent.left;
  const std::int64_t height = std::int64_t{extent.bottom} - extent.top;
  if (width <= 0 || height <= 0) {
    AppMessageBox("Selection too small", MB_ICONSTOP);
    return;
  }
  const CSize page = PrintablePageSize();
  // What runs in the dialog's loop may close this window, and its child dialog goes with it:
  // the dialog lives on the heap, and both are watched.
  const QPointer<CMxDiagramView> alive(this);
  const QPointer<CRescaleDialog> dialog = new CRescaleDialog(
      static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
      static_cast<std::uint32_t>(std::max(page.cx, 0)),
      static_cast<std::uint32_t>(std::max(page.cy, 0)), this);
  const bool accepted = dialog->exec() == QDialog::Accepted;
  if (!alive || !dialog) return;
  const std::uint32_t newWidth = dialog->NewWidth();
  delete dialog.data();
  if (!accepted || !diagram_) return;
  diagram_->SetDocumentModified(true);
  const float zoom = static_cast<float>(newWidth) / static_cast<float>(width);
  diagram_->ScaleSelection(selection_, zoom, extent.left, extent.top);
  if (diagram_ && document_) document_->NotifyInstanceChanged(diagram_, false, nullptr);
}

CInstance* CMxDiagramView::GetSelectedOfType(CMetaType* type, bool unique) {
  CInstance* found = nullptr;
  for (int i = selection_.GetSize() - 1; i >= 0; --i) {
    auto* instance = static_cast<CInstance*>(selection_.GetAt(i));
    if (type && !instance->GetMetaType()->IsKindOf(type)) continue;
    if (!unique) return instance;
    if (found) return nullptr;
    found = instance;
  }
  return found;
}

}  // namespace zarn
