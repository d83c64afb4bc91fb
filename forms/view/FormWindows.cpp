// Form windows over Qt widgets.
#include "forms/view/FormWindows.h"

#include <QResizeEvent>
#include <QTabBar>
#include <cstdlib>

#include "app/zARNWin32Doc.h"
#include "forms/FormContainer.h"
#include "forms/FormItem.h"
#include "forms/FormNode.h"
#include "forms/FormWindow.h"
#include "forms/view/GridView.h"
#include "forms/view/FormControls.h"
#include "model/Instance.h"
#include "platform/GdiObject.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtText.h"

namespace zarn {
namespace {

// QRect::right() and bottom() name the last pixel inside, while a CRect ends one past it, so the
// far edges are left plus width and top plus height. A widget at left 10 with width 5 gives right
// 15, where QRect::right() would give 14.
CRect ToRect(const QRect& rect) {
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect ToQRect(const CRect& rect) {
  return {rect.left, rect.top, rect.Width(), rect.Height()};
}

}  // namespace

template <class Interface>
std::string CQtWindow<Interface>::GetWindowText() const {
  return widget_ != nullptr ? FromQString(widget_->windowTitle()) : std::string();
}

template <class Interface>
void CQtWindow<Interface>::SetWindowText(const std::string& text) {
  if (widget_ != nullptr) widget_->setWindowTitle(ToQString(text));
}

template <class Interface>
void CQtWindow<Interface>::SetFont(const CFont& font, bool redraw) {
  if (widget_ == nullptr) return;
  widget_->setFont(LogFontToQFont(font.GetLogFont()));
  if (redraw) widget_->update();
}

template <class Interface>
void CQtWindow<Interface>::Invalidate(bool /*erase*/) {
  if (widget_ == nullptr) return;
  // A window whose parent is not a form view fails the cast and is only repainted.
  if (auto* view = dynamic_cast<CUserFormView*>(parent_)) view->ApplyColours(*this);
  widget_->update();
}

template <class Interface>
CRect CQtWindow<Interface>::GetWindowRect() const {
  if (widget_ == nullptr) return {};
  // A top-level window answers with its outer frame in screen coordinates, a child with its box in
  // its parent's coordinates.
  return ToRect(widget_->isWindow() ? widget_->frameGeometry() : widget_->geometry());
}

template <class Interface>
CRect CQtWindow<Interface>::GetClientRect() const {
  if (widget_ == nullptr) return {};
  return {0, 0, widget_->width(), widget_->height()};
}

// Takes the same kind of rectangle GetWindowRect gives: the outer frame for a top-level window,
// the box in the parent for a child.
template <class Interface>
void CQtWindow<Interface>::MoveWindow(const CRect& rect, bool repaint) {
  if (widget_ == nullptr) return;
  QRect client = ToQRect(rect);
  if (widget_->isWindow()) {
    // The outer rectangle less the frame's edges and caption.
    const QRect outer = widget_->frameGeometry();
    const QRect inner = widget_->geometry();
    // setGeometry places the client area, so the frame's edges come off first. With edges of 8 and
    // a caption of 30, a rect of 0, 0, 400, 300 becomes a client area at 8, 30 that is 384 wide
    // and 262 high.
    client.adjust(inner.left() - outer.left(), inner.top() - outer.top(),
                  inner.right() - outer.right(), inner.bottom() - outer.bottom());
    // A fixed size moves with the window.
    if (widget_->minimumSize() == widget_->maximumSize()) widget_->setFixedSize(client.size());
  }
  widget_->setGeometry(client);
  if (repaint) widget_->update();
}

// The template's members are defined in this source file, so each interface used with them
// elsewhere needs its instantiation here, or the program does not link.
template class CQtWindow<IControlWindow>;
template class CQtWindow<ITabControl>;
template class CQtWindow<IControlHost>;
template class CQtWindow<IGridControl>;
template class CQtWindow<IEditControl>;
template class CQtWindow<IButtonControl>;
template class CQtWindow<IStaticControl>;
template class CQtWindow<IProgressControl>;
template class CQtWindow<IListControl>;

// --- The tab bar ----------------------------------------------------------------------------

CQtTabControl::CQtTabControl(QTabBar* bar, IControlWindow* parent, int id)
    : CQtWindow(bar, parent, id, true), bar_(bar) {}

// QTabBar makes the first tab inserted the current one and signals it, so the handler connected in
// CreateTabControl can run from here.
void CQtTabControl::InsertTab(int index, const std::string& label) {
  if (Widget() != nullptr) bar_->insertTab(index, ToQString(label));
}

int CQtTabControl::GetTabCount() const { return Widget() != nullptr ? bar_->count() : 0; }

int CQtTabControl::GetCurSel() const { return Widget() != nullptr ? bar_->currentIndex() : -1; }

// --- The frame ------------------------------------------------------------------------------

void CQtFormFrame::StylesChanged(bool frameChanged) {
  QWidget* frame = Widget();
  // A form embedded in another view has a child widget as its frame, and window hints and size
  // limits do not apply to that.
  if (frame == nullptr || !frame->isWindow()) return;
  const std::uint32_t style = GetStyle();
  const std::uint32_t exStyle = GetExStyle();
  // CustomizeWindowHint switches off the default title bar and buttons, so the window gets just
  // the hints that its style bits add below.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared. A window
  // with only WS_BORDER would pass a test against zero and wrongly get a title.
  if ((style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
  if ((style & WS_SYSMENU) != 0) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if ((style & WS_MINIMIZEBOX) != 0) flags |= Qt::WindowMinimizeButtonHint;
  if ((style & WS_MAXIMIZEBOX) != 0) flags |= Qt::WindowMaximizeButtonHint;
  if ((exStyle & WS_EX_CONTEXTHELP) != 0) flags |= Qt::WindowContextHelpButtonHint;
  if ((exStyle & WS_EX_TOPMOST) != 0) flags |= Qt::WindowStaysOnTopHint;
  if ((style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER)) == 0) flags |= Qt::FramelessWindowHint;
  // Equal minimum and maximum sizes are how the rest of the code recognises a frame the user
  // cannot size: MoveWindow and CreateFrame both test for it and then set a new fixed size.
  if ((style & WS_THICKFRAME) != 0) {
    frame->setMinimumSize(0, 0);
    frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    frame->setFixedSize(frame->size());
  }
  // With frameChanged false only the size limits follow the style. A caller changing several
  // styles can therefore leave the hints, which may recreate the window, to its last call.
  if (frameChanged && frame->windowFlags() != flags) {
    // New hints hide a window; it comes back as it was.
    const bool shown = frame->isVisible();
    frame->setWindowFlags(flags);
    if (shown) frame->show();
  }
}

// --- The view -------------------------------------------------------------------------------

bool Shows(const QPointer<QWidget>& widget, const CUserFormView* view) {
  // The view pointer is compared and never read, so the question may be asked about a view that a
  // handler has just destroyed. The QPointer is null once the widget is gone, and the view's
  // destructor clears the widget's link if the widget outlives it.
  const auto* shown = static_cast<const CFormViewWidget*>(widget.data());
  return shown != nullptr && shown->View() == view;
}

CUserFormView::CUserFormView(CFormViewWidget* widget, IControlWindow& frame, CSize designSize,
                             CInstance* object, bool modal, bool embedded)
    : CQtWindow(widget, &frame, 0, false),
      object_(object),
      oid_(object != nullptr ? object->GetOid() : 0),
      designSize_(designSize),
      modal_(modal ? 1 : 0),
      embedded_(embedded ? 1 : 0) {
  // Shows() relies on this link, so it must be set before any event is fired.
  widget->SetView(this);
  // Embedded, the host follows the pointer over the form too.
  if (embedded) widget->setMouseTracking(true);
  if (object != nullptr) document_ = dynamic_cast<CzARNWin32Doc*>(CzARNWin32Doc::OfFormObject(*object));
  if (document_ != nullptr && !(embedded ? document_->AddDrawableFormView(this)
                                         : document_->AddFormView(this))) {
    // Outside the document's lists the view would never be told of its object's deletion.
    object_ = nullptr;
    document_ = nullptr;
  }
}

CUserFormView::~CUserFormView() {
  // The stored cell's handler may close the form itself, which is why closed_ is tested again
  // afterwards. When CloseForm has already run, DELETE is not fired and the modal loop not ended a
  // second time.
  if (closed_ == 0) StoreCellEdits();
  if (closed_ == 0) {
    closed_ = 1;
    if (object_ != nullptr && inControlEvent_ == 0) FireEventAll(FORM_EVENT_DELETE, false);
    if (modal_ != 0 && embedded_ == 0) DocumentFrames().EndModalLoop(0);
  }
  if (embedded_ != 0) {
    if (onDestroyEmbedded) onDestroyEmbedded();
    if (document_ != nullptr) document_->RemoveDrawableFormView(this);
  } else if (document_ != nullptr) {
    document_->RemoveFormView(this);
  }
  auto* widget = static_cast<CFormViewWidget*>(Widget());
  if (widget != nullptr) {
    // From here on Shows() answers false for this view, though the widget still exists.
    widget->SetView(nullptr);
    QWidget* frame = widget->window();
    if (embedded_ == 0 && frame->parentWidget() != nullptr) frame->parentWidget()->activateWindow();
  }
  // The nodes delete the containers' windows while the view's widget still holds them.
  root_.reset();
}

bool CUserFormView::LoadForm(CFormWindow& form) {
  controls_.clear();
  grids_.clear();
  int counter = kFirstFormControlId;
  CFormContainerNode* root = nullptr;
  // The nodes call back into this view as their host, so controls_ and grids_ fill up in creation
  // order during this call.
  const bool built = form.CreateWindows(*this, counter, {0, 0}, root);
  // The root is owned before the result is looked at, so a half-built tree is freed as well.
  root_.reset(root);
  if (!built) {
    root_.reset();
    controls_.clear();
    grids_.clear();
    return false;
  }
  // Groups are runs in creation order, so they can be formed only when all the controls exist.
  GroupRadioButtons();
  const QPointer<QWidget> alive(Widget());
  if (object_ != nullptr && inControlEvent_ == 0) {
    // CREATE and UPDATE fill the controls through their default exchange.
    FireEventAll(FORM_EVENT_CREATE, true);
    // A handler may close the form or destroy the view. A form merely closed still counts as
    // loaded, since its view and nodes are there; only the remaining steps are left out.
    if (!GoOn(alive)) return Shows(alive, this) && root_ != nullptr;
    if (eventsEnabled_ != 0) FireEventAll(FORM_EVENT_UPDATE, true);
    if (!GoOn(alive)) return Shows(alive, this) && root_ != nullptr;
  }
  // This goes to the root node alone, whereas CREATE and UPDATE walk the whole tree.
  FireFormEvent(FORM_EVENT_IN_FOCUS);
  if (!GoOn(alive)) return Shows(alive, this) && root_ != nullptr;
  if (object_ != nullptr) root_->ApplyReadOnlyAll(object_->IsDocumentReadOnly());
  for (IControlWindow* control : controls_) ApplyColours(*control);
  FocusFirst();
  return true;
}

// Closes the form without destroying anything; DestroyIfClosed does that later. The result is
// false only when this call has closed a form that is not embedded and whose view is still there.
// A form already closed, an embedded one or a view gone meanwhile gives true.
bool CUserFormView::CloseForm(bool exchange) {
  if (closed_ != 0) return true;
  const QPointer<QWidget> alive(Widget());
  // Stored while closed_ is still 0, so that the handlers it runs find an open form.
  StoreCellEdits();
  // The store's handler may have closed the form or destroyed it.
  if (!Shows(alive, this) || closed_ != 0) return true;
  // Set before DELETE is fired: a handler of DELETE that closes the form again returns at once
  // instead of firing it twice.
  closed_ = 1;
  if (object_ != nullptr && inControlEvent_ == 0) FireEventAll(FORM_EVENT_DELETE, exchange);
  if (!Shows(alive, this)) return true;
  if (embedded_ != 0) return true;
  if (modal_ != 0) DocumentFrames().EndModalLoop(0);
  return false;
}

bool CUserFormView::DestroyIfClosed() {
  if (closed_ == 0) return false;
  // The document lets go of the view now; the view no longer reaches it.
  if (document_ != nullptr) {
    if (embedded_ != 0) {
      document_->RemoveDrawableFormView(this);
    } else {
      document_->RemoveFormView(this);
    }
    // Cleared so that the destructor does not take the view off the document's list again.
    document_ = nullptr;
  }
  if (QWidget* widget = Widget()) {
    // The frame owns the view; it goes once the event loop is back, never inside the walk
    // of a handler that asked for it. An embedded frame is a child of the diagram view.
    QWidget* frame = embedded_ != 0 ? widget->parentWidget() : widget->window();
    // For an embedded form this is the parent widget, because window() would be the top-level
    // window around the host view, and hiding that would take the host away too.
    if (frame != nullptr) {
      frame->hide();
      frame->deleteLater();
    }
  }
  return true;
}

void CUserFormView::ForgetDocument() {
  // Both pointers go before the form closes, so no DELETE event is fired on the object and the
  // destructor does not reach for the document.
  document_ = nullptr;
  object_ = nullptr;
  CloseForm(false);
}

void CUserFormView::OnUpdate(IDocumentView* sender, long hint, CObject* object) {
  OnModelUpdate(sender, hint, dynamic_cast<CInstance*>(object));
}

void CUserFormView::OnModelUpdate(IDocumentView* /*sender*/, long hint, CInstance* instance) {
  if (closed_ != 0 || object_ == nullptr || root_ == nullptr) return;
  // The flag is masked out so that a hint carrying it still matches the plain values below.
  const long kind = hint & ~HINT_VIEWS_ONLY;
  if (kind == HINT_RELOADED) {
    // The old object went with the old root: it is found again, never read.
    object_ = document_ != nullptr ? document_->FindInstanceByOid(oid_) : nullptr;
    if (object_ == nullptr) CloseForm(false);
    return;
  }
  // The object itself or what holds it.
  const bool holdsObject =
      instance != nullptr && (instance == object_ || object_->IsDescendantOf(instance, false));
  QWidget* frame = Widget() != nullptr ? Widget()->parentWidget() : nullptr;
  switch (kind) {
    case HINT_CHANGED:
      // The direction is the reverse of holdsObject: a change concerns the form when it is in its
      // object or below it. A null instance passes as well and updates the form.
      if (instance != nullptr && instance != object_ && !instance->IsDescendantOf(object_, false))
        return;
      // Does nothing while one of this form's own handlers runs, since eventsEnabled_ is 0 then;
      // without that, a handler changing the object would set off UPDATE again.
      FireEventAll(FORM_EVENT_UPDATE, true);
      if (QWidget* widget = Widget()) widget->update();
      break;
    case HINT_DELETED:
      if (!holdsObject) return;
      // Cleared first, so that CloseForm fires no DELETE event on an object being deleted.
      object_ = nullptr;
      CloseForm(false);
      break;
    case HINT_FIND_VIEW:
      // The first view that shows the instance claims the search; the others see a found view and
      // stay as they are.
      if (instance != object_ || document_ == nullptr || document_->GetFoundView() != nullptr)
        return;
      if (frame != nullptr) {
        frame->raise();
        frame->activateWindow();
      }
      document_->SetFoundView(this);
      break;
    case HINT_FIND_ACTIVE_VIEW:
      // Only the view that claimed HINT_FIND_VIEW answers, and it clears the claim so that a later
      // search starts afresh.
      if (instance != object_ || document_ == nullptr || document_->GetFoundView() != this) return;
      document_->SetFoundView(nullptr);
      if (frame != nullptr && frame->isMinimized()) {
        frame->showNormal();
        frame->activateWindow();
      }
      break;
    case HINT_MODE_CHANGED:
      if (holdsObject) root_->ApplyReadOnlyAll(object_->IsDocumentReadOnly());
      break;
    default:
      break;
  }
}

CFormItem* CUserFormView::GetNodeItem(CFormNode* node) const {
  // The node is looked up in the tree before it is read, so a pointer that is not in this form
  // gives null. FocusNode and ShowNode use this as their check.
  if (root_ == nullptr || node == nullptr || root_->FindNode(node) == nullptr) return nullptr;
  return node->GetItem();
}

CFormNode* CUserFormView::FindNodeByName(const std::string& name) const {
  return root_ != nullptr ? root_->FindByName(name) : nullptr;
}

bool CUserFormView::FocusNode(CFormNode* node) {
  if (GetNodeItem(node) == nullptr) return false;
  node->SetFocus();
  return true;
}

bool CUserFormView::ShowNode(CFormNode* node, bool show) {
  if (GetNodeItem(node) == nullptr) return false;
  if (node == root_.get()) return true;
  auto* container = dynamic_cast<CFormContainerNode*>(node);
  CFormContainerNode* parent = node->GetParent();
  const int sheet = parent != nullptr ? parent->GetSheetIndex(node) : -1;
  if (sheet >= 0) {
    // Hidden, a sheet gives way to the next one of its canvas, the last to the first.
    int count = 0;
    for (const auto& child : parent->GetChildren()) {
      if (parent->GetSheetIndex(child.get()) >= 0) ++count;
    }
    // With three sheets, hiding sheet 2 selects (2 + 1) % 3 = 0 and hiding sheet 0 selects 1. A
    // single sheet gives (0 + 1) % 1 = 0 and stays. The node is itself one of the counted sheets,
    // so count is at least 1.
    parent->SelectSheet(show ? sheet : (sheet + 1) % count);
  } else if (container != nullptr) {
    container->ShowAll(show);
  } else {
    node->Show(show);
  }
  return true;
}

bool CUserFormView::GoOn(const QPointer<QWidget>& alive) const {
  // Read only once the widget, and with it this view, is known to be there.
  return Shows(alive, this) && closed_ == 0 && object_ != nullptr &&
         CInstance::IsStillLive(object_, oid_);
}

bool CUserFormView::FireOn(CFormNode& node, int event) {
  // Whatever the handler changes in the object fires no UPDATE back on this form.
  const std::uint8_t enabled = eventsEnabled_;
  eventsEnabled_ = 0;
  // While the node reacts, reports from its controls are refused by FireControlEvent, so a control
  // changed by the program starts no event of its own. The flag is down again before the handler
  // runs, whose changes may fire control events.
  inControlEvent_ = 1;
  node.OnControlEvent(event);
  inControlEvent_ = 0;
  if (onEvent) onEvent(node.GetControlId(), event);
  const QPointer<QWidget> alive(Widget());
  const bool fired = object_ != nullptr && node.FireEvent(event, object_, true);
  // The former value is put back rather than 1, because calls nest: an event fired inside a
  // handler must leave UPDATE switched off for the outer one.
  if (Shows(alive, this)) eventsEnabled_ = enabled;
  return fired;
}

bool CUserFormView::FireControlEvent(int id, int event) {
  if (closed_ != 0 || inControlEvent_ != 0 || root_ == nullptr) return false;
  if (event == FORM_EVENT_CLICK || event == FORM_EVENT_D_CLICK) {
    // A button pressed by a key leaves the focus in a cell's editor: its handler reads the
    // cell as typed, as after a click, which takes the focus first.
    const QPointer<QWidget> alive(Widget());
    StoreCellEdits();
    if (!Shows(alive, this) || closed_ != 0 || root_ == nullptr) return false;
  }
  // Looked up only after the store, whose handler may have built the form again with new nodes.
  CFormNode* node = root_->FindById(id);
  return node != nullptr && FireOn(*node, event);
}

// Unlike FireControlEvent, this neither refuses a closed form nor stores cell edits first.
bool CUserFormView::FireNodeEvent(CFormNode* node, int event) {
  if (inControlEvent_ != 0 || root_ == nullptr || node == nullptr) return false;
  if (root_->FindNode(node) == nullptr) return false;
  return FireOn(*node, event);
}

bool CUserFormView::FireFormEvent(int event) {
  if (root_ == nullptr || object_ == nullptr || closed_ != 0 || inControlEvent_ != 0) return false;
  const std::uint8_t enabled = eventsEnabled_;
  eventsEnabled_ = 0;
  const QPointer<QWidget> alive(Widget());
  const bool fired = root_->FireEvent(event, object_, true);
  if (Shows(alive, this)) eventsEnabled_ = enabled;
  return fired;
}

bool CUserFormView::FireEventAll(int event, bool exchange) {
  if (root_ == nullptr || object_ == nullptr || inControlEvent_ != 0) return false;
  // Only UPDATE is held back while a handler runs; the other events may nest.
  if (event == FORM_EVENT_UPDATE && eventsEnabled_ == 0) return false;
  const std::uint8_t enabled = eventsEnabled_;
  eventsEnabled_ = 0;
  const QPointer<QWidget> alive(Widget());
  // DELETE walks a form that is closing already; it stops only when the view or object goes.
  const bool closing = event == FORM_EVENT_DELETE;
  // The walk asks this function whether to go on. Shows() comes first in it, since the members may
  // be read only while the view exists.
  const bool fired = root_->FireEventAll(event, object_, exchange, [this, &alive, closing] {
    return Shows(alive, this) && object_ != nullptr && CInstance::IsStillLive(object_, oid_) &&
           (closing || closed_ == 0);
  });
  if (Shows(alive, this)) eventsEnabled_ = enabled;
  return fired;
}

IControlWindow* CUserFormView::CreateControl(const ControlSpec& spec) {
  QWidget* host = Widget();
  if (host == nullptr) return nullptr;
  // The control reports by id rather than by node, so a report arriving after its node has gone
  // finds nothing and is dropped. A new button style replaces the inner widget, which has to join
  // its radio group again.
  IControlWindow* control = CreateQtControl(
      host, this, spec, [this](int id, int event) { FireControlEvent(id, event); },
      [this] { GroupRadioButtons(); });
  if (control != nullptr) controls_.push_back(control);
  return control;
}

// The qualifier is needed: the member of the same name hides the free function.
void CUserFormView::GroupRadioButtons() { zarn::GroupRadioButtons(controls_); }

void CUserFormView::OnSize(int width, int height) {
  // The scale is taken from the design size each time, not from the last size, so repeated
  // resizing adds up no rounding errors.
  if (root_ != nullptr) root_->LayoutChildren(designSize_.cx, designSize_.cy, width, height);
}

ITabControl* CUserFormView::CreateTabControl(const CRect& rect, int id) {
  QWidget* host = Widget();
  if (host == nullptr) return nullptr;
  auto* bar = new QTabBar(host);
  bar->setGeometry(ToQRect(rect));
  bar->setDrawBase(true);
  auto* tabs = new CQtTabControl(bar, this, id);
  // The canvas shows the sheet of the tab chosen.
  QObject::connect(bar, &QTabBar::currentChanged, bar, [this, id](int index) {
    // During the first build the root is not set yet, so the signal for the first tab inserted is
    // ignored here.
    if (root_ == nullptr) return;
    // The canvas node is found under the same id as its tab bar.
    if (auto* canvas = dynamic_cast<CFormContainerNode*>(root_->FindById(id))) {
      canvas->SelectSheet(index);
    }
  });
  bar->show();
  return tabs;
}

IControlWindow* CUserFormView::CreatePlainWindow(const std::string& title, const CRect& rect,
                                             int id) {
  QWidget* host = Widget();
  if (host == nullptr) return nullptr;
  auto* window = new QWidget(host);
  window->setWindowTitle(ToQString(title));
  window->setGeometry(ToQRect(rect));
  // Disabled, it takes no mouse or key input itself. The form's controls are children of the host
  // and not of this window, so they stay enabled.
  window->setEnabled(false);
  window->show();
  return new CQtWindow<IControlWindow>(window, this, id, true);
}

IGridControl* CUserFormView::CreateGrid(const CRect& rect, int id, const GridShape& shape,
                                    bool visible) {
  QWidget* host = Widget();
  if (host == nullptr) return nullptr;
  CGridView* grid = CGridView::CreateGrid(*this, *host, rect, id, shape, visible);
  // A grid is not in controls_, so the number of controls made before it marks its place in
  // creation order: with three made, it stands between controls_[2] and controls_[3].
  grids_.push_back({grid, grid, controls_.size()});
  return grid;
}

void CUserFormView::StoreCellEdits() {
  const QPointer<QWidget> alive(Widget());
  // By index: a handler may build the form again.
  for (std::size_t i = 0; i < grids_.size(); ++i) {
    // A grid whose widget has gone keeps its entry, so the indexes of the others hold.
    if (grids_[i].widget == nullptr) continue;
    grids_[i].grid->StoreEdit();
    // If the handler destroyed the view, grids_ went with it, and the loop must end before reading
    // its size again.
    if (!Shows(alive, this)) return;
  }
}

}  // namespace zarn
