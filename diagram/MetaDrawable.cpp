// Drawable meta types: inheritance of their fields, the size rules, the attachment word by
// names, and the drawing operations forwarded to the instance.
#include "diagram/MetaDrawable.h"

#include "diagram/Drawable.h"
#include "diagram/DrawableKindSeams.h"

namespace zarn {
namespace {

// Keeps the sizes and the attachment word of a drawable type and forwards outline, selection,
// scaling and extent work to the instance. The attachment word holds four bits for each edge:
// SetAttach finds the edge in kAttachSides and replaces its field, and GetAttach turns the masked
// bits back into a name. DrawInstance draws nothing here, so a type that shows something has to
// override it.
struct AttachSide {
  std::string_view name;
  int shift;
  std::string_view nearName;
  std::string_view farName;
};

// The shifts place top in bits 0-3, bottom in 4-7, left in 8-11 and right in 12-15. The constants
// in GetAttach are built on this layout, so both must change together.
constexpr AttachSide kAttachSides[] = {
    {"top", 0, "top", "bottom"},
    {"bottom", 4, "top", "bottom"},
    {"left", 8, "left", "right"},
    {"right", 12, "left", "right"},
};

}  // namespace

CMetaDrawable::CMetaDrawable(std::string typeName, CMetaType* parentType, IMetaModel* metaModel,
                             CPropertyTable* predefinedTable, int kind)
    : CMetaType(std::move(typeName), parentType, metaModel, predefinedTable, kind) {
  // Copies the whole set of fields at once, attachment included; later changes to the parent are
  // not followed.
  if (const auto* parent = dynamic_cast<const CMetaDrawable*>(parentType)) f_ = parent->f_;
}

CDrawable* CMetaDrawable::DrawableOf(CInstance* instance) { return CDrawable::From(instance); }

// --- Attachment ----------------------------------------------------------------------------

bool CMetaDrawable::SetAttach(std::string_view side, std::string_view anchor) {
  for (const AttachSide& entry : kAttachSides) {
    if (entry.name != side) continue;
    std::uint32_t field = 0;
    // An anchor of the other axis, such as "left" for the top edge, matches nothing: the result is
    // false and the word stays as it was.
    if (anchor == "ratio")
      field = 4;
    else if (anchor == entry.farName)
      field = 2;
    else if (anchor == entry.nearName)
      field = 1;
    else
      return false;
    // The edge's old bits are cleared first, so its field holds exactly one bit. With 0x1111,
    // binding right to "ratio" keeps 0x0111 and adds 0x4000, giving 0x4111.
    f_.attach = (f_.attach & ~(0xFu << entry.shift)) | (field << entry.shift);
    return true;
  }
  return false;
}

// The names test the bits of every edge, so a bottom edge bound to the parent's top reads
// "top"; a field with no bit (which SetAttach never stores) reads "ratio".
void CMetaDrawable::GetAttach(std::uint32_t sideMask, std::string& out) const {
  const std::uint32_t field = f_.attach & sideMask;
  // Each constant pairs the same bit of two edges: bottom bound to "bottom" is stored as 0x0020
  // and matches 0x0022. If the mask spans several edges, the first match wins.
  if (field & 0x0011)
    out = "top";
  else if (field & 0x0022)
    out = "bottom";
  else if (field & 0x1100)
    out = "left";
  else if (field & 0x2200)
    out = "right";
  else
    out = "ratio";
}

// --- Size rules ----------------------------------------------------------------------------

void CMetaDrawable::GetGeometry(int& width, int& height, int& minWidth, int& minHeight,
                                int& maxWidth, int& maxHeight) const {
  width = f_.width;
  height = f_.height;
  minWidth = f_.minWidth;
  minHeight = f_.minHeight;
  maxWidth = f_.maxWidth;
  maxHeight = f_.maxHeight;
}

// All six parameters are ints in the same order as in GetGeometry, so swapped arguments would
// still compile.
void CMetaDrawable::SetGeometry(int width, int height, int minWidth, int minHeight, int maxWidth,
                                int maxHeight) {
  f_.width = width;
  f_.height = height;
  f_.minWidth = minWidth;
  f_.minHeight = minHeight;
  f_.maxWidth = maxWidth;
  f_.maxHeight = maxHeight;
}

// --- Drawing operations --------------------------------------------------------------------

void CMetaDrawable::DrawInstance(CDrawable&, CDC&, float, std::int32_t, std::int32_t) {}

void CMetaDrawable::DrawInstanceOutline(CDrawable& drawable, CDC& dc, float zoom,
                                        const CIntRect& rect) {
  drawable.DrawTrackingRect(dc, zoom, rect);
}

void CMetaDrawable::DrawInstanceSelection(CDrawable& drawable, CDC& dc, float zoom, bool full) {
  drawable.DrawSelectionMarks(dc, zoom, full);
}

void CMetaDrawable::ScaleInstance(CDrawable& drawable, float zoom, std::int32_t x,
                                  std::int32_t y) {
  drawable.ScaleAbout(zoom, x, y);
}

void CMetaDrawable::AddInstanceExtent(CDrawable& drawable, CIntRect& rect) {
  drawable.UnionExtent(rect);
}

}  // namespace zarn
