// What the general builtins' handlers share: the argument-count check and typed results that
// report exhausted memory instead of leaving a result without a type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/zARNPLError.h"
#include "script/BuiltinTable.h"
#include "script/ScriptValue.h"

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

}  // namespace zarn::builtins
