// The windows of an open user-defined form as the forms core drives them: a control, a
// container's window, the form's view and the frame that holds it. The window layer implements
// them over its widgets; core tests fake them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/DC.h"

namespace zarn {

class CFont;
class CFormNode;
class IDocumentView;

// The style bits that forms set and read back. The two boxes share their bits with the group
// and tab-stop bits of controls: only frames carry boxes.
enum : std::uint32_t {
  WS_MAXIMIZEBOX = 0x00010000,
  WS_TABSTOP = 0x00010000,
  WS_MINIMIZEBOX = 0x00020000,
  WS_GROUP = 0x00020000,
  WS_THICKFRAME = 0x00040000,
  WS_SYSMENU = 0x00080000,
  WS_BORDER = 0x00800000,
  WS_CAPTION = 0x00C00000,
  WS_CHILD = 0x40000000,
};

// The extended style bits of form frames.
enum : std::uint32_t {
  WS_EX_DLGMODALFRAME = 0x00000001,
  WS_EX_TOPMOST = 0x00000008,
  WS_EX_CLIENTEDGE = 0x00000200,
  WS_EX_CONTEXTHELP = 0x00000400,
};

class IControlWindow {
 public:
  virtual ~IControlWindow() = default;

  // Texts are raw 8-bit bytes.
  virtual std::string GetWindowText() const = 0;
  virtual void SetWindowText(const std::string& text) = 0;
  virtual bool IsWindowVisible() const = 0;
  virtual void ShowWindow(bool show) = 0;
  virtual bool IsWindowEnabled() const = 0;
  virtual void EnableWindow(bool enable) = 0;
  // Shadow style words: they read back the bits as they were last set, whatever the widget
  // makes of them, because scripts read them as numbers.
  virtual std::uint32_t GetStyle() const = 0;
  // Clears remove, then sets add; with frameChanged the window's frame is drawn again.
  virtual void ModifyStyle(std::uint32_t remove, std::uint32_t add, bool frameChanged) = 0;
  virtual std::uint32_t GetExStyle() const = 0;
  virtual void ModifyStyleEx(std::uint32_t remove, std::uint32_t add, bool frameChanged) = 0;
  // The control writes in font from now on; the description is copied.
  virtual void SetFont(const CFont& font, bool redraw) = 0;
  // Repaints the window, its background erased first with erase.
  virtual void Invalidate(bool erase) = 0;
  // The outer rectangle in the parent's client coordinates (a top-level window's on the
  // screen), and the client area, whose corner is 0,0.
  virtual CRect GetWindowRect() const = 0;
  virtual CRect GetClientRect() const = 0;
  // Moves and sizes the outer rectangle, in the coordinates GetWindowRect gives.
  virtual void MoveWindow(const CRect& rect, bool repaint) = 0;
  // The dialog id the window was made with; 0 for none.
  virtual int GetDlgCtrlID() const = 0;
  virtual void SetFocus() = 0;
  // The window that holds this one; null for a top-level window.
  virtual IControlWindow* GetParentWindow() const = 0;
  // The view this window is when it is a form's view, as the document lists its form views;
  // null for every other window.
  virtual IDocumentView* GetFormView() { return nullptr; }
};

// A tab bar: one tab per sheet of a canvas, no pages of its own.
class ITabControl : public IControlWindow {
 public:
  virtual void InsertTab(int index, const std::string& label) = 0;
  virtual int GetTabCount() const = 0;
  // The selected tab; -1 for none.
  virtual int GetCurSel() const = 0;
};

// A GRID item's table of text cells. Cells are raw 8-bit texts; -1 for the row or the column
// names the current one, which the last click set.
class IGridControl : public IControlWindow {
 public:
  // Stores text inside the table (nothing outside it); the grid is repainted either way.
  virtual void SetCell(int row, int col, const std::string& text) = 0;
  // Empty outside the table and for a cell never written.
  virtual std::string GetCell(int row, int col) const = 0;
  // The node the grid reports its clicks, focus changes and edits for; null for none.
  virtual void SetNode(CFormNode* node) = 0;
};

// What a grid is built from: the table's size, its cells' in 0.1 mm, its leading header
// columns and rows, and the text limit of its editor.
struct GridShape {
  int rows = 0;
  int cols = 0;
  int cellHeight = 0;
  int cellWidth = 0;
  int headerCols = 0;
  int headerRows = 0;
  int maxChars = 0;
};

// The window every control of an open form is a child of (the form's view), which makes the
// containers' windows. What it makes it hands over: the caller deletes it. Null when the
// window cannot be made.
class IControlHost : public IControlWindow {
 public:
  // A visible tab bar at rect.
  virtual ITabControl* CreateTabControl(const CRect& rect, int id) = 0;
  // A visible, disabled plain window at rect, titled title.
  virtual IControlWindow* CreatePlainWindow(const std::string& title, const CRect& rect,
                                            int id) = 0;
  // A grid in a child frame "Grid" at rect, the frame shown when visible; the grid fills the
  // frame's client area. Null when it cannot be made.
  virtual IGridControl* CreateGrid(const CRect& /*rect*/, int /*id*/, const GridShape& /*shape*/,
                                   bool /*visible*/) {
    return nullptr;
  }
  // Fires event for node as for its control's own notifications; false when nothing fired.
  virtual bool FireNodeEvent(CFormNode* /*node*/, int /*event*/) { return false; }
};

}  // namespace zarn
