// Diagrams: the z values of their drawables, moved forward and back and renumbered.
#include <algorithm>

#include "diagram/Diagram.h"
#include "diagram/Drawable.h"

namespace zarn {
namespace {

// The drawable whose z1 stands next to z on the side asked for (below it toward the back, above
// it toward the front); the first found among equals; null when none does.
CDrawable* NearestInZ(const std::vector<CDrawable*>& drawables, std::int32_t z, bool below) {
  CDrawable* nearest = nullptr;
  for (CDrawable* drawable : drawables) {
    const std::int32_t other = drawable->GetZ1();
    if (below ? other >= z : other <= z) continue;
    if (nearest == nullptr || (below ? other > nearest->GetZ1() : other < nearest->GetZ1()))
      nearest = drawable;
  }
  return nearest;
}

}  // namespace

std::int32_t CDiagram::GetZExtreme(bool lowest) const {
  // A script creating drawables asks for the highest at every one: it is kept, not walked for.
  if (!lowest && highestZStamp_ == CDrawable::ZOrderStamp()) return highestZ_;
  const std::vector<CDrawable*> drawables = AllDrawables();
  if (drawables.empty()) return 0;
  const auto byZ = [](const CDrawable* a, const CDrawable* b) { return a->GetZ1() < b->GetZ1(); };
  const auto extreme = lowest ? std::min_element(drawables.begin(), drawables.end(), byZ)
                              : std::max_element(drawables.begin(), drawables.end(), byZ);
  if (!lowest) KnowHighestZ((*extreme)->GetZ1());
  return (*extreme)->GetZ1();
}

void CDiagram::KnowHighestZ(std::int32_t z) const {
  if (z < 0) return;
  highestZ_ = z;
  highestZStamp_ = CDrawable::ZOrderStamp();
}

std::int32_t CDiagram::ChangeZOrder(CDrawable& drawable, bool toBack, bool absolute) {
  if (Enclosing(&drawable) != this) return drawable.GetZ1();
  // A drawable drawn with its parent is ordered as that parent.
  CDrawable* moved = &drawable;
  while (moved->GetDrawableType().IsAboveParent()) {
    CDrawable* parent = moved->GetParentDrawable();
    if (parent == nullptr) break;
    moved = parent;
  }
  std::int32_t z = moved->GetZ1();
  if (absolute) {
    const std::int64_t extreme = GetZExtreme(toBack);
    z = Saturate(toBack ? extreme - 1 : extreme + 1);
  } else if (CDrawable* neighbour = NearestInZ(AllDrawables(), z, toBack)) {
    z = neighbour->GetZ1();
    neighbour->SetZ1(moved->GetZ1());
  }
  moved->SetZ1(z);
  if (--zCountdown_ <= 0) RenumberZ();
  return moved->GetZ1();
}

void CDiagram::RenumberZ() {
  // Each distinct value becomes its rank, so drawables of equal z stay equal: a clone keeps its
  // original's z, and letting one of a pair jump ahead would reorder the picture at every save.
  const std::vector<CDrawable*> drawables = AllDrawables();
  std::vector<std::int32_t> values;
  values.reserve(drawables.size());
  for (const CDrawable* drawable : drawables) values.push_back(drawable->GetZ1());
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  for (CDrawable* drawable : drawables) {
    const auto rank = std::lower_bound(values.begin(), values.end(), drawable->GetZ1());
    drawable->SetZ1(static_cast<std::int32_t>(rank - values.begin()));
  }
  zCountdown_ = kZCountdownStart;
}

}  // namespace zarn
