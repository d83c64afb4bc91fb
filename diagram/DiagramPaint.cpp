// Diagrams: painting an area or the selection in z order, with selection marks, and telling
// whether an area holds anything.
#include "base/SortedPtrSet.h"
#include "base/ZOrderSet.h"
#include "diagram/Diagram.h"
#include "diagram/Drawable.h"

namespace zarn {

void CDiagram::RedrawArea(CPaintContext& context, bool withSelection) {
  if (context.area == nullptr) return;
  const CIntRect& area = *context.area;
  CZOrderSet collected;
  for (CDrawable* drawable : TopLevelDrawables()) {
    drawable->CollectInArea(area.left, area.top, area.right, area.bottom, collected,
                            context.leaveOut);
  }
  DrawCollected(context, collected, !withSelection);
  if (withSelection) DrawMarks(context, collected);
}

void CDiagram::RedrawSelection(CPaintContext& context, bool withMarks) {
  if (context.selection == nullptr || context.area == nullptr) return;
  const CIntRect& area = *context.area;
  CZOrderSet collected;
  for (CDrawable* drawable : OutermostSelected(*context.selection)) {
    drawable->CollectInArea(area.left, area.top, area.right, area.bottom, collected,
                            context.leaveOut);
  }
  DrawCollected(context, collected, false);
  if (withMarks) DrawMarks(context, collected);
}

void CDiagram::DrawCollected(CPaintContext& context, const CZOrderSet& collected,
                             bool skipSelected) {
  const CSortedPtrSet* selection = skipSelected ? context.selection : nullptr;
  CTreeNode* position = collected.GetMinNode();
  while (position != nullptr) {
    auto* drawable = static_cast<CDrawable*>(collected.NextInOrder(position));
    if (selection != nullptr && drawable->IsSelfOrAncestorIn(*selection)) continue;
    drawable->GetDrawableType().DrawInstance(*drawable, context.dc, context.zoom, context.dx,
                                             context.dy);
  }
}

void CDiagram::DrawMarks(CPaintContext& context, const CZOrderSet& collected) {
  if (context.selection == nullptr) return;
  CTreeNode* position = collected.GetMinNode();
  while (position != nullptr) {
    auto* drawable = static_cast<CDrawable*>(collected.NextInOrder(position));
    const int state = drawable->SelectionState(*context.selection);
    if (state == 2 && !drawable->HasFlag(kDrawableSelectable)) continue;
    if (state == 1 || state == 2) {
      drawable->GetDrawableType().DrawInstanceSelection(*drawable, context.dc, context.zoom,
                                                        state == 1);
    }
  }
}

bool CDiagram::IsAreaFree(const CIntRect& rect, const CSortedPtrSet* selection) {
  const std::vector<CDrawable*> counted = selection != nullptr && selection->GetSize() > 1
                                              ? OutermostSelected(*selection)
                                              : TopLevelDrawables();
  for (CDrawable* drawable : counted) {
    if (drawable->AnyInArea(rect.left, rect.top, rect.right, rect.bottom)) return false;
  }
  return true;
}

}  // namespace zarn
