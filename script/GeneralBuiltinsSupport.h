// What the handlers of every builtin family share: the argument-count checks, optional and
// untyped arguments, check mode, and typed results that report exhausted memory instead of
// leaving a result without a type, with a status put into `error_code`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "base/zARNPLError.h"
#include "script/BuiltinTable.h"
#include "script/ScriptValue.h"

namespace zarn {
class CScriptInterpreter;
}

namespace zarn::builtins {

// Throws 55 unless the call has from `least` to `most` arguments.
inline void RequireCount(const CArgList& arguments, std::size_t least, std::size_t most) {
  if (arguments.size() < least || arguments.size() > most) {
    throw CzARNPLError(ERR_PARAMETER_COUNT);
  }
}
inline void RequireCount(const CArgList& arguments, std::size_t exactly) {
  RequireCount(arguments, exactly, exactly);
}

// A setter's result: 1 means memory ran out, which stops the script.
inline void Require(int setterResult) {
  if (setterResult != 0) throw CzARNPLError(ERR_MEMORY);
}

// The type a check-mode call declares: a string is the open CHAR array of count 1.
inline void DeclareResult(CScriptValue& result, std::uint32_t type) {
  Require(result.SetType(type, type == SV_STRING ? 1 : 0, 0));
}

// A new string of `text` up to its first NUL.
void SetStringResult(CScriptValue& result, std::string_view text);

// Throws 55 unless the call has one of the counts.
void RequireCountOf(const CArgList& arguments, std::initializer_list<std::size_t> counts);

// In check mode gives the result its type and answers true: the handler then stops.
bool CheckOnly(CScriptInterpreter& interpreter, CScriptValue& result, std::uint32_t type);

// A handle result: the object as an OID, null unless status is 0; `error_code` the status.
void SetHandleResult(CScriptInterpreter& interpreter, CScriptValue& result, error_t status,
                     void* handle);
// A status result: INTEGER 1 for 0, else 0; `error_code` the status.
void SetStatusResult(CScriptInterpreter& interpreter, CScriptValue& result, error_t status);

// Optional arguments: the fetched value when the call has the argument, else the default.
const char* OptionalString(const CScriptInterpreter& interpreter, const CArgList& arguments,
                           std::size_t& position);
std::int32_t OptionalInt(const CScriptInterpreter& interpreter, const CArgList& arguments,
                         std::size_t& position, std::int32_t fallback);
void* OptionalOid(const CScriptInterpreter& interpreter, const CArgList& arguments,
                  std::size_t& position);
// An argument taken as it is, or null past the last.
const CScriptValue* OptionalValue(const CArgList& arguments, std::size_t& position);
// An argument of any type; 55 past the last.
const CScriptValue& AnyValue(const CArgList& arguments, std::size_t& position);

// Whether the argument is a scalar of that type bit (an unknown one too, in check mode).
bool ArgumentHasType(const CScriptInterpreter& interpreter, const CScriptValue& argument,
                     std::uint32_t typeBit);

}  // namespace zarn::builtins
