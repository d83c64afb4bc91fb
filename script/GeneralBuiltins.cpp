// Registration of the general builtins and the helpers their handlers share.
#include "script/GeneralBuiltins.h"

#include <string>

#include "script/GeneralBuiltinsSupport.h"
#include "script/ScriptInterpreter.h"

namespace zarn {

bool RegisterGeneralBuiltins(CScriptInterpreter& interpreter) {
  bool registered = true;
  for (auto theme : {ConversionBuiltins(), StringBuiltins(), SystemBuiltins(), FileBuiltins()}) {
    registered = interpreter.RegisterBuiltins(theme) && registered;
  }
  return registered;
}

namespace builtins {

void SetStringResult(CScriptValue& result, std::string_view text) {
  // SetString reads up to a NUL, which a view need not have.
  std::string terminated(text);
  result.SetString(terminated.c_str());
  if (!result.IsString()) throw CzARNPLError(ERR_MEMORY);
}

}  // namespace builtins
}  // namespace zarn
