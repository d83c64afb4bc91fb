// CGridView: a GRID item's control, a scrolling table of text cells drawn in 0.1 mm units with
// leading header columns and rows, and an in-place editor over the other cells. It lives in a
// child frame "Grid" on the form's view, which it reports its clicks, focus changes and edits
// to for its node.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "forms/view/FormWindows.h"
#include "platform/ControlWindow.h"
#include "platform/qt/ScrollView.h"

namespace zarn {

class CFormNode;

// The in-place editor, which tells when it gains and loses the focus (after its own handling).
class CGridEditor final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> onSetFocus;
  std::function<void()> onKillFocus;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

class CGridView final : public CScrollView, public CQtWindow<IGridControl> {
 public:
  // The editor's dialog id.
  static constexpr int kEditorId = 0x8000;

  // Header counts are clamped to the table; a negative row or column count is 0. host: the
  // form's view, which fires the grid's events; frame: the grid's frame window there, over
  // frameWidget, the grid's parent.
  CGridView(const GridShape& shape, IControlHost& host, std::unique_ptr<IControlWindow> frame,
            QWidget* frameWidget, int id);
  ~CGridView() override;

  // A grid in a new child frame "Grid" of host's widget at rect, shown when visible; null when
  // host has no widget.
  static CGridView* CreateGrid(IControlHost& host, QWidget& hostWidget, const CRect& rect,
                               int id, const GridShape& shape, bool visible);

  void SetCell(int row, int col, const std::string& text) override;
  std::string GetCell(int row, int col) const override;
  void SetNode(CFormNode* node) override { node_ = node; }

  // Both bases have these; the window's are the scroll view's.
  CRect GetClientRect() const override { return CScrollView::GetClientRect(); }
  void Invalidate(bool erase) override { CScrollView::Invalidate(erase); }

  const GridShape& Shape() const { return shape_; }
  int GetCurrentRow() const { return currentRow_; }
  int GetCurrentCol() const { return currentCol_; }
  // The open editor; null for none.
  QLineEdit* Editor() const { return editor_.data(); }
  // What the editor's losing the focus does, done now when the editor has had the focus since
  // its text was last stored: its text into the current cell, then CONTROL_UPDATE. A form
  // that closes, or presses a button by a key, stores so first.
  void StoreEdit();
  // Ends the cell's edit: stored as above, the editor closed and the focus, when the editor
  // had it, on the grid.
  void EndEdit();

 protected:
  void OnPrepareDC(CDC& dc) override;
  void OnDraw(CDC& dc) override;
  bool OnEraseBkgnd(CDC& dc) override;
  void OnLButtonDown(unsigned flags, CPoint point) override;
  void OnLButtonDblClk(unsigned flags, CPoint point) override;
  void OnHScroll(int code, int position) override;
  void OnVScroll(int code, int position) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Fire(int event);
  // Resolves -1 to the current row or column.
  std::pair<int, int> Resolve(int row, int col) const;
  bool InTable(int row, int col) const;
  // The old editor is hidden and deleted once the event loop is back, never inside its own
  // handlers.
  void DropEditor();
  void OpenEditor();
  // Keeps the editor over its cell when the contents move.
  void ScrolledFrom(CPoint before);

  GridShape shape_;
  IControlHost& host_;
  // The grid's frame window on the form's view.
  std::unique_ptr<IControlWindow> frame_;
  int currentRow_ = 0;
  int currentCol_ = 0;
  QPointer<CGridEditor> editor_;
  // The editor has had the focus since it was opened or last stored.
  bool editPending_ = false;
  // Only written cells are kept, so a table of any size costs what its texts do.
  std::map<std::pair<int, int>, std::string> cells_;
  CFormNode* node_ = nullptr;
};

}  // namespace zarn
