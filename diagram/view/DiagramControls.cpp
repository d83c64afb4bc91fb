// The diagram view's window controls, and the view's side of making them for its drawables.
#include "diagram/view/DiagramControls.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <new>

#include "app/zARNWin32Doc.h"
#include "diagram/MetaAnimation.h"
#include "diagram/WindowDrawable.h"
#include "diagram/view/MxDiagramView.h"
#include "forms/FormWindow.h"
#include "forms/view/FormWindows.h"
#include "platform/ControlWindow.h"
#include "platform/qt/QtText.h"

namespace zarn {
namespace {

// Supplies the Qt widgets behind a diagram view's window controls: push buttons, painted animation
// clips and embedded form frames. The view's Create methods make a child of the viewport and
// return a control that deletes that widget with itself. Calls on a control pass to its widget and
// do nothing once the widget is gone. An animation advances on its own timer, which picks the
// frame that the paint functions draw. An embedded form also watches its frame, so that a frame
// destroyed from outside takes the control out of the drawable's map.
QRect ToQRect(const CRect& rect) { return {rect.left, rect.top, rect.Width(), rect.Height()}; }

// How far through its clip a frame is, from 0 up to 1, there and back.
double Swing(int frame) {
  // With 8 frames, phase runs from 0 at frame 0 to 1 at frame 7. Both ends give 0 and frames 3 and
  // 4 about 0.95, so a repeated clip joins without a jump.
  const double phase = static_cast<double>(frame) / (CAnimationWidget::kFrames - 1);
  return 0.5 - 0.5 * std::cos(phase * 2.0 * 3.14159265358979);
}

// A warning triangle that swells and shrinks, its mark blinking on the middle frames.
void PaintWarning(QPainter& p, const QRectF& box, int frame) {
  const double scale = 0.75 + 0.25 * Swing(frame);
  const QPointF centre = box.center();
  const double half = box.width() / 2.0 * scale;
  QPainterPath triangle;
  triangle.moveTo(centre.x(), centre.y() - half);
  triangle.lineTo(centre.x() + half, centre.y() + half * 0.8);
  triangle.lineTo(centre.x() - half, centre.y() + half * 0.8);
  triangle.closeSubpath();
  p.setPen(QPen(QColor(0, 0, 0), 1.2));
  p.setBrush(QColor(255, 204, 0));
  p.drawPath(triangle);
  // Frames 3 and 7 leave the exclamation mark out, which makes it blink.
  if (frame % 4 == 3) return;
  p.setPen(QPen(QColor(0, 0, 0), 2.0 * scale, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(centre.x(), centre.y() - half * 0.45),
             QPointF(centre.x(), centre.y() + half * 0.25));
  p.drawPoint(QPointF(centre.x(), centre.y() + half * 0.55));
}

// A stop sign whose red glows and fades.
void PaintStop(QPainter& p, const QRectF& box, int frame) {
  const QPointF centre = box.center();
  // One unit less than half the box leaves room for the outline.
  const double radius = box.width() / 2.0 - 1.0;
  QPolygonF octagon;
  for (int corner = 0; corner < 8; ++corner) {
    // Starting at 22.5 degrees puts flat sides at the top, bottom, left and right.
    const double angle = (22.5 + 45.0 * corner) * 3.14159265358979 / 180.0;
    octagon << QPointF(centre.x() + radius * std::cos(angle),
                       centre.y() + radius * std::sin(angle));
  }
  // Runs from 150 at the ends of the clip to 249 on frames 3 and 4, within the 255 that QColor
  // accepts.
  const int red = 150 + static_cast<int>(105 * Swing(frame));
  p.setPen(QPen(QColor(255, 255, 255), 1.0));
  p.setBrush(QColor(red, 0, 0));
  p.drawPolygon(octagon);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255));
  p.drawRect(QRectF(centre.x() - radius * 0.6, centre.y() - radius * 0.18, radius * 1.2,
                    radius * 0.36));
}

}  // namespace

// --- Widget controls -----------------------------------------------------------------------

template <class Interface>
CRect CWidgetControl<Interface>::GetWindowRect() const {
  if (widget_ == nullptr) return {};
  const QRect at = widget_->geometry();
  // Right and bottom lie one past the last pixel, as in CRect: left 10 and width 50 give 60, where
  // QRect::right() gives 59. With the latter, PlaceControl would find a difference at each draw
  // and move the control again.
  return {at.left(), at.top(), at.left() + at.width(), at.top() + at.height()};
}

template <class Interface>
void CWidgetControl<Interface>::MoveWindow(const CRect& rect) {
  if (widget_ == nullptr) return;
  widget_->setGeometry(ToQRect(rect));
  widget_->update();
}

template <class Interface>
void CWidgetControl<Interface>::ShowWindow(bool show) {
  if (widget_ != nullptr) widget_->setVisible(show);
}

// The member bodies are in this source file, so an interface used with the template elsewhere
// needs its own line here.
template class CWidgetControl<IDrawableControl>;
template class CWidgetControl<IAnimationControl>;
template class CWidgetControl<IEmbeddedFormControl>;

// --- Animations ----------------------------------------------------------------------------

CAnimationWidget::CAnimationWidget(QWidget* parent) : QWidget(parent) {
  // Clicks on the animation go to the view beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  timer_.setInterval(kFrameMilliseconds);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Advance(); });
}

void CAnimationWidget::Play(int clip, std::int32_t count) {
  clip_ = clip;
  // A new call restarts the clip even when one is playing.
  frame_ = 0;
  playsLeft_ = count;
  if (count != 0)
    timer_.start();
  else
    timer_.stop();
  update();
}

void CAnimationWidget::Advance() {
  // A negative count is tested before the decrement and so never runs down. With a count of 2, the
  // first end lowers it to 1 and starts again; the second lowers it to 0 and stops on frame 7.
  if (frame_ + 1 < kFrames) {
    ++frame_;
  } else if (playsLeft_ < 0 || --playsLeft_ > 0) {
    frame_ = 0;
  } else {
    // The last play ends on its last frame.
    timer_.stop();
  }
  update();
}

void CAnimationWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(1.0, 1.0, width() - 2.0, height() - 2.0);
  // A clip number other than kStopClip shows the warning.
  if (clip_ == CMetaAnimation::kStopClip)
    PaintStop(painter, box, frame_);
  else
    PaintWarning(painter, box, frame_);
}

void CAnimationControl::Play(int clip, std::int32_t count) {
  // The cast holds because the constructor accepts nothing but a CAnimationWidget.
  if (auto* widget = static_cast<CAnimationWidget*>(Widget())) widget->Play(clip, count);
}

// --- Embedded forms ------------------------------------------------------------------------

CEmbeddedForm::CEmbeddedForm(QWidget* frame, CUserFormView* view, CWindowDrawable& drawable)
    : CWidgetControl(frame), view_(view), drawable_(drawable) {
  // The connection has no receiver object to end it, so its handle is kept for disconnecting.
  watch_ = QObject::connect(frame, &QObject::destroyed, [this] { FrameDestroyed(); });
}

// Runs before the base destructor deletes the frame; still connected, that deletion would call
// FrameDestroyed and delete this control a second time.
CEmbeddedForm::~CEmbeddedForm() { QObject::disconnect(watch_); }

void CEmbeddedForm::SetModalFrameStyle() {
  if (view_ == nullptr) return;
  if (auto* frame = view_->GetParentWindow())
    frame->ModifyStyleEx(0, WS_EX_DLGMODALFRAME, true);
}

void CEmbeddedForm::CloseForm() {
  // If closing destroys the frame at once, FrameDestroyed deletes this control during the call, so
  // no member may be used afterwards.
  if (view_ != nullptr) view_->CloseForm(true);
}

void CEmbeddedForm::FrameDestroyed() {
  QObject::disconnect(watch_);
  view_ = nullptr;
  // The map must give up ownership before the delete below. The base destructor then finds its
  // QPointer already null and leaves the dying frame alone.
  drawable_.RemoveControl(this);
  delete this;
}

// --- The view's side -----------------------------------------------------------------------

IDrawableControl* CMxDiagramView::CreateButton(int id, const std::string& caption,
                                               const CRect& rect) {
  auto* button = new QPushButton(ToQString(caption), viewport());
  button->setProperty("controlId", id);
  button->setGeometry(ToQRect(rect));
  // Qt keeps a child hidden when it is added to a parent already on the screen, so it must be
  // shown explicitly.
  button->show();
  return new CWidgetControl<IDrawableControl>(button);
}

IAnimationControl* CMxDiagramView::CreateAnimation(int id, const CRect& rect) {
  auto* widget = new CAnimationWidget(viewport());
  widget->setProperty("controlId", id);
  widget->setGeometry(ToQRect(rect));
  widget->show();
  return new CAnimationControl(widget);
}

IEmbeddedFormControl* CMxDiagramView::CreateEmbeddedForm(CObject& form,
                                                         CWindowDrawable& drawable,
                                                         const CRect& rect) {
  auto* window = dynamic_cast<CFormWindow*>(&form);
  if (window == nullptr) return nullptr;
  CQtWindow<IControlWindow> parent(viewport(), nullptr, 0, false);
  auto* view = dynamic_cast<CUserFormView*>(window->CreateAsChild(&drawable, rect, parent));
  QWidget* frame = view != nullptr && view->Widget() != nullptr
                       ? view->Widget()->parentWidget()
                       : nullptr;
  // Without a frame there is nothing to own; Draw records no control and tries again at the next
  // paint.
  if (frame == nullptr) return nullptr;
  frame->setAttribute(Qt::WA_ShowWithoutActivating);
  // The control owns the frame, the view's parent widget, so deleting the control takes the form
  // view with it.
  return new CEmbeddedForm(frame, view, drawable);
}

}  // namespace zarn
