// Stand-ins for what form items drive and ask: controls and a form view that keep what they
// are told, and a project document that holds object properties by path, refuses writes into
// read-only objects, hands out iterators over given elements and passes item properties to
// the node's item as the document does; and standard dialogs that the test answers.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/FormDocument.h"
#include "forms/StandardDialogs.h"
#include "forms/FormItem.h"
#include "forms/FormNode.h"
#include "model/nav/NavQuery.h"
#include "platform/ControlWindow.h"
#include "platform/Document.h"
#include "script/ScriptValue.h"
#include "support/ScriptValues.h"

namespace zarn::testing {

// A window that keeps what it is told, as any of the window interfaces.
template <class Interface>
class FakeWindow : public Interface {
 public:
  // The parent is kept as a plain pointer and is not owned. In id(id) the field is set from the
  // parameter of the same name. The window starts hidden, so a test can tell whether something
  // showed it.
  explicit FakeWindow(IControlWindow* parent = nullptr, CRect at = {}, int id = 0)
      : rect(at), id(id), parent_(parent) {}
  std::string GetWindowText() const override { return text; }
  void SetWindowText(const std::string& newText) override { text = newText; }
  bool IsWindowVisible() const override { return visible; }
  void ShowWindow(bool show) override { visible = show; }
  bool IsWindowEnabled() const override { return enabled; }
  void EnableWindow(bool enable) override { enabled = enable; }
  std::uint32_t GetStyle() const override { return style; }
  // The bits to remove go first, so a bit named in both arguments ends up set: 0x5 with remove 0x4
  // and add 0x6 gives 0x1 | 0x6 = 0x7. The redraw count is shared with ModifyStyleEx.
  void ModifyStyle(std::uint32_t remove, std::uint32_t add, bool frameChanged) override {
    style = (style & ~remove) | add;
    if (frameChanged) ++frameRedraws;
  }
  std::uint32_t GetExStyle() const override { return exStyle; }
  void ModifyStyleEx(std::uint32_t remove, std::uint32_t add, bool frameChanged) override {
    exStyle = (exStyle & ~remove) | add;
    if (frameChanged) ++frameRedraws;
  }
  // The parameter hides the field, hence this->. The optional stays empty until a font is set, so
  // a window without one differs from a window given a default font.
  void SetFont(const CFont& font, bool) override { this->font = font.GetLogFont(); }
  // Counts the calls that ask for erasing; a call with false leaves no trace.
  void Invalidate(bool erase) override { repaints += erase ? 1 : 0; }
  CRect GetWindowRect() const override { return rect; }
  // The client area lies inside the frame's edges.
  CRect GetClientRect() const override {
    // Client coordinates start at 0, 0. An outer size of 100 by 20 with edges of 4 by 4 gives {0,
    // 0, 96, 16}; with the edges left at zero the client area has the full outer size.
    return {0, 0, rect.Width() - edges.cx, rect.Height() - edges.cy};
  }
  // The rectangle follows each move, but moves counts just those that ask for a repaint.
  void MoveWindow(const CRect& to, bool repaint) override {
    rect = to;
    moves += repaint ? 1 : 0;
  }
  int GetDlgCtrlID() const override { return id; }
  void SetFocus() override { ++focused; }
  IControlWindow* GetParentWindow() const override { return parent_; }

  // The state is public so that tests can set it up directly, which leaves the counters below
  // untouched.
  std::string text;
  bool visible = false;
  bool enabled = true;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  CRect rect;
  // What a frame's edges and caption take of its outer size.
  CSize edges;
  int id;
  int frameRedraws = 0;
  int moves = 0;
  int focused = 0;
  int repaints = 0;
  std::optional<LOGFONT> font;

 private:
  IControlWindow* parent_;
};

using FakeControl = FakeWindow<IControlWindow>;

class FakeTabControl final : public FakeWindow<ITabControl> {
 public:
  using FakeWindow::FakeWindow;
  // The index must lie between 0 and the number of tabs, since the iterator is not checked; the
  // number itself appends.
  void InsertTab(int index, const std::string& label) override {
    tabs.insert(tabs.begin() + index, label);
  }
  int GetTabCount() const override { return static_cast<int>(tabs.size()); }
  // The first tab counts as selected as soon as there is one, and the fake offers no way to select
  // another.
  int GetCurSel() const override { return tabs.empty() ? -1 : 0; }

  std::vector<std::string> tabs;
};

// A grid that keeps its cells and shape, and the node it reports for.
class FakeGrid final : public FakeWindow<IGridControl> {
 public:
  using FakeWindow::FakeWindow;
  // Positions are not checked against the shape, and a second write to a cell replaces the first.
  void SetCell(int row, int col, const std::string& value) override {
    cells[{row, col}] = value;
  }
  // A cell that was not set reads as empty text, the same as one set to empty text; look in cells
  // to tell them apart.
  std::string GetCell(int row, int col) const override {
    const auto found = cells.find({row, col});
    return found != cells.end() ? found->second : std::string();
  }
  void SetNode(CFormNode* newNode) override { node = newNode; }

  std::map<std::pair<int, int>, std::string> cells;
  GridShape shape;
  // Holds what CreateGrid was told. The visible field is separate and is not changed by it.
  bool frameShown = false;
  CFormNode* node = nullptr;
};

class FakeEdit final : public FakeWindow<IEditControl> {
 public:
  using FakeWindow::FakeWindow;
  void SetPasswordChar(char mask) override { password = mask; }
  char GetPasswordChar() const override { return password; }
  void SetLimitText(int newLimit) override { limit = newLimit; }
  int GetLimitText() const override { return limit; }
  // Kept in the style, as a Windows edit does, so that code reading ES_READONLY through GetStyle
  // sees the change.
  void SetReadOnly(bool readOnly) override {
    style = readOnly ? style | ES_READONLY : style & ~std::uint32_t{ES_READONLY};
  }
  void GetSel(int& start, int& end) const override {
    start = selStart;
    end = selEnd;
  }
  // Positions are cut at the end of the text, so a caret put back after the text got shorter lands
  // at its end: 4 on "12" becomes 2. Negative positions pass through unchanged.
  void SetSel(int start, int end) override {
    const int size = static_cast<int>(text.size());
    selStart = std::min(start, size);
    selEnd = std::min(end, size);
  }
  // Letters of A-Z only, which is all the fake's tests need.
  std::string CaseMapped(const std::string& from, bool upper) const override {
    // Works on a copy of the same length, so a caret position in the old text still fits the
    // result.
    std::string out = from;
    for (char& c : out) {
      if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }

  char password = '\0';
  // Kept for the test to read; the fake does not shorten its text to it.
  int limit = 0;
  int selStart = 0;
  int selEnd = 0;
};

class FakeButton final : public FakeWindow<IButtonControl> {
 public:
  using FakeWindow::FakeWindow;
  // As a button does: only check boxes and radio buttons keep a state.
  int GetCheck() const override { return check; }
  // The type is read from the style at each call, so a button changed by SetButtonStyle starts or
  // stops taking a state from then on. The state is stored as given.
  void SetCheck(int state) override {
    const std::uint32_t type = style & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON) check = state;
  }
  // Replaces the type bits and keeps the others, such as child, tab stop and group. The check
  // state is not reset.
  void SetButtonStyle(std::uint32_t type, bool redraw) override {
    style = (style & ~std::uint32_t{BS_TYPEMASK}) | type;
    if (redraw) ++frameRedraws;
  }
  int check = 0;
};

class FakeStatic final : public FakeWindow<IStaticControl> {
 public:
  using FakeWindow::FakeWindow;
  // Keeps the pointer without copying the bitmap, so tests can compare addresses.
  void SetBitmap(const CDib* newBitmap) override { bitmap = newBitmap; }
  const CDib* bitmap = nullptr;
};

class FakeProgress final : public FakeWindow<IProgressControl> {
 public:
  using FakeWindow::FakeWindow;
  void SetRange(int newLow, int newHigh) override {
    low = newLow;
    high = newHigh;
  }
  void SetPos(int position) override { pos = position; }
  int GetPos() const override { return pos; }
  // The range starts at -1 for both ends so that a test can tell when 0 to 100 was really set.
  // SetPos does not hold the position within the range.
  int low = -1, high = -1, pos = 0;
};

// A list or combo box: unsorted, one selection, or several with LBS_MULTIPLESEL.
class FakeListControl final : public FakeWindow<IListControl> {
 public:
  using FakeWindow::FakeWindow;
  int GetCount() const override { return static_cast<int>(entries.size()); }
  // at() throws for an index outside the list, -1 included, so a caller that forgets to check for
  // a missing selection makes the test fail.
  std::string GetText(int index) const override { return entries.at(index).text; }
  // -1 is the error value of a Windows list box. A new entry goes to the end even when the style
  // asks for sorting.
  int AddString(const std::string& entry) override {
    if (refuse) return -1;
    entries.push_back({entry});
    return GetCount() - 1;
  }
  // The selection index is left alone even when the entry goes in before it, so the caller has to
  // select again. The new entry has no data and is not selected.
  int InsertString(int index, const std::string& entry) override {
    entries.insert(entries.begin() + index, {entry});
    return index;
  }
  // Keeps the selection on the same entry: with 2 selected, deleting 1 leaves 1 selected. Deleting
  // the selected entry gives -1, which the second comparison then leaves alone.
  void DeleteString(int index) override {
    entries.erase(entries.begin() + index);
    if (current == index) current = -1;
    if (current > index) --current;
  }
  void ResetContent() override {
    entries.clear();
    current = -1;
  }
  void* GetItemData(int index) const override { return entries.at(index).data; }
  void SetItemData(int index, void* data) override { entries.at(index).data = data; }
  // The start index is ignored and the search runs from the top. rfind limited to position 0 is a
  // prefix test, so an empty prefix matches the first entry.
  int FindString(int, const std::string& prefix) const override {
    for (int index = 0; index < GetCount(); ++index) {
      if (Folded(GetText(index)).rfind(Folded(prefix), 0) == 0) return index;
    }
    return -1;
  }
  int FindStringExact(int, const std::string& whole) const override {
    for (int index = 0; index < GetCount(); ++index) {
      if (Folded(GetText(index)) == Folded(whole)) return index;
    }
    return -1;
  }
  // Single selection lives in current, multiple selection in the flag of each entry. GetCurSel
  // gives -1 in multiple mode and GetSelCount gives -1 in single mode, so a caller has to ask the
  // one that fits the style.
  int GetCurSel() const override { return Multi() ? -1 : current; }
  void SetCurSel(int index) override { current = index; }
  int GetSelCount() const override {
    if (!Multi()) return -1;
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [](const Entry& entry) { return entry.selected; }));
  }
  bool IsSelected(int index) const override {
    return Multi() ? entries.at(index).selected : index == current;
  }
  void SetSel(int index, bool selected) override { entries.at(index).selected = selected; }

  struct Entry {
    std::string text;
    void* data = nullptr;
    bool selected = false;
  };
  std::vector<Entry> entries;
  int current = -1;
  bool refuse = false;

 private:
  // Read from the style at each call, so the mode comes from the style the control was created
  // with unless that is changed.
  bool Multi() const { return (style & LBS_MULTIPLESEL) != 0; }
  static std::string Folded(std::string text) {
    // The cast is needed because tolower is undefined for negative values other than EOF, which
    // bytes from 128 up become where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
};

// A form view that makes fake container windows as its children. What it made (now owned by
// the nodes) is listed in order, with the title a plain window was given.
class FakeFormView final : public FakeWindow<IControlHost>, public IDocumentView {
 public:
  using FakeWindow::FakeWindow;
  void OnUpdate(IDocumentView*, long, CObject*) override {}
  IDocumentView* GetFormView() override { return this; }
  ITabControl* CreateTabControl(const CRect& at, int windowId) override {
    // The four creating methods draw on the same counter: with 2, two windows are made and the
    // third call returns null. From -1 it counts away from zero, so it does not stop.
    if (failAfter == 0) return nullptr;
    --failAfter;
    auto* tabs = new FakeTabControl(this, at, windowId);
    tabs->visible = true;
    made.push_back(tabs);
    return tabs;
  }
  IControlWindow* CreatePlainWindow(const std::string& title, const CRect& at,
                                    int windowId) override {
    if (failAfter == 0) return nullptr;
    --failAfter;
    auto* window = new FakeControl(this, at, windowId);
    window->text = title;
    window->visible = true;
    // A plain window starts visible but disabled, while a window from CreateControl stays hidden
    // until it is shown.
    window->enabled = false;
    made.push_back(window);
    return window;
  }

  // Grids go with the view's child windows, not with their nodes: the view keeps them.
  IGridControl* CreateGrid(const CRect& at, int windowId, const GridShape& shape,
                           bool shown) override {
    if (failAfter == 0) return nullptr;
    --failAfter;
    // The grid is owned by grids and merely listed in made, so the caller must not delete it. When
    // the vector grows, the pointers move and the grids stay where they are, which keeps the
    // returned address good.
    auto& grid = *grids.emplace_back(std::make_unique<FakeGrid>(this, at, windowId));
    grid.shape = shape;
    grid.frameShown = shown;
    made.push_back(&grid);
    return &grid;
  }

  IControlWindow* CreateControl(const ControlSpec& spec) override {
    if (failAfter == 0) return nullptr;
    --failAfter;
    IControlWindow* control = nullptr;
    // List and combo boxes share one fake, and a scroll bar needs no more than a plain window.
    switch (spec.kind) {
      case EDIT: control = Made<FakeEdit>(spec); break;
      case BUTTON: control = Made<FakeButton>(spec); break;
      case STATIC: control = Made<FakeStatic>(spec); break;
      case PROGRESS: control = Made<FakeProgress>(spec); break;
      case LISTBOX:
      case COMBOBOX: control = Made<FakeListControl>(spec); break;
      case SCROLLBAR: control = Made<FakeControl>(spec); break;
    }
    // Recorded for controls from this method alone, so kinds and made do not line up once tabs,
    // plain windows or grids have been made or one list has been cleared.
    kinds.push_back(spec.kind);
    return control;
  }
  void SetDefaultButton(IControlWindow* button) override { defaultButton = button; }

  std::vector<ControlClass> kinds;
  IControlWindow* defaultButton = nullptr;
  // Plain pointers: an entry dangles once the owner of its window deletes it.
  std::vector<IControlWindow*> made;
  std::vector<std::unique_ptr<FakeGrid>> grids;
  // How many more windows it makes before refusing; negative: no end.
  int failAfter = -1;

 private:
  template <class Control>
  Control* Made(const ControlSpec& spec);
};

template <class Control>
Control* FakeFormView::Made(const ControlSpec& spec) {
  // The view becomes the parent. Text and styles are copied as asked, so a test sees what the item
  // requested, and the window is left hidden for the item to show.
  auto* control = new Control(this, spec.rect, spec.id);
  control->text = spec.text;
  control->style = spec.style;
  control->exStyle = spec.exStyle;
  made.push_back(control);
  return control;
}

class FakeFormDocument final : public IFormDocument {
 public:
  // Takes over the finder on construction and puts the former one back on destruction. current_ is
  // a single static that the destructor clears, so use one such document at a time.
  FakeFormDocument() : previous_(SetFormDocumentFinder(&Find)) { current_ = this; }
  ~FakeFormDocument() override {
    SetFormDocumentFinder(previous_);
    current_ = nullptr;
  }

  // What happened, in order: "read NAME", "write NAME", "set ITEMPROPERTY", "get ITEMPROPERTY".
  std::vector<std::string> log;
  // Object properties by instance and path, as strings; values, of any type, are read first.
  std::map<std::pair<CInstance*, std::string>, std::string> properties;
  std::map<std::pair<CInstance*, std::string>, CScriptValue> values;
  std::string userName;
  std::vector<CInstance*> readOnly;
  // An error that the write into this instance gives in place of succeeding.
  std::map<CInstance*, error_t> failingWrites;
  std::vector<std::pair<CInstance*, IDocumentView*>> notified;
  std::vector<IDocumentView*> views;
  // The instances each step reaches, by step text; an unknown step gives 118.
  std::map<std::string, std::vector<CInstance*>> steps;
  // What a step reaches from one start in particular, asked before steps.
  std::map<std::pair<CObject*, std::string>, std::vector<CInstance*>> stepsFrom;
  std::vector<CMetaType*> filters;
  // Counted by CreateIterator and DeleteIterator, so a test can check that no iterator is left
  // open.
  int liveIterators = 0;
  int deletedIterators = 0;

  // The access is logged before anything can refuse it. A read tries values first, then
  // properties, and fails if neither has the path. A write passes the read-only check and the
  // failing-write check before it is stored.
  error_t AccessPropertyByPath(CInstance* instance, const std::string& path, CScriptValue& value,
                               bool set) override {
    log.push_back((set ? "write " : "read ") + path);
    if (!set) {
      // Copy returns 0 on success; other results are reported as a lack of memory.
      if (const auto typed = values.find({instance, path}); typed != values.end())
        return value.Copy(typed->second) == 0 ? ERR_NONE : ERR_MEMORY;
      const auto found = properties.find({instance, path});
      if (found == properties.end()) return ERR_INVALID_PROPERTY_NAME;
      value.SetString(found->second.c_str());
      return ERR_NONE;
    }
    // This check comes first, so an instance that is also in failingWrites still gives the
    // permission error.
    if (std::find(readOnly.begin(), readOnly.end(), instance) != readOnly.end())
      return ERR_PERMISSION_DENIED;
    if (const auto failing = failingWrites.find(instance); failing != failingWrites.end())
      return failing->second;
    // Goes into properties and not into values, so a typed value under the same path still answers
    // later reads.
    properties[{instance, path}] = value.GetString();
    return ERR_NONE;
  }
  error_t NotifyInstanceChanged(CInstance* instance, bool, IDocumentView* sender) override {
    notified.push_back({instance, sender});
    return ERR_NONE;
  }
  // As the document does for every name but "Visible" and "Focus": the item's own handler.
  error_t AccessFormItemProperty(IDocumentView* formView, CFormNode* node, const char* name,
                                 CScriptValue& value, const CScriptValue* extra,
                                 bool set) override {
    // Logged before the node is checked, so attempts on a missing item show up as well.
    log.push_back((set ? "set " : "get ") + std::string(name));
    views.push_back(formView);
    if (node == nullptr || node->GetItem() == nullptr) return ERR_INVALID_ITEM_ID;
    // The item returns false both for a name it does not know and for a value it refuses, so the
    // two give the same error here.
    return node->GetItem()->Property(name, value, extra, node, set) ? ERR_NONE
                                                                    : ERR_INVALID_PROPERTY_VALUE;
  }
  error_t CreateIterator(CObject* start, const char* step, CMetaType* filter, const char*, bool,
                         CNavQuery*& out) override {
    out = nullptr;
    const std::vector<CInstance*>* reached = nullptr;
    if (const auto from = stepsFrom.find({start, step}); from != stepsFrom.end()) {
      reached = &from->second;
    } else if (const auto found = steps.find(step); found != steps.end()) {
      reached = &found->second;
    }
    // An unknown step leaves the out pointer null, records no filter and does not change the
    // iterator count.
    if (reached == nullptr) return ERR_UNKNOWN_REL_NAME;
    filters.push_back(filter);
    // The query is an empty object whose address serves as the key; the map owns it until
    // DeleteIterator. The address is taken before the pointer is moved. The elements are copied,
    // so later changes to steps do not reach a running iterator.
    auto query = std::make_unique<CNavQuery>();
    out = query.get();
    iterators_[out] = {std::move(query), *reached, 0};
    ++liveIterators;
    return ERR_NONE;
  }
  error_t GetNextInstance(CNavQuery* query, CInstance*& out) override {
    out = nullptr;
    const auto found = iterators_.find(query);
    if (found == iterators_.end()) return ERR_ILLEGAL_POSITION_ITERATOR;
    Iterator& iterator = found->second;
    // The end gives the same error as an unknown iterator. The position stays there, so asking
    // again gives the same answer.
    if (iterator.next == iterator.elements.size()) return ERR_ILLEGAL_POSITION_ITERATOR;
    out = iterator.elements[iterator.next++];
    return ERR_NONE;
  }
  error_t DeleteIterator(CNavQuery* query) override {
    // Erasing the entry destroys the query too. A second delete finds nothing and returns an error
    // without touching the counters.
    if (iterators_.erase(query) == 0) return ERR_ILLEGAL_POSITION_ITERATOR;
    --liveIterators;
    ++deletedIterators;
    return ERR_NONE;
  }
  std::string GetUserName() const override { return userName; }

 private:
  struct Iterator {
    std::unique_ptr<CNavQuery> query;
    std::vector<CInstance*> elements;
    std::size_t next = 0;
  };
  // Gives the current document for whatever instance is asked about.
  static IFormDocument* Find(CInstance&) { return current_; }

  // inline lets the static be defined inside the class in a header that several tests may include.
  static inline FakeFormDocument* current_ = nullptr;
  FormDocumentFinder previous_;
  std::map<CNavQuery*, Iterator> iterators_;
};

// Dialogs that record what they start with and let the test act as the user.
class FakeDialogs final : public IStandardDialogs {
 public:
  // Installs itself as the dialogs in use and keeps the former ones for the destructor to put
  // back.
  FakeDialogs() : previous_(SetStandardDialogs(this)) {}
  ~FakeDialogs() override { SetStandardDialogs(previous_); }

  // The start colour is recorded before the callback can change it. The callback runs even when
  // answer is false, so a test can change the dialog and then cancel it. The font and URL dialogs
  // work the same way.
  bool RunColour(CColourDialog& dialog) override {
    startColours.push_back(dialog.GetColor());
    if (onColour) onColour(dialog);
    return answer;
  }
  bool RunFont(CFontDialog& dialog) override {
    startFonts.push_back(dialog.Font());
    if (onFont) onFont(dialog);
    return answer;
  }
  bool RunUrl(CUrlDialog& dialog) override {
    startUrls.push_back(dialog.GetUrl());
    if (onUrl) onUrl(dialog);
    return answer;
  }
  // Titles add up over several dialogs, while rows holds those of the latest one. The selection is
  // put into the dialog even when the answer is false.
  bool RunListing(CListingDialog& dialog) override {
    listings.push_back(dialog.GetTitle());
    rows = dialog.GetItems();
    dialog.SetSelection(selection);
    return answer;
  }

  bool answer = true;
  int selection = -1;
  // An empty callback is skipped, which leaves the dialog with its start value.
  std::function<void(CColourDialog&)> onColour;
  std::function<void(CFontDialog&)> onFont;
  std::function<void(CUrlDialog&)> onUrl;
  std::vector<COLORREF> startColours;
  std::vector<LOGFONT> startFonts;
  std::vector<std::string> startUrls;
  std::vector<std::string> listings;
  std::vector<CListingDialog::Item> rows;

 private:
  IStandardDialogs* previous_;
};

}  // namespace zarn::testing
