// The grid view: its table, drawing, cell pick and in-place editor.
#include "forms/view/GridView.h"

#include <QFocusEvent>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <new>

#include "forms/FormItem.h"
#include "forms/FormNode.h"
#include "platform/GdiObject.h"
#include "platform/Saturate.h"
#include "platform/SystemColours.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtText.h"

namespace zarn {
namespace {

constexpr COLORREF kLineColour = 0x808080;
// Where a cell's text starts inside its box, in 0.1 mm.
constexpr int kTextIndent = 4;
constexpr int kTextDrop = 6;

// Both factors are 64-bit, so the product of two ints cannot overflow before it is brought into
// int range.
int Product(std::int64_t count, std::int64_t size) { return SaturateToInt(count * size); }

// The cells whose span [first, last) meets the logical interval [low, high) along one axis, of
// count cells of size each; none when the cells have no size.
std::pair<int, int> CellsIn(std::int64_t low, std::int64_t high, int count, int size) {
  if (size <= 0 || count <= 0 || high <= low) return {0, 0};
  // With size 100, the interval [250, 450) gives first 2 and last 5, that is cells 2, 3 and 4. An
  // interval ending exactly on a cell edge, such as 400, still takes in the cell that starts
  // there, so the range may be one cell too wide but never too narrow.
  const std::int64_t first = std::clamp<std::int64_t>(low / size, 0, count);
  const std::int64_t last = std::clamp<std::int64_t>(high / size + 1, 0, count);
  return {static_cast<int>(first), static_cast<int>(last)};
}

}  // namespace

void CGridEditor::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (onSetFocus) onSetFocus();
}

void CGridEditor::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (onKillFocus) onKillFocus();
}

// The bases are built before the members, so frame.get() is read while the parameter still holds
// the frame window, which then moves into frame_. The window part is non-owning because the grid
// is its own widget and is deleted through its Qt parent, frameWidget.
CGridView::CGridView(const GridShape& shape, IControlHost& host,
                     std::unique_ptr<IControlWindow> frame, QWidget* frameWidget, int id)
    : CScrollView(frameWidget),
      CQtWindow(this, frame.get(), id, false),
      shape_(shape),
      host_(host),
      frame_(std::move(frame)) {
  // The table counts are made non-negative first, because std::clamp needs an upper bound that is
  // not below its lower one.
  shape_.rows = std::max(0, shape_.rows);
  shape_.cols = std::max(0, shape_.cols);
  shape_.headerCols = std::clamp(shape_.headerCols, 0, shape_.cols);
  shape_.headerRows = std::clamp(shape_.headerRows, 0, shape_.rows);
  // Twenty columns of 250 units make a width of 5000, which gives horizontal steps of 500 and 5
  // below. A negative cell size gives an extent of 0.
  const CSize total{std::max(0, Product(shape_.cols, shape_.cellWidth)),
                    std::max(0, Product(shape_.rows, shape_.cellHeight))};
  SetScrollSizes(MM_LOMETRIC, total, {total.cx / 10, total.cy / 10},
                 {total.cx / 1000, total.cy / 1000});
  ModifyStyle(0, WS_CHILD, false);
}

CGridView::~CGridView() {
  // Its widget goes with this one; it reports nothing more.
  if (editor_ != nullptr) {
    // Both callbacks hold this grid's raw pointer, and the editor, a child widget, is still alive
    // while this destructor runs. A later focus change would otherwise call into a destroyed grid.
    editor_->onSetFocus = nullptr;
    editor_->onKillFocus = nullptr;
  }
}

CGridView* CGridView::CreateGrid(IControlHost& host, QWidget& hostWidget, const CRect& rect,
                                 int id, const GridShape& shape, bool visible) {
  auto* frameWidget = new QWidget(&hostWidget);
  frameWidget->setWindowTitle(QStringLiteral("Grid"));
  frameWidget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  auto frame = std::make_unique<CQtWindow<IControlWindow>>(frameWidget, &host, 0, false);
  frame->ModifyStyle(0, WS_CHILD, false);
  // The reference is taken before the move below leaves the local pointer empty. The grid then
  // owns the frame's window object, while the frame's widget belongs to hostWidget.
  IControlWindow& frameWindow = *frame;
  auto* grid = new CGridView(shape, host, std::move(frame), frameWidget, id);
  grid->setGeometry(0, 0, rect.Width(), rect.Height());
  grid->show();
  // The grid itself is always marked shown; whether it can be seen is decided by its frame alone.
  frameWindow.ShowWindow(visible);
  return grid;
}

// --- Cells ------------------------------------------------------------------------------------

std::pair<int, int> CGridView::Resolve(int row, int col) const {
  return {row == -1 ? currentRow_ : row, col == -1 ? currentCol_ : col};
}

bool CGridView::InTable(int row, int col) const {
  return row >= 0 && row < shape_.rows && col >= 0 && col < shape_.cols;
}

void CGridView::SetCell(int row, int col, const std::string& text) {
  const auto cell = Resolve(row, col);
  // The check follows Resolve, so -1 has already become the current index and any other negative
  // index is ignored here. Storing an empty text removes the entry, and GetCell returns an empty
  // string for a missing one.
  if (InTable(cell.first, cell.second)) {
    try {
      if (text.empty()) {
        cells_.erase(cell);
      } else {
        cells_[cell] = text;
      }
    } catch (const std::bad_alloc&) {
      // The cell keeps what it had.
    }
  }
  Invalidate(true);
}

std::string CGridView::GetCell(int row, int col) const {
  const auto found = cells_.find(Resolve(row, col));
  return found != cells_.end() ? found->second : std::string();
}

// --- Drawing ----------------------------------------------------------------------------------

void CGridView::OnPrepareDC(CDC& dc) {
  CScrollView::OnPrepareDC(dc);
  dc.SetMapMode(MM_LOMETRIC);
}

bool CGridView::OnEraseBkgnd(CDC& dc) {
  const CRect box = dc.GetDeviceClipBox();
  if (box.IsRectEmpty()) return true;
  // With MM_TEXT and both origins at zero, logical units equal device pixels, so the device clip
  // box can be filled as it is, wherever the table is scrolled.
  dc.SetMapMode(MM_TEXT);
  dc.SetViewportOrg(0, 0);
  dc.SetWindowOrg(0, 0);
  dc.FillSolidRect(box.left, box.top, box.Width(), box.Height(),
                   node_ != nullptr ? node_->GetBg() : GetSysColor(COLOR_BTNFACE));
  return true;
}

void CGridView::OnDraw(CDC& dc) {
  dc.SetBkMode(TRANSPARENT);
  if (node_ != nullptr) {
    dc.SetTextColor(node_->GetFg());
    dc.SetBkColor(node_->GetBg());
  }
  CPen grey;
  const bool made = grey.CreatePen(PS_SOLID, 1, kLineColour);
  dc.SelectObject(made ? &grey : GetStockPen(BLACK_PEN));

  // Only what meets the clip box is drawn, and every edge is kept within a cell of it, so that
  // a table of any size draws in the time its window takes.
  const int w = shape_.cellWidth;
  const int h = shape_.cellHeight;
  const CRect clip = dc.GetClipBox();
  const auto [firstCol, lastCol] = CellsIn(clip.left, clip.right, shape_.cols, w);
  // In MM_LOMETRIC y grows upwards, so rows lie at negative y and the clip edges are negated. A
  // clip from -300 down to -900 with cells 100 high becomes [300, 900) and gives rows 3 to 9.
  // Widening first keeps the negation from overflowing.
  const auto [firstRow, lastRow] = CellsIn(-std::int64_t{clip.top}, -std::int64_t{clip.bottom},
                                           shape_.rows, h);
  if (firstCol < lastCol && firstRow < lastRow) {
    const int margin = std::max(w, h);
    // Far edges are pulled in to just outside the clip box. With a clip of 1000 to 2000 and a
    // margin of 300, an edge at 0 is drawn at 700 and one at 900000 at 2300. The edges of cells
    // that meet the clip lie within the margin and keep their true place.
    const auto x = [&](std::int64_t col) {
      return SaturateToInt(std::clamp<std::int64_t>(col * w, std::int64_t{clip.left} - margin,
                                                    std::int64_t{clip.right} + margin));
    };
    const auto y = [&](std::int64_t row) {
      return SaturateToInt(std::clamp<std::int64_t>(-row * h, std::int64_t{clip.bottom} - margin,
                                                    std::int64_t{clip.top} + margin));
    };
    for (int c = firstCol; c < std::min(lastCol, shape_.headerCols); ++c)
      dc.Rectangle(x(c), y(0), x(c + 1), y(shape_.rows));
    // Header rows start after the header columns, which already cover the corner at full height.
    // Each header row is one box across the remaining columns.
    const int bodyLeft = std::max(firstCol, shape_.headerCols);
    for (int r = firstRow; r < std::min(lastRow, shape_.headerRows); ++r) {
      if (bodyLeft < lastCol) dc.Rectangle(x(shape_.headerCols), y(r), x(shape_.cols), y(r + 1));
    }
    for (int c = firstCol; c < lastCol; ++c) {
      dc.MoveTo(x(c), y(0));
      dc.LineTo(x(c), y(shape_.rows));
    }
    for (int r = firstRow; r < lastRow; ++r) {
      dc.MoveTo(x(0), y(r));
      dc.LineTo(x(shape_.cols), y(r));
    }
    for (const auto& [cell, text] : cells_) {
      const auto [r, c] = cell;
      if (r < firstRow || r >= lastRow || c < firstCol || c >= lastCol) continue;
      // For row 2, column 1 and cells of 250 by 60, the box runs from (254, -126) to (500, -180).
      // The drop is subtracted because down is negative, and clipping to the box keeps long text
      // out of the next cell.
      const CRect box{x(c) + kTextIndent, y(r) - kTextDrop, x(c + 1), y(r + 1)};
      if (dc.RectVisible(box)) dc.ExtTextOut(box.left, box.top, ETO_CLIPPED, &box, text);
    }
  }
  // The local pen is destroyed on return, so it must no longer be selected in the context by then.
  dc.SelectStockObject(NULL_PEN);
}

// --- Input ------------------------------------------------------------------------------------

void CGridView::Fire(int event) {
  if (node_ != nullptr) host_.FireNodeEvent(node_, event);
}

void CGridView::OnLButtonDown(unsigned /*flags*/, CPoint point) {
  const QPointer<CGridView> self(this);
  CPoint at;
  {
    CClientDC dc(*this);
    at = dc.DPtoLP(point);
  }
  // The open editor loses the focus here and stores its text into the cell it was opened for.
  setFocus(Qt::MouseFocusReason);
  if (self == nullptr) return;
  // Cells without a size are never picked.
  const bool picked = shape_.cellWidth != 0 && shape_.cellHeight != 0;
  if (picked) {
    // The current cell may change only after setFocus above, since StoreEdit writes to whatever
    // cell is current. Rows negate the quotient: y -130 with height 60 gives -2, hence row 2.
    currentCol_ = SaturateToInt(std::int64_t{at.x} / shape_.cellWidth);
    currentRow_ = SaturateToInt(-(std::int64_t{at.y} / shape_.cellHeight));
  }
  Fire(FORM_EVENT_CLICK);
  if (self == nullptr || !picked) return;
  // The pick is not limited to the table, so a click on a header or beyond the last cell still
  // fires CLICK but opens no editor. The indices are read again here, after the handler has run.
  if (currentCol_ >= shape_.headerCols && currentCol_ < shape_.cols &&
      currentRow_ >= shape_.headerRows && currentRow_ < shape_.rows) {
    DropEditor();
    OpenEditor();
  }
}

void CGridView::OnLButtonDblClk(unsigned /*flags*/, CPoint /*point*/) {
  Fire(FORM_EVENT_D_CLICK);
}

void CGridView::focusInEvent(QFocusEvent* event) {
  CScrollView::focusInEvent(event);
  Fire(FORM_EVENT_IN_FOCUS);
}

void CGridView::focusOutEvent(QFocusEvent* event) {
  CScrollView::focusOutEvent(event);
  Fire(FORM_EVENT_OUT_FOCUS);
}

// --- The editor -------------------------------------------------------------------------------

void CGridView::DropEditor() {
  if (editor_ == nullptr) return;
  editPending_ = false;
  // The callbacks go before hide(), because hiding a focused editor takes its focus away and would
  // otherwise run StoreEdit. Text not yet stored is discarded, so callers store first.
  editor_->onSetFocus = nullptr;
  editor_->onKillFocus = nullptr;
  editor_->hide();
  editor_->deleteLater();
  editor_ = nullptr;
}

void CGridView::OpenEditor() {
  const std::int64_t w = shape_.cellWidth;
  const std::int64_t h = shape_.cellHeight;
  const std::int64_t row = currentRow_;
  const std::int64_t col = currentCol_;
  // The two corners are the cell's top left and bottom right in logical units; LPtoDP turns them
  // into viewport pixels at the present scroll position.
  CPoint corners[2] = {{SaturateToInt(col * w), SaturateToInt(-row * h)},
                       {SaturateToInt((col + 1) * w), SaturateToInt(-(row + 1) * h)}};
  {
    CClientDC dc(*this);
    dc.LPtoDP(corners, 2);
  }
  auto* editor = new CGridEditor(viewport());
  {
    // The cells' own font, so that a row keeps its looks while edited.
    CClientDC dc(*this);
    editor->setFont(ScreenFont(dc.GetDeviceFont()));
  }
  // QRect takes both corners as inclusive, hence the -1: edges at 100 and 200 give a width of 100
  // pixels.
  editor->setGeometry(QRect(QPoint(corners[0].x, corners[0].y),
                            QPoint(corners[1].x - 1, corners[1].y - 1)).normalized());
  // A limit of none or less is no limit, as for any edit.
  if (shape_.maxChars > 0) editor->setMaxLength(shape_.maxChars);
  editor->setText(ToQString(GetCell(currentRow_, currentCol_)));
  // This must follow setText, which clears the modified flag. With it set, StoreEdit writes the
  // text back even when nothing was typed.
  editor->setModified(true);
  editor->onSetFocus = [this] { editPending_ = true; };
  editor->onKillFocus = [this] { StoreEdit(); };
  editor_ = editor;
  // Open, the editor stores on leaving even when its window never gave it the focus.
  editPending_ = true;
  editor->show();
  editor->setFocus(Qt::MouseFocusReason);
}

void CGridView::StoreEdit() {
  if (editor_ == nullptr || !editPending_) return;
  // Cleared before the cell is written and the event fired, so a nested call from a handler
  // returns at once instead of storing and firing twice. Fire comes last because its handler may
  // destroy the grid.
  editPending_ = false;
  if (editor_->isModified()) SetCell(currentRow_, currentCol_, FromQString(editor_->text()));
  Fire(FORM_EVENT_CONTROL_UPDATE);
}

void CGridView::EndEdit() {
  const QPointer<CGridView> self(this);
  StoreEdit();
  if (self == nullptr || editor_ == nullptr) return;
  // The grid takes the focus before the editor goes, so that it passes to no other control.
  if (editor_->hasFocus()) setFocus(Qt::OtherFocusReason);
  if (self != nullptr) DropEditor();
}

void CGridView::ScrolledFrom(CPoint before) {
  if (editor_ == nullptr) return;
  const CPoint now = GetDeviceScrollPosition();
  // The editor moves against the scroll: going from 40 to 100 shifts it by -60 pixels. A scroll
  // that changes nothing moves it by 0.
  editor_->move(editor_->pos() + QPoint(before.x - now.x, before.y - now.y));
}

void CGridView::OnHScroll(int code, int position) {
  // The position must be read before the base class scrolls, or the difference would be zero and
  // the editor would stay behind its cell.
  const CPoint before = GetDeviceScrollPosition();
  CScrollView::OnHScroll(code, position);
  ScrolledFrom(before);
}

void CGridView::OnVScroll(int code, int position) {
  const CPoint before = GetDeviceScrollPosition();
  CScrollView::OnVScroll(code, position);
  ScrolledFrom(before);
}

}  // namespace zarn
