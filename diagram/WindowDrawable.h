// The drawables shown by a real child window in each diagram view: CWindowDrawable, their
// common base with the map from view to control; CWinButton (WIN_BUTTON, a push button) and
// CFormDrawable (FORM, a user-defined form embedded in the diagram). CAnimation is in
// Animation.h.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "diagram/Drawable.h"
#include "diagram/DrawableControls.h"
#include "diagram/DrawableKindSeams.h"

namespace zarn {

// Invariant: the drawable is registered with a view exactly while it maps a control for it,
// so neither side keeps a pointer to what the other destroyed.
class CWindowDrawable : public CDrawable {
 public:
  // The id every control of a window drawable has.
  static constexpr int kControlId = 1;

  CWindowDrawable(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  // Unregisters from every view that holds a control and deletes the controls.
  ~CWindowDrawable() override;

  // Null when the view has none.
  IDrawableControl* FindControl(IDocumentView* view) const;
  // Records the control (owned from then on) and registers the drawable with the view; false,
  // nothing recorded, when memory runs out.
  bool AddControl(IDocumentView* view, IDrawableControl* control);
  // Forgets every mapping to control, which is on its way out, without deleting it.
  void RemoveControl(IDrawableControl* control);
  // Deletes the view's control and its mapping.
  void DestroyControl(IDocumentView* view) override;
  // Hides the view's control; false when it has none.
  bool HideControl(IDocumentView* view) override;
  std::size_t GetControlCount() const { return controls_.size(); }

 protected:
  struct Mapping {
    IDrawableControlHost* host;
    std::unique_ptr<IDrawableControl> control;
  };
  // The view that owns dc when it can host controls; null otherwise.
  static IDrawableControlHost* HostOf(const CDC& dc);
  // The rectangle in the view's client pixels: the device rectangle with the parent's offset
  // plus (dx, dy), through the context's mapping.
  CRect ControlRect(const CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) const;
  // Moves the control to rect when it lies elsewhere and shows it when hidden.
  static void PlaceControl(IDrawableControl& control, const CRect& rect);
  const std::unordered_map<IDocumentView*, Mapping>& Controls() const { return controls_; }

 private:
  std::unordered_map<IDocumentView*, Mapping> controls_;
};

class CWinButton final : public CWindowDrawable, public IWindowControlInstance {
 public:
  using CWindowDrawable::CWindowDrawable;
  // When Visible, in a view: places the view's button, or makes one captioned with the name.
  // Its clicks have no handler.
  void Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy);
  void ShowControl(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) override {
    Draw(dc, zoom, dx, dy);
  }
};

class CFormDrawable final : public CWindowDrawable, public IWindowControlInstance {
 public:
  using CWindowDrawable::CWindowDrawable;
  // Closes every form it shows, with data exchange; their frames go with the base.
  ~CFormDrawable() override;
  // When Visible, in a view, with a form on its type: places the view's form frame, or embeds
  // the form there.
  void Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy);
  void ShowControl(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) override {
    Draw(dc, zoom, dx, dy);
  }
};

}  // namespace zarn
