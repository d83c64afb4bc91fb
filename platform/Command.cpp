/*
 * Walks a chain of targets twice for one command: first for the target that sets its state, then
 * for the one that runs it, which may be different targets.
 */
#include "platform/Command.h"

namespace zarn {
namespace {

ICommandTarget* FirstHandler(std::span<ICommandTarget* const> chain, unsigned id) {
  for (ICommandTarget* target : chain) {
    if (target && target->HandlesCommand(id)) return target;
  }
  return nullptr;
}

}  // namespace

CCmdUI UpdateCommand(std::span<ICommandTarget* const> chain, unsigned id) {
  CCmdUI ui(id);
  for (ICommandTarget* target : chain) {
    if (target && target->OnUpdateCommand(ui)) return ui;
  }
  ui.Enable(FirstHandler(chain, id) != nullptr);
  return ui;
}

bool RouteCommand(std::span<ICommandTarget* const> chain, unsigned id) {
  if (!UpdateCommand(chain, id).IsEnabled()) return false;
  ICommandTarget* target = FirstHandler(chain, id);
  // An update handler can enable a command that no target handles.
  if (!target) return false;
  target->OnCommand(id);
  return true;
}

}  // namespace zarn
