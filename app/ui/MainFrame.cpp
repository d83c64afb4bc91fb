/*
 * Builds the main window around an MDI area, gives it its bars, and links it to the application,
 * the session manager and the command router. The constructor creates the router before the
 * toolbar that is filled from it, and the docks before they are sized. The application pointer set
 * later decides how closing, session end and server messages behave; without one, closing is
 * allowed and messages are ignored. Navigator images pass through one current pointer, handed to a
 * sink whenever either of them is set. Owner-drawn menu items are looked up here and passed on to
 * the shared drawing routines.
 */
#include "app/ui/MainFrame.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "app/ui/FrameBars.h"
#include "app/ui/IconMenuDrawing.h"
#include "app/ui/MessageWindow.h"
#include "app/zARNWin32App.h"
#include "diagram/ImageList.h"
#include "platform/UserInterface.h"
#include "platform/qt/CommandRouter.h"

namespace zarn {
namespace {

// The X11 modifier bits of the Caps Lock and (as keyboards map it) the Num Lock state.
constexpr quint32 kX11LockMask = 0x02;
constexpr quint32 kX11NumLockMask = 0x10;

// The Navigator's place until its tree is set.
class NavigatorPlaceholder final : public QWidget {
 public:
  // The dock takes its first size from its content, so the placeholder asks for the room that the
  // tree will need.
  QSize sizeHint() const override {
    return {CzARNWin32MainFrame::kNavigatorWidth, CzARNWin32MainFrame::kNavigatorHeight};
  }
};

}  // namespace

// Members are initialised in the order of their declaration, and the router takes a reference to
// the MDI area, so mdi_area_ must stay declared before commands_.
CzARNWin32MainFrame::CzARNWin32MainFrame(QWidget* parent)
    : QMainWindow(parent),
      menuIcons_(ImageListFromStrip(NavigatorBitmap(), kBarImageWidth)),
      menuIconBarImages_(ImageListFromStrip(ButtonStrip(MenuIconToolBarButtons()), kBarImageWidth)),
      mdi_area_(new QMdiArea(this)),
      message_window_(new CMessageWindow(this)),
      commands_(new CCommandRouter(*mdi_area_, this)) {
  // The Navigator starts with the menu icons, so a sink set before any meta-model gives a list
  // still gets this one.
  navigatorImages_ = menuIcons_.get();
  setWindowTitle(kApplicationTitle);
  setCentralWidget(mdi_area_);
  CreateStatusBar();
  setDockOptions(dockOptions() | QMainWindow::AllowNestedDocks);
  CreateToolBars();
  CreateDockingBars();
  ConnectSession();
  PlaceWithin(screen()->availableGeometry());
}

void CzARNWin32MainFrame::PlaceWithin(const QRect& free) {
  // The window manager's frame is known once the window shows; before, a title bar and a
  // border of the style's sizes stand for it.
  QSize frame = frameGeometry().size() - geometry().size();
  // An example of the fallback: a border of 4 and a title bar of 24 give a frame of 8 by 32.
  if (frame.isNull()) {
    const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    frame = QSize(2 * border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border);
  }
  // resize() counts the window without its frame, so the frame is taken off the free size first.
  // With that 8 by 32 frame, 800 by 600 free gives 792 by 568, while 1920 by 1040 leaves the
  // default 1024 by 768. move() does count the frame, so its corner lands on the free area's
  // corner.
  resize(QSize(kDefaultWidth, kDefaultHeight).boundedTo(free.size() - frame));
  move(free.topLeft());
}

// Withdraws the frame as the registry's image host, which would otherwise keep a pointer to a
// destroyed window. An application still set here must therefore be alive.
CzARNWin32MainFrame::~CzARNWin32MainFrame() { SetApplication(nullptr); }

void CzARNWin32MainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setProperty(kBarIdProperty, kStatusBarId);
  for (int i = 0; i < 3; ++i) {
    auto* pane = new QLabel(bar);
    pane->setObjectName(kIndicators[i]);
    // The width is fixed from the indicator's own text plus 8 pixels, so a pane keeps its place
    // when its text is cleared.
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(kIndicators[i]) + 8);
    pane->setAlignment(Qt::AlignCenter);
    bar->addPermanentWidget(pane);
    indicators_[i] = pane;
  }
  // Only X11 reports lock states, in the modifiers of its key events; Scroll Lock is not among
  // them, and elsewhere the panes stay blank.
  if (QGuiApplication::platformName() == "xcb") qApp->installEventFilter(this);
}

void CzARNWin32MainFrame::ShowLocks(bool capsLock, bool numLock, bool scrollLock) {
  const bool on[] = {capsLock, numLock, scrollLock};
  for (int i = 0; i < 3; ++i) indicators_[i]->setText(on[i] ? kIndicators[i] : "");
}

// Only watches: the event goes on to the base class and is not consumed. For example, a state of
// 0x12 has both bits set and lights CAP and NUM. X11 gives the state from just before the event,
// so the press that turns a lock on still shows the old one.
bool CzARNWin32MainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    const quint32 state = static_cast<QKeyEvent*>(event)->nativeModifiers();
    ShowLocks((state & kX11LockMask) != 0, (state & kX11NumLockMask) != 0, false);
  }
  return QMainWindow::eventFilter(watched, event);
}

void CzARNWin32MainFrame::CreateToolBars() {
  main_toolbar_ = new QToolBar("Standard", this);
  // QMainWindow's saveState and restoreState recognise toolbars and docks by object name, so a
  // changed name would lose a saved place.
  main_toolbar_->setObjectName("Standard");
  main_toolbar_->setProperty(kBarIdProperty, kMainToolBarId);
  main_toolbar_->setAllowedAreas(Qt::LeftToolBarArea | Qt::TopToolBarArea);
  main_toolbar_->setIconSize(QSize(kBarImageWidth, kBarImageHeight));
  FillBar(*main_toolbar_, MainToolBarButtons(), *commands_);
  addToolBar(Qt::TopToolBarArea, main_toolbar_);
  commands_->WatchBar(*main_toolbar_);
}

void CzARNWin32MainFrame::CreateDockingBars() {
  navigator_ = new QDockWidget("Navigator", this);
  navigator_->setObjectName("Navigator");
  navigator_->setProperty(kBarIdProperty, kNavigatorBarId);
  navigator_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  // The dock takes ownership of the placeholder. Setting the real tree as the dock's widget puts
  // it in the placeholder's place.
  navigator_->setWidget(new NavigatorPlaceholder);
  addDockWidget(Qt::LeftDockWidgetArea, navigator_);

  message_window_->setProperty(kBarIdProperty, kMessageWindowBarId);
  message_window_->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
  addDockWidget(Qt::BottomDockWidgetArea, message_window_);
  // Sizes can be given only to docks already placed in the window, so both calls follow the
  // addDockWidget calls.
  resizeDocks({navigator_}, {kNavigatorWidth}, Qt::Horizontal);
  resizeDocks({message_window_}, {kMessageWindowHeight}, Qt::Vertical);
}

void CzARNWin32MainFrame::ConnectSession() {
#ifndef QT_NO_SESSIONMANAGER
  // The session manager asks before the session ends; a refused save question keeps it.
  connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    if (!OnQueryEndSession()) manager.cancel();
  });
#endif
}

// The old application's registry is released before the new one is given the frame, so two
// registries never hold it through this method. Passing the same application again simply
// registers it anew.
void CzARNWin32MainFrame::SetApplication(CzARNWin32App* application) {
  if (application_ != nullptr) application_->GetMetaModelRegistry().SetNavigatorImageHost(nullptr);
  application_ = application;
  if (application_ != nullptr) application_->GetMetaModelRegistry().SetNavigatorImageHost(this);
}

void CzARNWin32MainFrame::ShowBars(bool show) {
  navigator_->setVisible(show);
  message_window_->setVisible(show);
}

// Right and bottom are exclusive: an area of 800 by 600 whose corner is at (100,50) on the screen
// gives 100, 50, 900, 650.
void CzARNWin32MainFrame::GetClientAreaRect(CRect& rect) const {
  const QPoint origin = mdi_area_->mapToGlobal(QPoint(0, 0));
  rect = {origin.x(), origin.y(), origin.x() + mdi_area_->width(),
          origin.y() + mdi_area_->height()};
}

void CzARNWin32MainFrame::SetNavigatorImageList(CObject* imageList) {
  // An object that is not an image list is treated like null, and both bring back the menu icons.
  // The pointer is kept without ownership, so the list must stay alive until another is set.
  auto* images = dynamic_cast<const CImageList*>(imageList);
  navigatorImages_ = images != nullptr ? images : menuIcons_.get();
  if (navigatorSink_) navigatorSink_(navigatorImages_);
}

// An empty function is allowed and ends the notifications. Later list changes are then only
// remembered, and the next sink gets the latest one.
void CzARNWin32MainFrame::SetNavigatorImageSink(std::function<void(const CImageList*)> sink) {
  navigatorSink_ = std::move(sink);
  if (navigatorSink_) navigatorSink_(navigatorImages_);
}

int CzARNWin32MainFrame::MenuIconIndex(unsigned commandId) const {
  int index = 0;
  for (const BarButton& button : MenuIconToolBarButtons()) {
    // Entries with id 0 take no image index. With ids 5, 0, 7 the button 7 has index 1, not 2.
    // Skipping them before the comparison also makes a commandId of 0 give -1.
    if (button.id == 0) continue;
    if (button.id == commandId) return index;
    ++index;
  }
  return -1;
}

int CzARNWin32MainFrame::AddMenuText(const std::string& text, unsigned commandId) {
  return menuTexts_.SetAtId(text, commandId);
}

void CzARNWin32MainFrame::MeasureMenuItem(MeasureItemRequest& request, int entry,
                                          const std::string& text) const {
  // An entry the list does not have gives null, and the caller's text is used instead.
  // DrawMenuItem picks its text and image list the same way and must keep doing so, or the
  // measured size would not fit what is painted.
  const std::string* stored = menuTexts_.GetStringAt(entry);
  MeasureIconMenuItem(request, stored ? stored->c_str() : text.c_str(), menuIconBarImages_.get());
}

void CzARNWin32MainFrame::DrawMenuItem(const DrawItemRequest& request, int entry,
                                       const std::string& text, unsigned commandId) const {
  const std::string* stored = menuTexts_.GetStringAt(entry);
  // A command without a button gives index -1. The item is then painted without an icon but keeps
  // the space for one.
  DrawIconMenuItem(request, stored ? stored->c_str() : text.c_str(), menuIconBarImages_.get(),
                   MenuIconIndex(commandId));
}

void CzARNWin32MainFrame::OnSetPreviewMode(bool preview) { printPreview_ = preview; }

void CzARNWin32MainFrame::SetReportView(QWidget* view) {
  reportView_ = view;
  if (view == nullptr) return;
  // The frame becomes the parent and so deletes the view with itself. reportView_ is a QPointer
  // and turns null if the view is deleted earlier.
  view->setParent(this);
  view->setObjectName("report");
  // An explicit hide() is needed because showing a parent also shows its children that were not
  // hidden explicitly.
  view->hide();
}

// In print preview the command is only posted and the close refused, so the window stays open and
// a further close is needed to leave the program.
bool CzARNWin32MainFrame::OnClose() {
  if (printPreview_) {
    commands_->Post(ID_PREVIEW_CLOSE);
    return false;
  }
  return OnQueryEndSession();
}

// The order matters: a project is closed only for an application that is set and has started. This
// is more than a query, since a true result from the last call means the project has been closed.
bool CzARNWin32MainFrame::OnQueryEndSession() {
  return application_ == nullptr || !application_->IsStarted() ||
         application_->CloseCurrentProject();
}

void CzARNWin32MainFrame::OnCommsMessage() {
  if (application_ != nullptr) application_->DispatchServerMessages();
}

void CzARNWin32MainFrame::closeEvent(QCloseEvent* event) {
  // A refused close must return before the base class is called, because its handler accepts the
  // event and the window would close after all.
  if (!OnClose()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

}  // namespace zarn
