// The document's diagram operations: hit tests, the selection of a running command, placing a
// new drawable with the mouse, moving, resizing and reordering drawables, diagram images, and
// refreshing pasted or copied instances.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "app/zARNWin32Doc.h"
#include "base/SortedPtrSet.h"
#include "base/ZOrderSet.h"
#include "diagram/Diagram.h"
#include "diagram/Dib.h"
#include "diagram/Drawable.h"
#include "diagram/Geometry.h"
#include "diagram/Link.h"
#include "diagram/Node.h"
#include "diagram/Picture.h"
#include "model/MetaType.h"
#include "model/files/LinkRecord.h"
#include "platform/File.h"
#include "platform/MemoryDC.h"
#include "platform/ObList.h"
#include "platform/ScreenScale.h"

namespace zarn {
bool CzARNWin32Doc::IsDiagramOrDrawable(const CInstance& instance) {
  return instance.GetKind() == DIAGRAM || IsDrawableKind(instance.GetKind());
}

// --- Hit tests and the selection -------------------------------------------------------------

error_t CzARNWin32Doc::GetInstanceAt(CInstance* instance, CMetaType* filter, std::int32_t x,
                                     std::int32_t y, CInstance*& out) {
  out = nullptr;
  if (ValidateInstance(store_, instance, 255) != ERR_NONE || !IsDiagramOrDrawable(*instance))
    return ERR_ILLEGAL_INSTANCE;
  CDiagram* diagram = CDiagram::Enclosing(instance);
  if (diagram == nullptr) return ERR_NONE;
  CZOrderSet hits;
  diagram->HitTest(x, y, hits);
  for (CTreeNode* position = hits.GetMaxNode(); position;) {
    auto* hit = static_cast<CInstance*>(hits.PrevInOrder(position));
    if (hit == instance) continue;
    if (filter != nullptr && !hit->GetMetaType()->IsKindOf(filter)) continue;
    out = hit;
    break;
  }
  return ERR_NONE;
}

error_t CzARNWin32Doc::CheckSelection(const char* typeName, bool unique, CInstance*& out) {
  out = nullptr;
  if (commandView_ == nullptr || commandInstance_ == nullptr) return ERR_NONE;
  CMetaType* type = nullptr;
  if (typeName != nullptr && *typeName != '\0') {
    if (const error_t failed = FindMetaType(typeName, commandInstance_, type); failed != ERR_NONE)
      return failed;
  }
  if (commandInstance_->GetKind() != DIAGRAM) return ERR_NONE;
  if (auto* window = dynamic_cast<IDiagramWindow*>(commandView_))
    out = window->GetSelectedOfType(type, unique);
  return ERR_NONE;
}

// --- Placing a new drawable ------------------------------------------------------------------

IDiagramWindow* CzARNWin32Doc::DiagramWindowFor(CInstance* diagram, IDocumentView*& view) {
  ShowView(diagram, view, 1, false);
  auto* window = dynamic_cast<IDiagramWindow*>(view);
  return window && window->GetShownDiagram() == diagram ? window : nullptr;
}

int CzARNWin32Doc::WaitForPlacement(IDocumentView* view) {
  auto* window = dynamic_cast<IDiagramWindow*>(view);
  // Anything may run meanwhile: the view is reached only while it is still one of ours.
  auto done = [&] { return placementState_ != PLACEMENT_PENDING || !HasView(view); };
  auto idle = [&] {
    if (HasView(view)) window->CheckAutoScroll();
  };
  placing_ = true;
  const bool ran = DocumentFrames().RunLocalLoop(done, idle);
  placing_ = false;
  if (!HasView(view)) return PLACEMENT_CANCELLED;
  if (!ran) {
    // Nothing can wait for the user: the view is told the placement is over.
    window->ShowDefaultPrompt();
    return PLACEMENT_CANCELLED;
  }
  return placementState_;
}

error_t CzARNWin32Doc::CreateViaDiagram(const std::string& typeName, CInstance* parent,
                                        CInstance* source, int flag, CInstance*& out) {
  out = nullptr;
  if (ValidateAttachableInstance(store_, parent, 255) != ERR_NONE) return ERR_INVALID_PARENT;
  if (parent->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
  if (!IsDiagramOrDrawable(*parent)) return ERR_INVALID_PARENT;
  CInstance* diagram = parent->GetEnclosingDocument();
  if (source != nullptr &&
      (ValidateAttachableInstance(store_, source, 255) != ERR_NONE ||
       !IsDiagramOrDrawable(*source) || source->GetEnclosingDocument() != diagram)) {
    return ERR_ILLEGAL_SOURCE;
  }
  CMetaType* type = parent->GetMetaType()->GetMetaModel()->FindType(typeName);
  if (type == nullptr || !IsDrawableKind(type->GetKind())) return ERR_INVALID_META_NAME;
  if (type->GetKind() == LINK && parent->GetKind() != DIAGRAM) return ERR_INVALID_PARENT;
  if (placing_) return ERR_INVALID_DIAGRAM;  // one placement at a time

  IDocumentView* view = nullptr;
  IDiagramWindow* window = DiagramWindowFor(diagram, view);
  if (window == nullptr) return ERR_INVALID_DIAGRAM;
  placementState_ = PLACEMENT_PENDING;
  placementPoints_.clear();
  placementSource_ = placementTarget_ = nullptr;
  if (!window->StartPlacement(*type, source, flag)) return ERR_NONE;
  const int state = WaitForPlacement(view);
  if (!HasView(view)) return ERR_NONE;  // the view went: as cancelled
  window->ShowDefaultPrompt();
  window->Repaint();
  if (state != PLACEMENT_PLACED) {
    placementPoints_.clear();
    return ERR_NONE;
  }
  // What the loop may have changed is checked again before anything is made.
  error_t checked = ERR_NONE;
  if (ValidateAttachableInstance(store_, parent, 255) != ERR_NONE) {
    checked = ERR_INVALID_PARENT;
  } else if (parent->IsDocumentReadOnly()) {
    checked = ERR_PERMISSION_DENIED;
  } else if (parent->GetEnclosingDocument() != diagram ||
             ValidateInstance(store_, diagram, DIAGRAM) != ERR_NONE ||
             window->GetShownDiagram() != diagram) {
    checked = ERR_INVALID_DIAGRAM;
  } else if (source != nullptr && ValidateAttachableInstance(store_, source, 255) != ERR_NONE) {
    checked = ERR_ILLEGAL_SOURCE;
  } else if ((type = parent->GetMetaType()->GetMetaModel()->FindType(typeName)) == nullptr) {
    checked = ERR_INVALID_META_NAME;
  }
  if (checked == ERR_NONE) checked = CreatePlaced(*type, parent, out);
  placementPoints_.clear();
  placementSource_ = placementTarget_ = nullptr;
  if (checked == ERR_NONE && HasView(view)) window->ShowDefaultPrompt();
  return checked;
}

error_t CzARNWin32Doc::CreatePlaced(CMetaType& type, CInstance* parent, CInstance*& out) {
  CInstance* made = nullptr;
  if (type.GetKind() == LINK) {
    // The picked ends must still be shapes of the diagram.
    CInstance* diagram = parent->GetEnclosingDocument();
    for (CInstance* end : {placementSource_, placementTarget_}) {
      const bool valid = ValidateAttachableInstance(store_, end, 255) == ERR_NONE &&
                         IsDiagramOrDrawable(*end) && end->GetEnclosingDocument() == diagram;
      if (!valid) return end == placementSource_ ? ERR_ILLEGAL_SOURCE : ERR_ILLEGAL_DEST;
    }
    if (placementSource_->HasAncestorOfKind(LINK, true) ||
        placementTarget_->HasAncestorOfKind(LINK, true)) {
      return ERR_LINK_TO_DESCENDANT;
    }
    // A link runs through at least two points: nothing is made of fewer.
    if (placementPoints_.size() < 4) return ERR_CREATION;
  }
  if (const error_t failed = CreateInstance(type.GetTypeName(), parent, made, false, false);
      failed != ERR_NONE) {
    return failed;
  }
  CDrawable* drawable = CDrawable::From(made);
  if (drawable == nullptr) return ERR_CREATION;
  if (CLink* link = CLink::From(made)) {
    std::vector<CPoint> points;
    for (std::size_t at = 0; at + 1 < placementPoints_.size(); at += 2) {
      points.push_back({static_cast<std::int32_t>(placementPoints_[at]),
                        static_cast<std::int32_t>(placementPoints_[at + 1])});
    }
    link->SetPoints(points, placementSource_, placementTarget_);
  } else {
    std::int32_t ox = 0, oy = 0;
    drawable->GetParentOffset(ox, oy);
    drawable->MoveBy(Saturate(std::int64_t{placementX_} - ox),
                     Saturate(std::int64_t{placementY_} - oy), nullptr, false, false);
  }
  made->FireEvent(type.GetOnCreate());
  out = made;
  return ERR_NONE;
}

// --- Moving, resizing, z order ---------------------------------------------------------------

namespace {

// The links of the list that are still live: an OnMove script may have deleted any of them.
template <class Step>
void ForEachLink(CObList& links, Step&& step) {
  for (POSITION position = links.GetHeadPosition(); position;) {
    auto* instance = static_cast<CInstance*>(links.GetNext(position));
    if (!CInstance::IsValidPointer(instance)) continue;
    if (CLink* link = CLink::From(instance)) step(*link);
  }
}

}  // namespace

error_t CzARNWin32Doc::SetInstancePosition(CDrawable& drawable, std::int32_t x, std::int32_t y,
                                           std::int32_t width, std::int32_t height) {
  return SetInstancePosition(static_cast<CInstance*>(&drawable), x, y, width, height);
}

error_t CzARNWin32Doc::SetInstancePosition(CInstance* instance, std::int32_t x, std::int32_t y,
                                           std::int32_t width, std::int32_t height) {
  if (ValidateInstance(store_, instance, 255) != ERR_NONE || !IsDrawableKind(instance->GetKind()) ||
      instance->GetKind() == LINK) {
    return ERR_ILLEGAL_INSTANCE;
  }
  if (instance->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
  CDrawable* drawable = CDrawable::From(instance);
  if (drawable == nullptr) return ERR_ILLEGAL_INSTANCE;
  const CIntRect rect = drawable->GetRect();
  std::int32_t dx = Saturate(std::int64_t{x} - rect.left);
  std::int32_t dy = Saturate(std::int64_t{y} - rect.top);
  CObList links;
  if (!drawable->GetAttachedLinks(links)) return ERR_CREATION;
  // The snapped offset is the one the move applies, so the ends go exactly as far.
  drawable->SnapDragPosition(dx, dy, nullptr, true);
  drawable->MoveBy(dx, dy, nullptr, true, true);
  drawable->FireEvent(drawable->GetDrawableType().GetOnMove());
  ForEachLink(links, [&](CLink& link) { link.MoveEndsWithShape(dx, dy, drawable); });
  if (width >= 0 || height >= 0) {
    std::int32_t currentWidth = 0, currentHeight = 0;
    drawable->GetSize(currentWidth, currentHeight);
    const std::int32_t dw = width >= 0 ? Saturate(std::int64_t{width} - currentWidth) : 0;
    const std::int32_t dh = height >= 0 ? Saturate(std::int64_t{height} - currentHeight) : 0;
    drawable->ResizeByHandle(kHandleBottomRight, dw, dh, nullptr);
    ForEachLink(links, [&](CLink& link) { link.ReattachToShape(*drawable); });
  }
  MarkChanged(*drawable);
  return ERR_NONE;
}

error_t CzARNWin32Doc::ChangeZOrder(CInstance* instance, bool toFront, bool absolute) {
  if (ValidateInstance(store_, instance, 255) != ERR_NONE) return ERR_ILLEGAL_INSTANCE;
  CDrawable* drawable = CDrawable::From(instance);
  if (!IsDrawableKind(instance->GetKind()) || drawable == nullptr) return ERR_NON_DRAWABLE_TYPE;
  if (instance->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
  if (CDiagram* diagram = CDiagram::Enclosing(instance))
    diagram->ChangeZOrder(*drawable, !toFront, absolute);
  MarkChanged(*instance);
  return ERR_NONE;
}

// --- Images of nodes and pictures -----------------------------------------------------------

error_t CzARNWin32Doc::LoadImage(CInstance* instance, const std::string& file) {
  if (const error_t invalid = ValidateInstance(store_, instance, 255); invalid != ERR_NONE)
    return invalid;
  if (instance->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
  error_t loaded = ERR_ILLEGAL_TYPE;
  if (CNode* node = dynamic_cast<CNode*>(instance)) {
    loaded = node->LoadImage(file);
  } else if (CPicture* picture = dynamic_cast<CPicture*>(instance)) {
    loaded = picture->LoadImage(file);
  }
  if (loaded != ERR_NONE) return loaded;
  MarkChanged(*instance);
  BroadcastHint(nullptr, HINT_CHANGED, instance);
  return ERR_NONE;
}

error_t CzARNWin32Doc::SaveImage(CInstance* instance, const std::string& file) {
  if (const error_t invalid = ValidateInstance(store_, instance, 255); invalid != ERR_NONE)
    return invalid;
  if (const CNode* node = dynamic_cast<CNode*>(instance)) return node->SaveImage(file);
  if (const CPicture* picture = dynamic_cast<CPicture*>(instance)) return picture->SaveImage(file);
  return ERR_ILLEGAL_TYPE;
}

error_t CzARNWin32Doc::UnloadImage(CInstance* instance) {
  if (const error_t invalid = ValidateInstance(store_, instance, 255); invalid != ERR_NONE)
    return invalid;
  CNode* node = dynamic_cast<CNode*>(instance);
  CPicture* picture = dynamic_cast<CPicture*>(instance);
  if (node == nullptr && picture == nullptr) return ERR_ILLEGAL_TYPE;
  if (instance->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
  if (node != nullptr) {
    node->FreeImage();
  } else {
    picture->FreeImage();
  }
  MarkChanged(*instance);
  BroadcastHint(nullptr, HINT_CHANGED, instance);
  return ERR_NONE;
}

// --- Diagram images --------------------------------------------------------------------------

namespace {

// A length in 0.1 mm as device pixels at dotsPerInch, as the device context converts it
// (rounded half away from zero), at least 1.
std::int64_t DevicePixels(std::int64_t units, int dotsPerInch) {
  const std::int64_t pixels = (2 * units * dotsPerInch + 254) / 508;
  return pixels < 1 ? 1 : pixels;
}

// How far past the drawables' rectangles the painting of an image of instance (a diagram or a
// drawable) may reach, in logical units: what every drawable's painting keeps to, and half the
// width of the widest line of its links (a diagram's children), drawn along their points.
std::int64_t PaintReach(CInstance& instance) {
  std::int64_t widest = 0;
  auto widen = [&widest](CInstance* drawable) {
    if (const CLink* link = CLink::From(drawable))
      widest = std::max<std::int64_t>(widest, link->GetLineWidth());
  };
  if (instance.GetKind() != DIAGRAM) {
    widen(&instance);
  } else {
    for (POSITION position = instance.GetHeadPosition(); position;)
      widen(instance.GetNextChild(position));
  }
  return kDrawnMargin + (widest + 1) / 2;
}

// box grown to hold every pixel of the section that is not the background colour.
CRect UnitePainted(const CBitmap& section, COLORREF background, CRect box) {
  const std::vector<std::uint32_t> pixels = section.GetPixels();
  const int width = section.GetWidth(), height = section.GetHeight();
  const std::uint32_t plain = ToArgb(background);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      if (row[x] == plain) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

// The pixels of box (top row first) of one bottom-up 24-bit section into another of the box's
// size.
void CopyBox(CBitmap& from, const CRect& box, CBitmap& to) {
  const std::uint64_t fromStride = DibStride(from.GetWidth(), 24);
  const std::uint64_t toStride = DibStride(to.GetWidth(), 24);
  const unsigned char* source = from.GetDibBits();
  unsigned char* target = to.GetDibBits();
  for (int y = 0; y < box.Height(); ++y) {
    const std::uint64_t fromRow = static_cast<std::uint64_t>(from.GetHeight() - 1 - box.top - y);
    const std::uint64_t toRow = static_cast<std::uint64_t>(to.GetHeight() - 1 - y);
    std::memcpy(target + toRow * toStride, source + fromRow * fromStride + 3u * box.left,
                3u * static_cast<std::size_t>(box.Width()));
  }
}

}  // namespace

error_t CzARNWin32Doc::OutputDiagram(CInstance* instance, const std::string& file, float scale) {
  if (const error_t invalid = ValidateInstance(store_, instance, 255); invalid != ERR_NONE)
    return invalid;
  CDiagram* diagram = CDiagram::Enclosing(instance);
  CDrawable* drawable = CDrawable::From(instance);
  if (diagram == nullptr || (instance->GetKind() != DIAGRAM && drawable == nullptr))
    return ERR_ILLEGAL_TYPE;
  if (!(scale > 0.0f)) scale = 1.0f;

  CIntRect model{};
  if (drawable != nullptr) {
    drawable->GetDrawableType().AddInstanceExtent(*drawable, model);
  } else {
    diagram->GetExtent(model);
  }
  const CIntRect scaled{ZoomUnits(model.left, scale), ZoomUnits(model.top, scale),
                        ZoomUnits(model.right, scale), ZoomUnits(model.bottom, scale)};
  int dotsPerInch = GetScreenScale().pixelsPerInchX;
  if (dotsPerInch <= 0) dotsPerInch = kDefaultDotsPerInch;
  const std::int64_t width = DevicePixels(std::int64_t{scaled.right} - scaled.left, dotsPerInch);
  const std::int64_t height = DevicePixels(std::int64_t{scaled.bottom} - scaled.top, dotsPerInch);
  // Figures include their far edges, and pens reach past the drawables' rectangles: the picture
  // is painted with a margin around the extent and keeps of the margin what was painted on it.
  const std::int64_t margin = DevicePixels(PaintReach(*instance), dotsPerInch);
  const std::int64_t canvasWidth = width + 2 * margin, canvasHeight = height + 2 * margin;
  // A script's scale must not ask for more memory than any picture of ours may take.
  if (DibStride(canvasWidth, 24) * static_cast<std::uint64_t>(canvasHeight) > kMaxDibBytes)
    return ERR_MEMORY;
  CDib canvas(static_cast<int>(canvasWidth), static_cast<int>(canvasHeight), 24);
  CBitmap* painted = canvas.HasHeader() ? canvas.CreateDibSection() : nullptr;
  std::unique_ptr<CDC> dc = painted ? CreateMemoryDC(*painted) : nullptr;
  if (dc == nullptr) return ERR_MEMORY;

  const COLORREF background = diagram->GetBackgroundColour();
  dc->FillSolidRect(0, 0, static_cast<int>(canvasWidth), static_cast<int>(canvasHeight),
                    background);
  dc->SetMapMode(MM_LOMETRIC);
  // The margin is whole pixels, so the extent is drawn pixel for pixel as the view draws it.
  dc->SetViewportOrg(static_cast<int>(margin), static_cast<int>(margin));
  dc->SetWindowOrg(scaled.left, -scaled.top);
  CSortedPtrSet selection(1);
  CPaintContext context(*dc, &model, scale, &selection, nullptr);
  if (drawable != nullptr) {
    selection.Add(drawable);
    diagram->RedrawSelection(context, false);
  } else {
    diagram->RedrawArea(context, false);
  }
  dc.reset();  // the pixels go into the bitmap's bits

  const int m = static_cast<int>(margin);
  const CRect kept = UnitePainted(
      *painted, background,
      {m, m, m + static_cast<int>(width), m + static_cast<int>(height)});
  CDib dib(kept.Width(), kept.Height(), 24);
  CBitmap* section = dib.HasHeader() ? dib.CreateDibSection() : nullptr;
  if (section == nullptr) return ERR_MEMORY;
  CopyBox(*painted, kept, *section);

  CFile out;
  if (!out.Open(file, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
    return ERR_CANT_OPEN_FILE;
  return dib.WriteBmp(out);
}

// --- Refreshing pasted and copied instances --------------------------------------------------

void CzARNWin32Doc::ResolveReferencesTree(CInstance* instance, bool byOldOidThenOid) {
  if (instance == nullptr) return;
  instance->GetMetaType()->ResolveReferences(instance, byOldOidThenOid ? 3 : 2);
  for (POSITION position = instance->GetHeadPosition(); position;)
    ResolveReferencesTree(instance->GetNextChild(position), byOldOidThenOid);
}

error_t CzARNWin32Doc::RefreshInstance(CInstance* instance, bool byOldOidThenOid) {
  if (const error_t invalid = ValidateInstance(store_, instance, 255); invalid != ERR_NONE)
    return invalid;
  ResolveReferencesTree(instance, byOldOidThenOid);
  instance->ClearOldOids();
  if (CLinkRecord* record = instance->GetLinkRecord()) record->BindRelationships(instance);
  return NotifyInstanceChanged(instance, true, nullptr);
}

}  // namespace zarn
