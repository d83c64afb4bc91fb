#include "platform/qt/CommandRouter.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>

#include "platform/qt/MdiChildFrame.h"

namespace zarn {
namespace {

constexpr const char* kCommandProperty = "zarnCommand";
constexpr const char* kWatchedProperty = "zarnWatched";

}  // namespace

CCommandRouter::CCommandRouter(QMdiArea& area, QObject* parent) : QObject(parent), area_(area) {}

std::vector<ICommandTarget*> CCommandRouter::Chain() const {
  std::vector<ICommandTarget*> chain;
  if (CMDIChildFrame* frame = CMDIChildFrame::ActiveFrameOf(area_)) {
    if (auto* view = dynamic_cast<ICommandTarget*>(frame->GetView())) chain.push_back(view);
    chain.push_back(frame);
  }
  chain.insert(chain.end(), trailing_.begin(), trailing_.end());
  return chain;
}

CCmdUI CCommandRouter::Update(unsigned id) const { return UpdateCommand(Chain(), id); }

bool CCommandRouter::Execute(unsigned id) { return RouteCommand(Chain(), id); }

QAction* CCommandRouter::MakeAction(unsigned id, const QString& text, QObject* parent) {
  auto* action = new QAction(text, parent);
  action->setProperty(kCommandProperty, id);
  connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
  return action;
}

unsigned CCommandRouter::CommandOf(const QAction& action) {
  return action.property(kCommandProperty).toUInt();
}

void CCommandRouter::WatchMenu(QMenu& menu) {
  QMenu* watched = &menu;
  watched->setProperty(kWatchedProperty, true);
  connect(watched, &QMenu::aboutToShow, this, [this, watched] {
    UpdateActions(watched->actions());
    for (QAction* action : watched->actions()) {
      QMenu* sub = action->menu();
      if (sub && !sub->property(kWatchedProperty).toBool()) WatchMenu(*sub);
    }
  });
}

void CCommandRouter::UpdateActions(const QList<QAction*>& actions) const {
  for (QAction* action : actions) {
    const unsigned id = CommandOf(*action);
    if (id == 0) continue;
    const CCmdUI ui = Update(id);
    action->setEnabled(ui.IsEnabled());
    action->setCheckable(ui.IsChecked() || action->isCheckable());
    action->setChecked(ui.IsChecked());
  }
}

}  // namespace zarn
