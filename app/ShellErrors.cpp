// The shell result's error numbers.
#include "app/ShellErrors.h"

#include "platform/Shell.h"

namespace zarn {

// Turns the result of a shell launch into the program's own error number, testing for success
// first so that the switch sees only values of 32 or less.
error_t ShellExecuteErrorToCode(int shellResult) {
  if (shellResult > 32) return ERR_NONE;
  switch (shellResult) {
    case SHELL_OUT_OF_RESOURCES:
    case SHELL_OUT_OF_MEMORY:
      return ERR_MEMORY;
    case SHELL_FILE_NOT_FOUND:
    case SHELL_PATH_NOT_FOUND:
    case SHELL_DLL_NOT_FOUND:
      return ERR_URL_NOT_FOUND;
    case SHELL_ACCESS_DENIED:
      return ERR_ACCESS_DENIED;
    case SHELL_BAD_FORMAT:
      return ERR_INVALID_FILE_FORMAT;
    case SHELL_SHARING_VIOLATION:
      return ERR_SHARING_VIOLATION;
    case SHELL_ASSOCIATION_INCOMPLETE:
    case SHELL_NO_ASSOCIATION:
      return ERR_NO_ASSOCIATED_APPLICATION;
    // Values without a case, negative ones included, still count as failures.
    default:
      return ERR_LAUNCH_FAILURE;
  }
}

}  // namespace zarn
