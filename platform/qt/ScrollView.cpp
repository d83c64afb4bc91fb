/*
 * Keeps a scrollable view's picture in an image buffer and copies it to the viewport on Qt paint
 * events. InvalidateRect and ScrollWindow gather a dirty region; RunPass, started by a timer or by
 * UpdateWindow, lets OnEraseBkgnd and OnDraw draw into the buffer and then puts back what fell
 * outside that region. Scroll bar actions come through BarAction and the scroll handlers to
 * OnScrollBy, which moves the bars and then the buffered pixels. Mouse, wheel, tooltip and key
 * events are translated into handler calls with Windows-style flags and codes. All positions and
 * sizes held between calls are in device pixels.
 */
#include "platform/qt/ScrollView.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/ScreenScale.h"
#include "platform/qt/MdiChildFrame.h"
#include "platform/qt/QtColour.h"
#include "platform/qt/QtText.h"

namespace zarn {
namespace {

// A context that draws nothing: the scroll view's conversions of sizes.
class CMeasuringDC final : public CDC {
 public:
  // Only the map mode and resolution matter here: LPtoDP needs nothing else, so the drawing and
  // measuring overrides can be empty.
  CMeasuringDC(int mapMode, int dotsPerInch) : CDC(dotsPerInch, dotsPerInch) {
    SetMapMode(mapMode);
  }

 protected:
  void DrawStretchedDib(const DeviceStretch&, const DibSourceRect&, const DibView&) override {}
  void DrawFigure(const DeviceFigure&) override {}
  void DrawPixel(CPoint, COLORREF) override {}
  void FillDeviceRect(CPoint, CPoint, COLORREF) override {}
  DeviceTextMetrics MeasureFont(const DeviceFont&) const override { return {}; }
  int MeasureText(const DeviceFont&, std::string_view) const override { return 0; }
  void DrawDeviceText(const DeviceText&) override {}
};

// CRect's right and bottom lie one past the last pixel, while the corner points given to QRect are
// inside it: {0, 0, 10, 5} becomes the corners (0, 0) and (9, 4), which is 10 wide and 5 high.
QRect ToQRect(const CRect& rect) {
  return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

// The reverse of ToQRect, adding the one back. An empty rectangle gives an all-zero CRect,
// whatever its position was.
CRect FromQRect(const QRect& rect) {
  if (rect.isEmpty()) return {};
  return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

// Moves the pixels of image inside clip by (dx, dy).
void MovePixels(QImage& image, const QRect& clip, int dx, int dy) {
  // The source is copied out first because it overlaps the destination in the same image. Pixels
  // in clip that the moved copy does not cover keep their old values.
  const QImage moved = image.copy(clip);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setClipRect(clip);
  painter.drawImage(clip.topLeft() + QPoint(dx, dy), moved);
}

// The buttons and keys held, as mouse and wheel handlers are told of them.
unsigned MouseFlags(const QSinglePointEvent& event) {
  // Qt's buttons() gives the state after the event, so on a release the button that went up is no
  // longer among the flags.
  unsigned flags = 0;
  if (event.buttons() & Qt::LeftButton) flags |= MK_LBUTTON;
  if (event.buttons() & Qt::RightButton) flags |= MK_RBUTTON;
  if (event.modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (event.modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

// Gives -1 for an action without a scroll code, at which BarAction stops.
int ScrollCode(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return -1;
  }
}

}  // namespace

CScrollView::CScrollView(QWidget* parent)
    : QAbstractScrollArea(parent), dotsPerInch_(GetScreenScale().pixelsPerInchX) {
  if (dotsPerInch_ <= 0) dotsPerInch_ = kDefaultDotsPerInch;
  setFrameShape(QFrame::NoFrame);
  // paintEvent covers every exposed pixel from the buffer, so Qt need not clear the background
  // first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves would arrive only while a button is held.
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // A single shot with no delay fires once control is back in the event loop, so several
  // invalidations made in one handler end up in one pass.
  passTimer_.setSingleShot(true);
  passTimer_.setInterval(0);
  connect(&passTimer_, &QTimer::timeout, this, &CScrollView::RunPass);
  // The bars only report what the user asks for; the handlers decide where the view goes.
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { BarAction(SB_HORZ, action); });
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { BarAction(SB_VERT, action); });
}

CScrollView::~CScrollView() {
  if (captureWindow_ != nullptr) captureWindow_->removeEventFilter(this);
}

// --- Sizes and position

void CScrollView::SetScrollSizes(int mapMode, CSize total, CSize page, CSize line) {
  // Kept as well as used here: OnPrepareDC gives the same mode to the contexts that draw.
  mapMode_ = mapMode;
  const CMeasuringDC dc(mapMode, dotsPerInch_);
  totalDevice_ = dc.LPtoDP(total);
  pageDevice_ = dc.LPtoDP(page);
  lineDevice_ = dc.LPtoDP(line);
  UpdateBars();
}

// The range ends where the last pixel reaches the client's edge: a total of 1000 in a client of
// 300 scrolls from 0 to 700, and a total that fits gives 0 to 0. The page step here is the client
// size, while page scrolling goes by pageDevice_ in ScrollTarget.
void CScrollView::UpdateBars() {
  const CRect client = GetClientRect();
  QScrollBar* bars[] = {horizontalScrollBar(), verticalScrollBar()};
  const int totals[] = {totalDevice_.cx, totalDevice_.cy};
  const int clients[] = {client.Width(), client.Height()};
  const int lines[] = {lineDevice_.cx, lineDevice_.cy};
  for (int i = 0; i < 2; ++i) {
    bars[i]->setRange(0, std::max(0, totals[i] - clients[i]));
    bars[i]->setPageStep(std::max(1, clients[i]));
    bars[i]->setSingleStep(std::max(1, lines[i]));
  }
}

CPoint CScrollView::GetDeviceScrollPosition() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QScrollBar* CScrollView::ScrollBar(int bar) const {
  return bar == SB_HORZ ? horizontalScrollBar() : verticalScrollBar();
}

int CScrollView::GetScrollPos(int bar) const { return ScrollBar(bar)->value(); }

// setValue limits the position to the bar's range, which OnScrollBy relies on.
void CScrollView::SetScrollPos(int bar, int position) { ScrollBar(bar)->setValue(position); }

CPoint CScrollView::GetCursorClientPos() const {
  // Only X11 tells where the pointer is outside the window.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    return {at.x(), at.y()};
  }
  // viewportEvent records this at each mouse event, so it may lag behind the real pointer.
  return lastPointer_;
}

CRect CScrollView::GetClientRect() const {
  return {0, 0, viewport()->width(), viewport()->height()};
}

// --- The window surface

void CScrollView::InvalidateRect(const CRect* rect, bool erase) {
  // A null rect means the whole client. Nothing is drawn here: the area joins the region that the
  // next pass takes.
  const QRect client(QPoint(0, 0), viewport()->size());
  const QRect area = rect ? ToQRect(*rect).intersected(client) : client;
  if (area.isEmpty()) return;
  invalid_ += area;
  // One flag serves the whole pending region, so a single request to erase makes the pass erase
  // for all of it.
  if (erase) erase_ = true;
  SchedulePass();
}

// The timer is left running; a pass that finds nothing invalid returns at once.
void CScrollView::ValidateRect(const CRect* rect) {
  if (!rect) {
    invalid_ = QRegion();
    erase_ = false;
    return;
  }
  invalid_ -= ToQRect(*rect);
  if (invalid_.isEmpty()) erase_ = false;
}

void CScrollView::InvalidateRectAfter(int milliseconds, const CRect* rect, bool erase) {
  // The longest delay asked for counts: requests of 50 and 200 made during a pass schedule the
  // next one after 200. A timer already running is not restarted.
  nextPassDelay_ = std::max(nextPassDelay_, milliseconds);
  InvalidateRect(rect, erase);
}

// Runs the pass at once instead of waiting for the timer. Called from within a pass, it is only
// noted, and RunPass acts on it at its end.
void CScrollView::UpdateWindow() {
  if (painting_) {
    updateAfterPass_ = true;
    return;
  }
  if (!invalid_.isEmpty()) RunPass();
}

CRect CScrollView::GetUpdateRect() const { return FromQRect(invalid_.boundingRect()); }

void CScrollView::ScrollWindow(int dx, int dy, const CRect* clip) {
  const QRect client(QPoint(0, 0), viewport()->size());
  const QRect area = clip ? ToQRect(*clip).intersected(client) : client;
  if (area.isEmpty() || (dx == 0 && dy == 0)) return;
  if (painting_) {
    // What the pass drew so far is clipped now, so that only its area moves in, as on a
    // screen; the rest of the pass is clipped to its area as it was.
    ClipPassDrawing();
    MovePixels(buffer_, area, dx, dy);
    // The snapshot must show the moved pixels too, or the clipping at the end of the pass would
    // bring the picture from before the scroll back outside the pass's area.
    if (!passSaved_.isNull()) passSaved_ = buffer_;
  } else {
    MovePixels(buffer_, area, dx, dy);
  }
  // Areas still waiting to be painted travel with their pixels. What moves out of area is dropped,
  // and what was invalid outside area stays as it was.
  const QRegion inside = invalid_.intersected(area);
  invalid_ = invalid_.subtracted(area) + inside.translated(dx, dy).intersected(area);
  // The strip that no moved pixel covers: with rows 0 to 299 and dy of -20, the pixels land on
  // rows up to 279 and rows 280 to 299 need drawing.
  const QRegion uncovered = QRegion(area).subtracted(area.translated(dx, dy));
  if (!uncovered.isEmpty()) {
    invalid_ += uncovered;
    erase_ = true;
    SchedulePass();
  }
  viewport()->update(area);
}

// At most one pass is pending. During a pass nothing is started, since RunPass looks for new
// invalid areas when it finishes.
void CScrollView::SchedulePass() {
  if (!painting_ && !passTimer_.isActive()) passTimer_.start(std::exchange(nextPassDelay_, 0));
}

void CScrollView::RunPass() {
  // UpdateWindow may have come here ahead of the timer, which would otherwise fire again for the
  // same area.
  passTimer_.stop();
  nextPassDelay_ = 0;
  // There is no buffer until the first resize to a non-empty size; the region is kept until then.
  if (invalid_.isEmpty() || buffer_.isNull()) return;
  // A script that the pass runs (a drag applied on its release) may close the window and go on
  // into a loop of its own: the frame then waits for the pass, which draws on this buffer.
  CMDIChildFrame* frame = nullptr;
  for (QWidget* up = parentWidget(); up && !frame; up = up->parentWidget())
    frame = qobject_cast<CMDIChildFrame*>(up);
  // Lives to the end of the function, so it also spans the further pass that UpdateWindow may run
  // below.
  std::optional<CMDIChildFrame::RunningCommand> holding;
  if (frame) holding.emplace(*frame);
  painting_ = true;
  // The region is taken over and cleared before any drawing, so that whatever the handlers
  // invalidate meanwhile is kept for the next pass.
  passArea_ = invalid_;
  const bool erase = erase_;
  invalid_ = QRegion();
  erase_ = false;
  // The snapshot puts back what the pass draws outside its area; a pass over the whole
  // buffer has no outside, and taking it would copy the buffer at the first pixel drawn.
  if (!QRegion(buffer_.rect()).subtracted(passArea_).isEmpty()) passSaved_ = buffer_;
  // The contexts are clipped only to the bounding box. Two small areas in opposite corners give a
  // box over the whole client, and ClipPassDrawing then restores everything between them.
  const CRect box = FromQRect(passArea_.boundingRect());
  if (erase) {
    CRasterDC dc(buffer_, dotsPerInch_);
    dc.SetOwnerView(this);
    dc.SetDeviceClipBox(box);
    OnPrepareDC(dc);
    OnEraseBkgnd(dc);
  }
  {
    // A fresh context, because OnEraseBkgnd changes the map mode and origins of the one it is
    // given.
    CRasterDC dc(buffer_, dotsPerInch_);
    dc.SetOwnerView(this);
    dc.SetDeviceClipBox(box);
    OnPrepareDC(dc);
    OnDraw(dc);
  }
  // Needs both passArea_ and passSaved_, so it comes before they are cleared.
  ClipPassDrawing();
  viewport()->update(passArea_);
  passSaved_ = QImage();
  passArea_ = QRegion();
  // Cleared before UpdateWindow is called, which would otherwise only defer itself again.
  painting_ = false;
  if (std::exchange(updateAfterPass_, false)) {
    UpdateWindow();
  } else if (!invalid_.isEmpty()) {
    SchedulePass();
  }
}

// Puts the snapshot back everywhere outside the pass's area. The test for an empty outside matches
// the one in RunPass, which takes no snapshot in that case.
void CScrollView::ClipPassDrawing() {
  const QRegion outside = QRegion(buffer_.rect()).subtracted(passArea_);
  if (outside.isEmpty()) return;
  QPainter painter(&buffer_);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setClipRegion(outside);
  painter.drawImage(0, 0, passSaved_);
}

// The origin is shifted against the scroll: at a vertical position of 120, what lies 120 pixels
// down the document is drawn at the client's row 0.
void CScrollView::OnPrepareDC(CDC& dc) {
  dc.SetMapMode(mapMode_);
  const CPoint position = GetDeviceScrollPosition();
  dc.SetViewportOrg(-position.x, -position.y);
}

// The clip box is in device pixels, so the mapping is first reset to make logical and device units
// the same; otherwise the fill would be scaled and shifted with the document.
bool CScrollView::OnEraseBkgnd(CDC& dc) {
  const CRect box = dc.GetDeviceClipBox();
  dc.SetMapMode(MM_TEXT);
  dc.SetViewportOrg(0, 0);
  dc.SetWindowOrg(0, 0);
  dc.FillSolidRect(box.left, box.top, box.Width(), box.Height(),
                   ToColourRef(palette().color(QPalette::Base)));
  return true;
}

// --- Scrolling

void CScrollView::BarAction(int bar, int action) {
  QScrollBar* scrollBar = ScrollBar(bar);
  // Qt signals an action when the slider has moved but the value has not, so the wanted position
  // must be read before the slider is set back. Only the thumb codes use it.
  const int wanted = scrollBar->sliderPosition();
  // Undo the bar's own move; the handler sets the position it decides on.
  scrollBar->setSliderPosition(scrollBar->value());
  const int code = ScrollCode(action);
  if (code < 0) return;
  if (bar == SB_HORZ) {
    OnHScroll(code, wanted);
  } else {
    OnVScroll(code, wanted);
  }
}

// The target is not limited to the range: at position 10 with a line of 16, a line up gives -6,
// which SetScrollPos turns into 0. A code not listed gives no target and so no scrolling.
std::optional<int> CScrollView::ScrollTarget(int bar, int code, int position) const {
  const bool horizontal = bar == SB_HORZ;
  const int current = GetScrollPos(bar);
  const int line = horizontal ? lineDevice_.cx : lineDevice_.cy;
  const int page = horizontal ? pageDevice_.cx : pageDevice_.cy;
  switch (code) {
    case SB_LINEUP: return current - line;
    case SB_LINEDOWN: return current + line;
    case SB_PAGEUP: return current - page;
    case SB_PAGEDOWN: return current + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return ScrollBar(bar)->maximum();
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return position;
    default: return std::nullopt;
  }
}

void CScrollView::OnHScroll(int code, int position) {
  if (const std::optional<int> target = ScrollTarget(SB_HORZ, code, position))
    OnScrollBy({*target - GetScrollPos(SB_HORZ), 0});
}

void CScrollView::OnVScroll(int code, int position) {
  if (const std::optional<int> target = ScrollTarget(SB_VERT, code, position))
    OnScrollBy({0, *target - GetScrollPos(SB_VERT)});
}

// The bars move first and are read back, so the pixels move by the distance really gone: from 690
// with a maximum of 700, an amount of 20 moves the contents up by 10. False means that the view
// was already at its limit.
bool CScrollView::OnScrollBy(CSize amount) {
  const CPoint from = GetDeviceScrollPosition();
  SetScrollPos(SB_HORZ, from.x + amount.cx);
  SetScrollPos(SB_VERT, from.y + amount.cy);
  const CPoint to = GetDeviceScrollPosition();
  if (to == from) return false;
  ScrollWindow(from.x - to.x, from.y - to.y);
  return true;
}

bool CScrollView::OnMouseWheel(unsigned /*flags*/, int /*delta*/, CPoint /*at*/) {
  return false;
}

void CScrollView::WheelTurned(QWheelEvent* event) {
  const QPoint angle = event->angleDelta();
  // Small turns from fine-grained wheels and touchpads add up until they reach kWheelDelta in
  // either direction. Sideways movement counts only when there is no vertical part.
  wheelRemainder_ += angle.y() != 0 ? angle.y() : angle.x();
  if (wheelRemainder_ / kWheelDelta == 0) return;
  const int delta = wheelRemainder_;
  wheelRemainder_ %= kWheelDelta;
  const QPoint at = event->position().toPoint();
  OnMouseWheel(MouseFlags(*event), delta, {at.x(), at.y()});
}

// OnToolHitTest comes first: it fills in the rectangle within which Qt keeps the tip up, and only
// a hit leads to asking for the text. False makes viewportEvent ignore the event.
bool CScrollView::ShowToolTip(QHelpEvent* event) {
  CRect rect;
  const CPoint point{event->pos().x(), event->pos().y()};
  if (!OnToolHitTest(point, rect)) {
    QToolTip::hideText();
    return false;
  }
  const QString text = ToQString(GetToolTipText());
  if (text.isEmpty()) {
    QToolTip::hideText();
    return false;
  }
  // Tips are plain text, whatever their characters look like.
  QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal),
                     viewport(), ToQRect(rect));
  return true;
}

// --- Qt

void CScrollView::paintEvent(QPaintEvent* event) {
  // Only copies finished pixels; no drawing handler runs here, so an exposed window costs no pass.
  QPainter painter(viewport());
  for (const QRect& rect : event->region()) painter.drawImage(rect.topLeft(), buffer_, rect);
}

void CScrollView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const QSize size = viewport()->size();
  // A viewport shrunk to nothing keeps its old buffer, as an image of no size could not be drawn
  // on.
  if (buffer_.size() != size && !size.isEmpty()) {
    QImage resized(size, QImage::Format_RGB32);
    resized.fill(palette().color(QPalette::Base));
    if (!buffer_.isNull()) {
      QPainter painter(&resized);
      // The old picture stays at the top left until the pass redraws it, so resizing does not
      // flash an empty window.
      painter.drawImage(0, 0, buffer_);
    }
    buffer_ = resized;
  }
  UpdateBars();
  // The whole window is painted again after every resize.
  Invalidate(true);
}

void CScrollView::scrollContentsBy(int /*dx*/, int /*dy*/) {
  // The handlers move the contents themselves (ScrollWindow).
}

bool CScrollView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint at = mouse->position().toPoint();
      // Set before the handlers run, so that GetCursorClientPos called from one of them already
      // gives this event's position.
      lastPointer_ = {at.x(), at.y()};
      MouseInput(*mouse);
      return true;
    }
    case QEvent::Paint:
      paintEvent(static_cast<QPaintEvent*>(event));
      return true;
    case QEvent::Wheel:
      WheelTurned(static_cast<QWheelEvent*>(event));
      // Accepted whatever the handler did, so the turn does not go on to a parent widget.
      event->accept();
      return true;
    case QEvent::ToolTip:
      if (!ShowToolTip(static_cast<QHelpEvent*>(event))) event->ignore();
      return true;
    default:
      return QAbstractScrollArea::viewportEvent(event);
  }
}

// --- Input

namespace {

// Zero stands for a key the handlers are not told of; keyPressEvent passes it to the base class.
unsigned KeyCode(int key) {
  switch (key) {
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Escape: return VK_ESCAPE;
    default: return 0;
  }
}

// Searches KeyCode backwards, so the two cannot disagree. A key added to KeyCode must join this
// list as well before PostKeyDown can send it.
int QtKey(unsigned code) {
  for (int key : {Qt::Key_Space, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home,
                  Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Delete,
                  Qt::Key_Escape}) {
    if (KeyCode(key) == code) return key;
  }
  return 0;
}

Qt::CursorShape CursorShape(ViewCursor cursor) {
  switch (cursor) {
    case ViewCursor::SizeAll: return Qt::SizeAllCursor;
    case ViewCursor::SizeNS: return Qt::SizeVerCursor;
    case ViewCursor::SizeWE: return Qt::SizeHorCursor;
    // Qt's forward diagonal runs from top left to bottom right, its backward one from top right to
    // bottom left.
    case ViewCursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case ViewCursor::SizeNESW: return Qt::SizeBDiagCursor;
    case ViewCursor::Cross: return Qt::CrossCursor;
    case ViewCursor::Arrow: break;
  }
  return Qt::ArrowCursor;
}

}  // namespace

void CScrollView::MouseInput(QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  const CPoint point{at.x(), at.y()};
  const unsigned flags = MouseFlags(event);
  switch (event.type()) {
    case QEvent::MouseMove:
      OnMouseMove(flags, point);
      break;
    case QEvent::MouseButtonPress:
      if (event.button() == Qt::LeftButton) OnLButtonDown(flags, point);
      if (event.button() == Qt::RightButton) OnRButtonDown(flags, point);
      break;
    case QEvent::MouseButtonDblClick:
      // Qt sends this in place of the second press, so a left double click arrives as down, up,
      // double click, up. For the right button the second press is reported as an ordinary one.
      if (event.button() == Qt::LeftButton) OnLButtonDblClk(flags, point);
      if (event.button() == Qt::RightButton) OnRButtonDown(flags, point);
      break;
    case QEvent::MouseButtonRelease:
      if (event.button() == Qt::LeftButton) OnLButtonUp(flags, point);
      break;
    default:
      break;
  }
  event.accept();
}

void CScrollView::keyPressEvent(QKeyEvent* event) {
  const unsigned code = KeyCode(event->key());
  if (code != 0 && OnKeyDown(code)) {
    event->accept();
    return;
  }
  // A key that OnKeyDown declines still works: the base class turns arrow and page keys into
  // scroll bar actions, which come back through BarAction.
  QAbstractScrollArea::keyPressEvent(event);
}

void CScrollView::SetCapture() {
  captured_ = true;
  // A box or dialog that blocks the window meanwhile must take the pointer: its window is
  // watched for that while the capture lasts.
  if (captureWindow_ == nullptr) {
    // Installed once per capture; a repeated SetCapture only tries the grab again.
    captureWindow_ = window();
    captureWindow_->installEventFilter(this);
  }
  GrabPointer();
}

void CScrollView::ReleaseCapture() {
  if (!captured_) return;
  captured_ = false;
  if (captureWindow_ != nullptr) captureWindow_->removeEventFilter(this);
  captureWindow_ = nullptr;
  UngrabPointer();
}

void CScrollView::GrabPointer() {
  // Only X11 grabs the pointer (and the offscreen platform within the program); elsewhere the
  // view keeps the last position it was told of. No grab while a modal window is up.
  const QString platform = QGuiApplication::platformName();
  if (platform != QLatin1String("xcb") && platform != QLatin1String("offscreen")) return;
  const QWidget* modal = QApplication::activeModalWidget();
  // A modal window that holds this view itself is no obstacle.
  if (modal != nullptr && modal != window()) return;
  if (viewport()->isVisible()) viewport()->grabMouse();
}

void CScrollView::UngrabPointer() {
  // Releases only the view's own grab, never one that another widget has taken since.
  if (QWidget::mouseGrabber() == viewport()) viewport()->releaseMouse();
}

bool CScrollView::eventFilter(QObject* watched, QEvent* event) {
  // The capture outlives the modal box or loop: the grab is given up while it blocks the
  // window and taken back once it has gone, unless the view let go of the capture meanwhile.
  if (watched == captureWindow_ && captured_) {
    if (event->type() == QEvent::WindowBlocked) UngrabPointer();
    // GrabPointer checks again for a modal window, so no grab is taken while another one is still
    // up.
    if (event->type() == QEvent::WindowUnblocked) GrabPointer();
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

void CScrollView::SetViewCursor(ViewCursor cursor) {
  cursor_ = cursor;
  viewport()->setCursor(CursorShape(cursor));
}

// The press is queued and reaches keyPressEvent from the event loop, after the caller has
// returned. Codes without a Qt key are dropped.
void CScrollView::PostKeyDown(unsigned key) {
  const int qtKey = QtKey(key);
  if (qtKey == 0) return;
  QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier));
}

// --- CClientDC

CClientDC::CClientDC(CScrollView& view)
    : CRasterDC(view.buffer_, view.DotsPerInch()), view_(view) {
  // Drawing goes straight into the view's buffer at the current scroll position, outside any pass.
  // The view must outlive this context, which refers to it until destroyed.
  SetOwnerView(&view);
  view.OnPrepareDC(*this);
}

// What was drawn is not recorded, so the whole viewport is copied from the buffer again at the
// next paint event.
CClientDC::~CClientDC() { view_.viewport()->update(); }

}  // namespace zarn
