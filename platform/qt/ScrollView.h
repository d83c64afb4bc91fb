// CScrollView: a scrolling view whose sizes are given in logical units, over a window surface
// with a back buffer of its own. Invalidated areas are painted into the buffer by a pass that
// runs once queued input is handled, never inside paintEvent, which only shows the buffer; so
// pixels persist between passes and outlines drawn twice with NOT-XOR cancel exactly.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <optional>
#include <string>

#include "platform/Command.h"
#include "platform/DC.h"
#include "platform/Document.h"
#include "platform/Input.h"
#include "platform/qt/RasterDC.h"

class QHelpEvent;
class QKeyEvent;
class QMouseEvent;
class QScrollBar;
class QWheelEvent;

namespace zarn {

// Scroll bar codes, as the scroll handlers receive them.
enum : int {
  SB_LINEUP = 0,
  SB_LINEDOWN = 1,
  SB_PAGEUP = 2,
  SB_PAGEDOWN = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_BOTTOM = 7,
  SB_ENDSCROLL = 8,
};
enum : int { SB_HORZ = 0, SB_VERT = 1 };

class CScrollView : public QAbstractScrollArea, public IDocumentView, public ICommandTarget {
  Q_OBJECT

 public:
  explicit CScrollView(QWidget* parent = nullptr);
  ~CScrollView() override;

  // --- Sizes and position

  // total, page and line in logical units of mapMode (MM_TEXT or MM_LOMETRIC); page and line
  // are what the bars' page and line codes scroll by.
  void SetScrollSizes(int mapMode, CSize total, CSize page, CSize line);
  int GetMapMode() const { return mapMode_; }
  // The sizes in device pixels.
  CSize GetTotalDeviceSize() const { return totalDevice_; }
  CSize GetPageDeviceSize() const { return pageDevice_; }
  CSize GetLineDeviceSize() const { return lineDevice_; }
  // The scroll position in device pixels.
  CPoint GetDeviceScrollPosition() const;
  int GetScrollPos(int bar) const;
  // Sets a bar's position (clamped to its range) without moving the contents.
  void SetScrollPos(int bar, int position);
  // The client area in device pixels: (0, 0) to its size.
  CRect GetClientRect() const;
  int DotsPerInch() const { return dotsPerInch_; }
  // The pointer in client pixels, also outside the window: where the pointer is on X11, where
  // the last mouse event over the view put it elsewhere.
  CPoint GetCursorClientPos() const;

  // --- The window surface (rectangles in client pixels; null for the whole client area)

  // Adds the area to the one the next pass paints; with erase the pass first runs the erase
  // hook (over the whole area to paint, as one flag of the window says).
  void InvalidateRect(const CRect* rect, bool erase = true);
  void Invalidate(bool erase = true) { InvalidateRect(nullptr, erase); }
  // Takes the area out of what the next pass paints; the whole area clears the erase flag too.
  void ValidateRect(const CRect* rect);
  // As InvalidateRect, but the next pass waits about milliseconds: the loops that invalidate
  // from their own passes (auto-scroll, a held click) go at that pace, not as fast as passes run.
  void InvalidateRectAfter(int milliseconds, const CRect* rect, bool erase);
  // Runs the pass now when anything waits to be painted; inside a pass, once it has returned.
  void UpdateWindow();
  // Moves the pixels inside clip by (dx, dy), with the part of the area waiting to be painted
  // that lies there; the uncovered part is invalidated with erasing. Child windows stay put.
  void ScrollWindow(int dx, int dy, const CRect* clip = nullptr);
  bool IsPainting() const { return painting_; }
  bool HasInvalidArea() const { return !invalid_.isEmpty(); }
  // The box of the area waiting to be painted; empty when none.
  CRect GetUpdateRect() const;
  const QImage& BackBuffer() const { return buffer_; }

  // --- Input

  // Mouse input goes to this view until released, also with no button held; a modal box or
  // dialog shown meanwhile takes the pointer while it is up.
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const { return captured_; }
  void SetViewCursor(ViewCursor cursor);
  ViewCursor GetViewCursor() const { return cursor_; }
  // Queues a key press (VK_ code) to this view, handled once the current input is done.
  void PostKeyDown(unsigned key);

 protected:
  // The view's own context preparation: the scroll view sets its mapping mode and puts the
  // viewport origin at minus the scroll position.
  virtual void OnPrepareDC(CDC& dc);
  virtual void OnDraw(CDC& dc) = 0;
  // Erases the area to paint; true when it did. This one fills it with the window colour.
  virtual bool OnEraseBkgnd(CDC& dc);
  // Scroll bar codes with the position they name (the tracked or new thumb position for the
  // thumb codes). These scroll as the bars ask, moving the contents with ScrollWindow.
  virtual void OnHScroll(int code, int position);
  virtual void OnVScroll(int code, int position);
  // A turn of the wheel: delta in 1/120 notches (partial turns are summed until a notch is
  // whole), flags MK_SHIFT and MK_CONTROL; true when handled. This one does nothing.
  virtual bool OnMouseWheel(unsigned flags, int delta, CPoint at);
  // The tool at a client point: its rectangle in client pixels; false for none. Its text is
  // asked for only when the tip is shown.
  virtual bool OnToolHitTest(CPoint /*point*/, CRect& /*rect*/) { return false; }
  virtual std::string GetToolTipText() { return {}; }
  // Mouse buttons and moves at client points, flags MK_*; keys by VK_ code. A double click
  // comes in place of the second press.
  virtual void OnLButtonDown(unsigned /*flags*/, CPoint /*point*/) {}
  virtual void OnLButtonUp(unsigned /*flags*/, CPoint /*point*/) {}
  virtual void OnLButtonDblClk(unsigned /*flags*/, CPoint /*point*/) {}
  virtual void OnRButtonDown(unsigned /*flags*/, CPoint /*point*/) {}
  virtual void OnMouseMove(unsigned /*flags*/, CPoint /*point*/) {}
  // True when the key was handled; others go on to the scroll area's own handling.
  virtual bool OnKeyDown(unsigned /*key*/) { return false; }

  // Moves the contents by (dx, dy) pixels (positive: the position grows) within the range.
  bool OnScrollBy(CSize amount);

  // IDocumentView: a view that knows no better paints itself again.
  void OnUpdate(IDocumentView* /*sender*/, long /*hint*/, CObject* /*object*/) override {
    Invalidate(true);
  }

  // ICommandTarget: a view handles nothing unless it says so.
  bool HandlesCommand(unsigned /*id*/) const override { return false; }
  void OnCommand(unsigned /*id*/) override {}

  // Qt
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class CClientDC;

  void SchedulePass();
  void RunPass();
  // Inside a pass: makes the pixels outside the pass's area what they were when it began.
  void ClipPassDrawing();
  QScrollBar* ScrollBar(int bar) const;
  // Where a scroll code takes the bar; none for a code that names no position.
  std::optional<int> ScrollTarget(int bar, int code, int position) const;
  void BarAction(int bar, int action);
  void UpdateBars();
  void WheelTurned(QWheelEvent* event);
  void MouseInput(QMouseEvent& event);
  bool ShowToolTip(QHelpEvent* event);
  void GrabPointer();
  void UngrabPointer();

  int mapMode_ = MM_TEXT;
  int dotsPerInch_;
  CSize totalDevice_, pageDevice_, lineDevice_;

  QImage buffer_;
  QRegion invalid_;
  bool erase_ = false;
  QTimer passTimer_;
  int nextPassDelay_ = 0;
  bool painting_ = false;
  bool updateAfterPass_ = false;
  CPoint lastPointer_;
  // The area of the running pass and the buffer as the pass found it.
  QRegion passArea_;
  QImage passSaved_;
  int wheelRemainder_ = 0;
  bool captured_ = false;
  // The window watched for modal boxes while the capture lasts.
  QPointer<QWidget> captureWindow_;
  ViewCursor cursor_ = ViewCursor::Arrow;
};

// A context on a view's back buffer, prepared by the view: for conversions and for drawing
// outside a paint pass, which shows when the context goes.
class CClientDC final : public CRasterDC {
 public:
  explicit CClientDC(CScrollView& view);
  ~CClientDC() override;

 private:
  CScrollView& view_;
};

}  // namespace zarn
