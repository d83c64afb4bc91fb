// The windows of an open form over Qt widgets: a control or container window, the tab bar of
// a canvas with sheets, the frame a form lives in, and the form view, which holds a form's
// controls, handles its keyboard and fires its events. Each keeps the shadow style words that
// scripts read back.
#pragma once

#include <QColor>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DocumentSeams.h"
#include "platform/ControlWindow.h"
#include "platform/Document.h"

class QKeyEvent;
class QMouseEvent;
class QTabBar;

namespace zarn {

class CFormContainerNode;
class CFormItem;
class CFormNode;
class CFormWindow;
class CInstance;
class CzARNWin32Doc;

// What every Qt form window is over.
class CQtWidgetWindow {
 public:
  virtual ~CQtWidgetWindow() = default;
  // Null once the widget is gone.
  virtual QWidget* Widget() const = 0;
};

// A form window over widget. An owning one deletes the widget with itself (a control, a
// container's window); the frame and the form view belong to their Qt parents.
template <class Interface>
class CQtWindow : public Interface, public CQtWidgetWindow {
 public:
  CQtWindow(QWidget* widget, IControlWindow* parent, int id, bool owning)
      : widget_(widget), parent_(parent), id_(id), owning_(owning) {}
  ~CQtWindow() override {
    if (owning_) delete widget_.data();
  }
  CQtWindow(const CQtWindow&) = delete;
  CQtWindow& operator=(const CQtWindow&) = delete;

  QWidget* Widget() const override { return widget_.data(); }

  std::string GetWindowText() const override;
  void SetWindowText(const std::string& text) override;
  bool IsWindowVisible() const override { return widget_ != nullptr && widget_->isVisible(); }
  void ShowWindow(bool show) override {
    if (widget_ != nullptr) widget_->setVisible(show);
  }
  bool IsWindowEnabled() const override { return widget_ != nullptr && widget_->isEnabled(); }
  void EnableWindow(bool enable) override {
    if (widget_ != nullptr) widget_->setEnabled(enable);
  }
  std::uint32_t GetStyle() const override { return style_; }
  void ModifyStyle(std::uint32_t remove, std::uint32_t add, bool frameChanged) override {
    style_ = (style_ & ~remove) | add;
    StylesChanged(frameChanged);
  }
  std::uint32_t GetExStyle() const override { return exStyle_; }
  void ModifyStyleEx(std::uint32_t remove, std::uint32_t add, bool frameChanged) override {
    exStyle_ = (exStyle_ & ~remove) | add;
    StylesChanged(frameChanged);
  }
  void SetFont(const CFont& font, bool redraw) override;
  // A control of a form view takes its node's live colours again.
  void Invalidate(bool erase) override;
  CRect GetWindowRect() const override;
  CRect GetClientRect() const override;
  void MoveWindow(const CRect& rect, bool repaint) override;
  int GetDlgCtrlID() const override { return id_; }
  void SetFocus() override {
    if (widget_ != nullptr) widget_->setFocus();
  }
  IControlWindow* GetParentWindow() const override { return parent_; }

 protected:
  // A frame turns its words into window hints; a control's words are only read back.
  virtual void StylesChanged(bool /*frameChanged*/) {}

 private:
  QPointer<QWidget> widget_;
  IControlWindow* parent_;
  int id_;
  bool owning_;
  std::uint32_t style_ = 0;
  std::uint32_t exStyle_ = 0;
};

// A canvas's tab bar: one tab per sheet, no pages.
class CQtTabControl final : public CQtWindow<ITabControl> {
 public:
  CQtTabControl(QTabBar* bar, IControlWindow* parent, int id);
  void InsertTab(int index, const std::string& label) override;
  int GetTabCount() const override;
  int GetCurSel() const override;

 private:
  QTabBar* bar_;
};

// The frame a form lives in. Its style words become window hints: a caption, a system menu
// with its close button, the minimise and maximise boxes, context help, on top; without
// WS_THICKFRAME its size is fixed.
class CQtFormFrame final : public CQtWindow<IControlWindow> {
 public:
  explicit CQtFormFrame(QWidget* frame) : CQtWindow(frame, nullptr, 0, false) {}

 protected:
  void StylesChanged(bool frameChanged) override;
};

class CGridView;
class CUserFormView;

// The form view's widget: its size, background, mouse and focus go to the view, and so do the
// keys pressed in the controls it holds (the view moves the focus and presses the default
// button itself).
class CFormViewWidget final : public QWidget {
 public:
  explicit CFormViewWidget(QWidget* parent);
  ~CFormViewWidget() override;
  // Null detaches the widget from its view.
  void SetView(CUserFormView* view) { view_ = view; }
  CUserFormView* View() const { return view_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A key pressed in one of the controls; true when the view took it.
  bool OnControlKey(QWidget& control, QKeyEvent& key);
  CUserFormView* view_ = nullptr;
};

// Whether widget is still there and still shows view; view is compared, never followed, so
// this holds after handlers that may have destroyed either.
bool Shows(const QPointer<QWidget>& widget, const CUserFormView* view);

// The view of one user-defined form for one object: the widget every control of the form is
// a child of, the nodes of the form's items, their re-layout when it is resized, the keyboard
// of the form, and the firing of the form's events from its controls' reports, with data
// exchange. A view of an object in a project document joins that document's script form
// views (embedded: drawable form views) as it is made and leaves them when destroyed.
class CUserFormView final : public CQtWindow<IControlHost>, public IFormView {
 public:
  // widget: the view's widget, a child of the frame's, whose resizing re-lays the form out;
  // designSize: the client size the form was designed for; object: the one shown (not owned),
  // or none.
  CUserFormView(CFormViewWidget* widget, IControlWindow& frame, CSize designSize,
                CInstance* object = nullptr, bool modal = false, bool embedded = false);
  // Closes the form without writing back when it was still open, leaves the document's list
  // (a modal form ending the modal loop), and gives the focus back to the main window.
  ~CUserFormView() override;

  // Builds the form's windows and nodes (false, with nothing left, when any cannot be made),
  // then fires CREATE and UPDATE on the whole tree and IN_FOCUS on the form, applies the
  // object's read-only state, and focuses the first tab stop, the default button highlighted.
  bool LoadForm(CFormWindow& form);
  // Sets closed and fires DELETE on the whole tree, writing the controls back only with
  // exchange; a modal form ends the modal loop. True for an embedded form or one closed
  // already, false for a top-level one, whose frame stays until DestroyIfClosed.
  bool CloseForm(bool exchange) override;
  // A closed form's frame goes (once the event loop is back), and the result is true; an open
  // one stays.
  bool DestroyIfClosed() override;
  bool IsClosed() const override { return closed_ != 0; }
  void ForgetDocument() override;
  CInstance* GetObject() const { return object_; }
  std::uint32_t GetObjectOid() const { return oid_; }
  bool IsModal() const { return modal_ != 0; }
  bool IsEmbedded() const { return embedded_ != 0; }

  CFormContainerNode* GetRoot() const override { return root_.get(); }
  CSize GetDesignSize() const { return designSize_; }
  // The node's item when the node is in this form's tree; null otherwise.
  CFormItem* GetNodeItem(CFormNode* node) const override;
  CFormNode* FindNodeByName(const std::string& name) const override;
  // The focus to the node's control; false when the node is not in the form.
  bool FocusNode(CFormNode* node) override;
  // A node's live visibility: a leaf's control, a canvas with its contents, a sheet selected
  // in its canvas (hidden, the next one is); false when the node is not in the form.
  bool ShowNode(CFormNode* node, bool show) override;
  // The form view's size handler: the nodes follow the new client size.
  void OnSize(int width, int height);

  ITabControl* CreateTabControl(const CRect& rect, int id) override;
  IControlWindow* CreatePlainWindow(const std::string& title, const CRect& rect,
                                    int id) override;
  IGridControl* CreateGrid(const CRect& rect, int id, const GridShape& shape,
                           bool visible) override;
  IControlWindow* CreateControl(const ControlSpec& spec) override;
  void SetDefaultButton(IControlWindow* button) override { defaultButton_ = button; }
  IControlWindow* GetDefaultButton() const { return defaultButton_; }
  // The push button that carries the default style now; null for none.
  IControlWindow* GetHighlightedButton() const { return highlightedButton_; }
  IDocumentView* GetFormView() override { return this; }
  // The document's hints: the object changed (UPDATE on the whole tree), deleted (the form
  // closes without writing back), find view and find active view (the frame activated),
  // mode changed (the read-only state again), reloaded (the object found again by its oid).
  void OnModelUpdate(IDocumentView* sender, long hint, CInstance* instance);
  void OnUpdate(IDocumentView* sender, long hint, CObject* object) override;

  // The event at the control of id, as its notification reports it: the item's own answer
  // (the ENTRY filter) runs, then the node's event with data exchange. Nothing fires without
  // an object, on a closed form, or while a control event is handled (the filter writing its
  // text back); false then.
  bool FireControlEvent(int id, int event);
  // The same for the node, closed or not.
  bool FireNodeEvent(CFormNode* node, int event) override;
  // The event on the form's own node.
  bool FireFormEvent(int event);
  // The event on the whole tree; UPDATE only while events are enabled. A handler that
  // destroys the form or the object stops the walk.
  bool FireEventAll(int event, bool exchange);
  // Told of every report that reaches the view, after the item's own answer.
  std::function<void(int id, int event)> onEvent;

  // --- The keyboard, the commands and the mouse (UserFormViewInput.cpp)

  // The default style goes to the push button of id, or back to the form's default button
  // for any other control.
  void HighlightDefaultButton(int id);
  // The next (previous) tab stop after the focused control gets the focus, highlighted.
  void TabFocus(bool backwards);
  // The next (previous) control of the focused control's group, highlighted; false when the
  // focus is in no control of the form.
  bool MoveInGroup(bool backwards);
  // Enter: the highlighted button's CLICK, posted; a beep when it is disabled.
  void PressDefaultButton();
  // Escape: what the frame's close box does, for a frame that has one: the frame goes, and
  // the form with it, without writing back. False, nothing done, for a frame without one.
  bool CloseAsCloseBox();
  // Each grid's open cell edit is stored as the editor's losing the focus stores it, so that
  // what the form reads or writes back next holds what was typed.
  void StoreCellEdits();
  // The object type's help page in the project's help instance.
  void ShowHelp();
  // Copy, Cut, Paste, Undo and Select All go to the focused control; Context Sensitive Help
  // shows the help page. False for any other command.
  bool OnCommand(unsigned id);
  // Each node's control takes the node's live colours; the view's background is the form's.
  void ApplyColours(IControlWindow& control);
  QColor BackgroundColour() const;
  // A mouse message at point of the view's own client area: the form's CLICK or D_CLICK for
  // a left press, then, embedded, the same message reposted to the host at its point.
  void OnMouse(QMouseEvent& event);
  void OnFocus(bool in);
  // An embedded form's mouse messages in the host window's client coordinates; unset, they
  // are posted to the frame's parent widget.
  std::function<void(QEvent::Type type, QPoint point, Qt::MouseButton button,
                     Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)>
      repostMouse;
  // Told when an embedded form's view is destroyed, so that its FORM drawable forgets it.
  std::function<void()> onDestroyEmbedded;

 private:
  // The radio buttons' runs, in creation order.
  void GroupRadioButtons();
  bool FireOn(CFormNode& node, int event);
  // After a handler: the view and its object are still there.
  bool GoOn(const QPointer<QWidget>& alive) const;
  // LoadForm's last step.
  void FocusFirst();
  // The form's control that is or holds the focus widget; null for none.
  IControlWindow* FocusedControl() const;
  // Where the focus stands among the controls for Tab: the focused control's index; between
  // the controls made before and after a focused grid; none (-1 forwards, the count
  // backwards).
  int TabPosition(bool backwards) const;
  void FocusAndHighlight(IControlWindow& control);

  std::uint8_t closed_ = 0;
  CInstance* object_;
  std::uint32_t oid_ = 0;
  CzARNWin32Doc* document_ = nullptr;
  std::unique_ptr<CFormContainerNode> root_;
  IControlWindow* defaultButton_ = nullptr;
  IControlWindow* highlightedButton_ = nullptr;
  CSize designSize_;
  std::uint8_t eventsEnabled_ = 1;
  std::uint8_t inControlEvent_ = 0;
  std::uint8_t modal_;
  std::uint8_t embedded_;
  std::vector<IControlWindow*> controls_;
  // The grids, which are no controls of the tab order, each with the number of controls
  // made before it.
  struct GridPlace {
    QPointer<QWidget> widget;
    CGridView* grid;
    std::size_t before;
  };
  std::vector<GridPlace> grids_;
};

}  // namespace zarn
