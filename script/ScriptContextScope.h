// Installs a run's `absolute_root`, `this` and `root` in a program and puts the caller's values
// back when it ends, so that event runs nest: menu options, form events and the runs they start.
#pragma once

#include "script/ScriptInterpreter.h"

namespace zarn {

class CScriptContextScope {
 public:
  // Nothing is installed when the caller's values cannot be saved.
  CScriptContextScope(CScriptInterpreter& interpreter, CScriptProgram& program,
                      void* absoluteRoot, void* thisObject, void* root);
  // A failure to put the saved values back goes to the script error box, without a line.
  ~CScriptContextScope();
  CScriptContextScope(const CScriptContextScope&) = delete;
  CScriptContextScope& operator=(const CScriptContextScope&) = delete;

  // The run's values are in place: only then may its text run.
  bool Installed() const { return installed_; }

 private:
  CScriptInterpreter& interpreter_;
  CScriptProgram& program_;
  void* absoluteRoot_ = nullptr;
  void* this_ = nullptr;
  void* root_ = nullptr;
  bool saved_ = false;
  bool installed_ = false;
};

}  // namespace zarn
