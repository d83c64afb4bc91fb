// The window controls that window drawables show in a diagram view: a push button, the frame
// of an embedded form, and the animation control that plays the program's two clips.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "diagram/DrawableControls.h"

namespace zarn {

class CUserFormView;
class CWindowDrawable;
class CzARNWin32Doc;

// A control over a child widget of the view, which goes with the control.
template <class Interface>
class CWidgetControl : public Interface {
 public:
  explicit CWidgetControl(QWidget* widget) : widget_(widget) {}
  ~CWidgetControl() override { delete widget_.data(); }
  CWidgetControl(const CWidgetControl&) = delete;
  CWidgetControl& operator=(const CWidgetControl&) = delete;

  QWidget* Widget() const { return widget_.data(); }
  CRect GetWindowRect() const override;
  void MoveWindow(const CRect& rect) override;
  // Hidden only when hidden itself: a view not yet on the screen still shows its controls.
  bool IsWindowVisible() const override { return widget_ != nullptr && !widget_->isHidden(); }
  void ShowWindow(bool show) override;

 private:
  QPointer<QWidget> widget_;
};

// The clips of the animation control: a few frames drawn in code.
class CAnimationWidget final : public QWidget {
 public:
  static constexpr int kFrames = 8;
  static constexpr int kFrameMilliseconds = 120;

  explicit CAnimationWidget(QWidget* parent);
  // From the first frame, count times (-1 forever); 0 shows the first frame only.
  void Play(int clip, std::int32_t count);
  int GetClip() const { return clip_; }
  int GetFrame() const { return frame_; }
  // Plays still to come, this one included; -1 forever.
  std::int32_t GetPlaysLeft() const { return playsLeft_; }
  bool IsPlaying() const { return timer_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Advance();

  QTimer timer_;
  int clip_ = 0;
  int frame_ = 0;
  std::int32_t playsLeft_ = 0;
};

class CAnimationControl final : public CWidgetControl<IAnimationControl> {
 public:
  explicit CAnimationControl(CAnimationWidget* widget) : CWidgetControl(widget) {}
  void Play(int clip, std::int32_t count) override;
};

// An embedded form's frame. However the form view goes (its frame closed, the drawable's
// deletion, the view's), it leaves the drawable's map; the view itself joins and leaves the
// document's drawable form views.
class CEmbeddedForm final : public CWidgetControl<IEmbeddedFormControl> {
 public:
  // frame holds view.
  CEmbeddedForm(QWidget* frame, CUserFormView* view, CWindowDrawable& drawable);
  ~CEmbeddedForm() override;

  CUserFormView* GetFormView() const { return view_; }
  void SetModalFrameStyle() override;
  void CloseForm() override;

 private:
  // The frame went by itself: the drawable forgets this control, which then goes.
  void FrameDestroyed();

  CUserFormView* view_;
  CWindowDrawable& drawable_;
  QMetaObject::Connection watch_;
};

}  // namespace zarn
