// The command layer of the windows: command ids, the update pass that enables and checks the
// menu items and buttons of a command, and the routing of a command along a chain of targets
// (the active view, its frame, the document, the main frame, the application).
#pragma once

#include <span>

namespace zarn {

// The class library's standard commands that the program's menus use.
enum : unsigned {
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_PRINT_SETUP = 57606,
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_DIRECT = 57608,
  ID_FILE_PRINT_PREVIEW = 57609,
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_PASTE = 57637,
  ID_FILE_SEND_MAIL = 57612,
  ID_EDIT_SELECT_ALL = 57642,
  ID_EDIT_UNDO = 57643,
  ID_EDIT_REDO = 57644,
  ID_WINDOW_ARRANGE = 57649,
  ID_WINDOW_CASCADE = 57650,
  ID_WINDOW_TILE_HORZ = 57651,
  ID_APP_ABOUT = 57664,
  // Ends the print preview that is shown.
  ID_PREVIEW_CLOSE = 0xE300,
  // Handled by the application and by the diagram view, whichever the routing reaches first.
  ID_CONTEXT_HELP = 32835,
};

// What one update pass learns of a command: whether it may run, whether its item is checked and
// whether its items are taken out.
class CCmdUI {
 public:
  explicit CCmdUI(unsigned id) : id_(id) {}

  unsigned GetID() const { return id_; }
  void Enable(bool on = true) { enabled_ = on; }
  void SetCheck(bool on = true) { checked_ = on; }
  // Takes the command's items out of the menus; a removed command cannot run either.
  void Remove() {
    removed_ = true;
    enabled_ = false;
  }
  bool IsEnabled() const { return enabled_; }
  bool IsChecked() const { return checked_; }
  bool IsRemoved() const { return removed_; }

 private:
  unsigned id_;
  bool enabled_ = true;
  bool checked_ = false;
  bool removed_ = false;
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
