// Registration of the general builtins and the helpers their handlers share.
#include "script/GeneralBuiltins.h"

#include <algorithm>
#include <string>

#include "script/GeneralBuiltinsSupport.h"
#include "script/ScriptInterpreter.h"

namespace zarn {

// Registers the themes of general builtins and gives their handlers common ways to read arguments
// and set results. Handlers report bad arguments by throwing CzARNPLError, while the status of an
// operation goes into the interpreter's error code next to the result. The Optional helpers and
// AnyValue walk the argument list through a position shared by successive calls, so they must be
// called in parameter order.
bool RegisterGeneralBuiltins(CScriptInterpreter& interpreter) {
  bool registered = true;
  for (auto theme : {ConversionBuiltins(), StringBuiltins(), SystemBuiltins(), FileBuiltins()}) {
    // The call stands before &&, so a theme that fails does not keep the later ones from being
    // registered.
    registered = interpreter.RegisterBuiltins(theme) && registered;
  }
  return registered;
}

namespace builtins {

void SetStringResult(CScriptValue& result, std::string_view text) {
  // SetString reads up to a NUL, which a view need not have.
  std::string terminated(text);
  result.SetString(terminated.c_str());
  // Failure shows in the type: without memory the result is not a string.
  if (!result.IsString()) throw CzARNPLError(ERR_MEMORY);
}

void RequireCountOf(const CArgList& arguments, std::initializer_list<std::size_t> counts) {
  if (std::find(counts.begin(), counts.end(), arguments.size()) == counts.end()) {
    throw CzARNPLError(ERR_PARAMETER_COUNT);
  }
}

bool CheckOnly(CScriptInterpreter& interpreter, CScriptValue& result, std::uint32_t type) {
  // A true return tells the handler to stop, since the result is already declared and the real
  // work must not run.
  if (!interpreter.IsCheckMode()) return false;
  DeclareResult(result, type);
  return true;
}

void SetHandleResult(CScriptInterpreter& interpreter, CScriptValue& result, error_t status,
                     void* handle) {
  // A failed operation yields a null handle, and the error code is set on success too, which
  // replaces an earlier error.
  Require(result.SetOid(status == ERR_NONE ? handle : nullptr));
  interpreter.SetErrorCode(status);
}

void SetStatusResult(CScriptInterpreter& interpreter, CScriptValue& result, error_t status) {
  Require(result.SetInteger(status == ERR_NONE ? 1 : 0));
  interpreter.SetErrorCode(status);
}

const char* OptionalString(const CScriptInterpreter& interpreter, const CArgList& arguments,
                           std::size_t& position) {
  return position < arguments.size() ? interpreter.GetArgString(arguments, position) : nullptr;
}

std::int32_t OptionalInt(const CScriptInterpreter& interpreter, const CArgList& arguments,
                         std::size_t& position, std::int32_t fallback) {
  return position < arguments.size() ? interpreter.GetArgInt(arguments, position) : fallback;
}

void* OptionalOid(const CScriptInterpreter& interpreter, const CArgList& arguments,
                  std::size_t& position) {
  return position < arguments.size() ? interpreter.GetArgOid(arguments, position) : nullptr;
}

const CScriptValue* OptionalValue(const CArgList& arguments, std::size_t& position) {
  // The position moves only when an argument is taken, so a missing one yields null here and for
  // the optional arguments after it.
  return position < arguments.size() ? arguments[position++].get() : nullptr;
}

const CScriptValue& AnyValue(const CArgList& arguments, std::size_t& position) {
  if (position >= arguments.size()) throw CzARNPLError(ERR_PARAMETER_COUNT);
  return *arguments[position++];
}

bool ArgumentHasType(const CScriptInterpreter& interpreter, const CScriptValue& argument,
                     std::uint32_t typeBit) {
  // The type is settled only at run time, so check mode accepts an unknown value for any type
  // asked for.
  if (interpreter.IsCheckMode() && argument.IsUnknown()) return true;
  if (typeBit == SV_STRING) return argument.IsString();
  // The mask keeps array and function flags out of the comparison.
  return (argument.Type() & SV_SCALAR_MASK & typeBit) != 0;
}

}  // namespace builtins
}  // namespace zarn
