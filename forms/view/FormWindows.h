// The windows of an open form over Qt widgets: a control or container window, the tab bar of
// a canvas with sheets, the frame a form lives in, and the form view, which holds a form's
// controls and fires its events. Each keeps the shadow style words that scripts read back.
#pragma once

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

class QTabBar;

namespace zarn {

class CFormContainerNode;
class CFormItem;
class CFormNode;
class CFormWindow;
class CInstance;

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
  void Invalidate(bool /*erase*/) override {
    if (widget_ != nullptr) widget_->update();
  }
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

// The form view's widget, which tells of its new size.
class CFormViewWidget final : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void(int width, int height)> onResize;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// The view of one user-defined form for one object: the widget every control of the form is
// a child of, the nodes of the form's items, their re-layout when it is resized, and the
// firing of the form's events from its controls' reports, with data exchange.
class CUserFormView final : public CQtWindow<IControlHost>, public IFormView {
 public:
  // widget: the view's widget, a child of the frame's, whose resizing re-lays the form out;
  // designSize: the client size the form was designed for; object: the one shown (not owned),
  // or none.
  CUserFormView(CFormViewWidget* widget, IControlWindow& frame, CSize designSize,
                CInstance* object = nullptr, bool modal = false, bool embedded = false);
  ~CUserFormView() override;

  // Builds the form's windows and nodes (false, with nothing left, when any cannot be made),
  // then fires CREATE and UPDATE on the whole tree and IN_FOCUS on the form, and applies the
  // object's read-only state.
  bool LoadForm(CFormWindow& form);
  // Sets closed and fires DELETE on the whole tree, writing the controls back only with
  // exchange. True for an embedded form or one closed already, false for a top-level one,
  // whose frame stays until DestroyIfClosed.
  bool CloseForm(bool exchange);
  // A closed form's frame goes, and the result is true; an open one stays.
  bool DestroyIfClosed() override;
  bool IsClosed() const { return closed_ != 0; }
  CInstance* GetObject() const { return object_; }
  std::uint32_t GetObjectOid() const { return oid_; }
  bool IsModal() const { return modal_ != 0; }
  bool IsEmbedded() const { return embedded_ != 0; }

  CFormContainerNode* GetRoot() const { return root_.get(); }
  CSize GetDesignSize() const { return designSize_; }
  // The node's item when the node is in this form's tree; null otherwise.
  CFormItem* GetNodeItem(CFormNode* node) const;
  CFormNode* FindNodeByName(const std::string& name) const;
  // The focus to the node's control; false when the node is not in the form.
  bool FocusNode(CFormNode* node);
  // A node's live visibility: a leaf's control, a canvas with its contents, a sheet selected
  // in its canvas (hidden, the next one is); false when the node is not in the form.
  bool ShowNode(CFormNode* node, bool show);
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
  IDocumentView* GetFormView() override { return this; }
  // The document's hints: the object changed (UPDATE on the whole tree), deleted (the form
  // closes without writing back), its mode changed (the read-only state again).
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
  // The event on the whole tree; UPDATE only while events are enabled.
  bool FireEventAll(int event, bool exchange);
  // Told of every report that reaches the view, after the item's own answer.
  std::function<void(int id, int event)> onEvent;

 private:
  // The radio buttons' runs, in creation order.
  void GroupRadioButtons();
  bool FireOn(CFormNode& node, int event);

  std::uint8_t closed_ = 0;
  CInstance* object_;
  std::uint32_t oid_ = 0;
  std::unique_ptr<CFormContainerNode> root_;
  IControlWindow* defaultButton_ = nullptr;
  CSize designSize_;
  std::uint8_t eventsEnabled_ = 1;
  std::uint8_t inControlEvent_ = 0;
  std::uint8_t modal_;
  std::uint8_t embedded_;
  std::vector<IControlWindow*> controls_;
};

}  // namespace zarn
