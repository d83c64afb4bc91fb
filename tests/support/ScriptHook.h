// What tests give the scripts they run: the silent document that TML runs need, and the
// builtin close_project standing for whatever a script may do from inside a builtin: it calls
// the test's hook.
#pragma once

#include <functional>

#include "script/BuiltinTable.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptModel.h"

namespace zarn::testing {

// The scripts reach nothing through it.
class SilentScriptModel final : public IScriptModel {
 public:
  error_t AccessProperty(void*, const char*, CScriptValue&, bool) override {
    return ERR_ILLEGAL_INSTANCE;
  }
  error_t NotifyInstanceChanged(void*, bool) override { return ERR_NONE; }
  error_t StartRemoteCommands(const char*) override { return ERR_NONE; }
  void StopRemoteCommands() override {}
};

// Set by a test, cleared when it ends.
inline std::function<void()> gScriptHook;

inline void CallScriptHook(CScriptInterpreter& interpreter, CArgList&, CScriptValue& result) {
  if (!interpreter.IsCheckMode() && gScriptHook) gScriptHook();
  result.SetInteger(1);
}

inline constexpr BuiltinRegistration kScriptHook[] = {{"close_project", CallScriptHook}};

}  // namespace zarn::testing
