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
  WS_HSCROLL = 0x00100000,
  WS_VSCROLL = 0x00200000,
  WS_CAPTION = 0x00C00000,
  WS_CHILD = 0x40000000,
};

// The style bits of the form's leaf controls, by control class; each class reads its own.
enum : std::uint32_t {
  ES_MULTILINE = 0x0004,
  ES_AUTOVSCROLL = 0x0040,
  ES_AUTOHSCROLL = 0x0080,
  ES_READONLY = 0x0800,
  BS_PUSHBUTTON = 0x0000,
  BS_DEFPUSHBUTTON = 0x0001,
  BS_AUTOCHECKBOX = 0x0003,
  BS_GROUPBOX = 0x0007,
  BS_AUTORADIOBUTTON = 0x0009,
  BS_TYPEMASK = 0x000F,
  SS_LEFT = 0x0000,
  SS_ICON = 0x0003,
  SS_BITMAP = 0x000E,
  SS_ENHMETAFILE = 0x000F,
  SS_TYPEMASK = 0x001F,
  SS_NOTIFY = 0x0100,
  SBS_HORZ = 0x0000,
  LBS_NOTIFY = 0x0001,
  LBS_SORT = 0x0002,
  LBS_MULTIPLESEL = 0x0008,
  CBS_DROPDOWN = 0x0002,
  CBS_DROPDOWNLIST = 0x0003,
  CBS_SORT = 0x0100,
};

// The extended style bits of form frames and views.
enum : std::uint32_t {
  WS_EX_DLGMODALFRAME = 0x00000001,
  WS_EX_TOPMOST = 0x00000008,
  WS_EX_CLIENTEDGE = 0x00000200,
  WS_EX_CONTEXTHELP = 0x00000400,
  // The dialog keys go through the window's children too.
  WS_EX_CONTROLPARENT = 0x00010000,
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

// An edit: one line or, with ES_MULTILINE, several. The text limit holds for both.
class IEditControl : public IControlWindow {
 public:
  // '\0' for none; the character is kept as given whatever mask the widget draws.
  virtual void SetPasswordChar(char mask) = 0;
  virtual char GetPasswordChar() const = 0;
  virtual void SetLimitText(int limit) = 0;
  virtual int GetLimitText() const = 0;
  // Also sets or clears ES_READONLY in the style word.
  virtual void SetReadOnly(bool readOnly) = 0;
  // The selection in characters of the text.
  virtual void GetSel(int& start, int& end) const = 0;
  // Positions past the text's end mean its end.
  virtual void SetSel(int start, int end) = 0;
  // text with its letters in upper or lower case, mapped on the characters the edit shows,
  // never on single bytes of one.
  virtual std::string CaseMapped(const std::string& text, bool upper) const = 0;
};

// A push button, check box, radio button or group box, as its BS_ type says.
class IButtonControl : public IControlWindow {
 public:
  // 0 unchecked, 1 checked, 2 indeterminate; setting it notifies nothing.
  virtual int GetCheck() const = 0;
  virtual void SetCheck(int state) = 0;
  // Replaces the BS_ type bits of the style word; the button turns into that kind.
  virtual void SetButtonStyle(std::uint32_t type, bool redraw) = 0;
};

class CDib;

// A static text or picture.
class IStaticControl : public IControlWindow {
 public:
  // Shown as the picture of an SS_BITMAP static; null for none. Not owned: kept by its
  // meta-model.
  virtual void SetBitmap(const CDib* bitmap) = 0;
};

class IProgressControl : public IControlWindow {
 public:
  virtual void SetRange(int low, int high) = 0;
  virtual void SetPos(int position) = 0;
  virtual int GetPos() const = 0;
};

// A list box, or a combo box's list. Entries are numbered from 0 in the control's order; a
// sorted control keeps its entries sorted itself. Each entry carries one item datum. A
// selection made here notifies nothing.
class IListControl : public IControlWindow {
 public:
  virtual int GetCount() const = 0;
  virtual std::string GetText(int index) const = 0;
  // The new entry's index; -1 when it is refused.
  virtual int AddString(const std::string& text) = 0;
  virtual int InsertString(int index, const std::string& text) = 0;
  virtual void DeleteString(int index) = 0;
  virtual void ResetContent() = 0;
  virtual void* GetItemData(int index) const = 0;
  virtual void SetItemData(int index, void* data) = 0;
  // The first entry from after start (-1: from the first) whose text begins with text,
  // ignoring case, searching round to the beginning; -1 for none.
  virtual int FindString(int start, const std::string& text) const = 0;
  // The same for the whole text.
  virtual int FindStringExact(int start, const std::string& text) const = 0;
  // The one selected entry; -1 for none (and for a list of several selections).
  virtual int GetCurSel() const = 0;
  virtual void SetCurSel(int index) = 0;
  // Of a list of several selections; -1 from one without.
  virtual int GetSelCount() const = 0;
  virtual bool IsSelected(int index) const = 0;
  virtual void SetSel(int index, bool selected) = 0;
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

  // A leaf control of the class, hidden until shown, with the style words and text given.
  // Edits are IEditControl, buttons and group boxes IButtonControl, statics IStaticControl,
  // progress bars IProgressControl, list and combo boxes IListControl; a scroll bar is a
  // plain window.
  enum ControlClass { EDIT, BUTTON, STATIC, SCROLLBAR, PROGRESS, LISTBOX, COMBOBOX };
  struct ControlSpec {
    ControlClass kind;
    std::string text;
    std::uint32_t style;
    std::uint32_t exStyle;
    CRect rect;
    int id;
  };
  virtual IControlWindow* CreateControl(const ControlSpec& /*spec*/) { return nullptr; }
  // The control of the form's Default button, which Enter presses; the host keeps it.
  virtual void SetDefaultButton(IControlWindow* /*button*/) {}
};

}  // namespace zarn
