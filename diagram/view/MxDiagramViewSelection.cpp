// The diagram view's selection rules that the display and the drawing pass share.
#include "diagram/Diagram.h"
#include "diagram/Drawable.h"
#include "diagram/view/MxDiagramView.h"
#include "model/MetaKind.h"

namespace zarn {

void CMxDiagramView::SelectLinksOfSelection() {
  if (!diagram_) return;
  auto selectedEnd = [this](CInstance* end) {
    const CDrawable* drawable = end ? CDrawable::From(end) : nullptr;
    return drawable && drawable->IsSelfOrAncestorIn(selection_);
  };
  for (POSITION pos = diagram_->GetHeadPosition(); pos;) {
    CDrawable* link = CDrawable::From(diagram_->GetNextChild(pos));
    if (!link || link->GetKind() != LINK) continue;
    if (selectedEnd(link->GetLinkSource()) || selectedEnd(link->GetLinkDestination())) {
      selection_.Add(link);
    }
  }
}

}  // namespace zarn
