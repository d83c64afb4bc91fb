// The frames of open forms.
#include "forms/view/FormFrames.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>

#include "app/ui/MainFrame.h"
#include "forms/view/FormWindows.h"
#include "platform/qt/QtText.h"

namespace zarn {
namespace {

QRect ToQRect(const CRect& rect) { return {rect.left, rect.top, rect.Width(), rect.Height()}; }

// The main window's keys live on its menus' actions, which reach no other top-level window:
// the frame takes the same actions, so the same keys run the same commands. Each menu bar
// has its own actions for a key; one of them is enough, since commands go by their ids.
void InstallMainKeys(QWidget& frame, QWidget& mainFrame) {
  QSet<QString> taken;
  for (QAction* action : mainFrame.findChildren<QAction*>()) {
    const QList<QKeySequence> keys = action->shortcuts();
    if (keys.isEmpty() || taken.contains(keys.first().toString())) continue;
    for (const QKeySequence& key : keys) taken.insert(key.toString());
    frame.addAction(action);
  }
}

// The form view in frame, filling it, its form built; null, frame gone, when that fails.
IDocumentView* Load(CFormFrameWidget* frame, CFormWindow& form, CSize designSize,
                    CInstance* object, bool modal, bool embedded) {
  CUserFormView& host = frame->MakeHost(designSize, object, modal, embedded);
  if (!host.LoadForm(form)) {
    delete frame;
    return nullptr;
  }
  frame->show();
  return &host;
}

}  // namespace

CFormFrameWidget::CFormFrameWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), frame_(std::make_unique<CQtFormFrame>(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
}

CFormFrameWidget::~CFormFrameWidget() { view_.reset(); }

CUserFormView& CFormFrameWidget::MakeHost(CSize designSize, CInstance* object, bool modal,
                                          bool embedded) {
  auto* widget = new CFormViewWidget(this);
  widget->setGeometry(0, 0, width(), height());
  view_ = std::make_unique<CUserFormView>(widget, *frame_, designSize, object, modal,
                                          embedded);
  // The view follows the frame's client area.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(widget);
  return *view_;
}

IDocumentView* CFormFrameFactory::CreateFrame(CFormWindow& form, CInstance* object,
                                              bool modal) {
  CRect mdiArea;
  mainFrame_.GetClientAreaRect(mdiArea);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenHeight = screen != nullptr ? screen->geometry().height() : 0;
  const CRect placed = form.PlaceFrame(mdiArea, screenHeight);

  auto* frame = new CFormFrameWidget(&mainFrame_, Qt::Window);
  frame->setWindowTitle(ToQString(form.GetText()));
  // A modal form takes all input while it is open; the document runs its loop.
  if (modal) frame->setWindowModality(Qt::ApplicationModal);
  InstallMainKeys(*frame, mainFrame_);
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  form.GetStyles(style, exStyle);
  frame->Frame().ModifyStyleEx(WS_EX_CLIENTEDGE, exStyle, false);
  frame->Frame().ModifyStyle(WS_CAPTION, style, true);
  // The client area is exactly the placed box. Placed after the hints, which keep the outer
  // corner where it was.
  if (frame->minimumSize() == frame->maximumSize()) {
    frame->setFixedSize(placed.Width(), placed.Height());
  }
  frame->setGeometry(ToQRect(placed));
  return Load(frame, form, {placed.Width(), placed.Height()}, object, modal, false);
}

IDocumentView* CFormFrameFactory::CreateAsChild(CFormWindow& form, CInstance* object,
                                                const CRect& rect, IControlWindow& parent) {
  auto* holder = dynamic_cast<CQtWidgetWindow*>(&parent);
  QWidget* parentWidget = holder != nullptr ? holder->Widget() : nullptr;
  if (parentWidget == nullptr) return nullptr;
  auto* frame = new CFormFrameWidget(parentWidget, {});
  frame->setGeometry(ToQRect(rect));
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  form.GetStyles(style, exStyle);
  frame->Frame().ModifyStyle(0, (style & ~(WS_CAPTION | WS_THICKFRAME)) | WS_CHILD, false);
  frame->Frame().ModifyStyleEx(0, (exStyle & ~WS_EX_TOPMOST) | WS_EX_DLGMODALFRAME, false);
  return Load(frame, form, {rect.Width(), rect.Height()}, object, false, true);
}

}  // namespace zarn
