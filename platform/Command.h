// The command layer of the windows: command ids, the update pass that enables and checks the
// menu items and buttons of a command, and the routing of a command along a chain of targets
// (the active view, its frame, the document, the main frame, the application).
#pragma once

#include <span>

namespace zarn {

// The class library's standard commands that the program's menus use.
enum : unsigned {
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_DIRECT = 57608,
  ID_FILE_PRINT_PREVIEW = 57609,
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_PASTE = 57637,
  ID_EDIT_SELECT_ALL = 57642,
};

// What one update pass learns of a command: whether it may run and whether its item is checked.
class CCmdUI {
 public:
  explicit CCmdUI(unsigned id) : id_(id) {}

  unsigned GetID() const { return id_; }
  void Enable(bool on = true) { enabled_ = on; }
  void SetCheck(bool on = true) { checked_ = on; }
  bool IsEnabled() const { return enabled_; }
  bool IsChecked() const { return checked_; }

 private:
  unsigned id_;
  bool enabled_ = true;
  bool checked_ = false;
};

class ICommandTarget {
 public:
  virtual ~ICommandTarget() = default;
  // Whether this target has a handler for the command.
  virtual bool HandlesCommand(unsigned id) const = 0;
  virtual void OnCommand(unsigned id) = 0;
  // Sets the state of ui's command; false when this target has no update handler for it.
  virtual bool OnUpdateCommand(CCmdUI& /*ui*/) { return false; }
};

// The first target of chain (null entries skipped) with an update handler sets the state; a
// command that no target updates is enabled when one of them handles it, else disabled.
CCmdUI UpdateCommand(std::span<ICommandTarget* const> chain, unsigned id);

// Runs the command in the first target of chain that handles it, after an update pass: a
// command that the pass disables is refused, as one that nothing handles. Whether it ran.
bool RouteCommand(std::span<ICommandTarget* const> chain, unsigned id);

}  // namespace zarn
