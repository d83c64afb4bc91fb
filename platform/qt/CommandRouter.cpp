/*
 * Ties Qt's actions and events to the command targets. An action carries its command id as a
 * property, and triggering it leads through Execute to RouteCommand over a chain of targets, built
 * anew each time so that it follows the active window. The same kind of chain feeds UpdateCommand,
 * whose answers UpdateActions copies to the actions when a menu opens, a shortcut is pressed or
 * the first idle pass runs. An event filter on the application restarts the idle count at input
 * and catches keys before their shortcuts are matched.
 */
#include "platform/qt/CommandRouter.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenu>

#include "platform/qt/MdiChildFrame.h"

namespace zarn {
namespace {

constexpr const char* kCommandProperty = "zarnCommand";
constexpr const char* kWatchedProperty = "zarnWatched";

bool IsInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::WindowActivate:
      return true;
    default:
      return false;
  }
}

}  // namespace

CCommandRouter::CCommandRouter(QMdiArea& area, QObject* parent) : QObject(parent), area_(area) {
  // A zero timer fires once the events that wait are handled: the loop is idle then.
  idleTimer_.setSingleShot(true);
  idleTimer_.setInterval(0);
  connect(&idleTimer_, &QTimer::timeout, this, &CCommandRouter::IdlePass);
  // Input restarts the idle passes, and a key asks its commands' update rules first.
  if (qApp) qApp->installEventFilter(this);
}

CCommandRouter::~CCommandRouter() {
  // qApp is null once the application object is gone.
  if (qApp) qApp->removeEventFilter(this);
}

std::vector<ICommandTarget*> CCommandRouter::Chain() const {
  return Chain(CMDIChildFrame::ActiveFrameOf(area_));
}

std::vector<ICommandTarget*> CCommandRouter::Chain(CMDIChildFrame* frame) const {
  std::vector<ICommandTarget*> chain;
  if (frame == nullptr) frame = CMDIChildFrame::ActiveFrameOf(area_);
  // A frame on its way out adds neither view nor frame; the trailing targets still get the
  // command.
  if (frame != nullptr && !frame->IsBeingDestroyed()) {
    // The cast gives null for a view that is no command target, which leaves it out of the chain.
    if (auto* view = dynamic_cast<ICommandTarget*>(frame->GetView())) chain.push_back(view);
    chain.push_back(frame);
  }
  chain.insert(chain.end(), trailing_.begin(), trailing_.end());
  return chain;
}

CCmdUI CCommandRouter::Update(unsigned id) const { return UpdateCommand(Chain(), id); }

bool CCommandRouter::Execute(unsigned id) {
  // Comes before the routing, so that idle passes follow even when the command is refused.
  RestartIdle();
  return RouteCommand(Chain(), id);
}

void CCommandRouter::Post(unsigned id) {
  // Queued, so that other threads may post too (the message server's).
  QMetaObject::invokeMethod(this, [this, id] { Execute(id); }, Qt::QueuedConnection);
}

QAction* CCommandRouter::MakeAction(unsigned id, const QString& text, QObject* parent,
                                    CMDIChildFrame* frame) {
  auto* action = new QAction(text, parent);
  action->setProperty(kCommandProperty, id);
  if (frame == nullptr) {
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
  } else {
    // The pointer turns null when the frame is deleted, so an action that outlives its frame does
    // nothing.
    QPointer<CMDIChildFrame> owner(frame);
    connect(action, &QAction::triggered, this, [this, id, owner] {
      if (owner == nullptr || owner->IsBeingDestroyed()) return;
      // Must precede Execute, which builds its chain from the active frame.
      owner->ActivateFrame();
      Execute(id);
    });
  }
  return action;
}

unsigned CCommandRouter::CommandOf(const QAction& action) {
  // An action without the property yields an invalid variant, which converts to 0; 0 therefore
  // cannot serve as a command id.
  return action.property(kCommandProperty).toUInt();
}

void CCommandRouter::WatchMenu(QMenu& menu) {
  QMenu* watched = &menu;
  watched->setProperty(kWatchedProperty, true);
  menus_.emplace_back(watched);
  connect(watched, &QMenu::aboutToShow, this, [this, watched] {
    UpdateActions(watched->actions());
    for (QAction* action : watched->actions()) {
      QMenu* sub = action->menu();
      // Sub-menus are looked for at each opening, so those added later are found too; the property
      // keeps one from being connected again.
      if (sub && !sub->property(kWatchedProperty).toBool()) WatchMenu(*sub);
    }
  });
}

void CCommandRouter::UpdateActions(const QList<QAction*>& actions) const {
  UpdateActions(actions, nullptr);
}

void CCommandRouter::UpdateActions(const QList<QAction*>& actions,
                                   CMDIChildFrame* frame) const {
  const std::vector<ICommandTarget*> chain = Chain(frame);
  for (QAction* action : actions) {
    const unsigned id = CommandOf(*action);
    if (id == 0) continue;
    const CCmdUI ui = UpdateCommand(chain, id);
    action->setVisible(!ui.IsRemoved());
    action->setEnabled(ui.IsEnabled());
    // A check mark needs a checkable action: an action becomes checkable when its command is first
    // checked and stays so afterwards.
    action->setCheckable(ui.IsChecked() || action->isCheckable());
    action->setChecked(ui.IsChecked());
  }
}

void CCommandRouter::WatchBar(QWidget& bar, CMDIChildFrame* frame) {
  // The flag records that the bar came with a frame. Once that frame is deleted its pointer is
  // null, just as for a bar of the current window, and only the flag tells the two apart.
  bars_.push_back({&bar, frame, frame != nullptr});
}

void CCommandRouter::SetIdleHandler(std::function<bool(long)> handler) {
  idleHandler_ = std::move(handler);
  if (idleHandler_) RestartIdle();
}

void CCommandRouter::RestartIdle() {
  idleCount_ = 0;
  if (idleHandler_) idleTimer_.start();
}

bool CCommandRouter::eventFilter(QObject* watched, QEvent* event) {
  // One key press can pass here several times on its way through window and widgets; that does no
  // harm, as a restart only sets the count to 0 and starts the timer again.
  if (IsInput(*event)) RestartIdle();
  // The shortcut map is asked after this event and skips disabled actions: the items of the
  // watched menus that the key names are brought up to date first, whatever their menu last
  // showed.
  if (event->type() == QEvent::ShortcutOverride) UpdateKeyActions(*static_cast<QKeyEvent*>(event));
  return QObject::eventFilter(watched, event);
}

void CCommandRouter::UpdateKeyActions(const QKeyEvent& key) {
  if (key.key() == 0 || key.key() == Qt::Key_unknown) return;
  // The keypad modifier is dropped because the comparison is exact: a keypad key would otherwise
  // miss a shortcut written without it.
  const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier,
                                             static_cast<Qt::Key>(key.key())));
  // Deleted menus leave null pointers, which must go before the loop follows them.
  std::erase_if(menus_, [](const QPointer<QMenu>& menu) { return menu == nullptr; });
  QList<QAction*> named;
  for (const QPointer<QMenu>& menu : menus_) {
    for (QAction* action : menu->actions())
      if (CommandOf(*action) != 0 && action->shortcuts().contains(pressed)) named << action;
  }
  if (!named.isEmpty()) UpdateActions(named);
}

void CCommandRouter::IdlePass() {
  if (!idleHandler_) return;
  // Counted up before the work, so that a RestartIdle during the pass, as from a command the
  // handler executes, keeps its 0 for the next pass.
  const long count = idleCount_++;
  if (count == 0) {
    // Bars of frames that are gone go with them.
    std::erase_if(bars_, [](const WatchedBar& watched) {
      return watched.bar == nullptr || (watched.ofFrame && watched.frame == nullptr);
    });
    for (const WatchedBar& watched : bars_) {
      // The frame is not null here, since the bars of deleted frames were erased above.
      if (watched.ofFrame && watched.frame->IsBeingDestroyed()) continue;
      UpdateActions(watched.bar->actions(), watched.frame.data());
    }
  }
  // One pass runs per timer shot, so waiting events get their turn between passes.
  if (idleHandler_(count)) idleTimer_.start();
}

}  // namespace zarn
