// What window drawables ask of the diagram view they are drawn into: the controls it makes for
// them (a push button, an embedded form, an animation) and their registration with it, so that
// the view can destroy them when it closes. The diagram view implements it; a context whose
// owner view does not (a bitmap, a printer, a metafile) gets no controls.
#pragma once

#include <cstdint>
#include <string>

#include "platform/DC.h"

namespace zarn {

class CDrawable;
class CObject;
class CWindowDrawable;
class IDocumentView;

// A control shown in one view. Deleting it destroys its window.
class IDrawableControl {
 public:
  virtual ~IDrawableControl() = default;
  // In the view's client pixels.
  virtual CRect GetWindowRect() const = 0;
  // Moves the window and repaints it.
  virtual void MoveWindow(const CRect& rect) = 0;
  virtual bool IsWindowVisible() const = 0;
  // Shows without taking the activation.
  virtual void ShowWindow(bool show) = 0;
};

// An embedded form: the control is the frame that holds the form's view.
class IEmbeddedFormControl : public IDrawableControl {
 public:
  // The dialog-modal frame style, with the frame changed.
  virtual void SetModalFrameStyle() = 0;
  // Closes the form with data exchange.
  virtual void CloseForm() = 0;
};

class IAnimationControl : public IDrawableControl {
 public:
  // Plays clip from its first to its last frame count times (-1 forever, 0 not at all).
  virtual void Play(int clip, std::int32_t count) = 0;
};

class IDrawableControlHost {
 public:
  virtual ~IDrawableControlHost() = default;
  // Visible children of the view at rect; null when they cannot be made.
  virtual IDrawableControl* CreateButton(int id, const std::string& caption,
                                         const CRect& rect) = 0;
  virtual IAnimationControl* CreateAnimation(int id, const CRect& rect) = 0;
  // form (the meta-model's form definition) embedded in the view, showing drawable, loaded and
  // entered among the document's drawable form views; null when no form view results. When
  // the form view goes by itself it calls drawable's RemoveControl first.
  virtual IEmbeddedFormControl* CreateEmbeddedForm(CObject& form, CWindowDrawable& drawable,
                                                   const CRect& rect) = 0;
  virtual void AddWindowDrawable(CDrawable* drawable) = 0;
  virtual void RemoveWindowDrawable(CDrawable* drawable) = 0;
};

}  // namespace zarn
