// The frames open forms live in: a top-level window owned by the main window, or a child
// window inside another view. The factory is registered when the main window is made.
#pragma once

#include <QWidget>
#include <memory>

#include "forms/FormWindow.h"

namespace zarn {

class CUserFormView;
class CQtFormFrame;
class CzARNWin32MainFrame;

// A form's frame widget, which holds the form's view and nodes for its lifetime. Closed, it
// goes.
class CFormFrameWidget final : public QWidget {
 public:
  CFormFrameWidget(QWidget* parent, Qt::WindowFlags flags);
  ~CFormFrameWidget() override;

  CQtFormFrame& Frame() { return *frame_; }
  CUserFormView* View() const { return view_.get(); }
  // The view fills the client area: the form's design size.
  CUserFormView& MakeHost(CSize designSize, CInstance* object, bool modal, bool embedded);

 private:
  std::unique_ptr<CQtFormFrame> frame_;
  std::unique_ptr<CUserFormView> view_;
};

class CFormFrameFactory final : public IFormFrameFactory {
 public:
  explicit CFormFrameFactory(CzARNWin32MainFrame& mainFrame) : mainFrame_(mainFrame) {}

  // The form's view, showing object.
  IDocumentView* CreateFrame(CFormWindow& form, CInstance* object, bool modal) override;
  IDocumentView* CreateAsChild(CFormWindow& form, CInstance* object, const CRect& rect,
                               IControlWindow& parent) override;

 private:
  CzARNWin32MainFrame& mainFrame_;
};

}  // namespace zarn
