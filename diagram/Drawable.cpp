// Drawables: construction from the type, the fields, and the geometry and selection queries.
#include "diagram/Drawable.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <new>
#include <typeinfo>

#include "base/SortedPtrSet.h"
#include "diagram/Diagram.h"
#include "model/MetaKind.h"
#include "model/PreorderWalk.h"

namespace zarn {

namespace {

// Builds a drawable from its type's defaults and answers where it lies, how it stacks and whether
// a selection covers it. Rectangles are stored relative to the parent, so absolute answers come
// from walking up the parents until one is not a drawable, a walk that rests on From and its small
// per-thread cast cache. Sums and sizes are worked out in 64 bits and pass through Saturate on
// their way back to 32. Two things are shared with the diagram: this stamp, and the count of
// untracked links, which decides whether GetAttachedLinks may skip its search.
std::atomic<std::uint64_t> zOrderStamp{1};

// Called in the base-class initialiser, so a null parent is refused before CInstance's constructor
// receives it.
CInstance* RequireParent(CInstance* parent) {
  if (parent == nullptr) throw CzARNPLError(ERR_CREATION);
  return parent;
}

// A cast found once per dynamic type: without virtual bases the drawable part of an instance
// lies at a distance fixed by its type. Painting asks for the drawable of every instance and of
// each ancestor, and dynamic_cast compares type names at every step of the class tree.
struct DrawableCast {
  const std::type_info* type = nullptr;
  std::ptrdiff_t offset = 0;
  // Failures are remembered too: a type that is no drawable answers null from the cache, and its
  // offset is not used.
  bool drawable = false;
};

CDrawable* CastToDrawable(CInstance* instance) {
  if (instance == nullptr) return nullptr;
  // One cache per thread, so lookups need no lock. Unused entries have a null type, which matches
  // no instance.
  thread_local std::array<DrawableCast, 8> cache;
  thread_local std::size_t replaced = 0;
  const std::type_info* type = &typeid(*instance);
  auto* bytes = reinterpret_cast<std::byte*>(instance);
  for (const DrawableCast& cast : cache) {
    // Comparing addresses is enough: should one type have two type_info objects, the lookup would
    // only miss and repeat the cast, not return a wrong offset.
    if (cast.type == type) {
      return cast.drawable ? reinterpret_cast<CDrawable*>(bytes + cast.offset) : nullptr;
    }
  }
  CDrawable* drawable = dynamic_cast<CDrawable*>(instance);
  cache[replaced] = {type, drawable ? reinterpret_cast<std::byte*>(drawable) - bytes : 0,
                     drawable != nullptr};
  // Entries are replaced in turn: after slot 7 comes (7 + 1) % 8 = 0, so a ninth type overwrites
  // the one cached first.
  replaced = (replaced + 1) % cache.size();
  return drawable;
}

IDrawableType* RequireDrawableType(CMetaType* metaType) {
  auto* type = dynamic_cast<IDrawableType*>(metaType);
  if (type == nullptr) throw CzARNPLError(ERR_CREATION);
  return type;
}

std::uint8_t FlagsOf(const IDrawableType& type) {
  std::uint8_t flags = 0;
  if (type.IsSelectable()) flags |= kDrawableSelectable;
  if (type.IsVisible()) flags |= kDrawableVisible;
  if (type.IsMoveable()) flags |= kDrawableMoveable;
  if (type.KeepsRatio()) flags |= kDrawableKeepRatio;
  if (type.IsResizeable()) flags |= kDrawableResizeable;
  return flags;
}

// With several base classes, the address of a drawable can depend on the pointer's type. The
// lookup uses the CObject address, so the set must have been filled with that same form.
bool InSet(const CSortedPtrSet& set, const CDrawable* drawable) {
  return set.Find(static_cast<const CObject*>(drawable)) >= 0;
}

}  // namespace

// The type is checked after the CInstance part is built; if that check throws, the language
// destroys that part but ~CDrawable does not run. Centring comes after the rectangle is set
// because it works from the width and height.
CDrawable::CDrawable(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CInstance(metaType, RequireParent(parent), owner),
      drawableType_(RequireDrawableType(metaType)) {
  const IDrawableType& type = *drawableType_;
  flags_ = FlagsOf(type);
  x1_ = type.GetX();
  y1_ = type.GetY();
  x2_ = Saturate(static_cast<std::int64_t>(x1_) + type.GetWidth());
  y2_ = Saturate(static_cast<std::int64_t>(y1_) + type.GetHeight());
  z2_ = type.GetSecondDepth();
  minW_ = type.GetMinWidth();
  minH_ = type.GetMinHeight();
  maxW_ = type.GetMaxWidth();
  maxH_ = type.GetMaxHeight();
  fg_ = type.GetFg();
  bg_ = type.GetBg();
  linkMove_ = type.GetSide();
  diagramMenu_ = type.GetDiagramMenu();
  selectionMenu_ = type.GetSelectionMenu();
  ApplyCentring();
  // A new link counts as untracked until its class calls NoteTracksLinkEnds, so a class that does
  // not call it keeps the count raised.
  if (GetKind() == LINK) {
    if (CDiagram* diagram = CDiagram::Enclosing(parent)) diagram->AddUntrackedLinks(1);
  }
}

// Takes back the 1 that the constructor added, so it must run just once for each link, while the
// link still has the same enclosing diagram.
void CDrawable::NoteTracksLinkEnds() {
  if (CDiagram* diagram = CDiagram::Enclosing(GetParent())) diagram->AddUntrackedLinks(-1);
}

void CDrawable::NoteLinkEnd(CInstance* end) {
  if (end == nullptr) return;
  if (CDrawable* drawable = From(end)) {
    drawable->linkEnd_ = true;
    return;
  }
  // An end that is no drawable has no mark to set, so the diagram's count is raised instead, and
  // nothing here lowers it again.
  CDiagram* diagram = CDiagram::Enclosing(GetParent());
  if (diagram != nullptr && end != diagram) diagram->AddUntrackedLinks(1);
}

// The drawable going away may have held the highest z1.
CDrawable::~CDrawable() { NoteZOrderChange(); }

void CDrawable::SetZ1(std::int32_t z) {
  z1_ = z;
  NoteZOrderChange();
}

std::uint64_t CDrawable::ZOrderStamp() { return zOrderStamp.load(std::memory_order_relaxed); }

// Relaxed order suffices for a bare change counter; it does not publish any other data between
// threads.
void CDrawable::NoteZOrderChange() { zOrderStamp.fetch_add(1, std::memory_order_relaxed); }

CDrawable* CDrawable::From(CInstance* instance) { return CastToDrawable(instance); }

const CDrawable* CDrawable::From(const CInstance* instance) {
  return CastToDrawable(const_cast<CInstance*>(instance));
}

bool CDrawable::IsTextDrawable() const { return GetKind() == TEXT_DRAWABLE; }

bool CDrawable::IsLink() const { return GetKind() == LINK; }

std::vector<CDrawable*> CDrawable::DrawableChildren() const {
  std::vector<CDrawable*> children;
  for (POSITION pos = GetHeadPosition(); pos;) {
    if (CDrawable* child = From(GetNextChild(pos))) children.push_back(child);
  }
  return children;
}

// --- Fields --------------------------------------------------------------------------------

void CDrawable::SetRect(const CIntRect& rect) {
  x1_ = rect.left;
  y1_ = rect.top;
  x2_ = rect.right;
  y2_ = rect.bottom;
}

void CDrawable::SetFlag(std::uint8_t flag, bool on) {
  flags_ = on ? (flags_ | flag) : (flags_ & ~flag);
}

void CDrawable::SetLimits(std::int32_t minWidth, std::int32_t minHeight, std::int32_t maxWidth,
                          std::int32_t maxHeight) {
  minW_ = minWidth;
  minH_ = minHeight;
  maxW_ = maxWidth;
  maxH_ = maxHeight;
}

// --- Geometry queries ----------------------------------------------------------------------

CDrawable* CDrawable::GetParentDrawable() const { return From(GetParent()); }

// Sums stay in 64 bits until the end, so large offsets that cancel out are not cut off halfway.
// With x1 of 5 inside parents at 10 and 100, x becomes 115.
CInstance* CDrawable::GetAbsoluteOrigin(std::int32_t& x, std::int32_t& y) const {
  std::int64_t sumX = x1_;
  std::int64_t sumY = y1_;
  CInstance* ancestor = GetParent();
  while (const CDrawable* drawable = From(ancestor)) {
    sumX += drawable->x1_;
    sumY += drawable->y1_;
    ancestor = drawable->GetParent();
  }
  x = Saturate(sumX);
  y = Saturate(sumY);
  return ancestor;
}

void CDrawable::GetParentOffset(std::int32_t& x, std::int32_t& y) const {
  x = 0;
  y = 0;
  if (const CDrawable* parent = GetParentDrawable()) parent->GetAbsoluteOrigin(x, y);
}

CIntRect CDrawable::GetAbsoluteRect() const {
  std::int32_t x = 0;
  std::int32_t y = 0;
  GetParentOffset(x, y);
  return {Saturate(static_cast<std::int64_t>(x) + x1_), Saturate(static_cast<std::int64_t>(y) + y1_),
          Saturate(static_cast<std::int64_t>(x) + x2_), Saturate(static_cast<std::int64_t>(y) + y2_)};
}

void CDrawable::GetCentre(std::int32_t& x, std::int32_t& y) const {
  GetAbsoluteOrigin(x, y);
  x = Saturate(x + (Width() >> 1));
  y = Saturate(y + (Height() >> 1));
}

void CDrawable::GetSize(std::int32_t& width, std::int32_t& height) const {
  width = Saturate(Width());
  height = Saturate(Height());
}

// The size is read first, because Width and Height use the edges that are about to change. A span
// of 10 to 60 moved to 200 ends at 250.
void CDrawable::MoveTo(std::int32_t x, std::int32_t y) {
  const std::int64_t width = Width();
  const std::int64_t height = Height();
  x1_ = x;
  y1_ = y;
  x2_ = Saturate(x + width);
  y2_ = Saturate(y + height);
}

void CDrawable::GetDeviceRect(CIntRect& rect, float zoom, std::int32_t dx,
                              std::int32_t dy) const {
  rect.left = ModelToLogicalX(static_cast<std::int64_t>(x1_) + dx, zoom);
  rect.right = ModelToLogicalX(static_cast<std::int64_t>(x2_) + dx, zoom);
  rect.top = ModelToLogicalY(static_cast<std::int64_t>(y1_) + dy, zoom);
  rect.bottom = ModelToLogicalY(static_cast<std::int64_t>(y2_) + dy, zoom);
}

void CDrawable::UnionExtent(CIntRect& rect) {
  // Returning here leaves out the children as well, so a hidden drawable hides its whole subtree
  // from the extent.
  if (!HasFlag(kDrawableVisible)) return;
  const CIntRect own = GetAbsoluteRect();
  if (rect.left == rect.right || own.left < rect.left) rect.left = own.left;
  if (own.right > rect.right) rect.right = own.right;
  if (rect.top == rect.bottom || own.top < rect.top) rect.top = own.top;
  if (own.bottom > rect.bottom) rect.bottom = own.bottom;
  for (POSITION pos = GetHeadPosition(); pos;) {
    if (CDrawable* child = From(GetNextChild(pos)))
      child->GetDrawableType().AddInstanceExtent(*child, rect);
  }
}

const std::string& CDrawable::GetToolTip() const {
  return toolTip_.empty() ? drawableType_->GetToolTip() : toolTip_;
}

// A label whose type is AboveParent, inside a shape with z1 of 7 whose type is not, gets the key
// 7, whatever its own z1.
int CDrawable::GetZOrderKey() const {
  const CDrawable* keyed = this;
  while (keyed->drawableType_->IsAboveParent()) {
    const CDrawable* parent = keyed->GetParentDrawable();
    if (parent == nullptr) break;
    keyed = parent;
  }
  return keyed->z1_;
}

// Only the parent's size matters, since the edges are relative to it. A height of 30 in a parent
// of 100 gives (100 - 30) >> 1 = 35, so 35 to 65; a height of 130 gives -15 to 115.
void CDrawable::ApplyCentring() {
  const CDrawable* parent = GetParentDrawable();
  if (parent == nullptr) return;
  if (drawableType_->IsCentreY()) {
    const std::int64_t height = Height();
    y1_ = Saturate((parent->Height() - height) >> 1);
    y2_ = Saturate(y1_ + height);
  }
  if (drawableType_->IsCentreX()) {
    const std::int64_t width = Width();
    x1_ = Saturate((parent->Width() - width) >> 1);
    x2_ = Saturate(x1_ + width);
  }
}

// --- Selection queries ---------------------------------------------------------------------

bool CDrawable::HasAncestorIn(const CSortedPtrSet& set) const {
  for (const CDrawable* ancestor = GetParentDrawable(); ancestor;
       ancestor = ancestor->GetParentDrawable()) {
    if (InSet(set, ancestor)) return true;
  }
  return false;
}

bool CDrawable::IsSelfOrAncestorIn(const CSortedPtrSet& set) const {
  return InSet(set, this) || HasAncestorIn(set);
}

CDrawable* CDrawable::FindOutermostIn(const CSortedPtrSet& set) {
  CDrawable* outermost = nullptr;
  for (CDrawable* drawable = this; drawable; drawable = drawable->GetParentDrawable()) {
    // The walk goes on after a match, so a later, more distant ancestor replaces a nearer one.
    if (InSet(set, drawable)) outermost = drawable;
  }
  return outermost;
}

int CDrawable::SelectionState(const CSortedPtrSet& set) const {
  if (InSet(set, this)) return 1;
  return HasAncestorIn(set) ? 2 : 0;
}

bool CDrawable::GetAttachedLinks(CObList& links) {
  const CInstance* diagram = GetEnclosingDocument();
  // Having no diagram to search is no failure: true with nothing appended.
  if (diagram == nullptr || diagram->GetKind() != DIAGRAM) return true;
  auto attached = [this](const CInstance* end) {
    return end != nullptr && (end == this || HasDescendant(end));
  };
  // A script that places what it has just made moves drawables no link ends at yet.
  const auto* tracking = dynamic_cast<const CDiagram*>(diagram);
  // The marks can be relied on only while the diagram tracks link ends. Then a subtree without a
  // marked drawable has no attached link, and the walk over the diagram's children is spared.
  if (tracking != nullptr && tracking->TracksLinkEnds() &&
      !FindPreorder(*this, [](CInstance* instance) {
        const CDrawable* drawable = From(instance);
        return drawable != nullptr && drawable->linkEnd_;
      })) {
    return true;
  }
  try {
    for (POSITION pos = diagram->GetHeadPosition(); pos;) {
      CInstance* child = diagram->GetNextChild(pos);
      const CDrawable* link = From(child);
      if (link == nullptr || !link->IsLink()) continue;
      // One test covers both ends, so a link that starts and ends inside this drawable is appended
      // once.
      if (attached(link->GetLinkSource()) || attached(link->GetLinkDestination()))
        links.AddTail(child);
    }
  } catch (const std::bad_alloc&) {
    // A partial list would pass for a complete one, so everything goes, including entries the
    // caller had put in before.
    links.RemoveAll();
    return false;
  }
  return true;
}

}  // namespace zarn
