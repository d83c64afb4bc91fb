// Running script texts on instances, starting programs, opening URLs and files on the desktop,
// and the text-box checks of scrolling and selecting.
#include <cerrno>

#include "app/ShellErrors.h"
#include "app/zARNWin32Doc.h"
#include "model/Blob.h"
#include "model/ContentInstances.h"
#include "model/Instance.h"
#include "platform/Process.h"
#include "platform/Shell.h"

namespace zarn {
namespace {

error_t StartErrorToCode(int startError) {
  switch (startError) {
    case E2BIG:
      return ERR_ARGUMENT_LIST_TOO_BIG;
    case ENOEXEC:
      return ERR_INVALID_FILE_FORMAT;
    case ENOMEM:
      return ERR_MEMORY;
    default:  // ENOENT and every other reason
      return ERR_FILE_NOT_FOUND;
  }
}

}  // namespace

error_t CzARNWin32Doc::ExecScript(CInstance* instance, const std::string& text) {
  if (ValidateInstance(store_, instance, 255) != ERR_NONE) return ERR_ILLEGAL_INSTANCE;
  return static_cast<error_t>(instance->FireEvent(text));
}

error_t CzARNWin32Doc::SpawnProgram(const std::vector<std::string>& arguments, bool wait) {
  const ProcessOutcome outcome = StartProcess(arguments, wait);
  if (outcome.startError != 0) return StartErrorToCode(outcome.startError);
  // A program killed by a signal ended abnormally as much as one that reported a failure.
  if (outcome.waited && (outcome.signalled || outcome.exitCode > 0))
    return ERR_ABNORMAL_TERMINATION;
  return ERR_NONE;
}

error_t CzARNWin32Doc::OpenUrl(CInstance* instance) {
  if (const error_t invalid = ValidateInstance(store_, instance, 255); invalid != ERR_NONE)
    return invalid;
  std::string target;
  if (const auto* url = dynamic_cast<const CUrlInstance*>(instance);
      url != nullptr && instance->GetKind() == URL) {
    target = url->GetUrl();
  } else if (const auto* blob = dynamic_cast<const CBlob*>(instance);
             blob != nullptr && instance->GetKind() == BLOB) {
    // The file the project reads and writes, wherever the program was started; a path that
    // stored data gave and the project refused is never opened.
    target = blob->FileLocation(ProjectFileOf(*blob));
    if (target.empty()) return ERR_BLOB_PATH_INVALID;
  } else {
    return ERR_ILLEGAL_TYPE;
  }
  return ShellExecuteErrorToCode(Shell().Open(target));
}

error_t CzARNWin32Doc::ScrollTo(CInstance* instance, const CScriptValue&) {
  return ValidateInstance(store_, instance, TEXTBOX);
}

error_t CzARNWin32Doc::CheckSelectionTarget(CInstance* instance, int, int) {
  return ValidateInstance(store_, instance, TEXTBOX);
}

}  // namespace zarn
