// Form windows over Qt widgets.
#include "forms/view/FormWindows.h"

#include <QResizeEvent>
#include <QTabBar>
#include <cstdlib>

#include "forms/FormContainer.h"
#include "forms/FormNode.h"
#include "forms/FormWindow.h"
#include "forms/view/GridView.h"
#include "forms/view/FormControls.h"
#include "platform/GdiObject.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtText.h"

namespace zarn {
namespace {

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
  const LOGFONT& description = font.GetLogFont();
  QFont shown(ScreenFontFamily(description.lfFaceName));
  if (description.lfHeight != 0) shown.setPixelSize(std::abs(description.lfHeight));
  shown.setBold(description.lfWeight >= FW_BOLD);
  shown.setItalic(description.lfItalic != 0);
  shown.setUnderline(description.lfUnderline != 0);
  shown.setStrikeOut(description.lfStrikeOut != 0);
  widget_->setFont(shown);
  if (redraw) widget_->update();
}

template <class Interface>
CRect CQtWindow<Interface>::GetWindowRect() const {
  if (widget_ == nullptr) return {};
  return ToRect(widget_->isWindow() ? widget_->frameGeometry() : widget_->geometry());
}

template <class Interface>
CRect CQtWindow<Interface>::GetClientRect() const {
  if (widget_ == nullptr) return {};
  return {0, 0, widget_->width(), widget_->height()};
}

template <class Interface>
void CQtWindow<Interface>::MoveWindow(const CRect& rect, bool repaint) {
  if (widget_ == nullptr) return;
  QRect client = ToQRect(rect);
  if (widget_->isWindow()) {
    // The outer rectangle less the frame's edges and caption.
    const QRect outer = widget_->frameGeometry();
    const QRect inner = widget_->geometry();
    client.adjust(inner.left() - outer.left(), inner.top() - outer.top(),
                  inner.right() - outer.right(), inner.bottom() - outer.bottom());
    // A fixed size moves with the window.
    if (widget_->minimumSize() == widget_->maximumSize()) widget_->setFixedSize(client.size());
  }
  widget_->setGeometry(client);
  if (repaint) widget_->update();
}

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

void CQtTabControl::InsertTab(int index, const std::string& label) {
  if (Widget() != nullptr) bar_->insertTab(index, ToQString(label));
}

int CQtTabControl::GetTabCount() const { return Widget() != nullptr ? bar_->count() : 0; }

int CQtTabControl::GetCurSel() const { return Widget() != nullptr ? bar_->currentIndex() : -1; }

// --- The frame ------------------------------------------------------------------------------

void CQtFormFrame::StylesChanged(bool frameChanged) {
  QWidget* frame = Widget();
  if (frame == nullptr || !frame->isWindow()) return;
  const std::uint32_t style = GetStyle();
  const std::uint32_t exStyle = GetExStyle();
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  if ((style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
  if ((style & WS_SYSMENU) != 0) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if ((style & WS_MINIMIZEBOX) != 0) flags |= Qt::WindowMinimizeButtonHint;
  if ((style & WS_MAXIMIZEBOX) != 0) flags |= Qt::WindowMaximizeButtonHint;
  if ((exStyle & WS_EX_CONTEXTHELP) != 0) flags |= Qt::WindowContextHelpButtonHint;
  if ((exStyle & WS_EX_TOPMOST) != 0) flags |= Qt::WindowStaysOnTopHint;
  if ((style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER)) == 0) flags |= Qt::FramelessWindowHint;
  if ((style & WS_THICKFRAME) != 0) {
    frame->setMinimumSize(0, 0);
    frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    frame->setFixedSize(frame->size());
  }
  if (frameChanged && frame->windowFlags() != flags) {
    // New hints hide a window; it comes back as it was.
    const bool shown = frame->isVisible();
    frame->setWindowFlags(flags);
    if (shown) frame->show();
  }
}

// --- The host -------------------------------------------------------------------------------

void CFormHostWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (onResize) onResize(event->size().width(), event->size().height());
}

CFormHost::CFormHost(CFormHostWidget* widget, IControlWindow& frame, CSize designSize)
    : CQtWindow(widget, &frame, 0, false), designSize_(designSize) {
  widget->onResize = [this](int width, int height) { OnSize(width, height); };
}

CFormHost::~CFormHost() {
  if (auto* widget = static_cast<CFormHostWidget*>(Widget())) widget->onResize = nullptr;
  // The nodes delete the containers' windows while the host's widget still holds them.
  root_.reset();
}

bool CFormHost::Load(CFormWindow& form) {
  controls_.clear();
  int counter = kFirstFormControlId;
  CFormContainerNode* root = nullptr;
  const bool built = form.CreateWindows(*this, counter, {0, 0}, root);
  root_.reset(root);
  if (!built) {
    root_.reset();
    controls_.clear();
  }
  GroupRadioButtons();
  return built;
}

IControlWindow* CFormHost::CreateControl(const ControlSpec& spec) {
  QWidget* host = Widget();
  if (host == nullptr) return nullptr;
  IControlWindow* control = CreateQtControl(
      host, this, spec, [this](int id, int event) { ControlEvent(id, event); },
      [this] { GroupRadioButtons(); });
  if (control != nullptr) controls_.push_back(control);
  return control;
}

void CFormHost::GroupRadioButtons() { zarn::GroupRadioButtons(controls_); }

void CFormHost::ControlEvent(int id, int event) {
  if (inControlEvent_ || root_ == nullptr) return;
  CFormNode* node = root_->FindById(id);
  if (node == nullptr) return;
  inControlEvent_ = true;
  node->OnControlEvent(event);
  inControlEvent_ = false;
  if (onEvent) onEvent(id, event);
}

void CFormHost::OnSize(int width, int height) {
  if (root_ != nullptr) root_->LayoutChildren(designSize_.cx, designSize_.cy, width, height);
}

ITabControl* CFormHost::CreateTabControl(const CRect& rect, int id) {
  QWidget* host = Widget();
  if (host == nullptr) return nullptr;
  auto* bar = new QTabBar(host);
  bar->setGeometry(ToQRect(rect));
  bar->setDrawBase(true);
  auto* tabs = new CQtTabControl(bar, this, id);
  // Until the form view routes the tab bar's notifications, the host selects the sheet.
  QObject::connect(bar, &QTabBar::currentChanged, bar, [this, id](int index) {
    if (root_ == nullptr) return;
    if (auto* canvas = dynamic_cast<CFormContainerNode*>(root_->FindById(id))) {
      canvas->SelectSheet(index);
    }
  });
  bar->show();
  return tabs;
}

IControlWindow* CFormHost::CreatePlainWindow(const std::string& title, const CRect& rect,
                                             int id) {
  QWidget* host = Widget();
  if (host == nullptr) return nullptr;
  auto* window = new QWidget(host);
  window->setWindowTitle(ToQString(title));
  window->setGeometry(ToQRect(rect));
  window->setEnabled(false);
  window->show();
  return new CQtWindow<IControlWindow>(window, this, id, true);
}

IGridControl* CFormHost::CreateGrid(const CRect& rect, int id, const GridShape& shape,
                                    bool visible) {
  QWidget* host = Widget();
  return host != nullptr ? CGridView::CreateGrid(*this, *host, rect, id, shape, visible) : nullptr;
}

bool CFormHost::FireNodeEvent(CFormNode* /*node*/, int /*event*/) {
  // The host holds no object, without which no event fires; the form view holds one.
  return false;
}

}  // namespace zarn
