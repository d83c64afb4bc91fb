// The windows of an open form over Qt widgets: a control or container window, the tab bar of
// a canvas with sheets, the frame a form lives in, and the plain host widget that holds a
// form's controls until the form view takes its place. Each keeps the shadow style words that
// scripts read back.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ControlWindow.h"
#include "platform/Document.h"

class QTabBar;

namespace zarn {

class CFormContainerNode;
class CFormWindow;

// What every Qt form window is over.
class CQtWidgetWindow {
 public:
  virtual ~CQtWidgetWindow() = default;
  // Null once the widget is gone.
  virtual QWidget* Widget() const = 0;
};

// A form window over widget. An owning one deletes the widget with itself (a control, a
// container's window); the frame and the host belong to their Qt parents.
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

// The host's widget, which tells of its new size.
class CFormHostWidget final : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void(int width, int height)> onResize;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// The form's host: the widget every control of the form is a child of, the nodes of the
// form's items, and their re-layout when it is resized. The form view takes its place.
class CFormHost final : public CQtWindow<IControlHost>, public IDocumentView {
 public:
  // widget: the host's widget, a child of the frame's, whose resizing re-lays the form out;
  // designSize: the client size the form was designed for.
  CFormHost(CFormHostWidget* widget, IControlWindow& frame, CSize designSize);
  ~CFormHost() override;

  // Builds the form's windows and nodes; false, with nothing left, when any cannot be made.
  bool Load(CFormWindow& form);
  CFormContainerNode* GetRoot() const { return root_.get(); }
  CSize GetDesignSize() const { return designSize_; }
  // The form view's size handler: the nodes follow the new client size.
  void OnSize(int width, int height);

  ITabControl* CreateTabControl(const CRect& rect, int id) override;
  IControlWindow* CreatePlainWindow(const std::string& title, const CRect& rect,
                                    int id) override;
  IGridControl* CreateGrid(const CRect& rect, int id, const GridShape& shape,
                           bool visible) override;
  bool FireNodeEvent(CFormNode* node, int event) override;
  IControlWindow* CreateControl(const ControlSpec& spec) override;
  void SetDefaultButton(IControlWindow* button) override { defaultButton_ = button; }
  IControlWindow* GetDefaultButton() const { return defaultButton_; }
  IDocumentView* GetFormView() override { return this; }
  void OnUpdate(IDocumentView*, long, CObject*) override {}

  // A control's report of the form event at the control of id. Until the form view fires
  // the events, the host runs the item's own answer (the ENTRY filter) and tells onEvent;
  // reports made while one is handled are dropped.
  void ControlEvent(int id, int event);
  std::function<void(int id, int event)> onEvent;

 private:
  // The radio buttons' runs, in creation order.
  void GroupRadioButtons();

  CSize designSize_;
  std::unique_ptr<CFormContainerNode> root_;
  std::vector<IControlWindow*> controls_;
  IControlWindow* defaultButton_ = nullptr;
  bool inControlEvent_ = false;
};

}  // namespace zarn
