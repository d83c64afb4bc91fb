// What the TDL builtins' handlers share: the meta-model being defined, the accepted argument
// counts, optional arguments, and the two kinds of results (a handle, a status) with the
// status put into `error_code`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "model/define/MetaModelDefinition.h"
#include "script/BuiltinTable.h"
#include "script/GeneralBuiltinsSupport.h"
#include "script/ScriptInterpreter.h"
#include "script/ScriptValue.h"

namespace zarn::tdl {

using builtins::DeclareResult;
using builtins::Require;
using builtins::RequireCount;

// Throws 55 unless the call has one of the counts.
void RequireCountOf(const CArgList& arguments, std::initializer_list<std::size_t> counts);

// The definition operations of the meta-model attached to the running program. A program
// without one cannot define anything: 2 is thrown.
CMetaModelDefinition Definition(CScriptInterpreter& interpreter);
CMetaModel& DefinedMetaModel(CScriptInterpreter& interpreter);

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
const CScriptValue& AnyValue(const CArgList& arguments, std::size_t& position);

// Whether the argument is a scalar of that type bit (an unknown one too, in check mode).
bool ArgumentHasType(const CScriptInterpreter& interpreter, const CScriptValue& argument,
                     std::uint32_t typeBit);

}  // namespace zarn::tdl
