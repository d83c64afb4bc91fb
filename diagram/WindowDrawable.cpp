// Window drawables: the controls they keep per view, and how buttons and embedded forms are
// placed when drawn.
#include "diagram/WindowDrawable.h"

#include <algorithm>
#include <new>
#include <utility>

#include "diagram/MetaWindowDrawable.h"
#include "platform/Document.h"

namespace zarn {

// Keeps one real child control per view for a drawable and places it when the view is drawn. Draw
// finds the view through the device context, then moves the control mapped for that view or has
// the host create one and records it with AddControl. The map owns the controls, and each mapping
// goes together with a registration at the host. A control leaves either because the drawable or
// view deletes it, or through RemoveControl when it is already on its way out.
CWindowDrawable::CWindowDrawable(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CDrawable(metaType, parent, owner) {
  controls_.reserve(10);
}

CWindowDrawable::~CWindowDrawable() {
  // The hosts drop the drawable first, while the mappings that name them still exist; clearing the
  // map then deletes the controls.
  for (auto& [view, mapping] : controls_) mapping.host->RemoveWindowDrawable(this);
  controls_.clear();
}

IDrawableControl* CWindowDrawable::FindControl(IDocumentView* view) const {
  const auto found = controls_.find(view);
  return found != controls_.end() ? found->second.control.get() : nullptr;
}

bool CWindowDrawable::AddControl(IDocumentView* view, IDrawableControl* control) {
  auto* host = dynamic_cast<IDrawableControlHost*>(view);
  if (host == nullptr || control == nullptr) return false;
  try {
    const auto [at, added] = controls_.try_emplace(view, Mapping{host, nullptr});
    // A view that already has a control keeps it. As with the other false results, the new control
    // still belongs to the caller.
    if (!added) return false;
    at->second.control.reset(control);
    try {
      host->AddWindowDrawable(this);
    } catch (const std::bad_alloc&) {
      // Ownership goes back before the erase, which would otherwise delete a control that the
      // caller deletes again on false.
      at->second.control.release();
      controls_.erase(at);
      return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void CWindowDrawable::RemoveControl(IDrawableControl* control) {
  for (auto at = controls_.begin(); at != controls_.end();) {
    if (at->second.control.get() != control) {
      ++at;
      continue;
    }
    // Released, not reset: the control is already being destroyed, and deleting it here would
    // destroy it twice.
    at->second.control.release();
    at->second.host->RemoveWindowDrawable(this);
    at = controls_.erase(at);
  }
}

void CWindowDrawable::DestroyControl(IDocumentView* view) {
  const auto found = controls_.find(view);
  if (found == controls_.end()) return;
  // Out of the map before the window goes, which may report its own going.
  Mapping mapping = std::move(found->second);
  controls_.erase(found);
  // The control is deleted when mapping goes out of scope, after the view has dropped the
  // drawable. A RemoveControl call during that deletion finds no entry.
  mapping.host->RemoveWindowDrawable(this);
}

bool CWindowDrawable::HideControl(IDocumentView* view) {
  IDrawableControl* control = FindControl(view);
  if (control == nullptr) return false;
  control->ShowWindow(false);
  return true;
}

IDrawableControlHost* CWindowDrawable::HostOf(const CDC& dc) {
  return dynamic_cast<IDrawableControlHost*>(dc.GetOwnerView());
}

CRect CWindowDrawable::ControlRect(const CDC& dc, float zoom, std::int32_t dx,
                                   std::int32_t dy) const {
  std::int32_t ox = 0;
  std::int32_t oy = 0;
  GetParentOffset(ox, oy);
  CIntRect logical;
  GetDeviceRect(logical, zoom, Saturate(static_cast<std::int64_t>(ox) + dx),
                Saturate(static_cast<std::int64_t>(oy) + dy));
  const CPoint from = dc.LPtoDP(CPoint{logical.left, logical.top});
  const CPoint to = dc.LPtoDP(CPoint{logical.right, logical.bottom});
  // The mapping may reverse an axis, as MM_LOMETRIC does with y, so the corners are put in order:
  // device y values of 300 and 100 give top 100 and bottom 300.
  return {std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
          std::max(from.y, to.y)};
}

void CWindowDrawable::PlaceControl(IDrawableControl& control, const CRect& rect) {
  // Moving a widget control asks for a repaint, so one already in place is left alone.
  if (control.GetWindowRect() != rect) control.MoveWindow(rect);
  if (!control.IsWindowVisible()) control.ShowWindow(true);
}

// --- Buttons -------------------------------------------------------------------------------

void CWinButton::Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) {
  if (!HasFlag(kDrawableVisible)) return;
  IDrawableControlHost* host = HostOf(dc);
  if (host == nullptr) return;
  const CRect rect = ControlRect(dc, zoom, dx, dy);
  if (IDrawableControl* button = FindControl(dc.GetOwnerView())) {
    PlaceControl(*button, rect);
    return;
  }
  IDrawableControl* button = host->CreateButton(kControlId, GetName(), rect);
  // On false the map has not taken the button, so it is deleted here.
  if (button != nullptr && !AddControl(dc.GetOwnerView(), button)) delete button;
}

// --- Embedded forms ------------------------------------------------------------------------

CFormDrawable::~CFormDrawable() {
  // A form's closing runs its scripts, which may close other forms: close from a copy.
  std::vector<IDrawableControl*> forms;
  // This must happen before the base destructor, which deletes the controls with their forms still
  // open.
  for (const auto& [view, mapping] : Controls()) forms.push_back(mapping.control.get());
  for (IDrawableControl* form : forms) {
    // A pointer from the copy is used only if the map still holds it, since closing an earlier
    // form may have deleted this one.
    for (const auto& [view, mapping] : Controls()) {
      if (mapping.control.get() == form) {
        if (auto* embedded = dynamic_cast<IEmbeddedFormControl*>(form)) embedded->CloseForm();
        // Closing may have erased map entries, so the loop must not step on from here.
        break;
      }
    }
  }
}

void CFormDrawable::Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) {
  if (!HasFlag(kDrawableVisible)) return;
  IDrawableControlHost* host = HostOf(dc);
  const auto* type = dynamic_cast<const CMetaForm*>(GetMetaType());
  if (host == nullptr || type == nullptr || type->GetForm() == nullptr) return;
  const CRect rect = ControlRect(dc, zoom, dx, dy);
  if (auto* frame = dynamic_cast<IEmbeddedFormControl*>(FindControl(dc.GetOwnerView()))) {
    if (frame->GetWindowRect() != rect) frame->MoveWindow(rect);
    // A frame that is hidden gets its style before it is shown.
    frame->SetModalFrameStyle();
    if (!frame->IsWindowVisible()) frame->ShowWindow(true);
    return;
  }
  IEmbeddedFormControl* frame = host->CreateEmbeddedForm(*type->GetForm(), *this, rect);
  if (frame != nullptr && !AddControl(dc.GetOwnerView(), frame)) delete frame;
}

}  // namespace zarn
