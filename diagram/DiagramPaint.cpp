// Diagrams: painting an area or the selection in z order, with selection marks, and telling
// whether an area holds anything.
#include <algorithm>
#include <new>
#include <utility>

#include "base/SortedPtrSet.h"
#include "diagram/Diagram.h"
#include "diagram/Drawable.h"

namespace zarn {
namespace {

// The drawables in drawing order: ascending z-order key, equal keys in the order collected,
// as a z-order set walks them; each key read once. A sort of the list costs a paint far less
// than a tree that keeps rebalancing as the nearly sorted keys arrive.
void SortForDrawing(std::vector<CDrawable*>& collected) {
  std::vector<std::pair<int, CDrawable*>> keyed;
  try {
    keyed.reserve(collected.size());
  } catch (const std::bad_alloc&) {
    std::stable_sort(collected.begin(), collected.end(), [](const CDrawable* a, const CDrawable* b) {
      return a->GetZOrderKey() < b->GetZOrderKey();
    });
    return;
  }
  for (CDrawable* drawable : collected) keyed.emplace_back(drawable->GetZOrderKey(), drawable);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) collected[i] = keyed[i].second;
}

}  // namespace

void CDiagram::RedrawArea(CPaintContext& context, bool withSelection) {
  if (context.area == nullptr) return;
  const CIntRect& area = *context.area;
  std::vector<CDrawable*> collected;
  for (CDrawable* drawable : TopLevelDrawables()) {
    drawable->CollectInArea(area.left, area.top, area.right, area.bottom, collected,
                            context.leaveOut);
  }
  SortForDrawing(collected);
  DrawCollected(context, collected, !withSelection);
  if (withSelection) DrawMarks(context, collected);
}

void CDiagram::RedrawSelection(CPaintContext& context, bool withMarks) {
  if (context.selection == nullptr || context.area == nullptr) return;
  const CIntRect& area = *context.area;
  std::vector<CDrawable*> collected;
  for (CDrawable* drawable : OutermostSelected(*context.selection)) {
    drawable->CollectInArea(area.left, area.top, area.right, area.bottom, collected,
                            context.leaveOut);
  }
  SortForDrawing(collected);
  DrawCollected(context, collected, false);
  if (withMarks) DrawMarks(context, collected);
}

void CDiagram::DrawCollected(CPaintContext& context, const std::vector<CDrawable*>& collected,
                             bool skipSelected) {
  const CSortedPtrSet* selection = skipSelected ? context.selection : nullptr;
  for (CDrawable* drawable : collected) {
    if (selection != nullptr && drawable->IsSelfOrAncestorIn(*selection)) continue;
    drawable->GetDrawableType().DrawInstance(*drawable, context.dc, context.zoom, context.dx,
                                             context.dy);
  }
}

void CDiagram::DrawMarks(CPaintContext& context, const std::vector<CDrawable*>& collected) {
  if (context.selection == nullptr) return;
  for (CDrawable* drawable : collected) {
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
