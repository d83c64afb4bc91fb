// The desktop's "open" of a URL or a file: handed to `xdg-open` as one argument, never through
// a shell and never executed itself. The result is a shell-execute number: above 32 for
// success, else one of the failure numbers below. The desktop shell is registered by default;
// tests register a fake.
#pragma once

#include <string>

namespace zarn {

// The failure numbers of a shell open.
enum : int {
  SHELL_OUT_OF_RESOURCES = 0,
  SHELL_FILE_NOT_FOUND = 2,
  SHELL_PATH_NOT_FOUND = 3,
  SHELL_ACCESS_DENIED = 5,
  SHELL_OUT_OF_MEMORY = 8,
  SHELL_BAD_FORMAT = 11,
  SHELL_SHARING_VIOLATION = 26,
  SHELL_ASSOCIATION_INCOMPLETE = 27,
  SHELL_LAUNCH_FAILED = 29,
  SHELL_NO_ASSOCIATION = 31,
  SHELL_DLL_NOT_FOUND = 32,
  SHELL_OPENED = 42,
};

class IShell {
 public:
  virtual ~IShell() = default;
  // Opens target (a URL or a path) with the application the desktop associates with it.
  virtual int Open(const std::string& target) = 0;
};

// Waits for `xdg-open` (or the program given) and maps its outcome: exit 0 opened; 2 (no such
// file) file not found; 3 (no tool for it) no association; a program that cannot be started
// no association (ENOENT), access denied (EACCES) or out of memory (ENOMEM); anything else a
// failed launch.
class CDesktopShell final : public IShell {
 public:
  explicit CDesktopShell(std::string program = "xdg-open");
  int Open(const std::string& target) override;

 private:
  std::string program_;
};

IShell& Shell();
// Registers shell (not owned; null restores the desktop one) and returns the previous one.
IShell* SetShell(IShell* shell);

}  // namespace zarn
