// Diagrams: hit tests, rubber-band and select-all selection, hiding window controls, extents,
// and scaling the selection.
#include "base/SortedPtrSet.h"
#include "base/ZOrderSet.h"
#include "diagram/Diagram.h"
#include "diagram/Drawable.h"
#include "model/MetaKind.h"

namespace zarn {
namespace {

// A link end moves with the selection: it is selected or lies inside a selected drawable.
bool MovesWithSelection(CInstance* end, const CSortedPtrSet& selection) {
  // An end that is null or no longer valid counts as not moving, so a true result also means that
  // the pointer may be dereferenced.
  const CDrawable* drawable = CInstance::IsValidPointer(end) ? CDrawable::From(end) : nullptr;
  return drawable != nullptr && drawable->IsSelfOrAncestorIn(selection);
}

}  // namespace

void CDiagram::HitTest(std::int32_t x, std::int32_t y, CZOrderSet& hits) {
  for (CDrawable* drawable : TopLevelDrawables()) drawable->HitTest(x, y, hits);
}

CDrawable* CDiagram::ClickListAt(std::int32_t x, std::int32_t y) {
  // The first drawable in top-level order that reports a list wins; z values are not compared
  // here.
  for (CDrawable* drawable : TopLevelDrawables()) {
    if (CDrawable* list = drawable->FindClickedList(x, y)) return list;
  }
  return nullptr;
}

void CDiagram::SelectInRect(std::int32_t left, std::int32_t top, std::int32_t right,
                            std::int32_t bottom, CSortedPtrSet& selection) {
  for (CDrawable* drawable : TopLevelDrawables())
    drawable->SelectInRect(left, top, right, bottom, selection);
}

bool CDiagram::SelectAll(CSortedPtrSet& selection) {
  for (CDrawable* drawable : TopLevelDrawables()) {
    // The first failure ends the walk, and drawables added before it stay in the selection.
    if (!drawable->AddWithDescendants(selection)) return false;
  }
  return true;
}

void CDiagram::HideControlWindows(IDocumentView* view) {
  for (CDrawable* drawable : TopLevelDrawables()) drawable->HideControls(view);
}

void CDiagram::GetExtent(CIntRect& rect) {
  rect = {};
  for (CDrawable* drawable : TopLevelDrawables())
    drawable->GetDrawableType().AddInstanceExtent(*drawable, rect);
}

void CDiagram::GetSelectionExtent(const CSortedPtrSet& selection, CIntRect& rect) {
  // Starting from a fresh rectangle drops whatever the caller passed in; an empty selection leaves
  // it that way.
  rect = {};
  for (CDrawable* drawable : OutermostSelected(selection))
    drawable->GetDrawableType().AddInstanceExtent(*drawable, rect);
}

void CDiagram::ScaleSelection(const CSortedPtrSet& selection, float zoom, std::int32_t x,
                              std::int32_t y) {
  // The OnRescale scripts may delete instances: what was selected is taken first and checked
  // before each use.
  std::vector<CDrawable*> shapes;
  std::vector<CDrawable*> links;
  // GetPrev moves the index itself, so the loop has no step of its own and continue cannot stall
  // it.
  for (int index = selection.GetSize() - 1; index >= 0;) {
    auto* drawable = dynamic_cast<CDrawable*>(selection.GetPrev(index));
    if (drawable == nullptr) continue;
    // Links are taken even when an ancestor is selected, but a shape only when none is, so just
    // the outermost shapes are passed to ScaleInstance.
    if (drawable->IsLink())
      links.push_back(drawable);
    else if (!drawable->HasAncestorIn(selection))
      shapes.push_back(drawable);
  }
  for (CDrawable* shape : shapes) {
    if (CInstance::IsValidPointer(shape))
      shape->GetDrawableType().ScaleInstance(*shape, zoom, x, y);
  }
  // Links come after the shapes, so an end is reattached to a shape that already has its new size.
  ScaleLinks(links, selection, zoom, x, y);
  SetDocumentModified(true);
}

void CDiagram::ScaleLinks(const std::vector<CDrawable*>& links, const CSortedPtrSet& selection,
                          float zoom, std::int32_t x, std::int32_t y) {
  for (CDrawable* link : links) {
    if (!CInstance::IsValidPointer(link)) continue;
    CInstance* source = link->GetLinkSource();
    CInstance* destination = link->GetLinkDestination();
    const bool sourceMoves = MovesWithSelection(source, selection);
    const bool destinationMoves = MovesWithSelection(destination, selection);
    // With both ends moving, the link is scaled whole like a shape. With one, only that end is
    // reattached and its decorators scaled. With none, the link stays as it is.
    if (sourceMoves && destinationMoves) {
      link->GetDrawableType().ScaleInstance(*link, zoom, x, y);
      continue;
    }
    auto* ends = dynamic_cast<ILinkEndScaling*>(link);
    // Both ends moving was handled above, so equal flags here mean that neither moves.
    if (ends == nullptr || sourceMoves == destinationMoves) continue;
    ends->ReattachToShape(sourceMoves ? *source : *destination);
    if (!CInstance::IsValidPointer(link)) continue;  // its OnMove script deleted it
    ends->ScaleEndDecorators(sourceMoves ? LinkEnd::kSource : LinkEnd::kDestination, zoom);
  }
}

}  // namespace zarn
