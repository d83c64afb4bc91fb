// The context variables of one nested run.
#include "script/ScriptContextScope.h"

#include "platform/UserInterface.h"

namespace zarn {

CScriptContextScope::CScriptContextScope(CScriptInterpreter& interpreter,
                                         CScriptProgram& program, void* absoluteRoot,
                                         void* thisObject, void* root)
    : interpreter_(interpreter), program_(program) {
  saved_ = interpreter_.GetContextVariables(program_, absoluteRoot_, this_, root_) == ERR_NONE;
  if (!saved_) return;
  installed_ =
      interpreter_.SetContextVariables(program_, absoluteRoot, thisObject, root) == ERR_NONE;
}

CScriptContextScope::~CScriptContextScope() {
  if (!saved_) return;
  // Only the program is touched here: the run may have deleted what it was given.
  const error_t error = interpreter_.SetContextVariables(program_, absoluteRoot_, this_, root_);
  if (error != ERR_NONE) ShowScriptError(error, nullptr, 0, MB_ICONEXCLAMATION);
}

}  // namespace zarn
