// The desktop shell's open through a started `xdg-open`, and the shell registration.
#include "platform/Shell.h"

#include <cerrno>

#include "platform/Process.h"

namespace zarn {

CDesktopShell::CDesktopShell(std::string program) : program_(std::move(program)) {}

int CDesktopShell::Open(const std::string& target) {
  // An argument that starts with '-' would be read as an option of the opener.
  const std::string argument = !target.empty() && target.front() == '-' ? "./" + target : target;
  const ProcessOutcome outcome = StartProcess({program_, argument}, true);
  switch (outcome.startError) {
    case 0:
      break;
    case ENOENT:
      return SHELL_NO_ASSOCIATION;
    case EACCES:
      return SHELL_ACCESS_DENIED;
    case ENOMEM:
      return SHELL_OUT_OF_MEMORY;
    default:
      return SHELL_LAUNCH_FAILED;
  }
  // A child reaped elsewhere was started: the hand-off happened.
  if (!outcome.waited) return SHELL_OPENED;
  if (outcome.signalled) return SHELL_LAUNCH_FAILED;
  switch (outcome.exitCode) {
    case 0:
      return SHELL_OPENED;
    case 2:
      return SHELL_FILE_NOT_FOUND;
    case 3:
      return SHELL_NO_ASSOCIATION;
    default:
      return SHELL_LAUNCH_FAILED;
  }
}

namespace {

CDesktopShell& DesktopShell() {
  static CDesktopShell shell;
  return shell;
}

IShell*& RegisteredShell() {
  static IShell* shell = nullptr;
  return shell;
}

}  // namespace

IShell& Shell() {
  IShell* shell = RegisteredShell();
  return shell != nullptr ? *shell : DesktopShell();
}

IShell* SetShell(IShell* shell) {
  IShell* previous = RegisteredShell();
  RegisteredShell() = shell;
  return previous;
}

}  // namespace zarn
