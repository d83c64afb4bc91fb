// The form view's input and looks: the keys pressed in its controls (focus moves, the default
// button, help, the edit commands), its own mouse and focus messages, and the colours of its
// controls and background.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>

#include "app/zARNWin32Doc.h"
#include "forms/FormNode.h"
#include "forms/FormItem.h"
#include "forms/view/FormWindows.h"
#include "forms/view/GridView.h"
#include "platform/Command.h"
#include "platform/qt/QtColour.h"

namespace zarn {
namespace {

QWidget* WidgetOf(const IControlWindow& control) {
  auto* window = dynamic_cast<const CQtWidgetWindow*>(&control);
  return window != nullptr ? window->Widget() : nullptr;
}

// The button's kind is a number within the BS_TYPEMASK bits, not a flag, so it is masked out and
// compared whole. A null control fails the cast and gives false.
bool IsPushButton(const IControlWindow* control) {
  if (dynamic_cast<const IButtonControl*>(control) == nullptr) return false;
  const std::uint32_t type = control->GetStyle() & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// Shown and enabled within the view, also before the view's window first shows.
bool CanTakeFocus(const IControlWindow& control, const QWidget* view) {
  QWidget* widget = WidgetOf(control);
  return widget != nullptr && view != nullptr && widget->isVisibleTo(view) && widget->isEnabled();
}

void SetDefaultStyle(IControlWindow* button, bool on) {
  if (auto* push = dynamic_cast<IButtonControl*>(button))
    push->SetButtonStyle(on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, true);
}

// Of the widget or one of its ancestors below stop.
template <class W>
W* WithinControl(QWidget* widget, const QWidget* stop) {
  for (; widget != nullptr && widget != stop; widget = widget->parentWidget()) {
    if (auto* found = qobject_cast<W*>(widget)) return found;
  }
  return nullptr;
}

// The grid that is or holds widget, below stop.
CGridView* GridOf(QWidget* widget, const QWidget* stop) {
  for (; widget != nullptr && widget != stop; widget = widget->parentWidget()) {
    if (auto* grid = dynamic_cast<CGridView*>(widget)) return grid;
  }
  return nullptr;
}

struct EditKey {
  QKeySequence::StandardKey key;
  unsigned command;
};

constexpr EditKey kEditKeys[] = {
    {QKeySequence::Copy, ID_EDIT_COPY},   {QKeySequence::Cut, ID_EDIT_CUT},
    {QKeySequence::Paste, ID_EDIT_PASTE}, {QKeySequence::Undo, ID_EDIT_UNDO},
    {QKeySequence::SelectAll, ID_EDIT_SELECT_ALL},
};

// Asks Qt for the platform's own bindings, so one command may answer to several key combinations.
// Zero means no edit key, so no command in the table may be 0.
unsigned EditCommandOf(const QKeyEvent& key) {
  for (const EditKey& edit : kEditKeys) {
    if (key.matches(edit.key)) return edit.command;
  }
  return 0;
}

}  // namespace

// --- The widget ----------------------------------------------------------------------------

CFormViewWidget::CFormViewWidget(QWidget* parent) : QWidget(parent) {
  // Every key pressed in a control passes here first, however deep its widget lies.
  qApp->installEventFilter(this);
}

CFormViewWidget::~CFormViewWidget() { qApp->removeEventFilter(this); }

void CFormViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (view_ != nullptr) view_->OnSize(width(), height());
}

void CFormViewWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(),
                   view_ != nullptr ? view_->BackgroundColour() : palette().button().color());
}

void CFormViewWidget::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (view_ != nullptr) view_->OnMouse(*event);
}

void CFormViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  QWidget::mouseDoubleClickEvent(event);
  if (view_ != nullptr) view_->OnMouse(*event);
}

void CFormViewWidget::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  if (view_ != nullptr) view_->OnMouse(*event);
}

void CFormViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (view_ != nullptr) view_->OnMouse(*event);
}

void CFormViewWidget::focusInEvent(QFocusEvent* event) {
  if (view_ != nullptr) view_->OnFocus(true);
  QWidget::focusInEvent(event);
}

void CFormViewWidget::focusOutEvent(QFocusEvent* event) {
  if (view_ != nullptr) view_->OnFocus(false);
  QWidget::focusOutEvent(event);
}

// Installed on the application, this sees events from all over the program, so it narrows them by
// type and then by place. True keeps the event from the control; false lets it go on as usual.
bool CFormViewWidget::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (view_ == nullptr || (type != QEvent::KeyPress && type != QEvent::ShortcutOverride))
    return false;
  auto* control = qobject_cast<QWidget*>(watched);
  // isAncestorOf stops at window borders, so keys in a separate window such as a combo box's popup
  // list are left alone.
  if (control == nullptr || !isAncestorOf(control)) return false;
  auto& key = static_cast<QKeyEvent&>(*event);
  if (type == QEvent::ShortcutOverride) {
    // Help and the edit keys are the form's, not the main window's commands.
    if (key.key() != Qt::Key_F1 && EditCommandOf(key) == 0) return false;
    // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes the
    // key arrive as an ordinary KeyPress, which comes back through this filter and reaches
    // OnControlKey.
    key.accept();
    return true;
  }
  return OnControlKey(*control, key);
}

bool CFormViewWidget::OnControlKey(QWidget& control, QKeyEvent& key) {
  // A multi-line edit keeps its Tab and Enter; every other control hands them to the form.
  const bool multiLine = WithinControl<QPlainTextEdit>(&control, this) != nullptr;
  CGridView* grid = GridOf(&control, this);
  const Qt::KeyboardModifiers modifiers = key.modifiers();
  if (key.key() == Qt::Key_F1) {
    view_->ShowHelp();
    return true;
  }
  if (const unsigned command = EditCommandOf(key)) {
    // Posted to the focused control; nothing for one that does not edit.
    view_->OnCommand(command);
    return true;
  }
  switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (multiLine || (modifiers & (Qt::ControlModifier | Qt::AltModifier)) != 0) return false;
      if (grid != nullptr) {
        // Leaving the grid ends its edit.
        const QPointer<CFormViewWidget> alive(this);
        grid->EndEdit();
        // EndEdit may run code that destroys this widget or detaches its view, so both are tested
        // before the focus moves. The key still counts as handled.
        if (alive == nullptr || view_ == nullptr) return true;
      }
      view_->TabFocus(key.key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier) != 0);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (multiLine) return false;
      // In a cell's editor Enter ends the cell's edit, as in any table, and closes no form.
      if (grid != nullptr && grid->Editor() != nullptr &&
          (grid->Editor() == &control || grid->Editor()->isAncestorOf(&control))) {
        grid->EndEdit();
        return true;
      }
      view_->PressDefaultButton();
      return true;
    case Qt::Key_Escape:
      return view_->CloseAsCloseBox();
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      // Edits, lists and combo boxes move within themselves; buttons move within the group.
      if (WithinControl<QAbstractButton>(&control, this) == nullptr) return false;
      return view_->MoveInGroup(key.key() == Qt::Key_Left || key.key() == Qt::Key_Up);
    default:
      return false;
  }
}

// --- The view's keyboard ---------------------------------------------------------------------

IControlWindow* CUserFormView::FocusedControl() const {
  QWidget* view = Widget();
  QWidget* focus = QApplication::focusWidget();
  // Before the frame first shows, Qt keeps the focus asked for until the window is active.
  if ((focus == nullptr || view == nullptr || !view->isAncestorOf(focus)) && view != nullptr)
    focus = view->window()->focusWidget();
  if (focus == nullptr) return nullptr;
  // The focus may sit on an inner widget, so a control counts as focused when it holds the focus
  // widget. On null, TabPosition goes on to look through the grids.
  for (IControlWindow* control : controls_) {
    QWidget* widget = WidgetOf(*control);
    if (widget != nullptr && (widget == focus || widget->isAncestorOf(focus))) return control;
  }
  return nullptr;
}

// The Tab reason makes a Qt line edit select its text. The highlight then moves to this control if
// it is a push button, or back to the default button.
void CUserFormView::FocusAndHighlight(IControlWindow& control) {
  if (QWidget* widget = WidgetOf(control)) widget->setFocus(Qt::TabFocusReason);
  HighlightDefaultButton(control.GetDlgCtrlID());
}

// Gives the index that TabFocus steps away from. With no focus in the view it lies just outside
// the list: -1 forwards, so the first step lands on 0, or count backwards, so it lands on count -
// 1.
int CUserFormView::TabPosition(bool backwards) const {
  const int count = static_cast<int>(controls_.size());
  const auto found = std::find(controls_.begin(), controls_.end(), FocusedControl());
  if (found != controls_.end()) return static_cast<int>(found - controls_.begin());
  QWidget* focus = QApplication::focusWidget();
  for (const GridPlace& place : grids_) {
    QWidget* grid = place.widget.data();
    if (grid == nullptr || focus == nullptr || (grid != focus && !grid->isAncestorOf(focus)))
      continue;
    // A grid stands between two controls and has no index of its own here. With before = 3,
    // backwards starts at 3 and steps to 2, while forwards starts at 2 and steps to 3.
    const int before = static_cast<int>(place.before);
    return backwards ? before : before - 1;
  }
  return backwards ? count : -1;
}

void CUserFormView::TabFocus(bool backwards) {
  const int count = static_cast<int>(controls_.size());
  if (count == 0) return;
  const int at = TabPosition(backwards);
  // At most count steps, enough to try each control once, a focused one last. If none has
  // WS_TABSTOP and can take the focus, the focus stays where it is.
  for (int step = 1; step <= count; ++step) {
    // C++ keeps the sign of a negative remainder, so count is added before the second modulo. With
    // five controls, one step back from 0 gives -1, then 4.
    const int index = ((at + (backwards ? -step : step)) % count + count) % count;
    IControlWindow* control = controls_[index];
    if ((control->GetStyle() & WS_TABSTOP) != 0 && CanTakeFocus(*control, Widget())) {
      FocusAndHighlight(*control);
      return;
    }
  }
}

// Gives false only when no control of the view has the focus. A group with nothing else to focus
// still gives true, so the arrow key is used up.
bool CUserFormView::MoveInGroup(bool backwards) {
  const auto found = std::find(controls_.begin(), controls_.end(), FocusedControl());
  if (found == controls_.end()) return false;
  const int at = static_cast<int>(found - controls_.begin());
  // The group runs from the last WS_GROUP at or before the control to the next one after it.
  int first = at;
  while (first > 0 && (controls_[first]->GetStyle() & WS_GROUP) == 0) --first;
  int end = at + 1;
  const int count = static_cast<int>(controls_.size());
  while (end < count && (controls_[end]->GetStyle() & WS_GROUP) == 0) ++end;
  const int length = end - first;
  for (int step = 1; step < length; ++step) {
    // The offset counts from the group's first control. For a group at 3 to 5 with the focus on 5,
    // one step forwards gives (2 + 1) % 3 = 0, which is control 3.
    const int offset = ((at - first + (backwards ? -step : step)) % length + length) % length;
    IControlWindow* control = controls_[first + offset];
    if (CanTakeFocus(*control, Widget())) {
      FocusAndHighlight(*control);
      break;
    }
  }
  return true;
}

// TabFocus does not report whether it found a control, so FocusedControl is asked afterwards. With
// no control focused, the form's default button gets the highlight.
void CUserFormView::FocusFirst() {
  TabFocus(false);
  IControlWindow* focused = FocusedControl();
  if (focused == nullptr) {
    HighlightDefaultButton(0);
    return;
  }
  // An entry's whole text is selected, ready to be typed over.
  if (auto* line = qobject_cast<QLineEdit*>(WidgetOf(*focused))) line->selectAll();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(WidgetOf(*focused))) plain->selectAll();
}

// Moves the default look from one button to another and records its holder for PressDefaultButton.
// An id of 0, an unknown id or a control that is no push button gives the look back to
// defaultButton_.
void CUserFormView::HighlightDefaultButton(int id) {
  CFormNode* node = root_ != nullptr && id != 0 ? root_->FindById(id) : nullptr;
  IControlWindow* control = node != nullptr ? node->GetControl() : nullptr;
  if (IsPushButton(control)) {
    if (highlightedButton_ != control) SetDefaultStyle(highlightedButton_, false);
    SetDefaultStyle(control, true);
    highlightedButton_ = control;
    return;
  }
  if (highlightedButton_ == defaultButton_) return;
  SetDefaultStyle(highlightedButton_, false);
  SetDefaultStyle(defaultButton_, true);
  highlightedButton_ = defaultButton_;
}

void CUserFormView::PressDefaultButton() {
  IControlWindow* button = highlightedButton_;
  if (button == nullptr) return;
  if (!button->IsWindowEnabled()) {
    QApplication::beep();
    return;
  }
  // As the button's own click would, once the key's handling is over.
  auto* widget = static_cast<CFormViewWidget*>(Widget());
  if (widget == nullptr) return;
  // The widget is the timer's context, so the click is dropped if the widget goes first. The view
  // is looked up again and the button kept by id only, since either may be gone by then.
  QTimer::singleShot(0, widget, [widget, id = button->GetDlgCtrlID()] {
    if (CUserFormView* view = widget->View()) view->FireControlEvent(id, FORM_EVENT_CLICK);
  });
}

// Closes only a form that is not embedded and whose frame has WS_SYSMENU. True means that closing
// was asked for; the window may still refuse its close event.
bool CUserFormView::CloseAsCloseBox() {
  const IControlWindow* frame = GetParentWindow();
  QWidget* widget = Widget();
  if (embedded_ != 0 || frame == nullptr || widget == nullptr ||
      (frame->GetStyle() & WS_SYSMENU) == 0)
    return false;
  widget->window()->close();
  return true;
}

void CUserFormView::ShowHelp() {
  if (document_ != nullptr && object_ != nullptr)
    document_->ShowMetaModelHelp(object_, nullptr, false);
}

bool CUserFormView::OnCommand(unsigned id) {
  if (id == ID_CONTEXT_HELP) {
    ShowHelp();
    return true;
  }
  QWidget* focus = QApplication::focusWidget();
  QWidget* view = Widget();
  if (focus == nullptr || view == nullptr || !view->isAncestorOf(focus)) return false;
  QLineEdit* line = WithinControl<QLineEdit>(focus, view);
  // With the focus on an editable combo box itself, its inner line edit takes the command. A combo
  // box that is not editable has none, so the command goes unhandled.
  if (auto* combo = WithinControl<QComboBox>(focus, view); combo != nullptr && line == nullptr)
    line = combo->lineEdit();
  if (line != nullptr) {
    switch (id) {
      case ID_EDIT_COPY: line->copy(); return true;
      case ID_EDIT_CUT: line->cut(); return true;
      case ID_EDIT_PASTE: line->paste(); return true;
      case ID_EDIT_UNDO: line->undo(); return true;
      case ID_EDIT_SELECT_ALL: line->selectAll(); return true;
      default: return false;
    }
  }
  if (auto* plain = WithinControl<QPlainTextEdit>(focus, view)) {
    switch (id) {
      case ID_EDIT_COPY: plain->copy(); return true;
      case ID_EDIT_CUT: plain->cut(); return true;
      case ID_EDIT_PASTE: plain->paste(); return true;
      case ID_EDIT_UNDO: plain->undo(); return true;
      case ID_EDIT_SELECT_ALL:
        plain->selectAll();
        plain->ensureCursorVisible();
        return true;
      default: return false;
    }
  }
  return false;
}

// --- Colours -------------------------------------------------------------------------------

void CUserFormView::ApplyColours(IControlWindow& control) {
  QWidget* widget = WidgetOf(control);
  CFormNode* node =
      root_ != nullptr && &control != this ? root_->FindById(control.GetDlgCtrlID()) : nullptr;
  // The root is left out because BackgroundColour supplies its colour; a control without a node
  // keeps the colours it has.
  if (widget == nullptr || node == nullptr || node == root_.get()) return;
  const QColor fg = ToQColor(node->GetFg());
  const QColor bg = ToQColor(node->GetBg());
  QPalette palette = widget->palette();
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(role, fg);
  for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
    palette.setColor(role, bg);
  widget->setPalette(palette);
  // Widgets such as labels do not fill their own background, so without this the Window colour
  // would not show.
  widget->setAutoFillBackground(true);
}

QColor CUserFormView::BackgroundColour() const {
  if (root_ != nullptr) return ToQColor(root_->GetBg());
  QWidget* widget = Widget();
  return widget != nullptr ? widget->palette().button().color() : QColor();
}

// --- Mouse and focus -------------------------------------------------------------------------

void CUserFormView::OnMouse(QMouseEvent& event) {
  const QEvent::Type type = event.type();
  // FireFormEvent may run code that destroys the widget or this view, so the widget is guarded
  // first and Shows is asked before embedded_ is read.
  const QPointer<QWidget> alive(Widget());
  if (event.button() == Qt::LeftButton) {
    if (type == QEvent::MouseButtonPress) FireFormEvent(FORM_EVENT_CLICK);
    if (type == QEvent::MouseButtonDblClick) FireFormEvent(FORM_EVENT_D_CLICK);
  }
  if (!Shows(alive, this) || embedded_ == 0) return;
  // The view fills its frame, a child of the host window.
  QWidget* frame = alive->parentWidget();
  QWidget* host = frame != nullptr ? frame->parentWidget() : nullptr;
  if (host == nullptr) return;
  // Going through screen coordinates takes in the places of both view and frame. With the frame at
  // (10, 20) in the host and the view at its corner, (5, 5) becomes (15, 25).
  const QPoint point = host->mapFromGlobal(alive->mapToGlobal(event.position().toPoint()));
  if (repostMouse) {
    repostMouse(type, point, event.button(), event.buttons(), event.modifiers());
    return;
  }
  // The event queue takes ownership and deletes the event after delivery, so it must be made with
  // new. The host handles it once control is back in the event loop.
  QCoreApplication::postEvent(
      host, new QMouseEvent(type, QPointF(point), host->mapToGlobal(QPointF(point)),
                            event.button(), event.buttons(), event.modifiers()));
}

void CUserFormView::OnFocus(bool in) {
  FireFormEvent(in ? FORM_EVENT_IN_FOCUS : FORM_EVENT_OUT_FOCUS);
}

}  // namespace zarn
